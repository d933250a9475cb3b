// Terms over one uninterpreted sort for the equality tests: constants a..e,
// unary f, binary g, a predicate p, and a reference closure computed from
// scratch (union-find plus congruence to a fixpoint) to compare with.
#ifndef TESTS_UNIT_SMTSOLVER_EUF_EUF_FIXTURE_H
#define TESTS_UNIT_SMTSOLVER_EUF_EUF_FIXTURE_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

struct EufFixture : SolverFixture {
  EufFixture() {
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun c () U)"
        "(declare-fun d () U) (declare-fun e () U) (declare-fun f (U) U)"
        "(declare-fun g (U U) U) (declare-fun p (U) Bool) (declare-fun q () Bool)"
        "(declare-fun x () Int) (declare-fun y () Int)");
  }
  // A literal as text: an atom, or (not atom).
  struct Lit {
    const brox::Term_* atom;
    bool positive;
  };
  Lit lit(const std::string& text) {
    const brox::Term_* t = term(text);
    if (t->get_symbol() == tm.not_symbol) return {t->get_child(0), false};
    return {t, true};
  }
};

// Equality as the engine sees it, recomputed from scratch: every subterm of
// the atoms is a node, asserted equalities and the atoms' truth values are
// unions, congruence (same head symbol, equal arguments) is closed to a
// fixpoint, and the set is inconsistent when true meets false, two different
// numerals meet, or a disequality's sides meet.
class NaiveClosure {
 public:
  NaiveClosure(brox::TermManager* tm, const std::vector<const brox::Term_*>& atoms) : tm(tm) {
    add(tm->true_term);
    add(tm->false_term);
    for (const brox::Term_* a : atoms) add(a);
  }
  void assert_lit(const brox::Term_* atom, bool positive) {
    const bool eq = tm->equality_symbol_set.contains(atom->get_symbol());
    if (eq) {
      if (positive) {
        unite(atom->get_child(0), atom->get_child(1));
      } else {
        neqs.push_back({atom->get_child(0), atom->get_child(1)});
      }
    } else if (!positive) {
      neqs.push_back({atom, tm->true_term});
    }
    unite(atom, positive ? tm->true_term : tm->false_term);
  }
  // Closes under congruence; true when consistent.
  bool close() {
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t i = 0; i < terms.size(); ++i) {
        for (size_t j = i + 1; j < terms.size(); ++j) {
          if (congruent(terms[i], terms[j]) && find(terms[i]) != find(terms[j])) {
            unite(terms[i], terms[j]);
            changed = true;
          }
        }
      }
    }
    if (find(tm->true_term) == find(tm->false_term)) return false;
    for (auto& [l, r] : neqs) {
      if (find(l) == find(r)) return false;
    }
    std::map<const brox::Term_*, const brox::Term_*> numeral;
    for (const brox::Term_* t : terms) {
      if (!tm->number_values.contains(t->get_symbol())) continue;
      auto [it, fresh] = numeral.insert({find(t), t});
      if (!fresh && it->second != t) return false;
    }
    return true;
  }
  const brox::Term_* find(const brox::Term_* t) {
    while (parent[t] != t) t = parent[t];
    return t;
  }
  const std::vector<const brox::Term_*>& all() const { return terms; }

 private:
  void add(const brox::Term_* t) {
    if (parent.count(t) != 0) return;
    parent[t] = t;
    terms.push_back(t);
    if (tm->is_term_ite(t->get_symbol())) return;
    for (uint64_t i = 0; i < t->get_arity(); ++i) add(t->get_child(i));
  }
  void unite(const brox::Term_* a, const brox::Term_* b) { parent[find(a)] = find(b); }
  bool congruent(const brox::Term_* s, const brox::Term_* t) {
    if (s->get_symbol() != t->get_symbol() || s->get_arity() == 0) return false;
    if (tm->is_term_ite(s->get_symbol())) return false;
    for (uint64_t i = 0; i < s->get_arity(); ++i) {
      if (find(s->get_child(i)) != find(t->get_child(i))) return false;
    }
    return true;
  }

  brox::TermManager* tm;
  std::map<const brox::Term_*, const brox::Term_*> parent;
  std::vector<const brox::Term_*> terms;
  std::vector<std::pair<const brox::Term_*, const brox::Term_*>> neqs;
};

#endif
