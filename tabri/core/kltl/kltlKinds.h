// The node kinds of K-LTL problems and the knowledge operator; the grammar
// builds them (their names come from the parser), this layer owns the range.
#ifndef TABRI_CORE_KLTL_KLTL_KINDS_H
#define TABRI_CORE_KLTL_KLTL_KINDS_H

#include "korvu/core/parser/parserInt.h"

enum KltlKind {
  KLTL_FIRST_KIND = 3700,  // not a node kind of its own
  KLTL_KINDS_NUM = 4,
};

#endif
