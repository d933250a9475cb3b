// The records, primitives and constructions of the Sugar automata: shapes
// the translation relies on, and languages checked by brute force.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton.h"
#include "unit/tabri/core/sugar/sugar_build.h"

namespace {

using namespace sugar_lang;

// The languages of two automata agree on every finite word over a and b up
// to length 4 with the given membership test.
template <typename Pred>
void expect_finite_language(SugarAutomaton_ptr a, Pred expected, const char* what) {
  // A letter is shown as its number, with bit 0 for a and bit 1 for b. The text "13" in a failure
  // message is therefore a alone, then a and b together.
  for (const Word& w : words(2, 4)) {
    std::string shown;
    for (Letter l : w) shown += std::to_string(l);
    EXPECT_EQ(accepts_finite(a, w), expected(w)) << what << " on word " << shown;
  }
}

// The infinite counterpart, for words given as a prefix and a loop repeated for ever. A failure
// shows the loop in brackets: "1(2)" is a once and then b for ever.
template <typename Pred>
void expect_lasso_language(SugarAutomaton_ptr a, Pred expected, const char* what) {
  for (const Lasso& w : lassos(2, 4)) {
    std::string shown;
    for (Letter l : w.prefix) shown += std::to_string(l);
    shown += "(";
    for (Letter l : w.loop) shown += std::to_string(l);
    shown += ")";
    EXPECT_EQ(accepts_lasso(a, w), expected(w)) << what << " on lasso " << shown;
  }
}

// Letters are sets of symbols coded as bits: 0 is neither symbol, 1 is a, 2 is b and 3 is both. So
// has_a and has_b can hold for the same letter.
bool has_a(Letter l) {
  return (l & 1u) != 0;
}
bool has_b(Letter l) {
  return (l & 2u) != 0;
}

TEST(SugarAutomatonPrimitives, NumbersAndEmptyLabels) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  EXPECT_EQ(lsLength(a->nodes), 0);
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  EXPECT_EQ(q0->id, 0);
  EXPECT_EQ(q1->id, 1);
  array_t* targets = nodes_of({q1});
  array_t* none = array_alloc(SugarLabel_ptr, 0);
  // Mode 0 makes the edge without comparing it with those present. The empty label array is turned
  // into the single constant TRUE.
  SugarAutomatonEdge_ptr e = SugarAutomatonNewEdge(a, q0, targets, none, 0);
  EXPECT_EQ(text(e->label), "TRUE");
  // An empty request equals an existing TRUE edge.
  EXPECT_EQ(SugarAutomatonNewEdge(a, q0, targets, none, 1), nullptr);
  // Both arrays still belong to the caller after the calls, whether or not an edge was made.
  array_free(none);
  array_free(targets);
  // The edge goes first, since a location that an edge still enters is not removed by
  // SugarAutomatonFreeNode.
  SugarAutomatonFreeEdge(e);
  SugarAutomatonFreeNode(q1);
  EXPECT_EQ(SugarAutomatonNewNode(a)->id, 2);  // numbers are never reused
  Sugar_AutomatonFree(a);
  Sugar_AutomatonFree(nullptr);
}

TEST(SugarAutomatonPrimitives, EdgeModesAndDuplicates) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  Node q2 = SugarAutomatonNewNode(a);
  // Mode 2 collapses the repeated target q1, while mode 0 on the next line keeps it and so gives
  // q1 two in-edge items for one edge.
  add_edge(a, q0, {q1, q1, q2}, {"a"}, 2);
  add_edge(a, q0, {q1, q1}, {"a"}, 0);
  EXPECT_EQ(edges_text(a), "q0->q1,q2:a q0->q1,q1:a");
  EXPECT_EQ(lsLength(q1->in_edges), 3);
  bool created;
  add_edge(a, q2, {q1}, {"a", "b"}, 1, &created);
  EXPECT_TRUE(created);
  // Mode 1 compares labels as sets: (b,a) equals the existing (a,b), so no edge is made.
  add_edge(a, q2, {q1}, {"b", "a"}, 1, &created);
  EXPECT_FALSE(created);
  add_edge(a, q2, {q0}, {"a", "TRUE"}, 1, &created);
  add_edge(a, q2, {q0}, {"a", "TRUE"}, 1, &created);
  EXPECT_TRUE(created);  // constants count in neither equality test
  // Freeing an edge that names q1 twice removes both in-edge items.
  SugarAutomatonEdge_ptr twice = items<SugarAutomatonEdge_ptr>(a->edges)[1];
  SugarAutomatonFreeEdge(twice);
  // Before the free there were four items: one from the mode 2 edge, two from this edge and one
  // from the edge leaving q2.
  EXPECT_EQ(lsLength(q1->in_edges), 2);
  Sugar_AutomatonFree(a);
}

