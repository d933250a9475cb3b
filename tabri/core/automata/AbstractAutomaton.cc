/*
 * Implements the base automaton as a struct of function pointers: abstract_automaton_init fills
 * them with the base_ functions, and the public AbstractAutomaton_ functions call through them, so
 * a derived type changes behaviour by replacing pointers after init. The location list, the count
 * that numbers the locations, the set of initial locations and the sink are the shared state. The
 * list owns the locations, while the initial set and the sink merely point at them. A location
 * therefore has to be added to the list to be destroyed with the automaton.
 */
#include "tabri/core/automata/AbstractAutomaton.h"

#include <unordered_set>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AbstractAutomaton_private.h"
#include "tabri/core/automata/AutomataLoc.h"

namespace {

// The list stores untyped pointers and the cast is unchecked, so this fits iterators over location
// lists only; transition lists need their own cast.
AutomataLoc_ptr loc(Siter it) {
  return static_cast<AutomataLoc_ptr>(Siter_element(it));
}

Slist_ptr base_get_location_list(AbstractAutomaton_ptr self) {
  return self->locations;
}

Set_t base_get_initial_locations(AbstractAutomaton_ptr self) {
  return self->initial_locations;
}

// Neither numbers the location nor puts it in the location list; that takes a separate add.
void base_add_initial_location(AbstractAutomaton_ptr self, AutomataLoc_ptr l) {
  // The set operation returns the resulting set, which has to be stored back in the field.
  self->initial_locations =
      Set_AddMember(self->initial_locations, reinterpret_cast<Set_Element_t>(l));
}

int base_get_location_count(AbstractAutomaton_ptr self) {
  return self->location_count;
}

// Nothing is cached: each call walks all locations and sums their transitions, giving 0 for an
// automaton without locations.
int base_get_transitions_count(AbstractAutomaton_ptr self) {
  int n = 0;
  SLIST_FOREACH(self->locations, it) n += AutomataLoc_get_transitions_count(loc(it));
  return n;
}

// Creation goes through the replaceable pointer, so a derived type can supply its own kind of
// location, but adding calls the base function directly and does not consult a replaced add_loc.
int base_new_location(AutomataManager_ptr manager, AbstractAutomaton_ptr self, bool final) {
  AutomataLoc_ptr l = self->create_loc_from_manager(self, manager);
  AutomataLoc_set_final(l, final);
  abstract_automaton_add_loc(self, l);
  // The id was assigned by the add just above; the third location added returns 3.
  return AutomataLoc_get_id(l);
}

// Only the classes that are printed know how.
void base_print(AbstractAutomaton_ptr, KorvuEnv_ptr, FILE*) {
  UTIL_REACHED_INVALID_CODE();
}

void base_print_dot(AbstractAutomaton_ptr, KorvuEnv_ptr, FILE*) {
  UTIL_REACHED_INVALID_CODE();
}

AutomataLoc_ptr base_create_loc(AbstractAutomaton_ptr, int label_type, bool keep_support) {
  return AutomataLoc_create(label_type, keep_support);
}

AutomataLoc_ptr base_create_loc_from_manager(AbstractAutomaton_ptr, AutomataManager_ptr manager) {
  return AutomataLoc_create_from_manager(manager);
}

// Counts the transitions beyond the first between the same ordered pair of locations, ignoring
// labels. A location whose transitions end in 2, 3, 2, 2 contributes 2.
int base_get_transitions_duplicate_count(AbstractAutomaton_ptr self) {
  int n = 0;
  SLIST_FOREACH(self->locations, it) {
    // Fresh for each start location, so transitions from different locations into the same end are
    // not duplicates.
    std::unordered_set<int> seen;
    SLIST_FOREACH(AutomataLoc_get_transitions(loc(it)), t) {
      auto trans = static_cast<AutomataTransition_ptr>(Siter_element(t));
      // insert reports false in second when the id was already there. End locations are told apart
      // by id alone, so they need distinct ids.
      if (!seen.insert(AutomataLoc_get_id(AutomataTransition_get_end_location(trans))).second) {
        ++n;
      }
    }
  }
  return n;
}

void base_set_sink_location(AbstractAutomaton_ptr self, AutomataLoc_ptr l) {
  self->sink_location = l;
}

AutomataLoc_ptr base_get_sink_location(AbstractAutomaton_ptr self) {
  return self->sink_location;
}

// Installed as the object's finalizer. A derived type with resources of its own needs a finalizer
// that releases them as well as calling abstract_automaton_deinit.
void abstract_automaton_finalize(Object_ptr object, void*) {
  AbstractAutomaton_ptr self = ABSTRACT_AUTOMATON(object);
  abstract_automaton_deinit(self);
  FREE(self);
}

}  // namespace

