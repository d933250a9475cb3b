// The synthesis label record and the routines subclasses chain to.
#ifndef FENK_CORE_SYNTH_SYNTH_AUTOMATON_LABEL_PRIVATE_H
#define FENK_CORE_SYNTH_SYNTH_AUTOMATON_LABEL_PRIVATE_H

#include "fenk/core/synth/SynthAutomatonLabel.h"
#include "tabri/core/automata/labels/AutomataLabel_private.h"

struct SynthAutomatonLabel_TAG {
  AutomataLabel_TAG parent;

  node_ptr curr_obs;   // the observation in the current state, or null
  node_ptr next_obs;   // the observation in the next state, or null
  node_ptr input_obs;  // the observation on the input, or null
};

void synth_automaton_label_init(SynthAutomatonLabel_ptr self);
void synth_automaton_label_deinit(SynthAutomatonLabel_ptr self);

#endif
