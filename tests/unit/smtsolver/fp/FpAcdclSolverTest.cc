#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/fp/FpAcdclSolver.h"
#include "smtsolver/fp/acdcl/FpIntervalProof.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::IEEEFloat;
using brox::Term_;
using brox::TheoryLit;
using brox::fp::FpAcdclSolver;
using Lits = std::vector<TheoryLit>;

struct FpAcdclSolverTest : ::testing::Test {
  brox::Configuration cfg;
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  // A small format keeps the interval search short.
  const IEEEFloat::format tiny{3, 4};
  const brox::DataType* f32 = tm.get_fp_type(3, 4);
  const Term_* x = var("x");
  const Term_* y = var("y");
  const Term_* r = tm.make_constant(tm.make_symbol("r", tm.get_fprounding_type()));

  FpAcdclSolverTest() { tm.simplifier = &simpl; }
  const Term_* var(const char* name) { return tm.make_constant(tm.make_symbol(name, f32)); }
  // Tells every atom and assumes the literals, one decision level each.
  void assume_all(FpAcdclSolver& s, const Lits& lits) {
    for (TheoryLit l : lits) {
      s.tell_atom(l.atom());
      s.new_decision_level();
      s.assume(l);
    }
  }
  const Term_* num(uint64_t pattern) {
    return tm.make_fp_bits_number(brox::QNumber(static_cast<int64_t>(pattern)), 3, 4);
  }
  IEEEFloat value(FpAcdclSolver& s, const Term_* t) {
    const Term_* v = s.get_model_value(t);
    EXPECT_NE(v, nullptr);
    if (v == nullptr) return IEEEFloat(tiny, IEEEFloat::ROUND_NEAREST_EVEN);
    return IEEEFloat::from_bits(tm.number_values.find(v->get_symbol())->second, tiny);
  }
  static std::string stat(FpAcdclSolver& s, const std::string& name) {
    for (const auto& [n, v] : s.get_stats())
      if (n == name) return v;
    return "";
  }
  static ::testing::AssertionResult same(const IEEEFloat& a, const IEEEFloat& b) {
    if (IEEEFloat::Packed(a) == IEEEFloat::Packed(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.to_str() << " is not " << b.to_str();
  }
  Lits conflict(FpAcdclSolver& s) {
    Lits out;
    s.get_conflict(out);
    return out;
  }
};

// x < y and y < x: only the final check works; the conflict names both
// literals, a second check answers from the cache, and dropping one literal
// gives a model in which the other holds.
TEST_F(FpAcdclSolverTest, ConflictCacheAndModel) {
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const TheoryLit lt(tm.make_fp_lt(x, y));
  const TheoryLit gt(tm.make_fp_lt(y, x));
  assume_all(s, {lt, gt});
  EXPECT_TRUE(s.check(true));
  EXPECT_FALSE(s.check(false));
  EXPECT_EQ(conflict(s), (Lits{lt, gt}));
  const std::string conflicts = stat(s, "acdcl conflicts");
  EXPECT_FALSE(s.check(false));
  EXPECT_EQ(conflict(s), (Lits{lt, gt}));
  s.cancel_until(1);
  EXPECT_TRUE(conflict(s).empty());
  ASSERT_TRUE(s.check(false));
  s.new_decision_level();
  EXPECT_TRUE(s.check(false));
  const IEEEFloat vx = value(s, x), vy = value(s, y);
  EXPECT_TRUE(vx < vy) << vx.to_str() << " " << vy.to_str();
  // A numeral is its own value; a term without a stored value is evaluated.
  const Term_* one = tm.make_fp_bits_number(brox::QNumber(0x38), 3, 4);
  EXPECT_EQ(s.get_model_value(one), one);
  IEEEFloat sum = vx;
  sum.rounding = IEEEFloat::ROUND_NEAREST_EVEN;
  sum += vy;
  EXPECT_TRUE(same(value(s, tm.make_fp_add(tm.make_fprounding_even(), x, y)), sum));
  EXPECT_EQ(s.equal_in_model(x, x), 0);
  EXPECT_EQ(s.equal_in_model(x, y), 1);
  EXPECT_EQ(s.equal_in_model(x, var("z")), 2);
  const auto stats = s.get_stats();
  ASSERT_EQ(stats.size(), 13u);
  EXPECT_EQ(stats[0].first, "acdcl decisions");
  EXPECT_EQ(stats[12].first, "conflict generalization time");
  EXPECT_EQ(conflicts.find('.'), conflicts.size() - 4);
}

// Rounding-mode variables: one lemma per atom that rounds with them, in the
// order of the constants; constants alone queue nothing.
TEST_F(FpAcdclSolverTest, RoundingLemmas) {
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  s.tell_atom(tm.make_fp_lt(tm.make_fp_add(tm.make_fprounding_zero(), x, y), x));
  EXPECT_FALSE(s.has_lemmas());
  s.tell_atom(tm.make_fp_lt(tm.make_fp_add(r, x, y), x));
  ASSERT_TRUE(s.has_lemmas());
  Lits lemma;
  const auto info = s.get_lemma(lemma);
  EXPECT_FALSE(s.has_lemmas());
  EXPECT_EQ(info.flags, 41);
  EXPECT_EQ(lemma, (Lits{TheoryLit(tm.make_equal(r, tm.make_fprounding_even())),
                         TheoryLit(tm.make_equal(r, tm.make_fprounding_zero())),
                         TheoryLit(tm.make_equal(r, tm.make_fprounding_plus_inf())),
                         TheoryLit(tm.make_equal(r, tm.make_fprounding_minus_inf()))}));
  brox::proof::Proof* p = s.get_lemma_proof(info.handle);
  auto* rl = dynamic_cast<brox::fp::FpRoundingLemma*>(p);
  ASSERT_NE(rl, nullptr);
  EXPECT_EQ(rl->term, r);
  brox::proof::unref(p);
}

// Two constants for one rounding variable clash in the rounding solver: the
// conflict is the two equalities (the built-in disequality is left out),
// with a rounding proof; a negated equality fixes nothing.
TEST_F(FpAcdclSolverTest, RoundingEqualities) {
  cfg.proof_generation = true;
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const TheoryLit atom(tm.make_fp_lt(tm.make_fp_add(r, x, y), x));
  const TheoryLit rne(tm.make_equal(r, tm.make_fprounding_even()));
  const TheoryLit rtz(tm.make_equal(r, tm.make_fprounding_zero()));
  assume_all(s, {atom, rne, rtz});
  EXPECT_FALSE(s.check(false));
  const Lits got = conflict(s);
  EXPECT_EQ(got.size(), 2u);
  EXPECT_NE(std::find(got.begin(), got.end(), rne), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), rtz), got.end());
  brox::proof::Proof* p = s.get_conflict_proof();
  EXPECT_NE(dynamic_cast<brox::fp::FpRoundingEqProof*>(p), nullptr);
  EXPECT_EQ(s.get_conflict_proof(), nullptr);
  brox::proof::unref(p);
  s.cancel_until(1);
  s.new_decision_level();
  s.assume(~rtz);
  s.new_decision_level();
  s.assume(~rne);
  EXPECT_TRUE(s.check(false));
  EXPECT_EQ(s.get_model_value(r), tm.make_fprounding_plus_inf());
}