// Takes ownership and overwrites any id the location had. Ids start at 1 and equal the count after
// the add. Add a location once only: a second add would renumber it and make deinit destroy it
// twice.
void abstract_automaton_add_loc(AbstractAutomaton_ptr self, AutomataLoc_ptr l) {
  AutomataLoc_set_id(l, ++self->location_count);
  Slist_push(self->locations, l);
}

void abstract_automaton_init(AbstractAutomaton_ptr self) {
  object_init(OBJECT(self));
  // Set after object_init, so that the base initialisation cannot replace it.
  OBJECT(self)->finalize = abstract_automaton_finalize;
  self->sink_location = nullptr;
  self->initial_locations = Set_MakeEmpty();
  self->location_count = 0;
  self->locations = Slist_create();
  self->automaton_type = 0;
  self->label_type = 0;
  self->get_location_list = base_get_location_list;
  self->get_initial_locations = base_get_initial_locations;
  self->add_initial_location = base_add_initial_location;
  self->get_location_count = base_get_location_count;
  self->get_transitions_count = base_get_transitions_count;
  self->new_location = base_new_location;
  self->print = base_print;
  self->print_dot = base_print_dot;
  self->create_loc = base_create_loc;
  self->create_loc_from_manager = base_create_loc_from_manager;
  self->add_loc = abstract_automaton_add_loc;
  self->get_transitions_duplicate_count = base_get_transitions_duplicate_count;
  self->set_sink_location = base_set_sink_location;
  self->get_sink_location = base_get_sink_location;
}

// Releases the contents but not the struct itself, so derived finalizers can share it.
void abstract_automaton_deinit(AbstractAutomaton_ptr self) {
  while (!Slist_is_empty(self->locations)) {
    AutomataLoc_destroy(static_cast<AutomataLoc_ptr>(Slist_pop(self->locations)));
  }
  Slist_destroy(self->locations);
  self->locations = nullptr;
  // Releases just the set; its members were already destroyed through the list and must not be
  // touched here.
  Set_ReleaseSet(self->initial_locations);
  self->initial_locations = nullptr;
  object_deinit(OBJECT(self));
}

AbstractAutomaton_ptr AbstractAutomaton_create() {
  AbstractAutomaton_ptr self = ALLOC(AbstractAutomaton_TAG, 1);
  abstract_automaton_init(self);
  return self;
}

void AbstractAutomaton_destroy(AbstractAutomaton_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Slist_ptr AbstractAutomaton_get_location_list(AbstractAutomaton_ptr self) {
  return self->get_location_list(self);
}
Set_t AbstractAutomaton_get_initial_locations(AbstractAutomaton_ptr self) {
  return self->get_initial_locations(self);
}
void AbstractAutomaton_add_initial_location(AbstractAutomaton_ptr self, AutomataLoc_ptr l) {
  self->add_initial_location(self, l);
}
int AbstractAutomaton_get_location_count(AbstractAutomaton_ptr self) {
  return self->get_location_count(self);
}
int AbstractAutomaton_get_transitions_count(AbstractAutomaton_ptr self) {
  return self->get_transitions_count(self);
}
int AbstractAutomaton_new_location(AutomataManager_ptr manager, AbstractAutomaton_ptr self,
                                   bool final) {
  return self->new_location(manager, self, final);
}
void AbstractAutomaton_print(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file) {
  self->print(self, env, file);
}
void AbstractAutomaton_print_dot(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file) {
  self->print_dot(self, env, file);
}
void AbstractAutomaton_add_location(AbstractAutomaton_ptr self, AutomataLoc_ptr l) {
  self->add_loc(self, l);
}
int AbstractAutomaton_get_transitions_duplicate_count(AbstractAutomaton_ptr self) {
  return self->get_transitions_duplicate_count(self);
}
void AbstractAutomaton_set_sink_location(AbstractAutomaton_ptr self, AutomataLoc_ptr l) {
  self->set_sink_location(self, l);
}
AutomataLoc_ptr AbstractAutomaton_get_sink_location(AbstractAutomaton_ptr self) {
  return self->get_sink_location(self);
}