// Merging is conjunction: TRUE gives way to the other label, while FALSE or a pair such as !a and
// a reduces the result to the one constant FALSE. A literal present on both sides is kept once, as
// in (a,b) with (a). The last row shows a limit to that: b merged with two TRUE constants gives b
// twice.
TEST(SugarAutomatonPrimitives, MergeLabels) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  const struct {
    std::initializer_list<const char*> a, b;
    const char* merged;
  } cases[] = {
      {{"a"}, {"TRUE"}, "a"},         {{"!a"}, {"a"}, "FALSE"},         {{"a", "b"}, {"a"}, "a,b"},
      {{"b"}, {"FALSE"}, "FALSE"},    {{"TRUE"}, {"TRUE"}, "TRUE"},     {{"FALSE"}, {"a"}, "FALSE"},
      {{"TRUE"}, {"FALSE"}, "FALSE"}, {{"b"}, {"TRUE", "TRUE"}, "b,b"},
  };
  for (const auto& c : cases) {
    array_t* x = label_of(a, c.a);
    array_t* y = label_of(a, c.b);
    // The result is a label of its own: x, y and m are each freed separately.
    array_t* m = SugarAutomatonMergeLabelArray(x, y);
    EXPECT_EQ(text(m), c.merged);
    free_label(x);
    free_label(y);
    free_label(m);
  }
  Sugar_AutomatonFree(a);
}

// The first test of each row passes no output array and asks only for the answer; the second also
// collects the joint label. The text of out is compared only where there is no conflict. In the
// last row (b,a) with (c) comes out as a,b,c, so the joint label is ordered by name and not by
// position.
TEST(SugarAutomatonPrimitives, ConflictAndOrderings) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  const struct {
    std::initializer_list<const char*> a, b;
    int conflict;
    const char* out;
  } cases[] = {
      {{"a"}, {"!a"}, 1, nullptr},     {{"a"}, {"a", "TRUE"}, 0, "a"},
      {{"TRUE"}, {"TRUE"}, 0, "TRUE"}, {{"b"}, {"FALSE"}, 1, nullptr},
      {{"b", "a"}, {"c"}, 0, "a,b,c"},
  };
  for (const auto& c : cases) {
    array_t* x = label_of(a, c.a);
    array_t* y = label_of(a, c.b);
    EXPECT_EQ(conflictc(x, y, nullptr), c.conflict);
    array_t* out = array_alloc(SugarLabel_ptr, 0);
    EXPECT_EQ(conflictc(x, y, out), c.conflict);
    if (c.out != nullptr) {
      EXPECT_EQ(text(out), c.out);
    }
    free_label(out);
    free_label(x);
    free_label(y);
  }
  array_t* l = label_of(a, {"TRUE", "b", "!b", "FALSE"});
  array_sort(l, compareLabelNew);
  // compareLabelNew puts the constants first, FALSE before TRUE, and the negated literal before
  // the plain one of the same name.
  EXPECT_EQ(text(l), "FALSE,TRUE,!b,b");
  free_label(l);
  array_t* both = label_of(a, {"a", "!a"});
  // The copy must be taken first, as array_uniq shrinks both in place.
  array_t* copy = labelDup(both);
  // compareLabel ignores negation, so a and !a count as equal and one is dropped. The callback
  // receives the address of the array slot, hence the extra level of pointer, and frees the label
  // that leaves the array.
  array_uniq(both, compareLabel, reinterpret_cast<void (*)(void*)>(+[](void* p) {
               SugarLabel_free(*static_cast<SugarLabel_ptr*>(p));
             }));
  EXPECT_EQ(array_n(both), 1);
  // compareLabelNew tells a from !a, so nothing is dropped and no callback is needed to free
  // anything.
  array_uniq(copy, compareLabelNew, nullptr);
  EXPECT_EQ(array_n(copy), 2);
  free_label(both);
  free_label(copy);
  Sugar_AutomatonFree(a);
}

