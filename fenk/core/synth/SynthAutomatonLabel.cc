/*
 * Implements a transition label made of three observations, for the current state, the next state
 * and the input, in place of the single expression of the library label. Init sets up the base
 * first and then installs its own finalizer and expression setter; deinit goes the opposite way.
 * The observations are plain node pointers that the label stores without owning.
 */
#include "fenk/core/synth/SynthAutomatonLabel.h"

#include <cstdio>

#include "fenk/core/synth/SynthAutomatonLabel_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

// The observations are the label; a base expression beside them would say
// something they do not.
[[noreturn]] void synth_label_set_expr(AutomataLabel_ptr, node_ptr) {
  // The message is written before the invalid-code stop, which does not return.
  fputs("Expression member of a Synth Label must not be set directly.", stdout);
  UTIL_REACHED_INVALID_CODE();
}

void synth_label_finalize(Object_ptr object, void*) {
  SynthAutomatonLabel_ptr self = SYNTH_AUTOMATON_LABEL(object);
  // The base part is torn down while the memory is still valid, and only then is the structure
  // freed.
  synth_automaton_label_deinit(self);
  FREE(self);
}

}  // namespace

void synth_automaton_label_init(SynthAutomatonLabel_ptr self) {
  AutomataLabel_ptr base = AUTOMATA_LABEL(self);
  automata_label_init(base);
  automata_label_set_label_type(base, 0);
  OBJECT(self)->finalize = synth_label_finalize;
  // Replaces the setter in the base structure, so that a call through the base type is refused
  // too. It has to follow the base init.
  base->set_expr = synth_label_set_expr;
  self->curr_obs = nullptr;
  self->next_obs = nullptr;
  self->input_obs = nullptr;
}

void synth_automaton_label_deinit(SynthAutomatonLabel_ptr self) {
  // The pointers are cleared but the nodes are not freed.
  self->curr_obs = nullptr;
  self->next_obs = nullptr;
  self->input_obs = nullptr;
  automata_label_deinit(AUTOMATA_LABEL(self));
}

SynthAutomatonLabel_ptr SynthAutomatonLabel_create() {
  SynthAutomatonLabel_ptr self = ALLOC(SynthAutomatonLabel_TAG, 1);
  synth_automaton_label_init(self);
  return self;
}

void SynthAutomatonLabel_destroy(SynthAutomatonLabel_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Null means that no such observation has been set, or that it was cleared since; callers must
// allow for it.
node_ptr SynthAutomatonLabel_get_curr_obs(SynthAutomatonLabel_ptr self) {
  return self->curr_obs;
}
node_ptr SynthAutomatonLabel_get_next_obs(SynthAutomatonLabel_ptr self) {
  return self->next_obs;
}
node_ptr SynthAutomatonLabel_get_input_obs(SynthAutomatonLabel_ptr self) {
  return self->input_obs;
}
void SynthAutomatonLabel_set_curr_obs(SynthAutomatonLabel_ptr self, node_ptr obs) {
  self->curr_obs = obs;
}
// Replaces the earlier observation without conjoining the two, and null removes it.
// SynthAutomaton_convert_next_obs_to_invariant later takes this one out of the label.
void SynthAutomatonLabel_set_next_obs(SynthAutomatonLabel_ptr self, node_ptr obs) {
  self->next_obs = obs;
}
void SynthAutomatonLabel_set_input_obs(SynthAutomatonLabel_ptr self, node_ptr obs) {
  self->input_obs = obs;
}
