/*
 * Checks a conversion to negation normal form in two modes: the full one, which expands every
 * bi-implication, and the partial one, which may keep some. Fixed formulas are compared with the
 * exact term expected. Random ones are checked for shape by in_nnf and for meaning by eval, which
 * compares truth tables before and after conversion. Expected and actual terms are compared as
 * pointers, so the tests rely on the term manager giving one node per structure.
 */
#include "smtsolver/preprocessing/NNFGenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "solver_fixture.h"

namespace {

using brox::SymbolTag;
using brox::Term_;

struct NNFTest : SolverFixture {
  NNFTest() {
    // Simplification is off so that inputs such as (not (not a)) reach the converter as written
    // and expected terms keep their exact shape.
    tm.simplify_enabled = false;
    read(
        "(declare-fun a () Bool)(declare-fun b () Bool)(declare-fun c () Bool)"
        "(declare-fun v () Bool)(declare-fun x () Int)(declare-fun y () Int)");
  }
  SymbolTag::tag tag(const Term_* t) const { return tm.get_tag(t->get_symbol()); }
  // Whatever has another tag counts as an atom, an if-then-else or an integer equality included,
  // so in_nnf and eval do not look inside it.
  bool connective(const Term_* t) const {
    const SymbolTag::tag g = tag(t);
    return g == SymbolTag::AND || g == SymbolTag::OR || g == SymbolTag::NOT || g == SymbolTag::IFF;
  }
  // Negations only directly above atoms; bi-implications only where kept.
  bool in_nnf(const Term_* t, bool iff_allowed) const {
    if (!connective(t)) return true;
    if (tag(t) == SymbolTag::NOT) return !connective(t->get_child(0));
    if (tag(t) == SymbolTag::IFF && !iff_allowed) return false;
    for (size_t i = 0; i < t->get_arity(); ++i) {
      if (!in_nnf(t->get_child(i), iff_allowed)) return false;
    }
    return true;
  }
  // Reads exactly two children of a connective other than NOT, so conjunctions and disjunctions
  // must be binary. An atom missing from the map makes at() throw.
  bool eval(const Term_* t, const std::map<const Term_*, bool>& values) const {
    if (!connective(t)) return values.at(t);
    const bool p = eval(t->get_child(0), values);
    if (tag(t) == SymbolTag::NOT) return !p;
    const bool q = eval(t->get_child(1), values);
    return tag(t) == SymbolTag::AND ? p && q : tag(t) == SymbolTag::OR ? p || q : p == q;
  }
  // One converter serves all calls within a test, so a result must not depend on the formulas or
  // the mode converted before it.
  brox::NNFGenerator nnf{&tm};
};

TEST_F(NNFTest, Cases) {
  struct Case {
    const char* formula;
    bool partial;
    const char* result;  // null: unchanged
  };
  // Operand order matters in the expected terms: (= l r) becomes (not l or r) and (not r or l),
  // with the negations pushed down to the atoms. For l = v and r = (or a b), not r appears as (and
  // (not a) (not b)).
  const Case cases[] = {
      {"(not (and a b))", false, "(or (not a) (not b))"},
      {"(not (not a))", false, "a"},
      {"(= a b)", false, "(and (or (not a) b) (or (not b) a))"},
      {"(not (or a (not b)))", true, "(and (not a) b)"},
      // A top-level conjunct between a constant and a disjunction is kept.
      {"(and (= v (or a (not (not b)))) c)", true, "(and (= v (or a b)) c)"},
      {"(or (= v (or a b)) c)", true,
       "(or (and (or (not v) (or a b)) (or (and (not a) (not b)) v)) c)"},
      {"(or (= v (or a b)) c)", false,
       "(or (and (or (not v) (or a b)) (or (and (not a) (not b)) v)) c)"},
      {"(and (= (and a b) (or a b)) c)", true,
       "(and (and (or (or (not a) (not b)) (or a b)) (or (and (not a) (not b)) (and a b))) c)"},
      {"(= (ite (not (not a)) x y) y)", false, nullptr},
      {"a", true, nullptr},
  };
  for (const Case& k : cases) {
    const Term_* f = term(k.formula);
    const Term_* got = k.partial ? nnf.apply_partial(f) : nnf(f);
    EXPECT_EQ(got, k.result != nullptr ? term(k.result) : f) << k.formula << " gave " << text(got);
  }
}

// A negated atom stays the negation of that atom, whatever is inside it.
TEST_F(NNFTest, NegatedAtomsStay) {
  for (const char* atom : {"(= x y)", "(= (ite (not (not a)) x y) y)"}) {
    const Term_* t = term(atom);
    EXPECT_EQ(nnf(tm.make_not(t)), tm.make_not(t)) << atom;
    EXPECT_EQ(nnf.apply_partial(tm.make_or(tm.make_not(tm.make_not(t)), con("a"))),
              tm.make_or(t, con("a")))
        << atom;
  }
}

// A kept bi-implication that also occurs negated: the negation of its
// expansion, with the operands converted in both polarities.
TEST_F(NNFTest, NegatedKeptBiImplication) {
  // The last operand is converted first, so the top-level occurrence
  // decides the shared term's image: kept.
  const Term_* f = term("(and (or c (not (= v (and a b)))) (= v (and a b)))");
  const Term_* got = nnf.apply_partial(f);
  EXPECT_EQ(got, term("(and (or c (or (and v (or (not a) (not b))) (and (and a b) (not v)))) "
                      "(= v (and a b)))"))
      << text(got);
  // Completed first below the disjunction, it is expanded everywhere.
  const Term_* g = term("(and (= v (and a b)) (or c (not (= v (and a b)))))");
  EXPECT_TRUE(in_nnf(nnf.apply_partial(g), false)) << text(nnf.apply_partial(g));
}

// Random skeletons over four atoms: same truth table, and the shape holds.
TEST_F(NNFTest, KeepsTheValueOnRandomSkeletons) {
  // The fixed seed and plain remainders give the same pool on every run.
  std::mt19937 rng(17205);
  const std::vector<const Term_*> atoms = {con("a"), con("b"), con("c"), con("v")};
  std::vector<const Term_*> pool(atoms);
  for (int i = 0; i < 400; ++i) {
    const Term_* p = pool[rng() % pool.size()];
    const Term_* q = pool[rng() % pool.size()];
    switch (rng() % 4) {
      case 0:
        pool.push_back(tm.make_and(p, q));
        break;
      case 1:
        pool.push_back(tm.make_or(p, q));
        break;
      case 2:
        pool.push_back(tm.make_not(p));
        break;
      default:
        pool.push_back(tm.make_iff(p, q));
        break;
    }
  }
  // Skips the bare atoms and samples every seventh term: indices 4, 11, up to 403, which is 58
  // formulas.
  for (size_t i = atoms.size(); i < pool.size(); i += 7) {
    const Term_* f = pool[i];
    const Term_* full = nnf(f);
    const Term_* partial = nnf.apply_partial(f);
    ASSERT_TRUE(in_nnf(full, false)) << text(full);
    ASSERT_TRUE(in_nnf(partial, true)) << text(partial);
    // Bit k of code is the value of atoms[k]: code 5 makes a and c true, b and v false. The bound
    // 16 is 2 to the power of four atoms and must grow with that list.
    for (int code = 0; code < 16; ++code) {
      std::map<const Term_*, bool> values;
      for (size_t k = 0; k < atoms.size(); ++k) values[atoms[k]] = (code >> k) & 1;
      ASSERT_EQ(eval(full, values), eval(f, values)) << text(f);
      ASSERT_EQ(eval(partial, values), eval(f, values)) << text(f);
    }
  }
}

}  // namespace