TEST(SugarAutomatonPrimitives, FreeNodeKeepsEnteredLocations) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  add_edge(a, q0, {q1}, {"a"}, 0);
  add_edge(a, q1, {q1}, {"TRUE"}, 0);
  // q0 loses its only outgoing edge. From here on q1 is entered by nothing but its own loop, which
  // is the case tested next.
  SugarAutomatonFreeEdge(items<SugarAutomatonEdge_ptr>(q0->out_edges)[0]);
  EXPECT_EQ(lsLength(q0->out_edges), 0);
  EXPECT_EQ(lsLength(a->nodes), 2);
  SugarAutomatonFreeNode(q1);  // its self-loop still enters it
  EXPECT_EQ(lsLength(a->nodes), 2);
  SugarAutomatonFreeEdge(items<SugarAutomatonEdge_ptr>(q1->out_edges)[0]);
  SugarAutomatonFreeNode(q1);
  EXPECT_EQ(lsLength(a->nodes), 1);
  EXPECT_EQ(lsLength(a->edges), 0);
  Sugar_AutomatonFree(a);
}

TEST(SugarAutomatonPrimitives, MoveRightToLeft) {
  SugarAutomaton_ptr left = Sugar_AutomatonCreate();
  // Five locations on the left make the shift visible: the right-hand numbers 0 and 1 must become
  // 5 and 6, and the next free number 7.
  for (int i = 0; i < 5; ++i) SugarAutomatonNewNode(left);
  add_edge(left, items<Node>(left->nodes)[0], {}, {"a"}, 0);
  SugarAutomaton_ptr right = Sugar_AutomatonCreate();
  Node r0 = SugarAutomatonNewNode(right);
  Node r1 = SugarAutomatonNewNode(right);
  add_edge(right, r0, {r1}, {"a", "!c"}, 0);
  // The pointer is kept so that the check after the move can tell whether the very same string was
  // taken over, not just an equal one.
  char* c_name = items<char*>(right->symbols)[1];
  // The initial and accepting arrays of right are released by hand before the move. Afterwards
  // right is no longer used or freed here: its locations, edges and symbols have passed to left.
  array_free(right->accepting);
  for (int i = 0; i < array_n(right->initial); ++i)
    array_free(array_fetch(array_t*, right->initial, i));
  array_free(right->initial);
  SugarAutomatonMoveRightToLeft(left, right);
  EXPECT_EQ(r0->id, 5);
  EXPECT_EQ(r1->id, 6);
  EXPECT_EQ(left->next_id, 7);
  // The symbol a exists on both sides and must be kept once, so a and c make two. This is an
  // ASSERT because the lines below read the lists by index.
  ASSERT_EQ(lsLength(left->symbols), 2);
  SugarAutomatonEdge_ptr moved = items<SugarAutomatonEdge_ptr>(left->edges)[1];
  // These two checks compare addresses. The moved label a must now use the string in left's symbol
  // list, while c, unknown to left, keeps the string it came with.
  EXPECT_EQ(array_fetch(SugarLabel_ptr, moved->label, 0)->name, items<char*>(left->symbols)[0]);
  EXPECT_EQ(array_fetch(SugarLabel_ptr, moved->label, 1)->name, c_name);
  SugarAutomaton_ptr eps1 = SugarAutomatonEpsilon();
  SugarAutomaton_ptr eps2 = SugarAutomatonEpsilon();
  EXPECT_EQ(initial_text(eps1), "{0}");
  EXPECT_EQ(ids(eps2->accepting), "0");
  EXPECT_TRUE(accepts_finite(eps1, {}));
  // {0} is a word of one letter in which neither a nor b holds. It is not the empty word, so it
  // must be refused.
  EXPECT_FALSE(accepts_finite(eps1, {0}));
  Sugar_AutomatonFree(eps1);
  Sugar_AutomatonFree(eps2);
  Sugar_AutomatonFree(left);
}

