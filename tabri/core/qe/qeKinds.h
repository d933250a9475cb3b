// The node kinds of quantifier elimination.
#ifndef TABRI_CORE_QE_QE_KINDS_H
#define TABRI_CORE_QE_QE_KINDS_H

#include "korvu/core/node/node_kinds.h"

enum QeKind {
  QE_FIRST_KIND = 3500,  // not a node kind of its own
  QE_EXISTS = 3501,      // left: cons list of the quantified variables; right: the body
  QE_KEEP = 3502,        // left: the marked sub-expression
  QE_BDD = 3503,         // left: a referenced BDD
  QE_KINDS_NUM = 4,
};

// The number constants: integers, words, fractions, reals, exponents.
constexpr bool qe_kind_is_number(int kind) {
  return kind == NUMBER || kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD ||
         kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
}

// The bounded CTL operators: their operand is the car, their bound the cdr.
constexpr bool qe_kind_is_bounded_ctl(int kind) {
  return kind == EBU || kind == ABU || kind == EBF || kind == EBG || kind == ABF || kind == ABG;
}

#endif
