// A simulation relation between the locations of one automaton (ids 1 ...
// n): a pair (q, p) reads "q simulates p". Every location also has a
// representative, the smallest-id location of its group of locations that
// simulate each other. Locations are not owned.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_SIM_REL_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_SIM_REL_H

#include <cstdio>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Slist.h"

typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataSimRel_TAG* AutomataSimRel_ptr;

AutomataSimRel_ptr AutomataSimRel_create(int slots);
void AutomataSimRel_destroy(AutomataSimRel_ptr self);
// Adds (q, p); q = p makes p its own representative; when p also simulates
// q both take the representative of smaller id.
void AutomataSimRel_insert(AutomataSimRel_ptr self, AutomataLoc_ptr q, AutomataLoc_ptr p);
bool AutomataSimRel_has_key(AutomataSimRel_ptr self, AutomataLoc_ptr q, AutomataLoc_ptr p);
AutomataLoc_ptr AutomataSimRel_get_representative(AutomataSimRel_ptr self, AutomataLoc_ptr loc);
// A new set of the representatives in slot order, each once.
Set_t AutomataSimRel_get_all_rep(AutomataSimRel_ptr self);
// Relates every two locations of list both ways, all with representative.
void AutomataSimRel_insert_bisimilar_list(AutomataSimRel_ptr self, Slist_ptr list,
                                          AutomataLoc_ptr representative);
void AutomataSimRel_print(AutomataSimRel_ptr self, FILE* file);
int AutomataSimRel_check_consistency(AutomataSimRel_ptr self);

#endif