// Retracting one of two atoms that round with r keeps r known, and an
// equality of r assumed with no atom left still reaches the rounding
// solver: both clashes are found.
TEST_F(FpAcdclSolverTest, RetractedRoundingTermsAreStillChecked) {
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const Term_* first = tm.make_fp_lt(tm.make_fp_add(r, x, y), x);
  const Term_* second = tm.make_fp_lt(tm.make_fp_sub(r, x, y), y);
  s.tell_atom(first);
  s.tell_atom(second);
  const TheoryLit rne(tm.make_equal(r, tm.make_fprounding_even()));
  const TheoryLit rtp(tm.make_equal(r, tm.make_fprounding_plus_inf()));
  for (const Term_* atom : {first, second}) {
    s.retract_atom(atom);
    assume_all(s, {rne, rtp});
    EXPECT_FALSE(s.check(false));
    EXPECT_EQ(conflict(s).size(), 2u);
    s.cancel_until(0);
  }
}

// x + y rounded with r, r fixed toward +oo: with x = 1 and y = 2^-5 (half an
// ulp of 1 in the format) the sum rounds up; asserting it equals 1 is refuted,
// and the conflict carries the equality that fixed the mode.
TEST_F(FpAcdclSolverTest, IntervalConflictKeepsTheFixingEquality) {
  cfg.proof_generation = true;
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const Term_* one = num(0x30);   // biased exponent 3, significand 0
  const Term_* half = num(0x02);  // subnormal 2 * 2^-6
  const TheoryLit fx(tm.make_fp_equal(x, one));
  const TheoryLit fy(tm.make_fp_equal(y, half));
  const TheoryLit sum(tm.make_fp_equal(tm.make_fp_add(r, x, y), one));
  const TheoryLit up(tm.make_equal(r, tm.make_fprounding_plus_inf()));
  assume_all(s, {fx, fy, sum, up});
  ASSERT_FALSE(s.check(false));
  const Lits got = conflict(s);
  EXPECT_EQ(got.back(), up);
  brox::proof::Proof* p = s.get_conflict_proof();
  EXPECT_NE(dynamic_cast<brox::fp::FpIntervalSymbolicRounding*>(p), nullptr);
  brox::proof::unref(p);
  // Nearest-even rounds the same sum down to 1.
  s.cancel_until(3);
  s.new_decision_level();
  s.assume(TheoryLit(tm.make_equal(r, tm.make_fprounding_even())));
  EXPECT_TRUE(s.check(false));
  EXPECT_EQ(s.get_model_value(r), tm.make_fprounding_even());
}

