// The synthesis location record and the routines subclasses chain to.
#ifndef FENK_CORE_SYNTH_SYNTH_AUTOMATON_LOC_PRIVATE_H
#define FENK_CORE_SYNTH_SYNTH_AUTOMATON_LOC_PRIVATE_H

#include "fenk/core/synth/SynthAutomatonLoc.h"
#include "tabri/core/automata/AutomataLoc_private.h"

struct SynthAutomatonLoc_TAG {
  AutomataLoc_TAG parent;

  node_ptr invar;  // what holds in the location, or null
};

void synth_automaton_loc_init(SynthAutomatonLoc_ptr self);
void synth_automaton_loc_deinit(SynthAutomatonLoc_ptr self);

#endif
