// A location of a synthesis automaton: an automata-library location of
// label type 0 without a support set, with the invariant that holds in it.
//
// Ownership: the invariant is an expression of the node manager, never
// owned by the location.
#ifndef FENK_CORE_SYNTH_SYNTH_AUTOMATON_LOC_H
#define FENK_CORE_SYNTH_SYNTH_AUTOMATON_LOC_H

#include "korvu/core/utils/node_fwd.h"

typedef struct SynthAutomatonLoc_TAG* SynthAutomatonLoc_ptr;

#define SYNTH_AUTOMATON_LOC(x) (reinterpret_cast<SynthAutomatonLoc_ptr>(x))

// A location with no invariant.
SynthAutomatonLoc_ptr SynthAutomatonLoc_create();
void SynthAutomatonLoc_destroy(SynthAutomatonLoc_ptr self);

// Null when the location has none.
node_ptr SynthAutomatonLoc_get_invar(SynthAutomatonLoc_ptr self);
void SynthAutomatonLoc_set_invar(SynthAutomatonLoc_ptr self, node_ptr invar);

#endif
