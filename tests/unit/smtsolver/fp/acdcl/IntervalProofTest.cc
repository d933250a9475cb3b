/*
 * Drives FpIntervalProofManager by hand, mostly on bounds of one floating-point variable x, and
 * checks the literals, lemmas and resolution proofs it returns. The fixture holds the terms, the
 * domain, the manager and the bound elements it makes, and a small evaluator gives theory literals
 * a meaning of their own to compare with. The proof tests keep one order of calls: set_proof
 * registers a constraint, begin_proof opens a derivation, add_res_proof and add_marking_proof feed
 * it, and end_proof returns the result. The checker debug_check_unsat_proof then compares the
 * derived clause with an expected one, or with the empty clause when given nullptr.
 */
#include <gtest/gtest.h>

#include <vector>

#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/fp/acdcl/FpIntervalProof.h"
#include "smtsolver/fp/acdcl/FpIntervalProofManager.h"
#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::TheoryLit;
using brox::fp::FpBoundElement;
using brox::fp::FpBoundLit;
using brox::fp::FpBoundsConstraint;
using brox::fp::FpIntervalLemma;
using brox::fp::FpIntervalProof;
using brox::fp::FpIntervalProofManager;
using brox::fp::FpTLitConstraint;
using IntervalProofBounds = std::vector<const FpBoundElement*>;
using BoundLits = std::vector<FpBoundLit>;

// The member order matters: domain points at f.tm, pm points at both, and x and bottom are read
// from members above them.
struct IntervalProofTest : ::testing::Test {
  TermFixture f;
  brox::fp::FpIntervalDomain domain{&f.tm};
  FpIntervalProofManager pm{&f.tm, &domain};
  const Term_* x = f.var("x");
  // Passed as the deduced element where a constraint conflicts. It does not go through keep, so
  // the destructor does not release it.
  const FpBoundElement* bottom = domain.bottom();

  // The body runs before the members are destroyed, so domain is still alive for the releases. An
  // element requested twice is in the list twice and is released once per request.
  ~IntervalProofTest() override {
    for (const FpBoundElement* e : made) domain.release_FpBoundElement(e);
  }
  const FpBoundElement* ge(const IEEEFloat& v) { return keep(true, v); }
  const FpBoundElement* le(const IEEEFloat& v) { return keep(false, v); }
  // Makes x >= v when lower is true and x <= v otherwise. Callers borrow the pointer and must not
  // release it themselves.
  const FpBoundElement* keep(bool lower, const IEEEFloat& v) {
    made.push_back(domain.new_FpBoundElement(lower, x, v));
    return made.back();
  }
  FpTLitConstraint lit(const Term_* atom, bool negative = false) {
    return FpTLitConstraint(TheoryLit(atom, negative));
  }
  // The truth of a theory literal with x set to v, by IEEE comparison and
  // bit identity over the few operators the translation uses.
  bool holds(TheoryLit l, const IEEEFloat& v) { return eval(l.atom(), v) != l.negative(); }
  // Precondition: t is x or a numeral listed in number_values, whose bits are read in the f32
  // format.
  IEEEFloat fp_value(const Term_* t, const IEEEFloat& v) {
    if (t == x) return v;
    return IEEEFloat::from_bits(f.tm.number_values.find(t->get_symbol())->second, f32);
  }
  bool eval(const Term_* t, const IEEEFloat& v) {
    using Tag = brox::SymbolTag;
    if (t == f.tm.true_term) return true;
    switch (f.tm.get_tag(t->get_symbol())) {
      case Tag::AND:
        return eval(t->get_child(0), v) && eval(t->get_child(1), v);
      case Tag::NOT:
        return !eval(t->get_child(0), v);
      // Identity tells the two zeros apart, which the comparison below cannot: with x = -0, both
      // +0 <= x and x = -0 are true, but x = +0 is false.
      case Tag::EQ:
        return brox::fp::same_bits(fp_value(t->get_child(0), v), fp_value(t->get_child(1), v));
      case Tag::FP_LE:
        return fp_value(t->get_child(0), v) <= fp_value(t->get_child(1), v);
      // An operator outside the translation fails the test but does not stop it, so a value must
      // still be returned.
      default:
        ADD_FAILURE() << "unexpected " << t->to_str();
        return false;
    }
  }
  std::vector<const FpBoundElement*> made;
};

