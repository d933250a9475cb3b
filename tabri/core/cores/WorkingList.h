// The subformulas core extraction still has to try, picked by a policy:
// 1 last in first out, 2 first in first out, 3 smallest first, 4 largest
// first (by the size a node had when it was added). The list does not own
// its nodes. Any other policy ends the program ("reached invalid code").
#ifndef TABRI_CORE_CORES_WORKING_LIST_H
#define TABRI_CORE_CORES_WORKING_LIST_H

#include <cstdio>
#include <utility>
#include <vector>

#include "tabri/core/cores/Cnode.h"

typedef struct WorkingList_TAG* WorkingList_ptr;
typedef struct WorkingListIter_TAG* WorkingListIter_ptr;

enum WorkingListPolicy {
  WORKING_LIST_LIFO = 1,
  WORKING_LIST_FIFO = 2,
  WORKING_LIST_SMALLEST = 3,
  WORKING_LIST_LARGEST = 4,
};

WorkingList_ptr WorkingList_create(int policy);
void WorkingList_destroy(WorkingList_ptr self);
void WorkingList_add(WorkingList_ptr self, Cnode_ptr node);
// Whether the node was there.
bool WorkingList_remove(WorkingList_ptr self, Cnode_ptr node);
// Takes the next node out, or null when empty.
Cnode_ptr WorkingList_choose(WorkingList_ptr self);
bool WorkingList_is_empty(const WorkingList_ptr self);
int WorkingList_get_size(const WorkingList_ptr self);
// True when new_node took old_node's place; under the size policies a new
// node of another size is added anew instead (false).
bool WorkingList_replace(WorkingList_ptr self, Cnode_ptr old_node, Cnode_ptr new_node);
// Old node -> new node, in the order the replacements were made.
typedef std::vector<std::pair<Cnode_ptr, Cnode_ptr>> CnodeReplacements;

// Replaces every listed old node: the number of in-place replacements.
int WorkingList_replace_all(WorkingList_ptr self, const CnodeReplacements& replacements);

// Over a snapshot, in picking order for the size policies.
WorkingListIter_ptr WorkingList_iter_create(WorkingList_ptr self);
void WorkingList_iter_next(WorkingListIter_ptr iter);
bool WorkingList_iter_is_valid(const WorkingListIter_ptr iter);
Cnode_ptr WorkingList_iter_get_value(const WorkingListIter_ptr iter);
void WorkingList_iter_destroy(WorkingListIter_ptr iter);

void WorkingList_print(WorkingList_ptr self, FILE* out);

#endif
