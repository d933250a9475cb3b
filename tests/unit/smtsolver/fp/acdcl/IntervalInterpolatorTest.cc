#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/fp/FpBvLazySolver.h"
#include "smtsolver/fp/FpLazyBvInterpolator.h"
#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/fp/acdcl/FpIntervalInterpolator.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::TheoryLit;
using brox::fp::FpBoundLit;
using brox::fp::FpIntervalHyp;
using brox::fp::FpIntervalInterpolator;
using brox::fp::FpIntervalLemma;
using brox::fp::FpIntervalProof;
using brox::fp::FpIntervalRes;
using Algorithm = brox::itp::Interpolator::Algorithm;

const IEEEFloat::format interval_interpolator_tiny{3, 2};

struct IntervalInterpolatorTest : ::testing::Test {
  brox::Configuration config;
  TermFixture f;
  brox::StdTermSimplifier simpl{&f.tm};
  brox::DpllSolver dpll{&config.dpll, &f.tm};
  struct Classifier : brox::itp::AtomClassifier {
    explicit Classifier(brox::DpllSolver* d) { dpll = d; }
  } atoms{&dpll};
  brox::itp::TheoryAtomClassifier sides{&atoms};
  const brox::DataType* sort = f.tm.get_fp_type(3, 2);
  const Term_* x = f.var("x", sort);
  const Term_* one = f.num(val(1, 1, interval_interpolator_tiny));
  const Term_* two = f.num(val(2, 1, interval_interpolator_tiny));

  IntervalInterpolatorTest() { f.tm.simplifier = &simpl; }

  // The truth of t for every value of x, NaN included once.
  std::vector<bool> truth(const Term_* t) {
    std::vector<bool> out;
    for (uint64_t b = 0; b < 32; ++b) {
      brox::fp::FpAssignment m;
      m.insert({x, bits(b, interval_interpolator_tiny)});
      const Term_* v = brox::fp::evaluate_with_model(&f.tm, m, t);
      EXPECT_TRUE(v == f.tm.true_term || v == f.tm.false_term) << t->to_str();
      out.push_back(v == f.tm.true_term);
    }
    return out;
  }
  // A implies I and I refutes B, by evaluation over every x.
  void expect_interpolant(const Term_* a, const Term_* b, const Term_* itp) {
    ASSERT_NE(itp, nullptr);
    const auto ta = truth(a), tb = truth(b), ti = truth(itp);
    for (size_t i = 0; i < ta.size(); ++i) {
      EXPECT_TRUE(!ta[i] || ti[i]) << "A does not imply " << itp->to_str() << " at " << i;
      EXPECT_FALSE(ti[i] && tb[i]) << itp->to_str() << " and B hold at " << i;
    }
  }
};

// A says x < 1, B says 2 < x: the refutation resolves the lemma
// not(x < 1) or not(2 < x) with both hypotheses. Every algorithm, with and
// without equality inlining, gives an interpolant over x.
TEST_F(IntervalInterpolatorTest, HypothesesAndLemmaInEveryAlgorithm) {
  const Term_* pa = f.tm.make_fp_lt(x, one);
  const Term_* pb = f.tm.make_fp_lt(two, x);
  sides.add_A_atom(pa);
  sides.add_B_atom(pb);
  const TheoryLit la(pa), lb(pb);
  for (int m = 0; m < 6; ++m) {
    SCOPED_TRACE(m);
    auto* res = new FpIntervalRes(new FpIntervalLemma({FpBoundLit(~la), FpBoundLit(~lb)}));
    res->steps.emplace_back(FpBoundLit(la), new FpIntervalHyp(la));
    res->steps.emplace_back(FpBoundLit(lb), new FpIntervalHyp(lb));
    FpIntervalInterpolator itp(&f.tm, m % 2 == 0, static_cast<Algorithm>(m / 2));
    expect_interpolant(pa, pb, itp.get_interpolant(&sides, res));
    brox::proof::unref(res);
  }
}

// The refutation above with x < 1 of A only and with x < 1 of both parts,
// each algorithm: the interpolant's truth over every x is exact. An atom of
// both parts has common symbols, so its hypothesis is coloured by the
// system (B, or A under inverse McMillan) and never meets the check that
// its symbols agree with its side.
TEST_F(IntervalInterpolatorTest, HypothesisColoursWhenAnAtomIsOfBothParts) {
  const Term_* pa = f.tm.make_fp_lt(x, one);
  const Term_* pb = f.tm.make_fp_lt(two, x);
  const Term_* not_pb = f.tm.make_not(pb);
  const struct {
    bool shared;
    Algorithm algorithm;
    const Term_* expected;
  } cases[] = {
      {false, Algorithm::MCMILLAN, pa},
      {false, Algorithm::SYMMETRIC, not_pb},
      {false, Algorithm::MCMILLAN_PRIME, not_pb},
      {true, Algorithm::MCMILLAN, f.tm.true_term},
      {true, Algorithm::SYMMETRIC, f.tm.true_term},
      {true, Algorithm::MCMILLAN_PRIME, not_pb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shared) + " " + std::to_string(c.algorithm));
    brox::itp::TheoryAtomClassifier split(&atoms);
    split.add_A_atom(pa);
    if (c.shared) split.add_B_atom(pa);
    split.add_B_atom(pb);
    const TheoryLit la(pa), lb(pb);
    auto* res = new FpIntervalRes(new FpIntervalLemma({FpBoundLit(~la), FpBoundLit(~lb)}));
    res->steps.emplace_back(FpBoundLit(la), new FpIntervalHyp(la));
    res->steps.emplace_back(FpBoundLit(lb), new FpIntervalHyp(lb));
    FpIntervalInterpolator itp(&f.tm, false, c.algorithm);
    const Term_* got = itp.get_interpolant(&split, res);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(truth(got), truth(c.expected)) << got->to_str();
    brox::proof::unref(res);
  }
}

