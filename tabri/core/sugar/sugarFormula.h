// The Sugar automaton of a formula tree of this package's own record type,
// built per operator from the automaton constructions, and of its
// negation (pushed down to the leaves).
//
// Ownership: the tree is only read; the result is new and the caller's;
// null for a null tree. Failure: an operator without a construction prints
// its message on the error stream and ends the caller's work through the
// error manager (status 1); refusals are found before anything is built.
#ifndef TABRI_CORE_SUGAR_SUGAR_FORMULA_H
#define TABRI_CORE_SUGAR_SUGAR_FORMULA_H

#include <cstdint>

#include "tabri/core/sugar/SugarAutomaton.h"

// kind: 0 next, 1 always, 2 never, 3 eventually, 4 release, 5 until, 6
// overlapping until, 7 before, 8 before_, 9 not, 10 and, 11 or, 12
// implies, 13 iff, 15 always {r}, 16 never {r}, 17 eventually! {r}, 18
// {r}(f), 19 |->, 20 |=>, 22/23 within(_), 24/25 whilenot(_), 27 ;, 28 :,
// 29 SERE |, 30 &, 31 &&, 32 [+], 33 [*low:high], 34 [=low:high], 35
// [->low:high], 36 atom (left is its name), 37 TRUE, 38 FALSE.
typedef struct SugarFormula_TAG {
  uint32_t kind;
  void* left;  // a SugarFormula, or the name (char*) of an atom
  struct SugarFormula_TAG* right;
  int32_t low;    // -1 when absent
  int32_t high;   // -1 when absent, 2147483647 unbounded
  uint32_t flag;  // strength, suffix implication variant, or TRUE self-loop of a leaf
} SugarFormula;
typedef SugarFormula* SugarFormula_ptr;

SugarAutomaton_ptr Sugar_AutomatonGenerate(KorvuEnv_ptr env, SugarFormula_ptr formula);
SugarAutomaton_ptr SugarAutomatonNot(KorvuEnv_ptr env, SugarFormula_ptr formula);

#endif
