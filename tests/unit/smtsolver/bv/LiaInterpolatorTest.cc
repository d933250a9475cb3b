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

TEST_F(LiaInterpolatorTest, ABoundThroughALocalWordIsAccepted) {
  // The integer interpolant of x <= a <= 3 against 5 <= b <= x is a bound
  // like 0 <= 3 - x; translated exactly it holds for x <= 3 and fails for
  // x >= 5, where read modulo 2^8 it held for every x and was refused.
  const Term_* itp = interpolant({term("(bvule x a)"), term("(bvule a #x03)")},
                                 {term("(bvule #x05 b)"), term("(bvule b x)")});
  ASSERT_NE(itp, nullptr);
  for (int v = 0; v < 256; ++v) {
    if (v <= 3) {
      ASSERT_EQ(at(itp, v), tm.true_term) << v;
    }
    if (v >= 5) {
      ASSERT_EQ(at(itp, v), tm.false_term) << v;
    }
  }
}

TEST_F(LiaInterpolatorTest, TheBoundedCheckAcceptsExactlyInterpolants) {
  brox::itp::AtomClassifier atoms;
  atoms.dpll = &dpll;
  brox::itp::TheoryAtomClassifier classifier(&atoms);
  BvProof conflict;
  for (const char* a : {"(bvule x a)", "(bvule a #x03)"}) {
    classifier.add_A_atom(term(a));
    conflict.lits.push_back(TheoryLit(term(a)));
  }
  for (const char* b : {"(bvule #x05 b)", "(bvule b x)"}) {
    classifier.add_B_atom(term(b));
    conflict.lits.push_back(TheoryLit(term(b)));
  }
  LiaInterpolator itp(&tm);
  itp.init(&classifier, &conflict);
  EXPECT_TRUE(itp.check_bv_interpolant(term("(bvule x #x03)")));
  EXPECT_TRUE(itp.check_bv_interpolant(term("(bvult x #x05)")));
  EXPECT_FALSE(itp.check_bv_interpolant(tm.true_term));            // consistent with B
  EXPECT_FALSE(itp.check_bv_interpolant(term("(bvule x #x02)")));  // A allows x = 3
  EXPECT_FALSE(itp.check_bv_interpolant(term("(bvule x #x05)")));  // B allows x = 5
}

TEST_F(LiaInterpolatorTest, ASharedSumIsLinkedAndComesBackAsTheSum) {
  // x + y is common to both sides; the interpolant speaks of the sum, not
  // of x and y apart: true where the sum is at most 3, false from 5 on.
  const Term_* y = con("y");
  const Term_* sum = tm.make_bv_add(x, y);
  const Term_* itp = interpolant({term("(bvule (bvadd x y) a)"), term("(bvule a #x03)")},
                                 {term("(bvule #x05 b)"), term("(bvule b (bvadd x y))")});
  ASSERT_NE(itp, nullptr);
  bool mentions_sum = false;
  std::vector<const Term_*> stack{itp};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    mentions_sum = mentions_sum || t == sum;
    for (size_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
  EXPECT_TRUE(mentions_sum) << itp->to_str();
  for (int vx = 0; vx < 256; vx += 7) {
    for (int vy = 0; vy < 256; vy += 11) {
      const Term_* value =
          tm.substitute(itp, {x, y}, {tm.make_bv_number(vx, 8), tm.make_bv_number(vy, 8)});
      const int s = (vx + vy) % 256;
      if (s <= 3) {
        ASSERT_EQ(value, tm.true_term) << vx << " + " << vy;
      }
      if (s >= 5) {
        ASSERT_EQ(value, tm.false_term) << vx << " + " << vy;
      }
    }
  }
}

TEST_F(LiaInterpolatorTest, ARelaxedEncodingThatStaysSatisfiableGivesNothing) {
  // A product of two words is encoded by its range alone outside the
  // bit-level constraints, so the integer problem has a model.
  EXPECT_EQ(interpolant({term("(= a (bvmul x y))"), term("(= a #x03)")},
                        {term("(= b x)"), term("(= b #x00)")}),
            nullptr);
}

}  // namespace
