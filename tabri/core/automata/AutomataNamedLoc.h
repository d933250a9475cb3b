// A location with a name, for automata printed with names (XMI).
//
// Ownership: the location keeps its own copy of the name.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_NAMED_LOC_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_NAMED_LOC_H

#include "tabri/core/automata/AutomataLoc.h"

typedef struct AutomataNamedLoc_TAG* AutomataNamedLoc_ptr;
typedef struct AbstractAutomaton_TAG* AbstractAutomaton_ptr;

#define AUTOMATA_NAMED_LOC(x) (reinterpret_cast<AutomataNamedLoc_ptr>(x))

AutomataNamedLoc_ptr AutomataNamedLoc_create(int label_type, bool keep_support_set);
AutomataNamedLoc_ptr AutomataNamedLoc_create_from_manager(AutomataManager_ptr manager);
// A named location with the manager's settings, added to the automaton,
// which gives it its id.
AutomataNamedLoc_ptr AutomataNamedLoc_create_and_add_to_automaton(AutomataManager_ptr manager,
                                                                  AbstractAutomaton_ptr automaton,
                                                                  bool final, const char* name);
void AutomataNamedLoc_destroy(AutomataNamedLoc_ptr self);

void AutomataNamedLoc_set_name(AutomataNamedLoc_ptr self, const char* name);
const char* AutomataNamedLoc_get_name(AutomataNamedLoc_ptr self);
bool AutomataNamedLoc_have_same_name(AutomataNamedLoc_ptr self, AutomataNamedLoc_ptr other);

#endif
