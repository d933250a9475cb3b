// The NFA complement and the subset construction, by brute force on finite
// words and on the documented shapes.
#include <gtest/gtest.h>

#include "tabri/core/sugar/SugarAutomaton.h"
#include "unit/tabri/core/sugar/sugar_build.h"

namespace {

using namespace sugar_lang;

// A random NFA over a and b: one target per edge, one location per
// initial alternative.
SugarAutomaton_ptr random_nfa(unsigned seed) {
  // The output sequence of mt19937 is fixed by the standard, so the seed in a failure message
  // rebuilds the same automaton.
  std::mt19937 gen(seed);
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  // Two to four locations. The unrolling of lassos in the negation test counts on this upper
  // bound, so raising it means revisiting the 16 letters there.
  const int count = 2 + pick(3);
  std::vector<Node> ns;
  for (int i = 0; i < count; ++i) ns.push_back(SugarAutomatonNewNode(a));
  static const char* const literals[] = {"a", "!a", "b", "!b", "TRUE"};
  for (Node n : ns) {
    if (pick(3) == 0) accept(a, n);
    // A location gets zero to three out-edges, so dead ends occur. One or two literals are drawn
    // independently, so a label may repeat a literal or hold both a and !a, an edge that no letter
    // can take.
    for (int e = pick(4); e > 0; --e) {
      std::vector<const char*> lits;
      for (int l = 1 + pick(2); l > 0; --l) lits.push_back(literals[pick(5)]);
      array_t* targets = nodes_of({ns[pick(count)]});
      add_labelled_edge(a, n, targets, lits);
      array_free(targets);
    }
  }
  // One or two alternatives, which may name the same location twice.
  for (int t = 1 + pick(2); t > 0; --t)
    array_insert_last(array_t*, a->initial, nodes_of({ns[pick(count)]}));
  return a;
}

// Some prefix of the first `length` letters is accepted by the NFA a: its
// runs followed as the set of their current locations.
template <typename At>
bool prefix_accepted(SugarAutomaton_ptr a, At at, size_t length) {
  // Each initial alternative is read as a single location, so this works for an NFA but would
  // ignore the other members of a conjunction.
  std::set<Node> active;
  for (const auto& t : initial_terms(a)) active.insert(t[0]);
  for (size_t i = 0;; ++i) {
    // Acceptance is tested before a letter is read, so the empty prefix counts. With length 2 the
    // set is tested after 0, 1 and 2 letters.
    for (Node q : active)
      if (accepting(a, q)) return true;
    // The bound is checked before at(i) is called, so no letter past the end is asked for. An
    // empty set means that every run has died and no longer prefix can be accepted.
    if (i == length || active.empty()) return false;
    std::set<Node> next;
    for (Node q : active)
      for (auto e : items<SugarAutomatonEdge_ptr>(q->out_edges))
        if (label_holds(e->label, at(i))) next.insert(items<Node>(e->targets)[0]);
    active.swap(next);
  }
}

TEST(SugarNfa, NegationRejectsEveryAcceptedPrefix) {
  const std::vector<Word> short_words = words(2, 4);
  const std::vector<Lasso> short_lassos = lassos(2, 3);
  for (unsigned seed = 1; seed <= 80; ++seed) {
    SugarAutomaton_ptr a = random_nfa(seed);
    SugarAutomaton_ptr n = SugarAutomatonNegateNFA(nullptr, a);
    // The two sides must differ: the negation accepts a word exactly when the NFA accepts none of
    // its prefixes, not merely when it rejects the whole word.
    for (const Word& w : short_words)
      EXPECT_NE(accepts_finite(n, w), prefix_accepted(
                                          a, [&](size_t i) { return w[i]; }, w.size()))
          << "seed " << seed;
    // On a lasso of at most 3 positions the sets of the automaton's at most
    // 4 locations repeat within 16 letters.
    const LassoGame game(n);
    for (const Lasso& w : short_lassos) {
      // Following next(pos) goes back to the start of the loop after the last position, so prefix
      // 1 with loop 2 3 unrolls to 1 2 3 2 3 and so on.
      size_t pos = 0;
      std::vector<Letter> unrolled;
      for (int i = 0; i < 16; ++i, pos = w.next(pos)) unrolled.push_back(w.at(pos));
      EXPECT_NE(game.accepts(w), prefix_accepted(
                                         a, [&](size_t i) { return unrolled[i]; }, 16))
          << "seed " << seed;
    }
    Sugar_AutomatonFree(n);  // its literals name a's symbols
    Sugar_AutomatonFree(a);
  }
}

TEST(SugarNfa, SubsetConstructionKeepsFiniteWords) {
  const std::vector<Word> short_words = words(2, 4);
  for (unsigned seed = 1; seed <= 80; ++seed) {
    SugarAutomaton_ptr a = random_automaton(seed);
    SugarAutomaton_ptr n = Sugar_AutomatonSubsetConstruction(a);
    // A conjunction of locations in the input becomes one location of the result, so each initial
    // alternative and each edge must name a single one.
    for (int i = 0; i < array_n(n->initial); ++i)
      EXPECT_EQ(array_n(array_fetch(array_t*, n->initial, i)), 1);
    for (auto e : items<SugarAutomatonEdge_ptr>(n->edges)) EXPECT_EQ(lsLength(e->targets), 1);
    for (const Word& w : short_words)
      EXPECT_EQ(accepts_finite(n, w), accepts_finite(a, w)) << "seed " << seed;
    Sugar_AutomatonFree(a);
    Sugar_AutomatonFree(n);
  }
}

TEST(SugarNfa, DocumentedShapes) {
  SugarAutomaton_ptr a = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomaton_ptr n = SugarAutomatonNegateNFA(nullptr, a);
  // Here q2 is an added sink that accepts whatever follows. A first letter without a goes there,
  // while one with a reaches q1, which neither accepts nor has an out-edge, because the prefix
  // just read is already accepted by the input.
  EXPECT_EQ(edges_text(n), "q2->q2:TRUE q0->q2:!a q0->q1:a");
  EXPECT_EQ(ids(n->accepting), "2,0");
  EXPECT_EQ(initial_text(n), "{0}");
  Sugar_AutomatonFree(n);
  Sugar_AutomatonFree(a);

  SugarAutomaton_ptr m = Sugar_AutomatonCreate();
  Node x = SugarAutomatonNewNode(m);
  Node y = SugarAutomatonNewNode(m);
  // The overlapping labels are split into all four valuations of a and b. Both edges hold under
  // a&b but share the target y, so one edge is left. As y neither accepts nor goes on, its negated
  // copy q1 moves to the sink under TRUE.
  add_edge(m, x, {y}, {"a"}, 0);
  add_edge(m, x, {y}, {"a", "b"}, 0);
  array_insert_last(array_t*, m->initial, nodes_of({x}));
  SugarAutomaton_ptr mn = SugarAutomatonNegateNFA(nullptr, m);
  EXPECT_EQ(edges_text(mn),
            "q2->q2:TRUE q0->q2:!b,!a q0->q1:!b,a q0->q2:b,!a q0->q1:b,a q1->q2:TRUE");
  Sugar_AutomatonFree(mn);
  // The subset construction sorts the initial conjunction {q1, q0}.
  array_insert_last(array_t*, m->initial, nodes_of({y, x}));
  accept(m, y);
  // The sorting happens in m itself, so its own listing changes too. The locations of s are
  // numbered afresh: 0 stands for {x} and 1 for {x, y}.
  SugarAutomaton_ptr s = Sugar_AutomatonSubsetConstruction(m);
  EXPECT_EQ(initial_text(m), "{0}{0,1}");
  EXPECT_EQ(initial_text(s), "{0}{1}");
  Sugar_AutomatonFree(s);
  Sugar_AutomatonFree(m);
}

}  // namespace

