/*
 * Extends the library automaton with a sink location and can move observations from its labels
 * into its locations. Creation allocates the structure and runs the init chain; destruction goes
 * through the base object to the finalize hook, which runs deinit and then releases the memory.
 * The conversion follows the outgoing transitions of each location and changes labels and target
 * locations in place.
 */
#include "fenk/core/synth/SynthAutomaton.h"

#include "fenk/core/synth/SynthAutomatonLabel_private.h"
#include "fenk/core/synth/SynthAutomatonLoc_private.h"
#include "fenk/core/synth/SynthAutomaton_private.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataTransition.h"

namespace {

void synth_automaton_finalize(Object_ptr object, void*) {
  SynthAutomaton_ptr self = SYNTH_AUTOMATON(object);
  synth_automaton_deinit(self);
  FREE(self);
}

}  // namespace

void synth_automaton_init(SynthAutomaton_ptr self) {
  abstract_automaton_init(ABSTRACT_AUTOMATON(self));
  // Set after the base init so that Object_destroy ends in the finalizer of this type, which also
  // frees the structure.
  OBJECT(self)->finalize = synth_automaton_finalize;
  self->sink_location = nullptr;
}

void synth_automaton_deinit(SynthAutomaton_ptr self) {
  // Only the borrowed pointer is dropped here; the locations are left to the base deinit.
  self->sink_location = nullptr;
  abstract_automaton_deinit(ABSTRACT_AUTOMATON(self));
}

SynthAutomaton_ptr SynthAutomaton_create() {
  SynthAutomaton_ptr self = ALLOC(SynthAutomaton_TAG, 1);
  synth_automaton_init(self);
  return self;
}

void SynthAutomaton_destroy(SynthAutomaton_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SynthAutomatonLoc_ptr SynthAutomaton_get_sink_location(SynthAutomaton_ptr self) {
  return self->sink_location;
}

void SynthAutomaton_set_sink_location(SynthAutomaton_ptr self, SynthAutomatonLoc_ptr loc) {
  self->sink_location = loc;
}

bool SynthAutomaton_convert_next_obs_to_invariant(KorvuEnv_ptr env, SynthAutomaton_ptr self) {
  auto exprs = wff_env_expr_mgr(env);
  SLIST_FOREACH(AbstractAutomaton_get_location_list(ABSTRACT_AUTOMATON(self)), l) {
    auto from = static_cast<AutomataLoc_ptr>(Siter_element(l));
    SLIST_FOREACH(AutomataLoc_get_transitions(from), t) {
      auto trans = static_cast<AutomataTransition_ptr>(Siter_element(t));
      SynthAutomatonLabel_ptr label = SYNTH_AUTOMATON_LABEL(AutomataTransition_get_label(trans));
      if (label == nullptr || label->next_obs == nullptr) continue;
      SynthAutomatonLoc_ptr to = SYNTH_AUTOMATON_LOC(AutomataTransition_get_end_location(trans));
      // The first observation is stored as it is and later ones are conjoined: transitions with p
      // and then q into a location without an invariant leave p & q.
      to->invar =
          to->invar == nullptr ? label->next_obs : ExprMgr_and(exprs, to->invar, label->next_obs);
      // Clearing the label keeps a second run from conjoining the same observation again.
      label->next_obs = nullptr;
    }
  }
  return true;
}