// The theory literal of every bound holds exactly where the bound holds in
// the packed order, for each zero, NaN and infinity on either side.
TEST_F(IntervalProofTest, ElementLiteralsMeanTheirBoundsInThePackedOrder) {
  const std::vector<IEEEFloat> values = {nan(),      inf(true),   val(-3),
                                         zero(true), zero(false), val(1, 4),
                                         val(3),     inf(false),  IEEEFloat::max_value(f32)};
  for (const IEEEFloat& bound : values) {
    for (bool lower : {true, false}) {
      // An upper bound is expressed as the negation of the lower bound one step up, and +inf has
      // no next value to name.
      if (!lower && bound.is_inf() && !bound.get_sign()) continue;  // no step above +inf
      const FpBoundElement* e = keep(lower, bound);
      const TheoryLit pos = pm.make_pivot_lit(e, false).to_lit(&f.tm);
      const TheoryLit neg = pm.make_pivot_lit(e, true).to_lit(&f.tm);
      // Both polarities must share one atom and differ in sign only, or resolution could not
      // cancel them.
      EXPECT_EQ(pos, ~neg);
      for (const IEEEFloat& v : values) {
        const bool expected = lower ? brox::fp::packed_le(bound, v) : brox::fp::packed_le(v, bound);
        EXPECT_EQ(holds(pos, v), expected) << e->to_str() << " at " << v.to_str();
      }
    }
  }
}

TEST_F(IntervalProofTest, LiteralTranslationsAndPrintedForms) {
  // In the packed order +0 comes right after -0, so x <= -0 is stored as the negation of x >= +0.
  const FpBoundLit below_neg_zero = pm.make_pivot_lit(le(zero(true)), false);
  EXPECT_TRUE(below_neg_zero.negated());
  EXPECT_EQ(below_neg_zero.value_term(), f.num(zero(false)));
  // The comparison +0 <= x also accepts x = -0, so the second conjunct has to exclude that value
  // by identity.
  EXPECT_EQ(below_neg_zero.to_lit(&f.tm),
            TheoryLit(f.tm.make_and(f.tm.make_fp_le(f.num(zero(false)), x),
                                    f.tm.make_not(f.tm.make_equal(x, f.num(zero(true))))),
                      true));
  // Here both zeros belong to the bound, so the plain comparison with +0 is already exact.
  EXPECT_EQ(pm.make_pivot_lit(ge(zero(true)), false).to_lit(&f.tm),
            TheoryLit(f.tm.make_fp_le(f.num(zero(false)), x)));
  // NaN is the least value of the packed order, so x <= NaN means that x is NaN: the one case
  // where -inf <= x fails.
  EXPECT_EQ(pm.make_pivot_lit(le(nan()), false).to_lit(&f.tm),
            TheoryLit(f.tm.make_fp_le(f.num(inf(true)), x), true));
  // Each value is at least NaN, so the bound is true and its negation is the negated true term.
  EXPECT_EQ(pm.make_pivot_lit(ge(nan()), true).to_lit(&f.tm), TheoryLit(f.tm.true_term, true));

  // The id form marks negation with a tilde, while the term form turns >= into < instead.
  const FpBoundLit l = pm.make_pivot_lit(ge(val(3)), true);
  const std::string ids =
      std::to_string(x->get_id()) + " >= " + std::to_string(f.num(val(3))->get_id()) + "]";
  EXPECT_EQ(l.to_str(), "~[" + ids);
  EXPECT_EQ((~l).to_str(), "[" + ids);
  EXPECT_EQ(l.to_term_str(), "[" + x->to_str() + " < " + f.num(val(3))->to_str() + "]");
  EXPECT_EQ(FpBoundLit().to_str(), "tlit_Undef");
  const Term_* atom = f.tm.make_fp_le(x, f.num(val(3)));
  EXPECT_EQ(FpBoundLit(TheoryLit(atom, true)).to_str(), "~" + std::to_string(atom->get_id()));
  EXPECT_EQ(FpBoundLit(TheoryLit(atom)).to_lit(&f.tm), TheoryLit(atom));
}