// Without conflict analysis every hypothesis is in the conflict, in the
// order of the hypothesis kinds; the proof is still a refutation of them.
TEST_F(FpAcdclSolverTest, HypothesisOrderWithoutGeneralization) {
  cfg.theory.fp.acdcl_conflict_generalization = 0;
  cfg.proof_generation = true;
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const TheoryLit le(tm.make_fp_le(x, y));
  const TheoryLit ninf(tm.make_fp_isinf(y), true);
  const TheoryLit nnan(tm.make_fp_isnan(x), true);
  const TheoryLit neq(tm.make_equal(x, y), true);
  const TheoryLit feq(tm.make_fp_equal(y, x));
  const TheoryLit gt(tm.make_fp_lt(y, x));
  assume_all(s, {le, ninf, nnan, neq, feq, gt});
  ASSERT_FALSE(s.check(false));
  EXPECT_EQ(conflict(s), (Lits{feq, nnan, ninf, le, gt, neq}));
  brox::proof::Proof* p = s.get_conflict_proof();
  EXPECT_NE(dynamic_cast<brox::fp::FpIntervalRes*>(p), nullptr);
  brox::proof::unref(p);
}

// Floating-point interface terms and the bit-vector combination are not
// available with this engine.
TEST_F(FpAcdclSolverTest, Unimplemented) {
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  EXPECT_THROW(s.notify_interface_term(x), brox::TheorySolver::error);
  s.notify_interface_term(tm.true_term);
  std::vector<brox::bv::BvLit> bits;
  EXPECT_THROW(s.fp_bv_comb_get_bits(x, bits), brox::TheorySolver::error);
  EXPECT_THROW(s.fp_bv_comb_notify_tell(x), brox::TheorySolver::error);
}

