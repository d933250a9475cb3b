#include "smtsolver/bv/lazy/BitInterpolator.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "../preprocessing/solver_fixture.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"

namespace {

using brox::Term_;
using brox::TheoryLit;
using brox::bv::lazy::BitInterpolator;
using brox::bv::lazy::BvProof;
using Values = std::map<const Term_*, uint64_t>;

struct BitInterpolatorTest : SolverFixture {
  BitInterpolatorTest() {
    read(
        "(declare-fun x () (_ BitVec 4))(declare-fun y () (_ BitVec 4))"
        "(declare-fun z () (_ BitVec 4))");
    x = con("x");
    y = con("y");
    z = con("z");
  }
  // The interpolant of A-literals and B-literals (positive atoms).
  const Term_* interpolant(const std::vector<const Term_*>& a, const std::vector<const Term_*>& b) {
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    brox::itp::TheoryAtomClassifier classifier(&atoms);
    BvProof conflict;
    for (const Term_* t : a) {
      classifier.add_A_atom(t);
      conflict.lits.push_back(TheoryLit(t));
    }
    for (const Term_* t : b) {
      classifier.add_B_atom(t);
      conflict.lits.push_back(TheoryLit(t));
    }
    BitInterpolator itp(&tm, nullptr, false);
    return itp.get_interpolant(&classifier, &conflict);
  }
  // The interpolant's language: Boolean and of one-bit equalities over
  // bitwise operators on single bits of leaves.
  uint64_t eval(const Term_* t, const Values& v) {
    if (t == tm.true_term) return 1;
    if (t == tm.false_term) return 0;
    if (brox::termsimpl::is_numeral(&tm, t)) {
      return brox::termsimpl::numeral_value(&tm, t).to_mpq().get_num().get_ui();
    }
    if (t->get_arity() == 0) return v.at(t);
    uint64_t hi = 0;
    uint64_t lo = 0;
    if (tm.is_bv_extract(t->get_symbol(), &hi, &lo)) return (eval(t->get_child(0), v) >> lo) & 1;
    const uint64_t a = eval(t->get_child(0), v);
    switch (tm.get_tag(t->get_symbol())) {
      case brox::SymbolTag::BV_NOT:
      case brox::SymbolTag::NOT:
        return a ^ 1;
      case brox::SymbolTag::AND:
      case brox::SymbolTag::BV_AND:
        return a & eval(t->get_child(1), v);
      case brox::SymbolTag::OR:
      case brox::SymbolTag::BV_OR:
        return a | eval(t->get_child(1), v);
      case brox::SymbolTag::EQ:
      case brox::SymbolTag::IFF:
        return a == eval(t->get_child(1), v);
      case brox::SymbolTag::BV_ULT:
        return a < eval(t->get_child(1), v);
      case brox::SymbolTag::BV_ULE:
        return a <= eval(t->get_child(1), v);
      default:
        ADD_FAILURE() << "unexpected term " << t->to_str();
        return 0;
    }
  }

  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  const Term_* x = nullptr;
  const Term_* y = nullptr;
  const Term_* z = nullptr;
};

// A: x < z < y, B: y <= x. Every assignment: A implies I, I and B are not
// both true, and I speaks of x and y only.
TEST_F(BitInterpolatorTest, InterpolantOfAChainOfComparisons) {
  const Term_* a1 = tm.make_bv_ult(x, z);
  const Term_* a2 = tm.make_bv_ult(z, y);
  const Term_* b1 = tm.make_bv_ule(y, x);
  const Term_* itp = interpolant({a1, a2}, {b1});
  for (uint64_t code = 0; code < 4096; ++code) {
    const Values v = {{x, code & 15}, {y, (code >> 4) & 15}, {z, code >> 8}};
    const uint64_t i = eval(itp, v);
    if (eval(a1, v) && eval(a2, v)) ASSERT_EQ(i, 1u) << "A does not imply " << itp->to_str();
    if (eval(b1, v)) ASSERT_EQ(i, 0u) << itp->to_str() << " is consistent with B";
  }
  std::vector<const Term_*> stack{itp};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    ASSERT_NE(t, z) << "the interpolant names z: " << itp->to_str();
    for (size_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
}

TEST_F(BitInterpolatorTest, OneSidedConflicts) {
  const Term_* lt = tm.make_bv_ult(x, y);
  const Term_* ge = tm.make_bv_ule(y, x);
  // Only B: the interpolant is valid; only A: it is unsatisfiable.
  const Term_* only_b = interpolant({}, {lt, ge});
  const Term_* only_a = interpolant({lt, ge}, {});
  for (uint64_t code = 0; code < 256; ++code) {
    const Values v = {{x, code & 15}, {y, code >> 4}};
    ASSERT_EQ(eval(only_b, v), 1u) << only_b->to_str();
    ASSERT_EQ(eval(only_a, v), 0u) << only_a->to_str();
  }
}

// A satisfiable literal set is not a conflict: no interpolant is made up.
TEST_F(BitInterpolatorTest, SatisfiableConflictIsAnError) {
  EXPECT_THROW(interpolant({tm.make_bv_ult(x, z)}, {tm.make_bv_ult(z, y)}),
               brox::bv::lazy::Interpolator::error);
}

// Conjuncts come back through an and-inverter graph: their conjunction keeps
// the word's value on every assignment of x, y and z.
TEST_F(BitInterpolatorTest, SimplifiedConjunctsKeepTheWordsValue) {
  std::mt19937 random(7);
  std::vector<const Term_*> pool;
  for (const Term_* leaf : {x, y, z}) {
    for (uint64_t i = 0; i < 4; ++i) pool.push_back(tm.make_bv_extract(i, i, leaf));
  }
  pool.push_back(tm.make_bv_number(1, 1));
  pool.push_back(tm.make_bv_number(0, 1));
  BitInterpolator itp(&tm, nullptr, false);
  for (int round = 0; round < 50; ++round) {
    // Random words over earlier words, so that nodes are shared.
    std::vector<const Term_*> words = pool;
    for (int k = 0; k < 12; ++k) {
      const Term_* a = words[random() % words.size()];
      const Term_* b = words[random() % words.size()];
      switch (random() % 3) {
        case 0:
          words.push_back(tm.make_bv_not(a));
          break;
        case 1:
          words.push_back(tm.make_bv_and(a, b));
          break;
        default:
          words.push_back(tm.make_bv_or(a, b));
      }
    }
    const Term_* word = tm.make_bv_and(words.back(), words[words.size() - 2]);
    std::vector<const Term_*> conjuncts;
    itp.extract_toplevel_conjuncts(word, conjuncts);
    ASSERT_FALSE(conjuncts.empty());
    for (uint64_t code = 0; code < 4096; ++code) {
      const Values v = {{x, code & 15}, {y, (code >> 4) & 15}, {z, code >> 8}};
      uint64_t all = 1;
      for (const Term_* c : conjuncts) all &= eval(c, v);
      ASSERT_EQ(all, eval(word, v)) << word->to_str();
    }
  }
}

TEST_F(BitInterpolatorTest, ConjunctsRebuiltFromTheGraph) {
  const Term_* p = tm.make_bv_extract(0, 0, x);
  const Term_* q = tm.make_bv_extract(1, 1, y);
  BitInterpolator itp(&tm, nullptr, false);
  auto split = [&](const Term_* word) {
    std::vector<const Term_*> out;
    itp.extract_toplevel_conjuncts(word, out);
    return out;
  };
  using List = std::vector<const Term_*>;
  // A disjunction comes back as one, a negated conjunction stays negated.
  EXPECT_EQ(split(tm.make_bv_or(p, q)), List{tm.make_bv_or(p, q)});
  EXPECT_EQ(split(tm.make_bv_not(tm.make_bv_and(p, q))),
            List{tm.make_bv_not(tm.make_bv_and(p, q))});
  // Complementary inputs fold: (p and not p) or q is q, whatever the term
  // manager left of it.
  EXPECT_EQ(split(tm.make_bv_or(tm.make_bv_and(p, tm.make_bv_not(p)), q)), List{q});
  EXPECT_EQ(split(tm.make_bv_or(tm.make_bv_and(p, tm.make_bv_and(tm.make_bv_not(p), q)), q)),
            List{q});
}

}  // namespace
