// The preference between class members that decides the model store's
// representatives, and the order in which the store processes terms.
#include <gtest/gtest.h>

#include <algorithm>

#include "smtsolver/euf/Solver.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/preprocessing/ModelRootSelector.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::Term_;
using brox::modelimpl::Model_lt;
using brox::modelimpl::ModelRootSelector;

struct ModelRootSelectorTest : SolverFixture {
  ModelRootSelectorTest() {
    tm.simplify_enabled = false;
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun c () U)"
        "(declare-fun f (U) U) (declare-fun g (U U) U) (declare-fun q () Bool)"
        "(declare-fun x () Int) (declare-fun @1 () U) (declare-fun @0 () U)"
        "(declare-fun h (Int) U)");
  }
  brox::euf::Solver engine{&tm};
  ModelRootSelector sel{&tm, &engine};
};

TEST_F(ModelRootSelectorTest, PreferenceBetweenTwoTerms) {
  struct Case {
    const char* p;
    const char* q;
    bool p_smaller;
    bool q_smaller;
  };
  const Case cases[] = {
      {"3", "x", true, false},                // a value beats a non-value
      {"@1", "(f a)", true, false},           // abstract constants are values
      {"a", "(f a)", true, false},            // a subterm first
      {"c", "(ite q a b)", true, false},      // not an if-then-else it does not occur in
      {"(g a b)", "(g a c)", true, false},    // equal weights: the first differing argument
      {"(h 3)", "(h x)", true, false},        // below a common head, numerals first
      {"(f a)", "(f a)", false, false},       // a term is not smaller than itself
      {"(= a b)", "(= a c)", true, false},    // equalities as their differing sides
      {"(f (f a))", "(g a b)", true, false},  // weight 3 against weight 3: older symbol
  };
  for (const Case& c : cases) {
    const Term_* p = term(c.p);
    const Term_* q = term(c.q);
    EXPECT_EQ(sel.is_smaller(p, q), c.p_smaller) << c.p << " vs " << c.q;
    EXPECT_EQ(sel.is_smaller(q, p), c.q_smaller) << c.q << " vs " << c.p;
  }
  // Two numerals, two abstract constants: the older term.
  const Term_* two = term("2");
  const Term_* five = term("5");
  EXPECT_EQ(sel.is_smaller(two, five), two->get_id() < five->get_id());
  EXPECT_EQ(sel.is_smaller(five, two), five->get_id() < two->get_id());
  EXPECT_TRUE(sel.is_smaller(con("@1"), con("@0")));  // @1 was declared first
}

TEST_F(ModelRootSelectorTest, WeightsCountSharedSubtermsPerOccurrence) {
  EXPECT_EQ(sel.weight(con("a")), 1u);
  EXPECT_EQ(sel.weight(term("(g (f a) (f a))")), 5u);
  uint8_t cell = 2;
  EXPECT_TRUE(sel.occurs(con("a"), term("(g (f a) b)"), cell));
  EXPECT_EQ(cell, 1);
  cell = 0;  // a stored answer is reused
  EXPECT_FALSE(sel.occurs(con("a"), term("(g (f a) b)"), cell));
}

// Occurrence is modulo the classes: a class's root may be younger than the
// term over its member, and must still be found there, or a merge makes the
// older term the root of its own argument's class.
TEST_F(ModelRootSelectorTest, OccursThroughAYoungerRoot) {
  const Term_* older = term("(f (g b b))");
  const Term_* younger = term("(f c)");
  ASSERT_LT(older->get_id(), younger->get_id());
  engine.root_selector = &sel;
  engine.deduction_level = 0;
  // The lighter (f c) becomes the root of (g b b)'s class.
  const Term_* eq = term("(= (g b b) (f c))");
  engine.tell_atom(older);
  engine.tell_atom(eq);
  engine.push_constraint(eq, true);
  ASSERT_EQ(engine.get_representative(term("(g b b)")), younger);
  uint8_t cell = 2;
  EXPECT_TRUE(sel.occurs(younger, older, cell));
  cell = 2;
  EXPECT_FALSE(sel.occurs(older, younger, cell));
  EXPECT_TRUE(sel.is_smaller(younger, older));
}

TEST_F(ModelRootSelectorTest, NonEqualitiesSortBeforeEqualities) {
  std::vector<const Term_*> v = {term("(= a b)"), term("(f a)"), term("(= a c)"), con("a")};
  std::sort(v.begin(), v.end(), Model_lt(&sel));
  EXPECT_EQ(v,
            (std::vector<const Term_*>{con("a"), term("(f a)"), term("(= a b)"), term("(= a c)")}));
}

TEST_F(ModelRootSelectorTest, AMergedClassIsRepresentedByItsValue) {
  engine.root_selector = &sel;
  engine.deduction_level = 0;
  const Term_* eq = term("(= x 7)");
  engine.tell_atom(term("(= (f a) b)"));
  engine.tell_atom(eq);
  engine.push_constraint(eq, true);
  EXPECT_EQ(engine.get_representative(con("x")), term("7"));
  engine.push_constraint(term("(= (f a) b)"), true);
  EXPECT_EQ(engine.get_representative(term("(f a)")), con("b"));
}

// Array values are judged write by write and remembered: whichever suffix
// of a chain is asked first, every answer is the whole chain's.
TEST_F(ModelRootSelectorTest, ArrayValuesAgreeWithTheWalkOverTheirChain) {
  read("(declare-fun m () (Array Int Int)) (declare-fun y () Int)");
  const char* k = "((as const (Array Int Int)) 0)";
  const std::string w1 = std::string("(store ") + k + " 1 5)";
  const std::string w2 = "(store " + w1 + " 2 7)";
  struct Case {
    std::string text;
    bool value;
  };
  const Case cases[] = {
      {k, true},
      {w1, true},
      {w2, true},
      {"(store " + w2 + " 3 x)", false},              // an element not a value
      {"(store " + w2 + " y 4)", false},              // an index not a value
      {"(store (store " + w1 + " x 2) 3 4)", false},  // a non-value below values
      {"(store (store m 1 2) 3 4)", false},           // no constant at the bottom
      {"(store (store " + w1 + " 1 2) 3 4)", true},   // a rewritten cell
  };
  // Longest first, so that the shorter chains meet remembered suffixes, then
  // again in the other order on a fresh selector.
  for (bool reversed : {false, true}) {
    ModelRootSelector fresh{&tm, &engine};
    for (size_t n = 0; n < std::size(cases); ++n) {
      const Case& c = cases[reversed ? n : std::size(cases) - 1 - n];
      const Term_* t = term(c.text);
      EXPECT_EQ(brox::termsimpl::is_value(&tm, t, true), c.value) << c.text;
      EXPECT_EQ(fresh.is_value(t), c.value) << c.text << (reversed ? " (shortest first)" : "");
    }
  }
}

}  // namespace
