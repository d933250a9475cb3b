// The Sugar automaton of a PSL property and of its negation, built per
// operator from the automaton constructions. Literals are the printed texts
// of the Boolean parts.
//
// Ownership: the result is new and the caller's; null for a null property.
// Failure: an operator the translation does not handle prints its message
// on the error stream and ends the caller's work through the error manager
// (status 1); the refusals are found before anything is built.
#ifndef TABRI_CORE_SUGAR_SUGAR_PSL_H
#define TABRI_CORE_SUGAR_SUGAR_PSL_H

#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/sugar/SugarAutomaton.h"

SugarAutomaton_ptr Sugar_KorvuAutomatonGenerate(KorvuEnv_ptr env, PslNode_ptr psl);
SugarAutomaton_ptr SugarKorvuAutomatonNot(KorvuEnv_ptr env, PslNode_ptr psl);
// The complement, over finite words, of the determinisation of self (only
// read), completed with an accepting sink.
SugarAutomaton_ptr SugarAutomatonNegate(SugarAutomaton_ptr self);
// Completes a with abort edges to a new accepting sink; b, when given, is
// expanded and concatenated after the completion (both are consumed).
SugarAutomaton_ptr SugarAutomatonImply(SugarAutomaton_ptr a, SugarAutomaton_ptr b, int close,
                                       int keep);

#endif
