// The node kinds of parameter-synthesis problems. The grammar builds the
// body, quantifier and monotonicity kinds (their names come from the
// parser); this layer owns the whole range.
#ifndef TABRI_CORE_PSYNTH_PARAM_PSYNTH_KINDS_H
#define TABRI_CORE_PSYNTH_PARAM_PSYNTH_KINDS_H

#include "korvu/core/parser/parserInt.h"

enum PSynthKind {
  PSYNTH_FIRST_KIND = 3600,  // not a node kind of its own
  MONONONE = 3604,
  PSYNTH_KINDS_NUM = 7,
};

#endif
