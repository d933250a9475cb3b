// Groups of node kinds the HRELTL walks share.
#ifndef SENVIL_CORE_HRELTL_HRELTL_KINDS_H
#define SENVIL_CORE_HRELTL_HRELTL_KINDS_H

#include "korvu/core/node/node_kinds.h"

// =, !=, <, >, <=, >=.
inline bool hreltl_is_relation(int kind) {
  return kind >= EQUAL && kind <= GE;
}

// Numbers of every kind, TRUE, FALSE and failures.
inline bool hreltl_is_constant(int kind) {
  switch (kind) {
    case TRUE:
    case FALSE:
    case FAILURE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    default:
      return false;
  }
}

// Identifiers, dotted names and bits.
inline bool hreltl_is_name(int kind) {
  return kind == ATOM || kind == DOT || kind == BIT;
}

// The arithmetic and conditional operators the term walks look into:
// +, -, *, /, case, its branches and if-then-else.
inline bool hreltl_is_term_operator(int kind) {
  switch (kind) {
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case CASE:
    case COLON:
    case IFTHENELSE:
      return true;
    default:
      return false;
  }
}

// The Boolean connectives: not, and, or, xor, xnor, -> and <->.
inline bool hreltl_is_connective(int kind) {
  switch (kind) {
    case NOT:
    case AND:
    case OR:
    case XOR:
    case XNOR:
    case IMPLIES:
    case IFF:
      return true;
    default:
      return false;
  }
}

#endif
