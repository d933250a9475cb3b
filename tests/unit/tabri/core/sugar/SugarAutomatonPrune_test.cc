// The simulation relation, flush, reachability pruning, parallel-edge
// merging and location pruning: shapes of the documented cases, and the
// language of random automata kept by each step.
#include <gtest/gtest.h>

#include <random>

#include "tabri/core/sugar/SugarAutomaton.h"
#include "unit/tabri/core/sugar/sugar_build.h"

namespace {

using namespace sugar_lang;

// Gives one (simulating id, simulated id) pair for each item of the relation, in the list's own
// order, so comparisons against the result depend on that order too. The numbers are copied out
// before SugarSimRel_free, so the result outlives the relation.
std::vector<std::pair<int, int>> relation_ids(SugarAutomaton_ptr a) {
  lsList rel = SugarAutomatonComputeSimRel(a);
  std::vector<std::pair<int, int>> res;
  for (auto p : items<SugarSimPair_ptr>(rel)) res.push_back({p->simulating->id, p->simulated->id});
  SugarSimRel_free(rel);
  return res;
}

// Appends without looking for n first: a second call for the same location would list it twice.
void accept(SugarAutomaton_ptr a, Node n) {
  array_insert_last(Node, a->accepting, n);
}
// All of ns go into one initial term, which means that the run starts in all of them together.
// Alternative starts need one call per alternative. The array made by nodes_of is then held by the
// automaton.
void start(SugarAutomaton_ptr a, std::initializer_list<Node> ns) {
  array_insert_last(array_t*, a->initial, nodes_of(ns));
}

// Numbers restart at 0 in each automaton, so the expected pairs name the locations in the order of
// their creation, with the simulating one first.
TEST(SugarSimulation, DocumentedPairs) {
  // Two TRUE self-loops answer each other only through themselves.
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node x = SugarAutomatonNewNode(a);
  Node y = SugarAutomatonNewNode(a);
  add_edge(a, x, {x}, {}, 0);
  add_edge(a, y, {y}, {}, 0);
  EXPECT_TRUE(relation_ids(a).empty());
  accept(a, x);
  accept(a, y);
  Sugar_AutomatonFree(a);

  SugarAutomaton_ptr b = Sugar_AutomatonCreate();
  x = SugarAutomatonNewNode(b);
  y = SugarAutomatonNewNode(b);
  add_edge(b, x, {x}, {}, 0);
  accept(b, x);
  accept(b, y);
  // Both locations accept, but y has no edge that could answer the TRUE loop of x. So x (0)
  // simulates y (1) and the reverse pair is missing.
  EXPECT_EQ(relation_ids(b), (std::vector<std::pair<int, int>>{{0, 1}}));
  Sugar_AutomatonFree(b);

  // y accepting, x not: never (x, y).
  SugarAutomaton_ptr c = Sugar_AutomatonCreate();
  x = SugarAutomatonNewNode(c);
  y = SugarAutomatonNewNode(c);
  accept(c, y);
  // Neither location has an edge, so acceptance alone decides: the accepting y (1) simulates x
  // (0).
  EXPECT_EQ(relation_ids(c), (std::vector<std::pair<int, int>>{{1, 0}}));
  Sugar_AutomatonFree(c);

  // A weaker label answers a stronger one: a answers (a, b), TRUE answers
  // all, and only TRUE answers TRUE.
  SugarAutomaton_ptr d = Sugar_AutomatonCreate();
  Node ab = SugarAutomatonNewNode(d);
  Node just_a = SugarAutomatonNewNode(d);
  Node t = SugarAutomatonNewNode(d);
  Node end = SugarAutomatonNewNode(d);
  accept(d, end);
  add_edge(d, ab, {end}, {"a", "b"}, 0);
  add_edge(d, just_a, {end}, {"a"}, 0);
  add_edge(d, t, {end}, {}, 0);
  // Here ab is 0, just_a is 1, t is 2 and end is 3. No pair names end: it has no edge to answer
  // the others with, and the others do not accept as it does.
  EXPECT_EQ(relation_ids(d), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {2, 1}}));
  Sugar_AutomatonFree(d);
}