// An operation the propagator has no projections for would leave its value
// free (sqrt(-0) = +0 would be satisfiable): the check refuses it.
TEST_F(FpAcdclSolverTest, OperationWithoutProjectionsIsRefused) {
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const Term_* sqrt = tm.make_fp_sqrt(tm.make_fprounding_even(), x);
  assume_all(s,
             {TheoryLit(tm.make_fp_iszero(x)), TheoryLit(tm.make_fp_equal(sqrt, num(0x80)), true)});
  try {
    s.check(false);
    ADD_FAILURE() << "answered";
  } catch (const brox::Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "unsupported operation: " + std::to_string(brox::SymbolTag::FP_SQRT));
  }
}

// Narrowings that feed each other step a half-precision interval down a few
// values per deduction; the search splits instead. x - x = x under RTN holds
// only for -0 and NaN: the model satisfies it after a few thousand
// propagations rather than one per value of the format (26,000 before), and
// x < x is refuted at once.
TEST(FpAcdclSolverHalf, CreepingNarrowingsGiveWayToSplits) {
  brox::Configuration cfg;
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  tm.simplifier = &simpl;
  const IEEEFloat::format half{5, 10};
  const Term_* h = tm.make_constant(tm.make_symbol("h", tm.get_fp_type(5, 10)));
  auto propagations = [](FpAcdclSolver& s) {
    for (const auto& [n, v] : s.get_stats())
      if (n == "interval propagations") return std::stod(v);
    return -1.0;
  };
  {
    FpAcdclSolver s(&cfg.theory.fp, &tm);
    const Term_* diff = tm.make_fp_sub(tm.make_fprounding_minus_inf(), h, h);
    const TheoryLit eq(tm.make_equal(diff, h));
    s.tell_atom(eq.atom());
    s.new_decision_level();
    s.assume(eq);
    ASSERT_TRUE(s.check(false));
    const Term_* v = s.get_model_value(h);
    ASSERT_NE(v, nullptr);
    const IEEEFloat hv = IEEEFloat::from_bits(tm.number_values.find(v->get_symbol())->second, half);
    IEEEFloat d = hv;
    d.rounding = IEEEFloat::ROUND_MINUS_INF;
    d -= hv;
    EXPECT_TRUE(IEEEFloat::Packed(d) == IEEEFloat::Packed(hv)) << hv.to_str();
    EXPECT_LT(propagations(s), 5000);
  }
  {
    FpAcdclSolver s(&cfg.theory.fp, &tm);
    const TheoryLit lt(tm.make_fp_lt(h, h));
    s.tell_atom(lt.atom());
    s.new_decision_level();
    s.assume(lt);
    EXPECT_FALSE(s.check(false));
    EXPECT_LT(propagations(s), 10);
  }
}

// Half and single precision: formats too wide for a search that splits
// terms down to single values.
struct FpAcdclWide : ::testing::Test {
  brox::Configuration cfg;
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  const IEEEFloat::format half{5, 10};

  FpAcdclWide() { tm.simplifier = &simpl; }
  const Term_* var(const std::string& name, int e = 5, int m = 10) {
    return tm.make_constant(tm.make_symbol(name.c_str(), tm.get_fp_type(e, m)));
  }
  IEEEFloat half_value(int v) {
    return IEEEFloat::from_number(brox::QNumber(v), half, IEEEFloat::ROUND_NEAREST_EVEN);
  }
  const Term_* num(int v) { return tm.make_fp_bits_number(half_value(v).get_bits(), 5, 10); }
  IEEEFloat model_value(FpAcdclSolver& s, const Term_* t) {
    const Term_* v = s.get_model_value(t);
    EXPECT_NE(v, nullptr);
    if (v == nullptr) return half_value(0);
    return IEEEFloat::from_bits(tm.number_values.find(v->get_symbol())->second, half);
  }
  static void assume(FpAcdclSolver& s, TheoryLit l) {
    s.tell_atom(l.atom());
    s.new_decision_level();
    s.assume(l);
  }
  static std::string stat(FpAcdclSolver& s, const std::string& name) {
    for (const auto& [n, v] : s.get_stats())
      if (n == name) return v;
    return "";
  }
};