// A bound lemma between the two sides: x < 1 implies the bound x <= 1 (a
// lemma over a bound literal), which refutes 2 < x through a second lemma.
TEST_F(IntervalInterpolatorTest, BoundPivots) {
  const Term_* pa = f.tm.make_fp_lt(x, one);
  const Term_* pb = f.tm.make_fp_lt(two, x);
  sides.add_A_atom(pa);
  sides.add_B_atom(pb);
  const TheoryLit la(pa), lb(pb);
  // x <p succ(1): a bound with the sign set, on a term shared by both sides.
  const FpBoundLit below(x, f.num(stepped(val(1, 1, interval_interpolator_tiny), true)), true);
  for (int m = 1; m < 6; m += 2) {
    SCOPED_TRACE(m);
    auto* lemma_a = new FpIntervalLemma({FpBoundLit(~la), below});
    auto* lemma_b = new FpIntervalLemma({FpBoundLit(~lb), ~below});
    auto* res = new FpIntervalRes(lemma_a);
    res->steps.emplace_back(FpBoundLit(la), new FpIntervalHyp(la));
    auto* res_b = new FpIntervalRes(lemma_b);
    res_b->steps.emplace_back(FpBoundLit(lb), new FpIntervalHyp(lb));
    res->steps.emplace_back(~below, res_b);
    FpIntervalInterpolator itp(&f.tm, false, static_cast<Algorithm>(m / 2));
    expect_interpolant(pa, pb, itp.get_interpolant(&sides, res));
    brox::proof::unref(res);
  }
}

// A rounding lemma at the root is true when its equalities are all B's,
// false when all are A's, and otherwise says the term is none of A's
// constants (A had its own equality before the lemma named the others);
// equalities of neither side cannot be coloured.
TEST_F(IntervalInterpolatorTest, RoundingLemmaAtTheRoot) {
  const brox::DataType* rm = f.tm.get_fprounding_type();
  const Term_* rb = f.var("rb", rm);
  const Term_* ra = f.var("ra", rm);
  const Term_* rs = f.var("rs", rm);
  const Term_* ru = f.var("ru", rm);
  const Term_* modes[] = {f.tm.make_fprounding_even(), f.tm.make_fprounding_zero(),
                          f.tm.make_fprounding_plus_inf(), f.tm.make_fprounding_minus_inf()};
  for (const Term_* c : modes) {
    sides.add_B_atom(f.tm.make_equal(rb, c));
    sides.add_A_atom(f.tm.make_equal(ra, c));
    if (c == modes[3]) {
      sides.add_A_atom(f.tm.make_equal(rs, c));
    } else {
      sides.add_B_atom(f.tm.make_equal(rs, c));
    }
  }
  FpIntervalInterpolator itp(&f.tm, true, Algorithm::MCMILLAN);
  brox::fp::FpRoundingLemma lb(rb), la(ra), ls(rs), lu(ru);
  EXPECT_EQ(itp.get_interpolant(&sides, &lb), f.tm.true_term);
  EXPECT_EQ(itp.get_interpolant(&sides, &la), f.tm.false_term);
  EXPECT_EQ(itp.get_interpolant(&sides, &ls),
            f.tm.make_not(f.tm.make_equal(rs, f.tm.make_fprounding_minus_inf())));
  try {
    itp.get_interpolant(&sides, &lu);
    ADD_FAILURE() << "coloured";
  } catch (const FpIntervalInterpolator::error& e) {
    EXPECT_EQ(std::string(e.what()), "uncolorable rounding lemma");
  }
}

// A rounding node below a resolution is no step of the interval proofs.
TEST_F(IntervalInterpolatorTest, UnknownProofStep) {
  const Term_* pa = f.tm.make_fp_lt(x, one);
  sides.add_A_atom(pa);
  const TheoryLit la(pa);
  auto* res = new FpIntervalRes(new FpIntervalLemma({FpBoundLit(~la)}));
  res->steps.emplace_back(FpBoundLit(la), new brox::fp::FpRoundingLemma(x));
  FpIntervalInterpolator itp(&f.tm, false, Algorithm::SYMMETRIC);
  try {
    itp.get_interpolant(&sides, res);
    ADD_FAILURE() << "interpolated";
  } catch (const FpIntervalInterpolator::error& e) {
    EXPECT_EQ(std::string(e.what()), "unknown proof step");
  }
  brox::proof::unref(res);
}

// The lazy engine's conflicts: with inlining, a literal of neither side
// stops the request before any replay; the replay interpolates the rest.
TEST_F(IntervalInterpolatorTest, LazyEngineConflicts) {
  const Term_* pa = f.tm.make_fp_lt(x, one);
  const Term_* pb = f.tm.make_fp_lt(two, x);
  sides.add_A_atom(pa);
  sides.add_B_atom(pb);
  brox::fp::FpBvProof conflict;
  conflict.lits = {TheoryLit(pa), TheoryLit(pb)};
  brox::fp::FpLazyBvInterpolator replay(&f.tm, false, Algorithm::SYMMETRIC);
  expect_interpolant(pa, pb, replay.get_interpolant(&sides, &conflict));
  conflict.lits.emplace_back(f.tm.make_fp_isnan(f.var("u", sort)), true);
  brox::fp::FpLazyBvInterpolator inlining(&f.tm, true, Algorithm::MCMILLAN);
  try {
    inlining.get_interpolant(&sides, &conflict);
    ADD_FAILURE() << "interpolated";
  } catch (const brox::fp::FpLazyBvInterpolator::error& e) {
    EXPECT_EQ(std::string(e.what()), "bad status hyp");
  }
}

}  // namespace
