/*
 * Extends the plain location with an owned, optional name. The init and deinit functions handle
 * the record's contents, while creation and the finalizer handle its memory;
 * AutomataNamedLoc_destroy reaches the finalizer through Object_destroy. A null name stands for an
 * unnamed location.
 */
#include "tabri/core/automata/AutomataNamedLoc.h"

#include <cstring>

#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AbstractAutomaton.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/AutomataNamedLoc_private.h"

namespace {

void named_loc_finalize(Object_ptr object, void*) {
  AutomataNamedLoc_ptr self = AUTOMATA_NAMED_LOC(object);
  automata_named_loc_deinit(self);
  FREE(self);
}

}  // namespace

void automata_named_loc_init(AutomataNamedLoc_ptr self, int label_type, bool keep_support_set) {
  automata_loc_init(AUTOMATA_LOC(self), label_type, keep_support_set);
  // Set after the base initialiser has run, so that destroying the object through a base pointer
  // also frees the name.
  OBJECT(self)->finalize = named_loc_finalize;
  // Must be null before the first AutomataNamedLoc_set_name, which frees the old value.
  self->name = nullptr;
}

void automata_named_loc_deinit(AutomataNamedLoc_ptr self) {
  FREE(self->name);
  self->name = nullptr;
  automata_loc_deinit(AUTOMATA_LOC(self));
}

AutomataNamedLoc_ptr AutomataNamedLoc_create(int label_type, bool keep_support_set) {
  AutomataNamedLoc_ptr self = ALLOC(AutomataNamedLoc_TAG, 1);
  automata_named_loc_init(self, label_type, keep_support_set);
  return self;
}

AutomataNamedLoc_ptr AutomataNamedLoc_create_from_manager(AutomataManager_ptr manager) {
  return AutomataNamedLoc_create(AutomataManager_get_label_type(manager),
                                 AutomataManager_is_keep_support_set_in_location(manager));
}

AutomataNamedLoc_ptr AutomataNamedLoc_create_and_add_to_automaton(AutomataManager_ptr manager,
                                                                  AbstractAutomaton_ptr automaton,
                                                                  bool final, const char* name) {
  AutomataNamedLoc_ptr self = AutomataNamedLoc_create_from_manager(manager);
  // The flag is set before the location is added, because automaton_add_loc reads it at that
  // moment to decide whether to list the location as final.
  AutomataLoc_set_final(AUTOMATA_LOC(self), final);
  AutomataNamedLoc_set_name(self, name);
  AbstractAutomaton_add_location(automaton, AUTOMATA_LOC(self));
  return self;
}

void AutomataNamedLoc_destroy(AutomataNamedLoc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void AutomataNamedLoc_set_name(AutomataNamedLoc_ptr self, const char* name) {
  FREE(self->name);
  self->name = name != nullptr ? util_strsav(name) : nullptr;
}

const char* AutomataNamedLoc_get_name(AutomataNamedLoc_ptr self) {
  return self->name;
}

bool AutomataNamedLoc_have_same_name(AutomataNamedLoc_ptr self, AutomataNamedLoc_ptr other) {
  // Two unnamed locations count as equal, an unnamed and a named one do not; strcmp must not be
  // given null.
  if (self->name == nullptr || other->name == nullptr) return self->name == other->name;
  return strcmp(self->name, other->name) == 0;
}