TEST(SugarFlush, MinimizeTermArray) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  std::vector<Node> q;
  for (int i = 0; i < 5; ++i) q.push_back(SugarAutomatonNewNode(a));
  // The digits in terms index q. As the automaton is new they are also the location numbers, so
  // kept can be read against terms directly. In the first row {1} makes {1,2} superfluous. In the
  // second all three terms stay although {3} lies within {1,2,3}, and in the third equal terms do
  // not remove each other.
  const struct {
    std::vector<std::vector<int>> terms;
    const char* kept;
  } cases[] = {
      {{{1, 2}, {1}}, "{1}"},
      {{{1, 2, 3}, {2, 4}, {3}}, "{1,2,3}{2,4}{3}"},
      {{{1, 2}, {1, 2}}, "{1,2}{1,2}"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // The terms of the previous case are freed before the count goes back to 0. After the reset
    // nothing would reach them any more.
    for (int i = 0; i < array_n(a->initial); ++i) array_free(array_fetch(array_t*, a->initial, i));
    a->initial->num = 0;
    for (const auto& t : c.terms) {
      array_t* term = array_alloc(Node, 0);
      for (int i : t) array_insert_last(Node, term, q[i]);
      array_insert_last(array_t*, a->initial, term);
    }
    // The returned array is stored back, so that the check below, the next case and the final free
    // all work on the array the call handed out.
    a->initial = SugarAutomatonMinimizeTermArray(a->initial);
    EXPECT_EQ(initial_text(a), c.kept);
  }
  Sugar_AutomatonFree(a);
}

// Both passes run on the same shape, rebuilt for each since they change it in place. It holds one
// location that cannot be reached at all (q3) and one entered only by an edge that no letter can
// take (q2).
TEST(SugarFlush, FlushAndReachability) {
  for (bool flush : {true, false}) {
    SugarAutomaton_ptr a = Sugar_AutomatonCreate();
    Node q0 = SugarAutomatonNewNode(a);
    Node q1 = SugarAutomatonNewNode(a);
    Node q2 = SugarAutomatonNewNode(a);
    Node q3 = SugarAutomatonNewNode(a);
    start(a, {q0});
    add_edge(a, q0, {q1}, {"a"}, 0);
    // A label is a conjunction, so FALSE beside b makes the whole edge impossible to take.
    add_edge(a, q0, {q2}, {"b", "FALSE"}, 0);
    // q3 has a loop, an edge to q1 and acceptance, but nothing leads to it from q0. Its outgoing
    // edges must not count as a reason to keep it.
    add_edge(a, q3, {q3}, {}, 0);
    add_edge(a, q3, {q1}, {}, 0);
    accept(a, q3);
    accept(a, q1);
    accept(a, q2);
    if (flush)
      SugarAutomatonFlush(a);
    else
      SugarAutomatonPruneLocsOptMethod4(a);
    // q2 is reached only through a FALSE edge: the flush alone drops it.
    EXPECT_EQ(ids(a->accepting), flush ? "1" : "1,2");
    // The flush leaves q0 and q1; method 4 looks at the edges without judging their labels and
    // leaves q2 as well.
    EXPECT_EQ(lsLength(a->nodes), flush ? 2 : 3);
    // Surviving locations must come back with mark null.
    for (auto n : items<Node>(a->nodes)) EXPECT_EQ(n->mark, nullptr);
    Sugar_AutomatonFree(a);
  }
  // With no initial term nothing is reachable, so the flush has to empty both the location list
  // and the accepting list. The term is freed by hand, because setting the count to 0 hides it
  // from the later free.
  SugarAutomaton_ptr none = SugarAutomatonIdentifier("a", 0, 1);
  array_free(array_fetch(array_t*, none->initial, 0));
  none->initial->num = 0;
  SugarAutomatonFlush(none);
  EXPECT_EQ(lsLength(none->nodes), 0);
  EXPECT_EQ(array_n(none->accepting), 0);
  Sugar_AutomatonFree(none);
}

