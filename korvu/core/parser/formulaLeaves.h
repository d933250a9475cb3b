// The node kinds every reader's formula check accepts in any position
// without looking inside: names, constants, bit selections and counts. Each
// check adds its own leaves beside this list: the SMV reader its word
// constants, function calls, types, time and pi; the kyv reader its count
// iterators, big operators and pi; the HRELTL check none.
#ifndef KORVU_CORE_PARSER_FORMULALEAVES_H
#define KORVU_CORE_PARSER_FORMULALEAVES_H

#include "korvu/core/node/node_kinds.h"

constexpr bool parser_is_formula_leaf(int kind) {
  switch (kind) {
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case SELF:
    case ATOM:
    case NUMBER:
    case DOT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case BIT_SELECTION:
    case COUNT:
      return true;
    default:
      return false;
  }
}

#endif