// The second argument of SugarAutomatonIdentifier negates the literal, and a null name stands for
// the constant TRUE. So null with negation gives a FALSE edge and registers no symbol. A third
// argument of 1 adds a TRUE loop at the end location, which lets any continuation follow the first
// letter.
TEST(SugarAutomatonConstructions, Elementary) {
  SugarAutomaton_ptr a = SugarAutomatonIdentifier("a", 0, 0);
  EXPECT_EQ(edges_text(a), "q0->q1:a");
  EXPECT_EQ(initial_text(a), "{0}");
  EXPECT_EQ(ids(a->accepting), "1");
  EXPECT_EQ(lsLength(a->symbols), 1);
  expect_finite_language(
      a, [](const Word& w) { return w.size() == 1 && has_a(w[0]); }, "a");
  Sugar_AutomatonFree(a);
  SugarAutomaton_ptr f = SugarAutomatonIdentifier(nullptr, 1, 0);
  EXPECT_EQ(edges_text(f), "q0->q1:FALSE");
  EXPECT_EQ(lsLength(f->symbols), 0);
  Sugar_AutomatonFree(f);
  SugarAutomaton_ptr loop = SugarAutomatonIdentifier("a", 1, 1);
  EXPECT_EQ(edges_text(loop), "q0->q1:!a q1->q1:TRUE");
  // The end location already has its TRUE loop, so asking for another gives null and no second
  // edge.
  EXPECT_EQ(SugarAutomatonNewEdgeLoop(loop, items<Node>(loop->nodes)[1]), nullptr);
  expect_lasso_language(
      loop, [](const Lasso& w) { return !has_a(w.at(0)); }, "!a as formula");
  Sugar_AutomatonFree(loop);
  SugarAutomaton_ptr all = SugarAutomatonSelfLoopIdentifier(nullptr, 0);
  expect_finite_language(
      all, [](const Word&) { return true; }, "TRUE*");
  Sugar_AutomatonFree(all);
}

TEST(SugarAutomatonConstructions, Repetitions) {
  SugarAutomaton_ptr plus = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomatonPlus(plus);
  const std::string once = edges_text(plus);
  // Applying the operator again must add no edge, as the ones that lead back to the start are
  // there already.
  SugarAutomatonPlus(plus);
  EXPECT_EQ(edges_text(plus), once);
  auto all_a = [](const Word& w) {
    for (Letter l : w)
      if (!has_a(l)) return false;
    return true;
  };
  expect_finite_language(
      plus, [&](const Word& w) { return !w.empty() && all_a(w); }, "a[+]");
  Sugar_AutomatonFree(plus);
  SugarAutomaton_ptr star = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomatonStar(star);
  expect_finite_language(star, all_a, "a[*]");
  SugarAutomatonStar(star);  // its initial location is now accepting already
  // Location 0 is the start, which the star makes accepting so that the empty word is covered.
  // Each of the two calls appends it without looking for it, hence the repeated 0.
  EXPECT_EQ(ids(star->accepting), "1,0,0");
  Sugar_AutomatonFree(star);
  SugarAutomaton_ptr go = SugarAutomatonGoto("b");
  expect_finite_language(
      go,
      [](const Word& w) {
        // b must hold at the last letter and at no earlier one: the words 2 and 12 are accepted,
        // while 22 is refused because b came too soon.
        if (w.empty() || !has_b(w.back())) return false;
        for (size_t i = 0; i + 1 < w.size(); ++i)
          if (has_b(w[i])) return false;
        return true;
      },
      "b[->]");
  Sugar_AutomatonFree(go);
  // An automaton without locations still gets one accepting location, but with no initial term to
  // extend none is added.
  SugarAutomaton_ptr none = Sugar_AutomatonCreate();
  SugarAutomatonAlways(none);
  EXPECT_EQ(lsLength(none->nodes), 1);
  EXPECT_EQ(array_n(none->initial), 0);
  EXPECT_EQ(ids(none->accepting), "0");
  Sugar_AutomatonFree(none);
}

