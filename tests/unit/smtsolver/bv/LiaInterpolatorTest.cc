#include "smtsolver/bv/lazy/LiaInterpolator.h"

#include <gtest/gtest.h>

#include <vector>

#include "../preprocessing/solver_fixture.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"

namespace {

using brox::Term_;
using brox::TheoryLit;
using brox::bv::lazy::BvProof;
using brox::bv::lazy::LiaInterpolator;

struct LiaInterpolatorTest : SolverFixture {
  LiaInterpolatorTest() {
    read(
        "(declare-fun x () (_ BitVec 8))(declare-fun y () (_ BitVec 8))"
        "(declare-fun a () (_ BitVec 8))(declare-fun b () (_ BitVec 8))");
    x = con("x");
  }
  const Term_* interpolant(const std::vector<const Term_*>& as,
                           const std::vector<const Term_*>& bs) {
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    brox::itp::TheoryAtomClassifier classifier(&atoms);
    BvProof conflict;
    for (const Term_* t : as) {
      classifier.add_A_atom(t);
      conflict.lits.push_back(TheoryLit(t));
    }
    for (const Term_* t : bs) {
      classifier.add_B_atom(t);
      conflict.lits.push_back(TheoryLit(t));
    }
    LiaInterpolator itp(&tm);
    itp.init(&classifier, &conflict);
    return itp.get_interpolant(false);
  }
  // The interpolant's value at x = v, folded by the simplifier.
  const Term_* at(const Term_* itp, int v) {
    return tm.substitute(itp, {x}, {tm.make_bv_number(v, 8)});
  }

  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  const Term_* x;
};

TEST_F(LiaInterpolatorTest, OneSidedAndSharedOnlyConflictsNeedNoSolver) {
  const Term_* a_local = term("(bvule a x)");
  const Term_* b_local = term("(bvule x b)");
  const Term_* shared = term("(bvult x #x05)");
  EXPECT_EQ(interpolant({}, {b_local}), tm.true_term);
  EXPECT_EQ(interpolant({a_local}, {}), tm.false_term);
  EXPECT_EQ(interpolant({shared}, {b_local}), tm.make_and(tm.true_term, shared));
  EXPECT_EQ(interpolant({a_local}, {shared}), tm.make_not(tm.make_and(tm.true_term, shared)));
}

TEST_F(LiaInterpolatorTest, AnEqualityThroughALocalWordIsInterpolatedOverTheSharedWord) {
  // A: x = a = 3 with a local; B: x = b = 5 with b local. The value of x that
  // A allows must satisfy the interpolant, the one B allows must not.
  const Term_* itp =
      interpolant({term("(= x a)"), term("(= a #x03)")}, {term("(= #x05 b)"), term("(= x b)")});
  ASSERT_NE(itp, nullptr);
  EXPECT_EQ(at(itp, 3), tm.true_term);
  EXPECT_EQ(at(itp, 5), tm.false_term);
}

TEST_F(LiaInterpolatorTest, ACandidateThatFailsTheBoundedCheckIsRejected) {
  // The integer interpolant of x <= a <= 3 against 5 <= x is 0 <= 3 - x;
  // read modulo 2^8 it holds for every x, so the bounded check refuses it.
  EXPECT_EQ(interpolant({term("(bvule x a)"), term("(bvule a #x03)")},
                        {term("(bvule #x05 x)"), term("(bvule x b)")}),
            nullptr);
}

TEST_F(LiaInterpolatorTest, ARelaxedEncodingThatStaysSatisfiableGivesNothing) {
  // A product of two words is encoded by its range alone outside the
  // bit-level constraints, so the integer problem has a model.
  EXPECT_EQ(interpolant({term("(= a (bvmul x y))"), term("(= a #x03)")},
                        {term("(= b x)"), term("(= b #x00)")}),
            nullptr);
}

}  // namespace
