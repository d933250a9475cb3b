// A set of locations with their ids, the states of a subset construction.
// It owns none of its locations.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_SET_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_SET_H

#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataLocSet_TAG* AutomataLocSet_ptr;

AutomataLocSet_ptr AutomataLocSet_create(KorvuEnv_ptr env);
void AutomataLocSet_destroy(AutomataLocSet_ptr self);
// Nothing happens when a location of the same id is already in the set.
void AutomataLocSet_add_element(AutomataLocSet_ptr self, AutomataLoc_ptr loc);
void AutomataLocSet_union(AutomataLocSet_ptr self, AutomataLocSet_ptr other);
bool AutomataLocSet_is_empty(AutomataLocSet_ptr self);
// The set itself, still owned by the location set.
Set_t AutomataLocSet_get_set(AutomataLocSet_ptr self);
Set_Iterator_t AutomataLocSet_get_first_iter(AutomataLocSet_ptr self);
AutomataLoc_ptr AutomataLocSet_get_member(AutomataLocSet_ptr self, Set_Iterator_t iter);
bool AutomataLocSet_is_member_from_id(AutomataLocSet_ptr self, int id);
bool AutomataLocSet_is_member_from_id_node(AutomataLocSet_ptr self, node_ptr number);
bool AutomataLocSet_is_memeber(AutomataLocSet_ptr self, AutomataLoc_ptr loc);
// 0 when empty.
int AutomataLocSet_get_max_id(AutomataLocSet_ptr self);
AutomataLocSet_ptr AutomataLocSet_copy(AutomataLocSet_ptr self);

#endif
