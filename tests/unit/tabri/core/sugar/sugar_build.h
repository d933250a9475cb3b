// Small builders and printers of Sugar automata for the tests.
#ifndef TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_BUILD_H
#define TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_BUILD_H

#include <initializer_list>
#include <random>
#include <string>

#include "korvu/core/utils/util.h"
#include "unit/tabri/core/sugar/sugar_lang.h"

namespace sugar_lang {

typedef SugarAutomatonNode_ptr Node;

inline array_t* nodes_of(std::initializer_list<Node> ns) {
  array_t* a = array_alloc(Node, 0);
  for (Node n : ns) array_insert_last(Node, a, n);
  return a;
}

// Literals "a", "!a", "TRUE", "FALSE"; names point into the automaton.
template <typename Lits>
array_t* label_of(SugarAutomaton_ptr a, const Lits& lits) {
  // The caller owns the array and its literals and releases both with free_label. A constant has a
  // null name, and its negated flag tells FALSE from TRUE.
  array_t* label = array_alloc(SugarLabel_ptr, 0);
  for (const char* l : lits) {
    SugarLabel_ptr lit;
    if (strcmp(l, "TRUE") == 0)
      lit = SugarLabel_create(nullptr, 0);
    else if (strcmp(l, "FALSE") == 0)
      lit = SugarLabel_create(nullptr, 1);
    else {
      const bool neg = l[0] == '!';
      const char* name = neg ? l + 1 : l;
      char* sym = nullptr;
      // Names are matched by text, so "a" and "!a" share one string. A new name is copied into the
      // symbols list first, which keeps the literal independent of the caller's text.
      for (auto s : items<char*>(a->symbols))
        if (strcmp(s, name) == 0) sym = s;
      if (sym == nullptr) {
        sym = util_strsav(name);
        lsNewEnd(a->symbols, sym, nullptr);
      }
      lit = SugarLabel_create(sym, neg ? 1 : 0);
    }
    array_insert_last(SugarLabel_ptr, label, lit);
  }
  return label;
}

// A braced list cannot be deduced for Lits, so it needs this overload. The explicit template
// argument picks the template above; without it the call would choose this function again and
// never end.
inline array_t* label_of(SugarAutomaton_ptr a, std::initializer_list<const char*> lits) {
  return label_of<std::initializer_list<const char*>>(a, lits);
}

// Declared ahead because the template below calls it with an argument that does not depend on
// Lits, so the name must be known there.
inline void free_label(array_t* label);

// An edge (mode 0) from `from` to the targets (read) labelled with lits.
template <typename Lits>
void add_labelled_edge(SugarAutomaton_ptr a, Node from, array_t* targets, const Lits& lits) {
  array_t* label = label_of(a, lits);
  SugarAutomatonNewEdge(a, from, targets, label, 0);
  free_label(label);
}

inline void free_label(array_t* label) {
  for (int i = 0; i < array_n(label); ++i) SugarLabel_free(array_fetch(SugarLabel_ptr, label, i));
  array_free(label);
}

inline std::string text(array_t* label) {
  std::string s;
  for (int i = 0; i < array_n(label); ++i) {
    SugarLabel_ptr l = array_fetch(SugarLabel_ptr, label, i);
    if (i > 0) s += ",";
    if (l->name == nullptr)
      s += l->negated ? "FALSE" : "TRUE";
    else
      s += std::string(l->negated ? "!" : "") + l->name;
  }
  return s;
}

// "q0->q1,q2:a,!b" per edge, in edge order, joined by blanks.
inline std::string edges_text(SugarAutomaton_ptr a) {
  // An edge without targets leaves the place after the arrow empty, as in "q0->:a".
  std::string s;
  for (auto e : items<SugarAutomatonEdge_ptr>(a->edges)) {
    if (!s.empty()) s += " ";
    s += "q" + std::to_string(e->source->id) + "->";
    bool first = true;
    for (auto t : items<Node>(e->targets)) {
      s += (first ? "q" : ",q") + std::to_string(t->id);
      first = false;
    }
    s += ":" + text(e->label);
  }
  return s;
}

inline std::string ids(array_t* nodes) {
  std::string s;
  for (int i = 0; i < array_n(nodes); ++i)
    s += (i ? "," : "") + std::to_string(array_fetch(Node, nodes, i)->id);
  return s;
}

// Each initial term gets its own braces, so "{0,1}{2}" reads as locations 0 and 1 together, or
// location 2 alone.
inline std::string initial_text(SugarAutomaton_ptr a) {
  std::string s;
  for (int i = 0; i < array_n(a->initial); ++i)
    s += "{" + ids(array_fetch(array_t*, a->initial, i)) + "}";
  return s;
}

// Returns from, not the edge. Whether SugarAutomatonNewEdge gave an edge or null is told only
// through created. The targets and label arrays are released here in both cases, so the edge must
// not depend on them.
inline Node add_edge(SugarAutomaton_ptr a, Node from, std::initializer_list<Node> to,
                     std::initializer_list<const char*> lits, int mode, bool* created = nullptr) {
  array_t* targets = nodes_of(to);
  array_t* label = label_of(a, lits);
  SugarAutomatonEdge_ptr e = SugarAutomatonNewEdge(a, from, targets, label, mode);
  if (created != nullptr) *created = e != nullptr;
  array_free(targets);
  free_label(label);
  return from;
}

inline void accept(SugarAutomaton_ptr a, Node n) {
  array_insert_last(Node, a->accepting, n);
}

// A random alternating automaton over a and b, the same for the same seed.
inline SugarAutomaton_ptr random_automaton(unsigned seed) {
  // The standard fixes the output of mt19937, and the plain remainder keeps the picks the same
  // with every library, which the standard distributions do not promise.
  std::mt19937 gen(seed);
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  const int count = 2 + pick(3);
  std::vector<Node> ns;
  // All locations exist before the first edge is drawn, so an edge may lead to a later location or
  // back to its own.
  for (int i = 0; i < count; ++i) ns.push_back(SugarAutomatonNewNode(a));
  static const char* const literals[] = {"a", "!a", "b", "!b", "TRUE", "FALSE"};
  for (Node n : ns) {
    if (pick(3) == 0) accept(a, n);
    for (int e = pick(4); e > 0; --e) {
      std::vector<const char*> lits;
      // pick(11) / 2 gives 0 to 5, where 5 comes only from 10: FALSE is half as likely as each
      // other literal, so fewer edges are dead.
      for (int l = pick(3); l > 0; --l) lits.push_back(literals[pick(11) / 2]);
      array_t* targets = array_alloc(Node, 0);
      // One edge in eight on average has no targets and so ends its branch in success. Of the
      // others about a quarter get two targets, which may coincide.
      const int width = pick(8) == 0 ? 0 : 1 + pick(4) / 3;
      for (int t = 0; t < width; ++t) array_insert_last(Node, targets, ns[pick(count)]);
      add_labelled_edge(a, n, targets, lits);
      array_free(targets);
    }
  }
  for (int t = 1 + pick(2); t > 0; --t) {
    array_t* term = array_alloc(Node, 0);
    for (int k = 1 + pick(3) / 2; k > 0; --k) array_insert_last(Node, term, ns[pick(count)]);
    // The automaton keeps this array, so it is not freed here as the targets were.
    array_insert_last(array_t*, a->initial, term);
  }
  return a;
}

// One flag for each of 85 words and then 228 lassos, in a fixed order, so the results of two
// automata can be compared directly. Equal results show agreement up to length 3 only.
inline std::vector<bool> language(SugarAutomaton_ptr a) {
  std::vector<bool> res;
  static const std::vector<Word> short_words = words(2, 3);
  static const std::vector<Lasso> short_lassos = lassos(2, 3);
  for (const Word& w : short_words) res.push_back(accepts_finite(a, w));
  // The game reads the automaton's lists once, here, and then serves every lasso; the automaton
  // must not change in between.
  const LassoGame game(a);
  for (const Lasso& w : short_lassos) res.push_back(game.accepts(w));
  return res;
}

}  // namespace sugar_lang

#endif
