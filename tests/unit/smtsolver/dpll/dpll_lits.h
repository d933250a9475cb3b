// The positive and the negative literal of a variable, as the tests of the
// DPLL engine and its proofs write clauses.
#ifndef TESTS_UNIT_SMTSOLVER_DPLL_DPLL_LITS_H
#define TESTS_UNIT_SMTSOLVER_DPLL_DPLL_LITS_H

#include "smtsolver/dpll/DpllTypes.h"

namespace dpll_test {

inline brox::dpll::Lit pos(int v) {
  return brox::dpll::mk_lit(v);
}
inline brox::dpll::Lit neg(int v) {
  return brox::dpll::mk_lit(v, true);
}

}  // namespace dpll_test

#endif  // TESTS_UNIT_SMTSOLVER_DPLL_DPLL_LITS_H