// Parallel edges are alternatives and each label is a conjunction. So a or !a gives TRUE, which
// then absorbs b, and (a,b) or (a,!b) gives a. The third row has the same literals in another
// order, (a,b) and (!b,a), and both edges stay: the merge depends on the order within the labels.
TEST(SugarMergeEdges, ParallelEdges) {
  const struct {
    std::vector<std::vector<const char*>> labels;
    const char* left;
  } cases[] = {
      {{{"a"}, {"!a"}, {"b"}}, "q0->q1:TRUE"},
      {{{"a", "b"}, {"a", "!b"}}, "q0->q1:a"},
      {{{"a", "b"}, {"!b", "a"}}, "q0->q1:a,b q0->q1:!b,a"},
      {{{"a"}, {"a", "b"}}, "q0->q1:a"},
      {{{"a", "b"}, {"a", "b"}}, "q0->q1:a,b"},
      {{{"a", "b"}, {"TRUE"}, {"b"}}, "q0->q1:TRUE"},
      {{{"a"}, {"b"}}, "q0->q1:a q0->q1:b"},
  };
  for (const auto& c : cases) {
    SugarAutomaton_ptr a = Sugar_AutomatonCreate();
    Node q0 = SugarAutomatonNewNode(a);
    Node q1 = SugarAutomatonNewNode(a);
    for (const auto& l : c.labels) {
      array_t* targets = nodes_of({q1});
      add_labelled_edge(a, q0, targets, l);
      array_free(targets);
    }
    SugarAutomatonPruneLocsOptMethod5(a);
    EXPECT_EQ(edges_text(a), c.left);
    Sugar_AutomatonFree(a);
  }
  // Different targets are not compared; a repeated target is listed once.
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  Node q2 = SugarAutomatonNewNode(a);
  add_edge(a, q0, {q1}, {"a"}, 0);
  add_edge(a, q0, {q2}, {"a"}, 0);
  // Mode 0 keeps the repeated target, so q2 has three in-edge items before the call: one from the
  // edge labelled a and two from this one.
  add_edge(a, q0, {q2, q1, q2}, {"b"}, 0);
  SugarAutomatonPruneLocsOptMethod5(a);
  EXPECT_EQ(edges_text(a), "q0->q1:a q0->q2:a q0->q1,q2:b");
  // Dropping the repeated target must also drop its in-edge item, which brings the three down to
  // two.
  EXPECT_EQ(lsLength(q2->in_edges), 2);
  Sugar_AutomatonFree(a);
}

