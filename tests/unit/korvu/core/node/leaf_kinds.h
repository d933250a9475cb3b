// The kinds the walkers' leaf tests start from, written out one by one so
// that a kind class losing one of them is caught: the constant leaves and
// the names, with the kinds a test adds after them.
#ifndef TESTS_UNIT_KORVU_CORE_NODE_LEAF_KINDS_H
#define TESTS_UNIT_KORVU_CORE_NODE_LEAF_KINDS_H

#include <initializer_list>
#include <vector>

#include "korvu/core/node/node_kinds.h"

inline std::vector<int> constant_and_name_kinds(std::initializer_list<int> more) {
  std::vector<int> kinds = {FAILURE,
                            FALSE,
                            TRUE,
                            NUMBER,
                            NUMBER_UNSIGNED_WORD,
                            NUMBER_SIGNED_WORD,
                            NUMBER_FRAC,
                            NUMBER_REAL,
                            NUMBER_EXP,
                            UWCONST,
                            SWCONST,
                            ATOM,
                            DOT,
                            ARRAY,
                            SELF,
                            BIT};
  kinds.insert(kinds.end(), more);
  return kinds;
}

#endif
