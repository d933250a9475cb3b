// Text writers of Sugar automata (a plain listing, a weak alternating
// automaton format, the sABW input format) and the entry points that
// translate a PSL property and print it.
//
// Ownership: the automata are only read; the entry points release what
// they build. Writers write nothing for a null automaton.
#ifndef TABRI_CORE_SUGAR_SUGAR_PSL_TO_AUT_H
#define TABRI_CORE_SUGAR_SUGAR_PSL_TO_AUT_H

#include <cstdio>

#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/sugar/SugarAutomaton.h"

void Sugar_AutomatonKorvuPrint(FILE* out, SugarAutomaton_ptr self);
void Sugar_AutomatonKorvuPrintWABA(KorvuEnv_ptr env, FILE* out, SugarAutomaton_ptr self);
// Locations are numbered from an offset kept in the environment, so that
// automata written one after another use disjoint ranges.
void Sugar_AutomatonAlaskaPrint(KorvuEnv_ptr env, FILE* out, SugarAutomaton_ptr self);
void PSLToAut(KorvuEnv_ptr env, FILE* out, PslNode_ptr psl, int expand, int deterministic);
void PSLToWABA(KorvuEnv_ptr env, FILE* out, PslNode_ptr psl);

#endif
