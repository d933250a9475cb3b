// Determinisation and abort edges: determinism of the result, its lasso
// language against the input's, and the documented label splits.
#include <gtest/gtest.h>

#include "tabri/core/sugar/SugarAutomaton.h"
#include "unit/tabri/core/sugar/sugar_build.h"

namespace {

using namespace sugar_lang;

// No letter leads from one location to two different locations.
void expect_deterministic(SugarAutomaton_ptr d) {
  EXPECT_EQ(array_n(d->initial), 1);
  for (auto n : items<Node>(d->nodes)) {
    const auto outs = items<SugarAutomatonEdge_ptr>(n->out_edges);
    // Letters 0 to 3 are the valuations of a and b: a holds in the odd ones, b in 2 and 3. Going
    // letter by letter catches labels that differ in text but overlap.
    for (Letter l = 0; l < 4; ++l) {
      // Several edges may hold for one letter as long as they share a target; a second, different
      // target fails. Only the first target is read, so an edge that holds must have one.
      Node to = nullptr;
      for (auto e : outs) {
        if (!label_holds(e->label, l)) continue;
        Node t = items<Node>(e->targets)[0];
        EXPECT_TRUE(to == nullptr || to == t) << "location q" << n->id << " letter " << l;
        to = t;
      }
    }
  }
}

TEST(SugarDeterministic, RandomAutomata) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    for (bool safety : {false, true}) {
      SugarAutomaton_ptr a = random_automaton(seed);
      if (safety) {
        // Emptying the list first leaves no entry from the random choice, so the loop adds each
        // location once.
        a->accepting->num = 0;
        for (auto n : items<Node>(a->nodes)) accept(a, n);
      }
      SugarAutomaton_ptr d = Sugar_AutomatonDeterministic(a);
      expect_deterministic(d);
      const LassoGame game_a(a), game_d(d);
      for (const Lasso& w : lassos(2, 3)) {
        const bool in_a = game_a.accepts(w);
        const bool in_d = game_d.accepts(w);
        // Subsets keep every accepted run; with every location accepting
        // they add none.
        if (safety) {
          EXPECT_EQ(in_d, in_a) << "seed " << seed;
        } else if (in_a) {
          EXPECT_TRUE(in_d) << "seed " << seed;
        }
      }
      Sugar_AutomatonFree(d);
      Sugar_AutomatonFree(a);
    }
  }
}

TEST(SugarDeterministic, LabelSplits) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node s = SugarAutomatonNewNode(a);
  Node x = SugarAutomatonNewNode(a);
  Node y = SugarAutomatonNewNode(a);
  accept(a, s);
  accept(a, x);
  accept(a, y);
  // Under a&b both edges hold, so x and y merge into the subset q1; a alone gives {x} as q2 and b
  // alone gives {y} as q3.
  add_edge(a, s, {x}, {"a"}, 0);
  add_edge(a, s, {y}, {"b"}, 0);
  add_edge(a, x, {x}, {}, 0);
  add_edge(a, y, {y}, {}, 0);
  array_insert_last(array_t*, a->initial, nodes_of({s}));
  SugarAutomaton_ptr d = Sugar_AutomatonDeterministic(a);
  // a&b to both, a&!b to x, !a&b to y; !a&!b has no successor.
  EXPECT_EQ(edges_text(d).substr(0, 46), "q0->q1:b,a q0->q2:!b,a q0->q3:b,!a q1->q1:TRUE");
  // Each input location accepts, so the start and the three subsets reached from it all do.
  EXPECT_EQ(ids(d->accepting), "0,1,2,3");
  Sugar_AutomatonFree(d);
  Sugar_AutomatonFree(a);
}

TEST(SugarDeterministic, AbortEdges) {
  // The added label is the negation of all the labels already leaving v. With no edge that is
  // TRUE, and a TRUE edge leaves FALSE. For a&b and c&d it is (!a | !b) & (!c | !d), which
  // multiplies out into four edges.
  const struct {
    std::vector<std::vector<const char*>> labels;
    const char* added;
  } cases[] = {
      {{}, "q0->q1:TRUE"},
      {{{"TRUE"}}, "q0->q1:FALSE"},
      {{{"a"}, {"!a"}}, "q0->q1:FALSE"},
      {{{"a", "b"}, {"c", "d"}}, "q0->q1:!c,!a q0->q1:!c,!b q0->q1:!d,!a q0->q1:!d,!b"},
  };
  for (const auto& c : cases) {
    SugarAutomaton_ptr a = Sugar_AutomatonCreate();
    Node v = SugarAutomatonNewNode(a);
    Node t = SugarAutomatonNewNode(a);
    for (const auto& l : c.labels) {
      array_t* targets = nodes_of({v});
      add_labelled_edge(a, v, targets, l);
      array_free(targets);
    }
    // New edges are listed last, so cutting at the old length leaves just them, after a separating
    // space if v already had edges.
    const size_t before = edges_text(a).size();
    SugarAutomatonAddAbortEdge(a, v, t);
    std::string added = edges_text(a).substr(before);
    if (!added.empty() && added[0] == ' ') added.erase(0, 1);
    EXPECT_EQ(added, c.added);
    Sugar_AutomatonFree(a);
  }
}

}  // namespace