TEST(SugarPruneLocs, DocumentedCases) {
  // Contradictory and FALSE labels go; (TRUE, b, b) becomes b.
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  start(a, {q0});
  accept(a, q1);
  add_edge(a, q0, {q1}, {"a", "!a"}, 0);
  add_edge(a, q0, {q1}, {"FALSE", "b"}, 0);
  add_edge(a, q0, {q1}, {"TRUE", "b", "b"}, 0);
  SugarAutomatonPruneLocs(a);
  EXPECT_EQ(edges_text(a), "q0->q1:b");
  Sugar_AutomatonFree(a);

  // No accepting location: the canonical empty automaton.
  SugarAutomaton_ptr e = SugarAutomatonIdentifier("a", 0, 1);
  // Resetting the count is enough here: the array holds locations that belong to the automaton,
  // with nothing of its own to free.
  e->accepting->num = 0;
  SugarAutomatonPruneLocs(e);
  // The identifier automaton used the numbers 0 and 1, so the replacement locations are 2 and 3.
  // The TRUE edge between them leads nowhere accepting.
  EXPECT_EQ(edges_text(e), "q2->q3:TRUE");
  EXPECT_EQ(initial_text(e), "{2}");
  EXPECT_EQ(array_n(e->accepting), 0);
  Sugar_AutomatonFree(e);

  // Mutually simulating locations merge into the higher number.
  SugarAutomaton_ptr m = Sugar_AutomatonCreate();
  q0 = SugarAutomatonNewNode(m);
  Node p = SugarAutomatonNewNode(m);
  Node q = SugarAutomatonNewNode(m);
  Node end = SugarAutomatonNewNode(m);
  start(m, {q0});
  accept(m, end);
  add_edge(m, q0, {p}, {"a"}, 0);
  add_edge(m, q0, {q}, {"b"}, 0);
  add_edge(m, p, {end}, {"b"}, 0);
  add_edge(m, q, {end}, {"b"}, 0);
  SugarAutomatonPruneLocs(m);
  // p (1) and q (2) have the same edge to end, so each simulates the other and p is folded into q.
  // The edge that entered p is made anew with target 2, which puts it last in the list. Labels a
  // and b do not absorb each other, so both edges from q0 remain.
  EXPECT_EQ(edges_text(m), "q0->q2:b q2->q3:b q0->q2:a");
  Sugar_AutomatonFree(m);

  // Of the targets {x, y} where x accepts more than y, y alone stays.
  SugarAutomaton_ptr r = Sugar_AutomatonCreate();
  q0 = SugarAutomatonNewNode(r);
  Node x = SugarAutomatonNewNode(r);
  Node y = SugarAutomatonNewNode(r);
  start(r, {q0});
  accept(r, x);
  accept(r, y);
  // An edge without targets demands nothing further: after one letter of any kind x accepts every
  // continuation, while y asks for a at each step.
  add_edge(r, x, {}, {}, 0);
  add_edge(r, y, {y}, {"a"}, 0);
  // Both targets must accept the rest of the word. What y accepts x accepts as well, so x adds no
  // condition and can go from the target set.
  add_edge(r, q0, {x, y}, {"b"}, 0);
  SugarAutomatonPruneLocs(r);
  EXPECT_EQ(edges_text(r), "q2->q2:a q0->q2:b");
  Sugar_AutomatonFree(r);
}

// Each pass changes its automaton in place, so every one gets its own copy built from the seed.
// This relies on random_automaton giving the same automaton for the same seed.
TEST(SugarPruneLocs, RandomAutomataKeepTheirLanguage) {
  const struct {
    const char* name;
    void (*op)(SugarAutomaton_ptr);
  } ops[] = {
      {"flush", SugarAutomatonFlush},
      {"method 4", SugarAutomatonPruneLocsOptMethod4},
      {"method 5", SugarAutomatonPruneLocsOptMethod5},
      {"pruning", SugarAutomatonPruneLocs},
  };
  const std::vector<Word> short_words = words(2, 3);
  const std::vector<Lasso> short_lassos = lassos(2, 3);
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SugarAutomaton_ptr ref = random_automaton(seed);
    const std::vector<bool> expected = language(ref);
    // Every pair of the relation is a language inclusion between locations.
    lsList rel = SugarAutomatonComputeSimRel(ref);
    for (auto p : items<SugarSimPair_ptr>(rel)) {
      // The inclusion runs one way: a word accepted from the simulated location must be accepted
      // from the simulating one, and the converse is not asked for. The last argument replaces the
      // initial terms by a single term with that one location.
      for (const Word& w : short_words)
        if (accepts_finite(ref, w, {{p->simulated}})) {
          EXPECT_TRUE(accepts_finite(ref, w, {{p->simulating}})) << "seed " << seed;
        }
      const LassoGame game(ref);
      for (const Lasso& w : short_lassos)
        if (game.accepts(w, {{p->simulated}})) {
          EXPECT_TRUE(game.accepts(w, {{p->simulating}})) << "seed " << seed;
        }
    }
    // The pairs point to locations of ref, so the relation is released while ref still exists.
    SugarSimRel_free(rel);
    Sugar_AutomatonFree(ref);
    for (const auto& op : ops) {
      SugarAutomaton_ptr a = random_automaton(seed);
      op.op(a);
      EXPECT_EQ(language(a), expected) << op.name << ", seed " << seed;
      for (auto n : items<Node>(a->nodes)) EXPECT_EQ(n->mark, nullptr);
      Sugar_AutomatonFree(a);
    }
  }
}

}  // namespace
