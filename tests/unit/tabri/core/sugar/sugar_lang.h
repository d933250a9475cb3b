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

// A name is a one-letter atom or the printed text of a Boolean over them:
// "!(x)", "(x & y)", "(x | y)", TRUE, FALSE.
inline bool text_holds(Letter l, const char*& p) {
  if (*p == '!') {
    p += 2;  // "!("
    const bool v = !text_holds(l, p);
    ++p;  // ")"
    return v;
  }
  if (*p == '(') {
    ++p;
    const bool x = text_holds(l, p);
    const char op = p[1];
    p += 3;  // " & " or " | "
    const bool y = text_holds(l, p);
    ++p;  // ")"
    return op == '&' ? x && y : x || y;
  }
  if (strncmp(p, "TRUE", 4) == 0) return p += 4, true;
  if (strncmp(p, "FALSE", 5) == 0) return p += 5, false;
  return ((l >> (*p++ - 'a')) & 1u) != 0;
}

inline bool atom_holds(Letter l, const char* name) {
  return text_holds(l, name);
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

using Terms = std::vector<std::vector<SugarAutomatonNode_ptr>>;

inline Terms initial_terms(SugarAutomaton_ptr a) {
  Terms res;
  for (int i = 0; i < array_n(a->initial); ++i) res.push_back(term(a, i));
  return res;
}

// The automaton's lists are read once per call, not at every step of the
// search that reaches a location: the tests run it on every short word for
// every automaton.
inline bool accepts_finite(SugarAutomaton_ptr a, const Word& w, const Terms& starts) {
  struct Edge {
    array_t* label;
    std::vector<SugarAutomatonNode_ptr> targets;
  };
  // A location's edges, read when the search first reaches it.
  std::map<SugarAutomatonNode_ptr, std::vector<Edge>> edges;
  auto edges_of = [&](SugarAutomatonNode_ptr q) -> const std::vector<Edge>& {
    auto it = edges.find(q);
    if (it != edges.end()) return it->second;
    std::vector<Edge>& out = edges[q];
    for (auto e : items<SugarAutomatonEdge_ptr>(q->out_edges))
      out.push_back({e->label, items<SugarAutomatonNode_ptr>(e->targets)});
    return out;
  };
  std::function<bool(SugarAutomatonNode_ptr, size_t)> from = [&](SugarAutomatonNode_ptr q,
                                                                 size_t pos) {
    if (pos == w.size()) return accepting(a, q);
    for (const Edge& e : edges_of(q)) {
      if (!label_holds(e.label, w[pos])) continue;
      bool all = true;
      for (auto t : e.targets) all = all && from(t, pos + 1);
      if (all) return true;
    }
    return false;
  };
  for (const auto& t : starts) {
    bool all = true;
    for (auto q : t) all = all && from(q, 0);
    if (all) return true;
  }
  return false;
}

inline bool accepts_finite(SugarAutomaton_ptr a, const Word& w) {
  return accepts_finite(a, w, initial_terms(a));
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
// nu Z. mu Y. (accepting and pre(Z)) or pre(Y). The automaton's lists are
// read once, when the game is made, and a state's moves are the edges of
// its location that its letter admits: the tests ask this for every lasso
// of every automaton, and reading the lists again per lasso and position
// cost most of their time.
class LassoGame {
 public:
  explicit LassoGame(SugarAutomaton_ptr a) : starts_(initial_terms(a)) {
    const auto nodes = items<SugarAutomatonNode_ptr>(a->nodes);
    for (size_t i = 0; i < nodes.size(); ++i) index_[nodes[i]] = i;
    acc_.resize(nodes.size());
    edges_from_.push_back(0);
    targets_from_.push_back(0);
    for (size_t q = 0; q < nodes.size(); ++q) {
      acc_[q] = accepting(a, nodes[q]);
      for (auto e : items<SugarAutomatonEdge_ptr>(nodes[q]->out_edges)) {
        labels_.push_back(e->label);
        for (auto t : items<SugarAutomatonNode_ptr>(e->targets)) targets_.push_back(index_[t]);
        targets_from_.push_back(targets_.size());
      }
      edges_from_.push_back(labels_.size());
    }
  }

  bool accepts(const Lasso& w) const { return accepts(w, starts_); }

  bool accepts(const Lasso& w, const Terms& starts) const {
    const size_t locs = acc_.size();
    const size_t n = w.size();
    // The moves of each state (location, position) on the lasso's letter:
    // the edges moves[first[state]] ... moves[first[state + 1] - 1].
    moves_.clear();
    first_.assign(locs * n + 1, 0);
    for (size_t q = 0; q < locs; ++q)
      for (size_t i = 0; i < n; ++i) {
        first_[q * n + i] = moves_.size();
        for (size_t e = edges_from_[q]; e < edges_from_[q + 1]; ++e)
          if (label_holds(labels_[e], w.at(i))) moves_.push_back(e);
      }
    first_[locs * n] = moves_.size();
    auto pre = [&](const std::vector<char>& x, size_t state) {
      const size_t next = w.next(state % n);
      for (size_t m = first_[state]; m < first_[state + 1]; ++m) {
        const size_t e = moves_[m];
        bool all = true;
        for (size_t t = targets_from_[e]; t < targets_from_[e + 1]; ++t)
          all = all && x[targets_[t] * n + next];
        if (all) return true;
      }
      return false;
    };
    z_.assign(locs * n, 1);
    for (;;) {
      y_.assign(z_.size(), 0);
      for (bool grew = true; grew;) {
        grew = false;
        for (size_t st = 0; st < y_.size(); ++st)
          if (!y_[st] && ((acc_[st / n] && pre(z_, st)) || pre(y_, st))) y_[st] = grew = true;
      }
      if (y_ == z_) break;
      z_.swap(y_);
    }
    for (const auto& t : starts) {
      bool all = true;
      for (auto q : t) {
        const auto at = index_.find(q);
        all = all && z_[(at == index_.end() ? 0 : at->second) * n];
      }
      if (all) return true;
    }
    return false;
  }

 private:
  Terms starts_;
  std::map<SugarAutomatonNode_ptr, size_t> index_;
  std::vector<char> acc_;
  // Edge e (numbered location by location, each location's in list order)
  // has labels_[e] and the target locations targets_[targets_from_[e]] ...
  // targets_[targets_from_[e + 1] - 1]; location q has the edges
  // edges_from_[q] ... edges_from_[q + 1] - 1.
  std::vector<array_t*> labels_;
  std::vector<size_t> targets_, targets_from_, edges_from_;
  // Scratch of accepts, kept to spare the allocations.
  mutable std::vector<size_t> moves_, first_;
  mutable std::vector<char> z_, y_;
};

inline bool accepts_lasso(SugarAutomaton_ptr a, const Lasso& w, const Terms& starts) {
  return LassoGame(a).accepts(w, starts);
}

inline bool accepts_lasso(SugarAutomaton_ptr a, const Lasso& w) {
  return LassoGame(a).accepts(w);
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