namespace {

// The lasso read from position p on.
Lasso suffix(const Lasso& w, size_t p) {
  // Inside the prefix only its front is dropped: prefix 1 2 with loop 3 from position 1 gives
  // prefix 2 with loop 3.
  if (p < w.prefix.size())
    return {Word(w.prefix.begin() + static_cast<long>(p), w.prefix.end()), w.loop};
  // From the loop on, the prefix is gone and the loop is rotated: prefix 1 with loop 2 3 from
  // position 2 gives loop 3 2. The position must not exceed the length of the lasso, or the
  // iterators leave the loop.
  const size_t k = p - w.prefix.size();
  Word loop(w.loop.begin() + static_cast<long>(k), w.loop.end());
  loop.insert(loop.end(), w.loop.begin(), w.loop.begin() + static_cast<long>(k));
  return {Word(), loop};
}

TEST(SugarNfa, SuffixImplicationOnLassos) {
  // The operators change x in place, whereas those used in formula below return the automaton to
  // use.
  auto sere = [](int which) {
    SugarAutomaton_ptr x = SugarAutomatonIdentifier("a", 0, 0);
    if (which == 1) SugarAutomatonConcat(x, SugarAutomatonIdentifier("b", 0, 0), 0);  // {a;b}
    if (which == 2) SugarAutomatonPlus(x);                                            // {a[+]}
    if (which == 3) SugarAutomatonOr(x, SugarAutomatonGoto("b"));                     // {a | b[->]}
    return x;
  };
  auto formula = [](int which) {
    auto b = [] { return SugarAutomatonIdentifier("b", 0, 1); };
    if (which == 1) return SugarAutomatonAlways(b());
    if (which == 2) return SugarAutomatonEventually(SugarAutomatonIdentifier("b", 1, 1));
    if (which == 3) return SugarAutomatonUntil(SugarAutomatonIdentifier("a", 0, 1), b(), 1);
    return b();
  };
  for (int r = 0; r < 4; ++r) {
    for (int f = 0; f < 4; ++f) {
      SugarAutomaton_ptr premise = sere(r);
      SugarAutomaton_ptr consequence = formula(f);
      // Premise and consequence are both read again below as the reference, so the implication has
      // to leave them usable.
      SugarAutomaton_ptr n = SugarAutomatonImplyNFA(nullptr, premise, consequence, 0);
      const LassoGame game(n), then(consequence);
      for (const Lasso& w : lassos(2, 3)) {
        // Every match of the premise from the start, ending at position
        // k - 1, is followed by the consequence from k - 1 on.
        bool expected = true;
        Word prefix;
        size_t pos = 0;
        // In round k the prefix holds k letters and pos is the place of the last one, so the
        // consequence overlaps the match by one letter. For premise a and consequence b, a first
        // letter 1 (a without b) matches at k = 1 and already fails. A lasso without a match
        // leaves expected true.
        for (int k = 1; k <= 12 && expected; ++k, pos = w.next(pos)) {
          prefix.push_back(w.at(pos));
          if (accepts_finite(premise, prefix))
            expected = then.accepts(suffix(w, pos));
        }
        // In the message 9 marks an absent letter, as real ones run from 0 to 3.
        EXPECT_EQ(game.accepts(w), expected)
            << "premise " << r << " consequence " << f << " lasso " << w.prefix.size() << ":"
            << (w.prefix.empty() ? 9 : w.prefix[0]) << (w.prefix.size() > 1 ? w.prefix[1] : 9)
            << "/" << w.loop[0] << (w.loop.size() > 1 ? w.loop[1] : 9)
            << (w.loop.size() > 2 ? w.loop[2] : 9);
      }
      Sugar_AutomatonFree(premise);
      Sugar_AutomatonFree(consequence);
      Sugar_AutomatonFree(n);  // it owns its symbols
    }
  }
}

TEST(SugarNfa, SuffixImplicationModes) {
  // The consequence {b ; c}: its end location has no out-edge.
  SugarAutomaton_ptr premise = SugarAutomatonIdentifier("a", 0, 0);
  SugarAutomaton_ptr consequence = SugarAutomatonIdentifier("b", 0, 0);
  SugarAutomatonConcat(consequence, SugarAutomatonIdentifier("c", 0, 0), 0);
  for (int mode : {0, 1, 2, 3}) {
    SugarAutomaton_ptr n = SugarAutomatonImplyNFA(nullptr, premise, consequence, mode);
    int loops = 0;
    // Ids up to 2 belong to the negated premise, whose sink loops on itself and must not be
    // counted. The length is tested before the first target is read, since an edge may have none.
    for (auto e : items<SugarAutomatonEdge_ptr>(n->edges))
      loops +=
          e->source->id > 2 && lsLength(e->targets) == 1 && items<Node>(e->targets)[0] == e->source;
    // Mode 0 leaves the end location of the consequence without an out-edge; the other modes give
    // it a self-loop.
    EXPECT_EQ(loops, mode == 0 ? 0 : 1) << mode;
    // The premise's three copies, then one per consequence location.
    EXPECT_EQ(array_n(n->accepting), 3 + (mode == 3 ? lsLength(consequence->nodes) : 1)) << mode;
    Sugar_AutomatonFree(n);
  }
  Sugar_AutomatonFree(premise);
  Sugar_AutomatonFree(consequence);
}

}  // namespace