// One half-precision term as both operands: a - a is a zero or NaN, a / a
// is 1 or NaN, a * a is never negative, a + a is 2a, and a term equals
// itself unless NaN. Each set of literals is answered by propagation alone
// (no decision) where independent operands had the search split a down to
// single values; a satisfiable one's model is checked by evaluation.
TEST_F(FpAcdclWide, OneTermAsBothOperandsNeedsNoSplit) {
  const Term_* h = var("h");
  const Term_* rne = tm.make_fprounding_even();
  const Term_* rtz = tm.make_fprounding_zero();
  const Term_* zero = num(0);
  const Term_* minus_zero = tm.make_fp_neg(zero);
  struct Case {
    const char* what;
    Lits lits;
    bool sat;
  };
  const Case cases[] = {
      {"h - h > +0", {TheoryLit(tm.make_fp_lt(zero, tm.make_fp_sub(rne, h, h)))}, false},
      {"h / h < 1", {TheoryLit(tm.make_fp_lt(tm.make_fp_div(rtz, h, h), num(1)))}, false},
      {"h * h < -0", {TheoryLit(tm.make_fp_lt(tm.make_fp_mul(rne, h, h), minus_zero))}, false},
      {"h != h and h < 1",
       {TheoryLit(tm.make_fp_equal(h, h), true), TheoryLit(tm.make_fp_lt(h, num(1)))},
       false},
      {"h + h = 3", {TheoryLit(tm.make_fp_equal(tm.make_fp_add(rne, h, h), num(3)))}, true},
      {"h / h = 1 and h - h = -0 under RTZ",
       {TheoryLit(tm.make_fp_equal(tm.make_fp_div(rne, h, h), num(1))),
        TheoryLit(tm.make_equal(tm.make_fp_sub(rtz, h, h), minus_zero))},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FpAcdclSolver s(&cfg.theory.fp, &tm);
    for (TheoryLit l : c.lits) assume(s, l);
    ASSERT_EQ(s.check(false), c.sat);
    EXPECT_EQ(stat(s, "acdcl decisions"), "0.000");
    if (!c.sat) continue;
    IEEEFloat twice = model_value(s, h);
    twice.rounding = IEEEFloat::ROUND_NEAREST_EVEN;
    twice += IEEEFloat(twice);
    EXPECT_TRUE(IEEEFloat::Packed(twice) == IEEEFloat::Packed(half_value(3)));
  }
}

// Order literals closing a cycle through a strict comparison are refuted
// without a search (in single precision the search would split for long),
// the conflict holding just the cycle; a cycle of non-strict comparisons,
// or one through a negated comparison (true of NaN), is satisfiable.
TEST_F(FpAcdclWide, OrderCyclesAreRefutedWithoutSearch) {
  const Term_ *x = var("x", 8, 23), *y = var("y", 8, 23), *z = var("z", 8, 23),
              *w = var("w", 8, 23);
  const TheoryLit x_lt_y(tm.make_fp_lt(x, y)), y_lt_x(tm.make_fp_lt(y, x));
  const TheoryLit x_le_y(tm.make_fp_le(x, y)), y_le_x(tm.make_fp_le(y, x));
  const TheoryLit y_eq_z(tm.make_fp_equal(y, z)), z_is_x(tm.make_equal(z, x));
  const TheoryLit z_lt_x(tm.make_fp_lt(z, x)), w_lt_x(tm.make_fp_lt(w, x));
  struct Case {
    const char* what;
    Lits lits;
    bool sat;
    Lits conflict;
  };
  const Case cases[] = {
      {"x < y < x", {x_lt_y, y_lt_x}, false, {x_lt_y, y_lt_x}},
      {"x <= y = z < x beside w < x",
       {w_lt_x, x_le_y, y_eq_z, z_lt_x},
       false,
       {z_lt_x, x_le_y, y_eq_z}},
      {"y < x, x = z, z fp.eq y", {y_lt_x, z_is_x, y_eq_z}, false, {y_lt_x, z_is_x, y_eq_z}},
      {"x <= y <= x", {x_le_y, y_le_x}, true, {}},
      {"x < y, not y <= x", {x_lt_y, ~y_le_x}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FpAcdclSolver s(&cfg.theory.fp, &tm);
    for (TheoryLit l : c.lits) assume(s, l);
    ASSERT_EQ(s.check(false), c.sat);
    if (c.sat) continue;
    Lits out;
    s.get_conflict(out);
    EXPECT_TRUE(out.size() == c.conflict.size() &&
                std::is_permutation(out.begin(), out.end(), c.conflict.begin()));
    EXPECT_EQ(stat(s, "acdcl decisions"), "0.000");
    EXPECT_EQ(stat(s, "acdcl conflicts"), "0.000");
  }
}

// x1 + ... + x32 >= 32 with every xi in [0, 1], in half precision: after
// propagation the ends of the intervals are a model (every xi = 1), found
// before any decision where splitting took thousands; the model is checked
// by evaluating the sum.
TEST_F(FpAcdclWide, BoundsOnLongSumsAreMetAtTheEnds) {
  FpAcdclSolver s(&cfg.theory.fp, &tm);
  const Term_* rne = tm.make_fprounding_even();
  std::vector<const Term_*> xs;
  const Term_* sum = nullptr;
  for (int i = 0; i < 32; ++i) {
    xs.push_back(var("x" + std::to_string(i)));
    assume(s, TheoryLit(tm.make_fp_le(num(0), xs.back())));
    assume(s, TheoryLit(tm.make_fp_le(xs.back(), num(1))));
    sum = sum == nullptr ? xs.back() : tm.make_fp_add(rne, sum, xs.back());
  }
  assume(s, TheoryLit(tm.make_fp_le(num(32), sum)));
  ASSERT_TRUE(s.check(false));
  EXPECT_EQ(stat(s, "acdcl decisions"), "0.000");
  IEEEFloat total = half_value(0);
  for (const Term_* x : xs) total += model_value(s, x);
  EXPECT_TRUE(IEEEFloat::Packed(total) == IEEEFloat::Packed(half_value(32)));
}

// Stops the search on its limit-th call; counts the calls.
struct StepLimit : brox::TerminationTest {
  explicit StepLimit(uint64_t limit) : limit(limit) {}
  bool operator()() const override {
    if (++calls >= limit) throw terminated();
    return false;
  }
  uint64_t limit;
  mutable uint64_t calls = 0;
};

// The search asks the termination test while it works: a run without a
// limit counts the calls, and every limit up to that count stops the check
// by throwing, leaving the solver unchecked; one call more lets it answer
// as before, and so does a later check without a limit.
TEST_F(FpAcdclSolverTest, TerminationTestStopsTheSearch) {
  const Term_* rne = tm.make_fprounding_even();
  // a * b = c = a + b with 2 < a < b < 4 over half precision: a product
  // with no real solution there (b = a / (a - 1) < 2), refuted by many splits.
  const brox::DataType* half = tm.get_fp_type(5, 10);
  const auto half_var = [&](const char* name) {
    return tm.make_constant(tm.make_symbol(name, half));
  };
  const Term_* a = half_var("a");
  const Term_* b = half_var("b");
  const Term_* c = half_var("c");
  const Term_* two = tm.make_fp_bits_number(brox::QNumber(0x4000), 5, 10);
  const Term_* four = tm.make_fp_bits_number(brox::QNumber(0x4400), 5, 10);
  const Lits lits = {TheoryLit(tm.make_fp_equal(tm.make_fp_mul(rne, a, b), c)),
                     TheoryLit(tm.make_fp_equal(tm.make_fp_add(rne, a, b), c)),
                     TheoryLit(tm.make_fp_lt(two, a)), TheoryLit(tm.make_fp_lt(a, b)),
                     TheoryLit(tm.make_fp_lt(b, four))};
  StepLimit unlimited(~uint64_t(0));
  FpAcdclSolver free_run(&cfg.theory.fp, &tm);
  free_run.set_termination_test(&unlimited);
  assume_all(free_run, lits);
  const bool answer = free_run.check(false);
  const uint64_t calls = unlimited.calls;
  EXPECT_FALSE(answer);
  ASSERT_GE(calls, 3u) << "the problem is too easy to show the limit";
  for (uint64_t limit : {uint64_t(1), calls / 2, calls, calls + 1}) {
    SCOPED_TRACE(limit);
    StepLimit stop(limit);
    FpAcdclSolver s(&cfg.theory.fp, &tm);
    s.set_termination_test(&stop);
    assume_all(s, lits);
    if (limit <= calls) {
      EXPECT_THROW(s.check(false), brox::TerminationTest::terminated);
      EXPECT_EQ(stop.calls, limit);
      s.set_termination_test(nullptr);
    }
    EXPECT_EQ(s.check(false), answer);
  }
}

// x = y + 1 and y = x + 1, rounded upward and downward, in single precision
// with x > 0: each pair of deductions lifts x's lower end by 2 while
// +infinity stays in its interval, 2^24 pairs before the sums absorb the 1.
// Such narrowings give way to splits as they do on finite intervals; the
// search ends far inside a step limit the creep would exceed, with both
// equalities (= and fp.eq), and its model is checked by evaluation.
TEST_F(FpAcdclWide, CreepsTowardAnInfinityGiveWayToSplits) {
  const IEEEFloat::format single{8, 23};
  const Term_ *x = var("x", 8, 23), *y = var("y", 8, 23);
  const Term_* one = tm.make_fp_bits_number(brox::QNumber(0x3f800000), 8, 23);
  const Term_* zero = tm.make_fp_bits_number(brox::QNumber(0), 8, 23);
  const Term_ *up = tm.make_fprounding_plus_inf(), *down = tm.make_fprounding_minus_inf();
  for (const bool ieee : {true, false}) {
    SCOPED_TRACE(ieee ? "fp.eq" : "=");
    auto eq = [&](const Term_* a, const Term_* b) {
      return TheoryLit(ieee ? tm.make_fp_equal(a, b) : tm.make_equal(a, b));
    };
    FpAcdclSolver s(&cfg.theory.fp, &tm);
    StepLimit limit(1000);
    s.set_termination_test(&limit);
    for (TheoryLit l : {eq(x, tm.make_fp_add(up, y, one)), eq(y, tm.make_fp_add(down, x, one)),
                        TheoryLit(tm.make_fp_lt(zero, x))})
      assume(s, l);
    bool sat = false;
    ASSERT_NO_THROW(sat = s.check(false));
    ASSERT_TRUE(sat);
    auto value = [&](const Term_* t) {
      return IEEEFloat::from_bits(tm.number_values.find(s.get_model_value(t)->get_symbol())->second,
                                  single);
    };
    const IEEEFloat xv = value(x), yv = value(y);
    const IEEEFloat v1 =
        IEEEFloat::from_number(brox::QNumber(1), single, IEEEFloat::ROUND_NEAREST_EVEN);
    IEEEFloat x_sum = yv, y_sum = xv;
    x_sum.rounding = IEEEFloat::ROUND_PLUS_INF;
    x_sum += v1;
    y_sum.rounding = IEEEFloat::ROUND_MINUS_INF;
    y_sum += v1;
    auto holds = [&](const IEEEFloat& a, const IEEEFloat& b) {
      return ieee ? a == b : IEEEFloat::Packed(a) == IEEEFloat::Packed(b);
    };
    EXPECT_TRUE(holds(xv, x_sum)) << xv.to_str() << " " << yv.to_str();
    EXPECT_TRUE(holds(yv, y_sum)) << xv.to_str() << " " << yv.to_str();
    IEEEFloat positive_zero(single, IEEEFloat::ROUND_NEAREST_EVEN);
    positive_zero.self_zero(false);
    EXPECT_TRUE(positive_zero < xv);
  }
}

}  // namespace
