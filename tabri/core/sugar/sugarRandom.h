// Random PSL formulas and SEREs over the atoms p0, p1, ... in the syntax
// the PSL parser reads, for exercising the translation into automata.
// Draws come from the C library's generator, so srand() reproduces a text.
//
// Ownership: the text is new and the caller's (MMfree).
#ifndef TABRI_CORE_SUGAR_SUGAR_RANDOM_H
#define TABRI_CORE_SUGAR_SUGAR_RANDOM_H

#include <cstdint>

// mode 0: a SERE; otherwise a formula, with positive literals only when
// mode is negative.
char* Sugar_FormulaRandom(int size, int atoms, int mode);
// The integer part of n times one draw in [0, 1].
int64_t SugarRand(int64_t n);

#endif
