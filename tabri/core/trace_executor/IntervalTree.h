// A set of integers kept as disjoint intervals in an ordered search tree;
// a new set already holds 0. The generator numbers symbolic constants with
// the numbers the numeric ones leave free.
#ifndef TABRI_CORE_TRACE_EXECUTOR_INTERVAL_TREE_H
#define TABRI_CORE_TRACE_EXECUTOR_INTERVAL_TREE_H

#include "korvu/core/node/node.h"

typedef struct IntervalTree_TAG* IntervalTree_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;

IntervalTree_ptr IntervalTree_create();
void IntervalTree_insert(IntervalTree_ptr self, int number);
// The smallest number not below n that is not in the set.
int IntervalTree_get_next_not_included_number(const IntervalTree_ptr self, int n);
// One TWODOTS node per interval, in increasing order, its bounds stored as
// plain integers (NODE_FROM_INT).
node_ptr IntervalTree_get_intervals(const IntervalTree_ptr self, NodeMgr_ptr nodes);
void IntervalTree_destroy(IntervalTree_ptr self);

#endif
