/*
 * Makes a location by initialising the automata library's base record first and then replacing its
 * finalize hook, so that destruction through the generic object path runs this record's cleanup
 * before freeing the memory.
 */
#include "fenk/core/synth/SynthAutomatonLoc.h"

#include "fenk/core/synth/SynthAutomatonLoc_private.h"
#include "korvu/core/utils/util.h"

namespace {

void synth_loc_finalize(Object_ptr object, void*) {
  SynthAutomatonLoc_ptr self = SYNTH_AUTOMATON_LOC(object);
  synth_automaton_loc_deinit(self);
  FREE(self);
}

}  // namespace

void synth_automaton_loc_init(SynthAutomatonLoc_ptr self) {
  automata_loc_init(AUTOMATA_LOC(self), 0, false);
  OBJECT(self)->finalize = synth_loc_finalize;
  self->invar = nullptr;
}

// Own field first, base last, the reverse of init; the memory stays, so a subclass can chain to
// this before freeing its own record.
void synth_automaton_loc_deinit(SynthAutomatonLoc_ptr self) {
  self->invar = nullptr;
  automata_loc_deinit(AUTOMATA_LOC(self));
}

SynthAutomatonLoc_ptr SynthAutomatonLoc_create() {
  SynthAutomatonLoc_ptr self = ALLOC(SynthAutomatonLoc_TAG, 1);
  synth_automaton_loc_init(self);
  return self;
}

void SynthAutomatonLoc_destroy(SynthAutomatonLoc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr SynthAutomatonLoc_get_invar(SynthAutomatonLoc_ptr self) {
  return self->invar;
}

void SynthAutomatonLoc_set_invar(SynthAutomatonLoc_ptr self, node_ptr invar) {
  self->invar = invar;
}
