// The node kinds of the property patterns (the grammar builds them; their
// names come from the parser). The range starts at a kind that is no
// pattern.
#ifndef TABRI_CORE_PROB_PATTERNS_PATTERN_KINDS_H
#define TABRI_CORE_PROB_PATTERNS_PATTERN_KINDS_H

#include "korvu/core/parser/parserInt.h"

enum PatternKind {
  PATTERN_FIRST_KIND = 10000,
  PATTERN_KINDS_NUM = 8,
};

#endif
