// The predecessors of every location of an automaton, one list per
// location id 1 ... n (slot id - 1). A predecessor with several
// transitions into a location is listed once per transition. The lists
// hold locations without owning them.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_PREDECESSORS_LIST_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_PREDECESSORS_LIST_H

#include "korvu/core/utils/Slist.h"

typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataPredecessorsList_TAG* AutomataPredecessorsList_ptr;

AutomataPredecessorsList_ptr AutomataPredecessorsList_create(int slots);
void AutomataPredecessorsList_destroy(AutomataPredecessorsList_ptr self);
void AutomataPredecessorsList_insert(AutomataPredecessorsList_ptr self, AutomataLoc_ptr loc,
                                     AutomataLoc_ptr predecessor);
// The location's own list (empty when it has none), still owned here.
Slist_ptr AutomataPredecessorsList_get_predecessor(AutomataPredecessorsList_ptr self,
                                                   AutomataLoc_ptr loc);
// Pushes on out every predecessor of loc other than loc itself.
void AutomataPredecessorsList_add_pred_to_list(AutomataPredecessorsList_ptr self,
                                               AutomataLoc_ptr loc, Slist_ptr out);

#endif
