// The SMV text of a Sugar automaton as a symbolic fair transition system,
// and small helpers the subset constructions share.
//
// Ownership: the automaton is only read, except that its initial
// conjunctions are normalised (PruneInitialRedundancies); returned strings
// belong to the caller.
#ifndef TABRI_CORE_SUGAR_SUGAR_SFTS_H
#define TABRI_CORE_SUGAR_SUGAR_SFTS_H

#include <cstdio>

#include "tabri/core/sugar/SugarAutomaton.h"

// mode 1 to 5 chooses which locations are watched and which use counters;
// init_mode 1 is strict, 2 a plain initial condition, else none; ltlspec
// nonzero writes the acceptance as a negated LTL specification, zero as
// fairness; header 1 writes the header and the symbol variables.
void CreateSFTSSMVFile(SugarAutomaton_ptr self, int index, int mode, int init_mode, int ltlspec,
                       int header, FILE* out);
// Sorts each initial conjunction and drops those another one implies.
void PruneInitialRedundancies(SugarAutomaton_ptr self);
// qL_index_id (kind 1) or qR_index_id (kind 2), inside next(...) when next
// is 1.
char* SugarCreateSTFSStateVariableString(int id, int index, int kind, int next);
int SugarAutomatonLocIsAccepting(SugarAutomaton_ptr self, SugarAutomatonNode_ptr node);
// One step of a mixed-radix counter (arrays of int); true on wrap-around.
bool counter_array_incr(array_t* digits, array_t* bounds);

#endif