TEST_F(IntervalProofTest, LemmasAreSharedByTheirLiteralSequences) {
  const FpTLitConstraint c = lit(f.tm.make_fp_le(x, f.num(val(3))));
  const Term_* y = f.var("y");
  // This bound is on y, so ge cannot make it; the test releases it itself at the end.
  const FpBoundElement* ey = domain.new_FpBoundElement(true, y, val(1));
  const FpBoundElement* ex = ge(val(4));
  FpIntervalLemma* a = pm.new_tlemma(bottom, IntervalProofBounds{ex, ey}, &c);
  FpIntervalLemma* b = pm.new_tlemma(bottom, IntervalProofBounds{ey, ex}, &c);
  // The elements were given in opposite orders, so the manager must order them before it looks for
  // an existing lemma. The negated constraint stays first.
  EXPECT_EQ(a, b);
  ASSERT_EQ(a->lits.size(), 3u);
  EXPECT_EQ(a->lits[0], FpBoundLit(~c.lit));
  FpIntervalLemma* unit = pm.new_tlemma(bottom, IntervalProofBounds{}, &c);
  EXPECT_EQ(unit->lits, BoundLits{FpBoundLit(~c.lit)});
  // The form with two elements states an implication: x >= 4 gives x >= 3, as the clause of not (x
  // >= 4) and x >= 3.
  FpIntervalLemma* bounds = pm.new_tlemma(ge(val(4)), ge(val(3)));
  EXPECT_EQ(bounds, pm.new_tlemma(ge(val(4)), ge(val(3))));
  EXPECT_EQ(bounds->lits,
            (BoundLits{pm.make_pivot_lit(ex, true), pm.make_pivot_lit(ge(val(3)), false)}));
  // One release for each of the five new_tlemma calls, so shared lemmas appear twice. The dumps
  // below still read unit and bounds, which must therefore outlive these references.
  for (FpIntervalProof* p :
       {static_cast<FpIntervalProof*>(a), static_cast<FpIntervalProof*>(b),
        static_cast<FpIntervalProof*>(unit), static_cast<FpIntervalProof*>(bounds),
        static_cast<FpIntervalProof*>(bounds)})
    brox::proof::unref(p);

  testing::internal::CaptureStdout();
  unit->debug_dump_rec(std::cout, 0, false);
  bounds->debug_dump_rec(std::cout, 0, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "(LEMMA " + FpBoundLit(~c.lit).to_str() + ")(LEMMA-BOUNDS " + bounds->lits[0].to_str() +
                " " + bounds->lits[1].to_str() + ")");
  domain.release_FpBoundElement(ey);
}

// A refutation as the engine's analysis drives it: x >= 4 holds at trail
// position 0 by the hypothesis 4 <= x; the hypothesis x <= 3 conflicts with
// the weaker x >= 7/2, whose need is met by the trail element.
TEST_F(IntervalProofTest, ConflictAnalysisBuildsACheckedRefutation) {
  FpTLitConstraint at_least = lit(f.tm.make_fp_le(f.num(val(4)), x));
  FpTLitConstraint at_most = lit(f.tm.make_fp_le(x, f.num(val(3))));
  pm.set_proof(at_least);
  pm.set_proof(at_most);
  const FpBoundElement* trail0 = ge(val(4));
  const FpBoundElement* needed = ge(val(7, 2));
  for (int round = 0; round < 2; ++round) {  // the same marking step can be queued again
    pm.begin_proof();
    // Leaves the clause not (x >= 7/2), since x <= 3 rules that bound out.
    pm.add_res_proof(1, bottom, bottom, at_most, IntervalProofBounds{needed});
    // As 4 >= 7/2, the trail element implies the needed bound, and the clause becomes not (x >=
    // 4).
    pm.add_marking_proof(0, trail0, needed);
    pm.add_marking_proof(0, trail0, needed);
    pm.add_marking_proof(0, trail0, ge(val(4)));  // same literal: nothing queued
    // The hypothesis 4 <= x proves x >= 4 without further bounds, which removes the last literal.
    pm.add_res_proof(0, trail0, trail0, at_least, IntervalProofBounds{});
    const auto* res = dynamic_cast<const brox::fp::FpIntervalRes*>(pm.end_proof());
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->steps.size(), 2u);
  }
  // Takes no argument, so it relies on the derivation finished just before it.
  pm.set_unsat_proof();
  EXPECT_TRUE(FpIntervalProofManager::debug_check_unsat_proof(pm.get_unsat_proof(), nullptr));
}

