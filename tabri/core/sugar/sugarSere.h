// The Sugar automaton of a PSL SERE: a finite-word automaton whose
// accepting locations end the matches. Every propositional step becomes one
// literal named by its printed text.
//
// Ownership: the result is new and the caller's. Failure: an unknown SERE
// operator or repetition prints its message on the error stream and ends
// the caller's work through the error manager (status 1), before anything
// is built.
#ifndef TABRI_CORE_SUGAR_SUGAR_SERE_H
#define TABRI_CORE_SUGAR_SUGAR_SERE_H

#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/sugar/SugarAutomaton.h"

SugarAutomaton_ptr SugarKorvuAutomatonSere(KorvuEnv_ptr env, PslNode_ptr sere);

#endif