// For two one-literal operands the result stays on the locations q0 and q1 of x, with the labels
// combined on the spot. So a with !a gives a FALSE edge for the conjunction and a TRUE edge for
// the disjunction, while a or b needs two parallel edges.
TEST(SugarAutomatonConstructions, SingleLiteralShortcuts) {
  const struct {
    const char* x;
    int xneg;
    const char* y;
    int yneg;
    bool conjunction;
    const char* edges;
  } cases[] = {
      {"a", 0, "a", 1, true, "q0->q1:FALSE"},       {"a", 0, "b", 0, true, "q0->q1:a,b"},
      {"a", 0, "b", 0, false, "q0->q1:a q0->q1:b"}, {"a", 0, "a", 1, false, "q0->q1:TRUE"},
      {"a", 0, "a", 0, true, "q0->q1:a"},
  };
  for (const auto& c : cases) {
    SugarAutomaton_ptr x = SugarAutomatonIdentifier(c.x, c.xneg, 0);
    SugarAutomaton_ptr y = SugarAutomatonIdentifier(c.y, c.yneg, 0);
    if (c.conjunction)
      SugarAutomatonAndEq(x, y);
    else
      SugarAutomatonOr(x, y);
    // y was taken over by the operation, so only x is read and freed from here on.
    EXPECT_EQ(edges_text(x), c.edges);
    Sugar_AutomatonFree(x);
  }
  // TRUE and b: one edge labelled b (the TRUE automaton has no symbol, so
  // the general conjunction runs; its language is what matters).
  SugarAutomaton_ptr t = SugarAutomatonIdentifier(nullptr, 0, 0);
  SugarAutomatonAndEq(t, SugarAutomatonIdentifier("b", 0, 0));
  expect_finite_language(
      t, [](const Word& w) { return w.size() == 1 && has_b(w[0]); }, "TRUE&&b");
  Sugar_AutomatonFree(t);
}

// The locations of y, 0 and 1 at first, are renumbered to 2 and 3 when they join x. Each initial
// term of x is then paired with each of y, and the terms of x vary slowest: two by two gives four
// terms.
TEST(SugarAutomatonConstructions, GeneralConjunctionInitialTerms) {
  SugarAutomaton_ptr x = Sugar_AutomatonCreate();
  SugarAutomaton_ptr y = Sugar_AutomatonCreate();
  Node p = SugarAutomatonNewNode(x);
  Node q = SugarAutomatonNewNode(x);
  Node r = SugarAutomatonNewNode(y);
  Node s = SugarAutomatonNewNode(y);
  for (Node n : {p, q}) array_insert_last(array_t*, x->initial, nodes_of({n}));
  for (Node n : {r, s}) array_insert_last(array_t*, y->initial, nodes_of({n}));
  SugarAutomatonAndEq(x, y);
  EXPECT_EQ(initial_text(x), "{0,2}{0,3}{1,2}{1,3}");
  Sugar_AutomatonFree(x);
}

// SERE operators over a and b checked on every finite word.
TEST(SugarAutomatonConstructions, SereLanguages) {
  auto seq = [] {  // {a;b}
    SugarAutomaton_ptr x = SugarAutomatonIdentifier("a", 0, 0);
    SugarAutomatonConcat(x, SugarAutomatonIdentifier("b", 0, 0), 0);
    return x;
  };
  auto is_ab = [](const Word& w) { return w.size() == 2 && has_a(w[0]) && has_b(w[1]); };
  SugarAutomaton_ptr ab = seq();
  // The automaton for b had locations 0 and 1, which became 2 and 3. The end of the part for a
  // must stop accepting, otherwise a alone would be accepted.
  EXPECT_EQ(ids(ab->accepting), "3");
  expect_finite_language(ab, is_ab, "{a;b}");
  Sugar_AutomatonFree(ab);

  SugarAutomaton_ptr fused = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomatonConcat(fused, SugarAutomatonIdentifier("b", 0, 0), 1);
  // In a fusion the last letter of the left side is also the first of the right side. The step on
  // a goes together with the step on b, so no edge enters the old end location 1 any more.
  EXPECT_EQ(lsLength(items<Node>(fused->nodes)[1]->in_edges), 0);
  expect_finite_language(
      fused, [](const Word& w) { return w.size() == 1 && has_a(w[0]) && has_b(w[0]); }, "{a}:{b}");
  Sugar_AutomatonFree(fused);

  SugarAutomaton_ptr opt = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomaton_ptr bstar = SugarAutomatonIdentifier("b", 0, 0);
  // The star makes the right operand accept the empty word, so the concatenation must also accept
  // a with nothing after it.
  SugarAutomatonStar(bstar);
  SugarAutomatonConcat(opt, bstar, 0);
  expect_finite_language(
      opt,
      [](const Word& w) {
        if (w.empty() || !has_a(w[0])) return false;
        for (size_t i = 1; i < w.size(); ++i)
          if (!has_b(w[i])) return false;
        return true;
      },
      "{a;b[*]}");
  Sugar_AutomatonFree(opt);

  auto all_a = [](const Word& w) {
    for (Letter l : w)
      if (!has_a(l)) return false;
    return true;
  };
  SugarAutomaton_ptr both = seq();
  SugarAutomaton_ptr astar = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomatonStar(astar);
  SugarAutomatonAndEq(both, astar);
  // For example 13 is accepted: a holds at both letters and b at the second. 12 matches {a;b} but
  // fails a[*] at its second letter.
  expect_finite_language(
      both, [&](const Word& w) { return is_ab(w) && all_a(w); }, "{a;b}&&{a[*]}");
  Sugar_AutomatonFree(both);

  SugarAutomaton_ptr either = seq();
  SugarAutomatonOr(either, SugarAutomatonIdentifier("b", 0, 0));
  expect_finite_language(
      either, [&](const Word& w) { return is_ab(w) || (w.size() == 1 && has_b(w[0])); },
      "{a;b}|{b}");
  Sugar_AutomatonFree(either);
}

