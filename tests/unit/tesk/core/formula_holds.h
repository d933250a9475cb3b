// The truth value of a propositional formula (the Boolean connectives over
// symbols) under a valuation of its symbols.
#ifndef TESTS_UNIT_TESK_CORE_FORMULA_HOLDS_H
#define TESTS_UNIT_TESK_CORE_FORMULA_HOLDS_H

#include <map>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"

inline bool formula_holds(node_ptr f, const std::map<node_ptr, bool>& at) {
  switch (node_get_type(f)) {
    case TRUE:
      return true;
    case FALSE:
      return false;
    case NOT:
      return !formula_holds(car(f), at);
    case AND:
      return formula_holds(car(f), at) && formula_holds(cdr(f), at);
    case OR:
      return formula_holds(car(f), at) || formula_holds(cdr(f), at);
    case IMPLIES:
      return !formula_holds(car(f), at) || formula_holds(cdr(f), at);
    case IFF:
      return formula_holds(car(f), at) == formula_holds(cdr(f), at);
    default:
      return at.at(f);
  }
}

#endif
