// The truth value of a Boolean combination of valued variables, for
// checking formulas against every valuation.
#ifndef TESTS_UNIT_IC3SMT_PARAM_BOOLEVAL_H
#define TESTS_UNIT_IC3SMT_PARAM_BOOLEVAL_H

#include <gtest/gtest.h>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3::testing {

using Valuation = hsh::HashMap<const Term_*, bool>;

// Recurses over the connectives by symbol and treats every other term as a leaf that must be a key
// of v.
inline bool eval(TermManager* tm, const Term_* t, const Valuation& v) {
  const Symbol* s = t->get_symbol();
  if (s == tm->true_symbol) return true;
  if (s == tm->false_symbol) return false;
  if (s == tm->not_symbol) return !eval(tm, t->get_child(0), v);
  if (s == tm->and_symbol || s == tm->or_symbol) {
    const bool is_and = s == tm->and_symbol;
    for (uint64_t i = 0; i < t->get_arity(); ++i) {
      // The first child that differs from is_and decides: a false child makes a conjunction false,
      // a true child makes a disjunction true. With no children, the loop falls through to true
      // for and, false for or.
      if (eval(tm, t->get_child(i), v) != is_and) return !is_and;
    }
    return is_and;
  }
  if (s == tm->iff_symbol) return eval(tm, t->get_child(0), v) == eval(tm, t->get_child(1), v);
  auto it = v.find(t);
  // The failure is non-fatal, so evaluation continues with the missing term read as false, which
  // an enclosing negation turns into true.
  if (it == v.end()) ADD_FAILURE() << "no value for " << t->to_shallow_str();
  return it != v.end() && it->second;
}

}  // namespace brox::ic3::testing

#endif
