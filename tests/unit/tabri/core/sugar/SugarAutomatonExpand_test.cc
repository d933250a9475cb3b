// The expansion into a nondeterministic Buchi automaton: shapes of the
// documented cases and the lasso language of random and constructed
// automata, by brute force.
#include <gtest/gtest.h>

#include "tabri/core/sugar/SugarAutomaton.h"
#include "unit/tabri/core/sugar/sugar_build.h"

namespace {

using namespace sugar_lang;

std::vector<bool> lasso_language(SugarAutomaton_ptr a, size_t length) {
  std::vector<bool> res;
  const LassoGame game(a);
  for (const Lasso& w : lassos(2, length)) res.push_back(game.accepts(w));
  return res;
}

void expect_nondeterministic_shape(SugarAutomaton_ptr e) {
  for (int i = 0; i < array_n(e->initial); ++i)
    EXPECT_EQ(array_n(array_fetch(array_t*, e->initial, i)), 1);
  for (auto edge : items<SugarAutomatonEdge_ptr>(e->edges)) EXPECT_EQ(lsLength(edge->targets), 1);
  for (auto n : items<Node>(e->nodes)) {
    EXPECT_EQ(n->mark, nullptr);
    EXPECT_EQ(n->aux_array1, nullptr);
  }
}

TEST(SugarExpand, RandomAutomataKeepTheirLassoLanguage) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    SugarAutomaton_ptr a = random_automaton(seed);
    SugarAutomaton_ptr e = Sugar_AutomatonExpand(a);
    expect_nondeterministic_shape(e);
    EXPECT_EQ(lasso_language(e, 3), lasso_language(a, 3)) << "seed " << seed;
    Sugar_AutomatonFree(e);
    Sugar_AutomatonFree(a);
  }
}

TEST(SugarExpand, FormulaAutomata) {
  auto atom = [](const char* n, int neg = 0) { return SugarAutomatonIdentifier(n, neg, 1); };
  SugarAutomaton_ptr cases[] = {
      SugarAutomatonAlways(atom("a")),
      SugarAutomatonUntil(atom("a"), atom("b"), 1),
      SugarAutomatonUntil(atom("a"), atom("b"), 0),
      SugarAutomatonAlways(SugarAutomatonEventually(atom("b"))),
      SugarAutomatonAlways(SugarAutomatonUntil(atom("a"), atom("b", 1), 1)),
  };
  for (SugarAutomaton_ptr a : cases) {
    SugarAutomaton_ptr e = Sugar_AutomatonExpand(a);
    expect_nondeterministic_shape(e);
    EXPECT_EQ(lasso_language(e, 4), lasso_language(a, 4));
    Sugar_AutomatonFree(e);
    Sugar_AutomatonFree(a);
  }
}

TEST(SugarExpand, DocumentedCases) {
  // Members all accepting or passed at most once (q1): accepting initial
  // locations; q1 has no out-edge, so {q0, q1} is a dead end.
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  accept(a, q0);
  add_edge(a, q0, {q0}, {"a"}, 0);
  array_insert_last(array_t*, a->initial, nodes_of({q0}));
  array_insert_last(array_t*, a->initial, nodes_of({q0, q1}));
  array_insert_last(array_t*, a->initial, nodes_of({q0}));
  SugarAutomaton_ptr e = Sugar_AutomatonExpand(a);
  EXPECT_EQ(initial_text(e), "{0}{1}{2}");
  EXPECT_EQ(ids(e->accepting), "0,1,2");
  // The two equal alternatives: their shared successor is the first of them.
  EXPECT_EQ(edges_text(e), "q2->q0:a q0->q0:a");
  Sugar_AutomatonFree(e);
  Sugar_AutomatonFree(a);
}

}  // namespace
