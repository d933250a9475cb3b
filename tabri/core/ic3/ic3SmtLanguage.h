// Whether a model's language fits the SMT IC3 engine's theories.
#ifndef TABRI_CORE_IC3_IC3_SMT_LANGUAGE_H
#define TABRI_CORE_IC3_IC3_SMT_LANGUAGE_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct SymbTable_TAG* SymbTable_ptr;

// True when accept_all is set; otherwise false when the table declares a
// function, or a state, input or frozen variable of integer, integer-array
// or word-array type, true otherwise.
bool Ic3_smt_check_theory_language(KorvuEnv_ptr env, SymbTable_ptr st, bool accept_all);

#endif