// Formula operators over atoms read as formulas, checked on lassos.
TEST(SugarAutomatonConstructions, FormulaLanguages) {
  // The third argument 1 makes these formula automata: only the first letter matters and anything
  // may follow.
  auto atom = [](const char* n) { return SugarAutomatonIdentifier(n, 0, 1); };
  auto always_a = [](const Lasso& w) {
    for (size_t i = 0; i < w.size(); ++i)
      if (!has_a(w.at(i))) return false;
    return true;
  };
  // a until b at position 0 of the lasso: the positions visited from 0
  // onwards are 0..size-1, each once, before the loop repeats.
  auto strong_until = [](const Lasso& w) {
    // b is tested before a, since the position where b arrives ends the wait and need not have a.
    for (size_t i = 0; i < w.size(); ++i) {
      if (has_b(w.at(i))) return true;
      if (!has_a(w.at(i))) return false;
    }
    // Reached when a held at every position and b at none. The strong operator refuses this word;
    // the weak one below accepts it through always_a.
    return false;
  };
  // The operators consume their operands and hand back the automaton to use, so only the result is
  // freed.
  SugarAutomaton_ptr g = SugarAutomatonAlways(atom("a"));
  expect_lasso_language(g, always_a, "always a");
  Sugar_AutomatonFree(g);
  SugarAutomaton_ptr f = SugarAutomatonEventually(atom("b"));
  expect_lasso_language(
      f,
      [](const Lasso& w) {
        for (size_t i = 0; i < w.size(); ++i)
          if (has_b(w.at(i))) return true;
        return false;
      },
      "eventually! b");
  Sugar_AutomatonFree(f);
  // The last argument selects the strong until (1) or the weak one (0).
  SugarAutomaton_ptr su = SugarAutomatonUntil(atom("a"), atom("b"), 1);
  expect_lasso_language(su, strong_until, "[a U b]!");
  Sugar_AutomatonFree(su);
  SugarAutomaton_ptr wu = SugarAutomatonUntil(atom("a"), atom("b"), 0);
  expect_lasso_language(
      wu, [&](const Lasso& w) { return strong_until(w) || always_a(w); }, "[a U b]");
  Sugar_AutomatonFree(wu);
  // The result is built up in conj: each operand is consumed as it is joined, and one free at the
  // end releases the whole. Nesting checks that the operators also work on automata with more than
  // a single literal.
  SugarAutomaton_ptr conj = SugarAutomatonAlways(atom("a"));
  SugarAutomatonAndEq(conj, SugarAutomatonEventually(atom("b")));
  SugarAutomatonOr(conj, SugarAutomatonIdentifier("b", 1, 1));
  expect_lasso_language(
      conj,
      [&](const Lasso& w) {
        bool eventually_b = false;
        for (size_t i = 0; i < w.size(); ++i) eventually_b = eventually_b || has_b(w.at(i));
        return (always_a(w) && eventually_b) || !has_b(w.at(0));
      },
      "(always a & eventually! b) | !b");
  Sugar_AutomatonFree(conj);
}

}  // namespace
