/*
 * Stores one list of predecessors per location in an array indexed by id minus one, creating each
 * list on first access. Insertion and traversal both go through the same accessor, so even a read
 * may allocate an empty list.
 */
#include "tabri/core/automata/utils/AutomataPredecessorsList.h"

#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataLoc.h"

struct AutomataPredecessorsList_TAG {
  int slots;
  Slist_ptr* lists;  // null until first used
};

AutomataPredecessorsList_ptr AutomataPredecessorsList_create(int slots) {
  AutomataPredecessorsList_ptr self = ALLOC(AutomataPredecessorsList_TAG, 1);
  self->slots = slots;
  // At least one entry is allocated, so zero slots still gives a real array.
  self->lists = ALLOC(Slist_ptr, slots > 0 ? slots : 1);
  for (int i = 0; i < slots; ++i) self->lists[i] = nullptr;
  return self;
}

void AutomataPredecessorsList_destroy(AutomataPredecessorsList_ptr self) {
  for (int i = 0; i < self->slots; ++i) {
    if (self->lists[i] != nullptr) Slist_destroy(self->lists[i]);
  }
  FREE(self->lists);
  FREE(self);
}

Slist_ptr AutomataPredecessorsList_get_predecessor(AutomataPredecessorsList_ptr self,
                                                   AutomataLoc_ptr loc) {
  // The id must lie in 1 ... slots. Binding a reference makes the new list land in the array,
  // where destroy finds it.
  Slist_ptr& list = self->lists[AutomataLoc_get_id(loc) - 1];
  if (list == nullptr) list = Slist_create();
  return list;
}

void AutomataPredecessorsList_insert(AutomataPredecessorsList_ptr self, AutomataLoc_ptr loc,
                                     AutomataLoc_ptr predecessor) {
  Slist_push(AutomataPredecessorsList_get_predecessor(self, loc), predecessor);
}

void AutomataPredecessorsList_add_pred_to_list(AutomataPredecessorsList_ptr self,
                                               AutomataLoc_ptr loc, Slist_ptr out) {
  SLIST_FOREACH(AutomataPredecessorsList_get_predecessor(self, loc), it) {
    // Self-loops are skipped by pointer; repeated predecessors are pushed as often as they are
    // listed.
    if (Siter_element(it) != loc) Slist_push(out, Siter_element(it));
  }
}
