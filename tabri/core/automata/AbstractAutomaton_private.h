// The automaton record and the routines subclasses chain to: a subclass
// calls abstract_automaton_init, appends its fields and slots, and
// overrides finalize (its clean-up, abstract_automaton_deinit, release),
// print and print_dot when it is printed, and the location slots when its
// locations need more than the base gives.
#ifndef TABRI_CORE_AUTOMATA_ABSTRACT_AUTOMATON_PRIVATE_H
#define TABRI_CORE_AUTOMATA_ABSTRACT_AUTOMATON_PRIVATE_H

#include "korvu/core/utils/object_private.h"
#include "tabri/core/automata/AbstractAutomaton.h"

struct AbstractAutomaton_TAG {
  Object_TAG parent;

  AutomataLoc_ptr sink_location;  // one of the locations, or null
  Set_t initial_locations;        // owned set of owned locations
  int location_count;             // also the last id handed out
  Slist_ptr locations;            // owned, with their transitions
  int automaton_type;             // 0 deterministic, 1 nondeterministic, 2 not tracked
  int label_type;

  Slist_ptr (*get_location_list)(AbstractAutomaton_ptr self);
  Set_t (*get_initial_locations)(AbstractAutomaton_ptr self);
  void (*add_initial_location)(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
  int (*get_location_count)(AbstractAutomaton_ptr self);
  int (*get_transitions_count)(AbstractAutomaton_ptr self);
  int (*new_location)(AutomataManager_ptr manager, AbstractAutomaton_ptr self, bool final);
  void (*print)(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file);
  void (*print_dot)(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file);
  AutomataLoc_ptr (*create_loc)(AbstractAutomaton_ptr self, int label_type, bool keep_support);
  AutomataLoc_ptr (*create_loc_from_manager)(AbstractAutomaton_ptr self,
                                             AutomataManager_ptr manager);
  void (*add_loc)(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
  int (*get_transitions_duplicate_count)(AbstractAutomaton_ptr self);
  void (*set_sink_location)(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
  AutomataLoc_ptr (*get_sink_location)(AbstractAutomaton_ptr self);
};

void abstract_automaton_init(AbstractAutomaton_ptr self);
void abstract_automaton_deinit(AbstractAutomaton_ptr self);
// The base add_loc: the next id, then the front of the location list.
void abstract_automaton_add_loc(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);

#endif
