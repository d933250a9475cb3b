// Symbolic encodings of Sugar automata as expressions of the model layers:
// the breakpoint construction for alternating Buchi automata (L variables
// for the active locations, R variables for the obligations owed since the
// last time R was empty) and an encoding with oracle variables that name
// the out-edge each active location takes. The label helpers turn edge
// labels back into model expressions.
//
// Ownership: the automaton is only read; the record is new and the
// caller's (Sugar_Automaton_SMVFree). Expressions are shared nodes. Names
// of one encoding carry a number counted per environment from 1.
#ifndef TABRI_CORE_SUGAR_SUGAR_AUTOMATON_ENCODE_H
#define TABRI_CORE_SUGAR_SUGAR_AUTOMATON_ENCODE_H

#include "korvu/core/set/Set.h"
#include "tabri/core/sugar/SugarAutomaton.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"

typedef struct SymbTable_TAG* SymbTable_ptr;

// Null for a null automaton. With guard_inside 1 each obligation clause is
// guarded by "R not empty" itself, else the whole obligation relation is.
Sugar_Automaton_SMV_ptr Sugar_AutomatonGetSMV(SymbTable_ptr st, SugarAutomaton_ptr self,
                                              int guard_inside);
// The same construction with the obligations of the non-accepting
// locations that loop alone in their component kept in counter bits
// c_<n>_<id>_ (declared in LR, counted in Rempty, listed on the error stream
// after "COUNTER RANGE: ") instead of R variables; counter_symbol is
// __counter__<n>. Same language, fewer obligations to carry.
Sugar_Automaton_SMV_ptr Sugar_AutomatonGetSMV_opt(SymbTable_ptr st, SugarAutomaton_ptr self,
                                                  int guard_inside);
// L variables qL<id>, one oracle variable _psldet_psl_<n> (values 1 to m)
// for each location with m >= 2 out-edges; R lists the oracle declarations
// as (variable . m) pairs. F is the conjunction of the accepting L
// variables, T the clauses of the accepting locations, TLR all clauses.
Sugar_Automaton_SMV_ptr Sugar_AutomatonGetSMVD(KorvuEnv_ptr env, SugarAutomaton_ptr self);
// Length first, then the first differing literal: a name is greater than a
// constant, names by strcmp, a negated literal smaller than a plain one.
int compareLabels(array_t* a, array_t* b);

// The conjunction of the label's literals; null for an empty label.
node_ptr get_formula_from_label(KorvuEnv_ptr env, array_t* label);
// The PSL expression of text, null when it does not parse.
node_ptr psl_get_formula_from_string(KorvuEnv_ptr env, const char* text);
// The variables expr depends on; a new set the caller releases.
Set_t extract_atoms(SymbTable_ptr st, node_ptr expr);
node_ptr build_statevariable(KorvuEnv_ptr env, int k, const char* prefix);
int lsElementOf(lsList list, void* item);
// AND of prefix_n_<id> over the listed locations; null for none.
node_ptr listofstates_makeAND(KorvuEnv_ptr env, lsList locations, const char* prefix, int n);
// AND of NEXT(qL_n_<id>) for accepting, NEXT(qR_n_<id>) for other listed
// locations; TRUE for none.
node_ptr listofstates_makeAND_R(KorvuEnv_ptr env, lsList locations, array_t* accepting, int n);

#endif
