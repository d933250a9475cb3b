// A floating-point evaluator of arithmetic terms for the linearization
// tests: constants take their values from a map and the uninterpreted
// functions are given their intended meaning (multiplication, exp, sin), so
// a lemma that is valid for the real functions must evaluate to true. The
// sample values are chosen so that products and sums are exact in double.
#ifndef TESTS_UNIT_IC3SMT_LINEARIZATION_TERMEVAL_H
#define TESTS_UNIT_IC3SMT_LINEARIZATION_TERMEVAL_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3::test {

class TermEval {
 public:
  using Fun = std::function<double(const std::vector<double>&)>;

  explicit TermEval(TermManager* tm) : tm(tm) {}

  std::map<const Term_*, double> values;
  std::map<const Symbol*, Fun> functions;

  double eval(const Term_* t) {
    const Symbol* s = t->get_symbol();
    if (const auto it = values.find(t); it != values.end()) return it->second;
    if (const auto it = tm->number_values.find(s); it != tm->number_values.end()) {
      return it->second.to_mpq().get_d();
    }
    std::vector<double> a;
    for (uint64_t i = 0; i < t->get_arity(); ++i) a.push_back(eval(t->get_child(i)));
    if (s == tm->true_symbol) return 1;
    if (s == tm->false_symbol) return 0;
    if (s == tm->not_symbol) return a[0] == 0;
    if (s == tm->and_symbol) return all(a);
    if (s == tm->or_symbol) return any(a);
    if (s == tm->iff_symbol || tm->equality_symbol_set.contains(s)) return a[0] == a[1];
    if (s == tm->rat_leq_symbol || s == tm->int_leq_symbol) return a[0] <= a[1];
    if (s == tm->rat_plus_symbol || s == tm->int_plus_symbol) return sum(a);
    if (s == tm->rat_times_symbol || s == tm->int_times_symbol) return a[0] * a[1];
    if (tm->is_term_ite(s)) return a[0] != 0 ? a[1] : a[2];
    if (const auto it = functions.find(s); it != functions.end()) return it->second(a);
    std::ostringstream text;
    text << outterm(tm, t);
    ADD_FAILURE() << "cannot evaluate " << text.str();
    return 0;
  }

  bool holds(const Term_* t) { return eval(t) != 0; }

  std::string show(const Term_* t) const {
    std::ostringstream text;
    text << outterm(tm, t);
    return text.str();
  }

 private:
  static bool all(const std::vector<double>& a) {
    for (double v : a) {
      if (v == 0) return false;
    }
    return true;
  }
  static bool any(const std::vector<double>& a) {
    for (double v : a) {
      if (v != 0) return true;
    }
    return false;
  }
  static double sum(const std::vector<double>& a) {
    double r = 0;
    for (double v : a) r += v;
    return r;
  }

  TermManager* tm;
};

// c is one of the conjuncts of f, at any depth of nested conjunctions.
inline bool has_conjunct(TermManager* tm, const Term_* f, const Term_* c) {
  std::vector<const Term_*> stack{f};
  while (!stack.empty()) {
    const Term_* g = stack.back();
    stack.pop_back();
    if (g == c) return true;
    if (g->get_symbol() != tm->and_symbol) continue;
    for (uint64_t k = 0; k < g->get_arity(); ++k) stack.push_back(g->get_child(k));
  }
  return false;
}

}  // namespace brox::ic3::test

#endif
