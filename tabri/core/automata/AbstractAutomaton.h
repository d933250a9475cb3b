// The base class of every automaton of the library, and of automata built
// on it elsewhere: it owns the locations (with their transitions), knows
// the initial locations and the sink, and hands out location ids 1, 2, 3 ...
// in order of addition.
//
// Ownership: the automaton owns every location added to it; the getters
// return its own list and set.
#ifndef TABRI_CORE_AUTOMATA_ABSTRACT_AUTOMATON_H
#define TABRI_CORE_AUTOMATA_ABSTRACT_AUTOMATON_H

#include <cstdio>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Slist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct AutomataManager_TAG* AutomataManager_ptr;
typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AbstractAutomaton_TAG* AbstractAutomaton_ptr;

#define ABSTRACT_AUTOMATON(x) (reinterpret_cast<AbstractAutomaton_ptr>(x))

AbstractAutomaton_ptr AbstractAutomaton_create();
void AbstractAutomaton_destroy(AbstractAutomaton_ptr self);

// The locations, the most recently added first.
Slist_ptr AbstractAutomaton_get_location_list(AbstractAutomaton_ptr self);
Set_t AbstractAutomaton_get_initial_locations(AbstractAutomaton_ptr self);
void AbstractAutomaton_add_initial_location(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
int AbstractAutomaton_get_location_count(AbstractAutomaton_ptr self);
int AbstractAutomaton_get_transitions_count(AbstractAutomaton_ptr self);
// A location of the manager's settings with the given finality, added with
// the next id (bypassing the add_loc operation); returns the id.
int AbstractAutomaton_new_location(AutomataManager_ptr manager, AbstractAutomaton_ptr self,
                                   bool final);
void AbstractAutomaton_print(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file);
void AbstractAutomaton_print_dot(AbstractAutomaton_ptr self, KorvuEnv_ptr env, FILE* file);
// Takes the location over and gives it the next id.
void AbstractAutomaton_add_location(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
// The transitions that enter a location another transition of the same
// location already enters.
int AbstractAutomaton_get_transitions_duplicate_count(AbstractAutomaton_ptr self);
void AbstractAutomaton_set_sink_location(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
AutomataLoc_ptr AbstractAutomaton_get_sink_location(AbstractAutomaton_ptr self);

#endif