// A learnt clause: the conflict of x <= 3 with the decision x >= 4 proves
// (x < 4); redundancy removal then names the weaker x <= 5 in its place, and
// the clause, as a reason, is weakened to whatever bound is explained.
TEST_F(IntervalProofTest, LearntClauseProofsNameTheirBounds) {
  FpTLitConstraint at_most = lit(f.tm.make_fp_le(x, f.num(val(3))));
  pm.set_proof(at_most);
  const FpBoundElement* decision = ge(val(4));
  pm.begin_proof();
  pm.add_res_proof(1, bottom, bottom, at_most, IntervalProofBounds{decision});
  BoundLits clause = {pm.make_pivot_lit(decision, true)};
  EXPECT_TRUE(FpIntervalProofManager::debug_check_unsat_proof(pm.end_proof(), &clause));

  // The largest float below 4: x <= that value and not (x >= 4) are the same literal, so the proof
  // just built also proves this bound.
  const FpBoundElement* below = le(stepped(val(4), false));
  EXPECT_EQ(pm.make_pivot_lit(below, false), pm.make_pivot_lit(decision, true));
  const FpBoundElement* weaker = le(val(5));
  // Must come before set_proof(learnt), so that the registered proof ends in x <= 5 rather than x
  // < 4.
  pm.notify_redundant(below, weaker);
  FpBoundsConstraint learnt;
  learnt.elements.push_back(*weaker);
  pm.set_proof(learnt);
  clause = {pm.make_pivot_lit(weaker, false)};
  EXPECT_TRUE(FpIntervalProofManager::debug_check_unsat_proof(pm.get_proof(&learnt), &clause));
  EXPECT_EQ(pm.get_proof(nullptr), nullptr);

  struct Case {
    // The bound the reason has to prove, and whether the proof of learnt serves unchanged. For x
    // <= 5 it does; x <= 6 needs a further step from x <= 5, hence another proof node.
    const FpBoundElement* explained;
    bool direct;
  };
  for (const Case& c : {Case{weaker, true}, Case{le(val(6)), false}}) {
    pm.begin_proof();
    pm.add_res_proof(0, weaker, c.explained, learnt, IntervalProofBounds{});
    FpIntervalProof* step = pm.end_proof();
    EXPECT_EQ(step == pm.get_proof(&learnt), c.direct);
    clause = {pm.make_pivot_lit(c.explained, false)};
    EXPECT_TRUE(FpIntervalProofManager::debug_check_unsat_proof(step, &clause));
  }
}

TEST_F(IntervalProofTest, InvalidDerivationsAreReported) {
  FpTLitConstraint at_most = lit(f.tm.make_fp_le(x, f.num(val(3))));
  pm.set_proof(at_most);
  pm.begin_proof();
  // Nothing resolves x >= 4 away, so its negation remains and the proof is no refutation.
  pm.add_res_proof(1, bottom, bottom, at_most, IntervalProofBounds{ge(val(4))});
  FpIntervalProof* p = pm.end_proof();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(FpIntervalProofManager::debug_check_unsat_proof(p, nullptr));
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "ERROR, expected: <empty>, GOT: " + pm.make_pivot_lit(ge(val(4)), true).to_str() + " \n");
  // Resolving on a pivot the clause lacks is no derivation at all.
  FpIntervalProof* bad = FpIntervalProofManager::new_res(
      static_cast<FpIntervalProof*>(brox::proof::ref(p)), pm.make_pivot_lit(ge(val(9)), false),
      static_cast<FpIntervalProof*>(brox::proof::ref(p)));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(FpIntervalProofManager::debug_check_unsat_proof(bad, nullptr));
  // The printed clause is empty, yet the check fails: a broken step must not pass for a derived
  // empty clause.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR, expected: <empty>, GOT: \n");
  brox::proof::unref(bad);
}

}  // namespace
