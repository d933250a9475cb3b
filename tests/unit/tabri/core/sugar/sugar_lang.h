// Brute-force acceptance of Sugar automata, independent of the
// constructions: finite words for the SERE reading, lassos u v^w for the
// formula reading (an infinite branch must visit accepting locations
// infinitely often; an edge without targets ends its branch in success).
#ifndef TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_LANG_H
#define TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_LANG_H

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tabri/core/sugar/SugarAutomaton.h"

namespace sugar_lang {

// A letter: the set of atom indices that hold; atoms are named a, b, c, ...
using Letter = unsigned;
using Word = std::vector<Letter>;

inline bool atom_holds(Letter l, const char* name) {
  return ((l >> (name[0] - 'a')) & 1u) != 0;
}

inline bool label_holds(array_t* label, Letter l) {
  for (int i = 0; i < array_n(label); ++i) {
    SugarLabel_ptr lit = array_fetch(SugarLabel_ptr, label, i);
    const bool value = lit->name == nullptr ? true : atom_holds(l, lit->name);
    if (value == (lit->negated != 0)) return false;
  }
  return true;
}

template <typename T>
std::vector<T> items(lsList list) {
  std::vector<T> res;
  lsGen gen = lsStart(list);
  lsGeneric d;
  while (lsNext(gen, &d, nullptr) == LS_OK) res.push_back(static_cast<T>(d));
  lsFinish(gen);
  return res;
}

inline std::vector<SugarAutomatonNode_ptr> term(SugarAutomaton_ptr a, int i) {
  std::vector<SugarAutomatonNode_ptr> res;
  array_t* t = array_fetch(array_t*, a->initial, i);
  for (int j = 0; j < array_n(t); ++j) res.push_back(array_fetch(SugarAutomatonNode_ptr, t, j));
  return res;
}

inline bool accepting(SugarAutomaton_ptr a, SugarAutomatonNode_ptr n) {
  for (int i = 0; i < array_n(a->accepting); ++i)
    if (array_fetch(SugarAutomatonNode_ptr, a->accepting, i) == n) return true;
  return false;
}

inline bool accepts_finite(SugarAutomaton_ptr a, const Word& w) {
  std::function<bool(SugarAutomatonNode_ptr, size_t)> from = [&](SugarAutomatonNode_ptr q,
                                                                 size_t pos) {
    if (pos == w.size()) return accepting(a, q);
    for (auto e : items<SugarAutomatonEdge_ptr>(q->out_edges)) {
      if (!label_holds(e->label, w[pos])) continue;
      bool all = true;
      for (auto t : items<SugarAutomatonNode_ptr>(e->targets)) all = all && from(t, pos + 1);
      if (all) return true;
    }
    return false;
  };
  for (int i = 0; i < array_n(a->initial); ++i) {
    bool all = true;
    for (auto q : term(a, i)) all = all && from(q, 0);
    if (all) return true;
  }
  return false;
}

// The lasso prefix then loop (loop not empty), positions 0..n-1 with the
// last one followed by the loop's first.
struct Lasso {
  Word prefix, loop;
  size_t size() const { return prefix.size() + loop.size(); }
  Letter at(size_t i) const { return i < prefix.size() ? prefix[i] : loop[i - prefix.size()]; }
  size_t next(size_t i) const { return i + 1 < size() ? i + 1 : prefix.size(); }
};

// The Buchi game on locations x positions, solved by the nested fixpoint
// nu Z. mu Y. (accepting and pre(Z)) or pre(Y).
inline bool accepts_lasso(SugarAutomaton_ptr a, const Lasso& w) {
  const auto nodes = items<SugarAutomatonNode_ptr>(a->nodes);
  using State = std::pair<SugarAutomatonNode_ptr, size_t>;
  auto pre = [&](const std::set<State>& x, SugarAutomatonNode_ptr q, size_t i) {
    for (auto e : items<SugarAutomatonEdge_ptr>(q->out_edges)) {
      if (!label_holds(e->label, w.at(i))) continue;
      bool all = true;
      for (auto t : items<SugarAutomatonNode_ptr>(e->targets)) all = all && x.count({t, w.next(i)});
      if (all) return true;
    }
    return false;
  };
  std::set<State> z;
  for (auto q : nodes)
    for (size_t i = 0; i < w.size(); ++i) z.insert({q, i});
  for (;;) {
    std::set<State> y;
    for (;;) {
      std::set<State> y2;
      for (auto q : nodes)
        for (size_t i = 0; i < w.size(); ++i)
          if ((accepting(a, q) && pre(z, q, i)) || pre(y, q, i)) y2.insert({q, i});
      if (y2 == y) break;
      y.swap(y2);
    }
    if (y == z) break;
    z.swap(y);
  }
  for (int i = 0; i < array_n(a->initial); ++i) {
    bool all = true;
    for (auto q : term(a, i)) all = all && z.count({q, 0});
    if (all) return true;
  }
  return false;
}

inline std::vector<Word> words(unsigned atoms, size_t max_len, size_t min_len = 0) {
  std::vector<Word> res;
  std::vector<Word> layer = {Word()};
  for (size_t len = 0; len <= max_len; ++len) {
    if (len >= min_len) res.insert(res.end(), layer.begin(), layer.end());
    std::vector<Word> next;
    for (const Word& w : layer)
      for (Letter l = 0; l < (1u << atoms); ++l) {
        Word longer = w;
        longer.push_back(l);
        next.push_back(longer);
      }
    layer.swap(next);
  }
  return res;
}

// Every lasso whose prefix and loop together have at most max_len letters.
inline std::vector<Lasso> lassos(unsigned atoms, size_t max_len) {
  std::vector<Lasso> res;
  for (const Word& u : words(atoms, max_len - 1))
    for (const Word& v : words(atoms, max_len - u.size(), 1)) res.push_back({u, v});
  return res;
}

}  // namespace sugar_lang

#endif
