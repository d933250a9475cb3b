// The synthesis automaton record and the routines subclasses chain to.
#ifndef FENK_CORE_SYNTH_SYNTH_AUTOMATON_PRIVATE_H
#define FENK_CORE_SYNTH_SYNTH_AUTOMATON_PRIVATE_H

#include "fenk/core/synth/SynthAutomaton.h"
#include "tabri/core/automata/AbstractAutomaton_private.h"

struct SynthAutomaton_TAG {
  AbstractAutomaton_TAG parent;

  SynthAutomatonLoc_ptr sink_location;  // borrowed, or null; not the base's sink
};

void synth_automaton_init(SynthAutomaton_ptr self);
void synth_automaton_deinit(SynthAutomaton_ptr self);

#endif
