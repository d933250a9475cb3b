// NodeList: a doubly linked list of expression nodes (or any pointers) with an
// occurrence-count table, so membership and counting take constant time. The
// cells come from one pool shared by every NodeList of the process, released
// all at once when the last list is destroyed. The list never owns its
// elements.
#ifndef KORVU_CORE_UTILS_NODELIST_H
#define KORVU_CORE_UTILS_NODELIST_H

#include <cstdint>
#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Link_TAG* ListIter_ptr;

#define NODE_LIST(x) (reinterpret_cast<NodeList_ptr>(x))

typedef node_ptr (*NodeListMapFun)(node_ptr element);
typedef bool (*NodeListPredFun)(node_ptr element);
typedef bool (*NodeListSearchFun)(node_ptr element, void* arg);
typedef bool (*NodeListRemoveFun)(node_ptr element, void* arg);
typedef bool (*NodeListForeachFun)(NodeList_ptr list, ListIter_ptr iter, void* arg);

NodeList_ptr NodeList_create();
NodeList_ptr NodeList_create_from_element(node_ptr element);
NodeList_ptr NodeList_copy(NodeList_ptr self);
NodeList_ptr NodeList_map(NodeList_ptr self, NodeListMapFun fn);
NodeList_ptr NodeList_filter(NodeList_ptr self, NodeListPredFun pred);
void NodeList_destroy(NodeList_ptr self);

void NodeList_append(NodeList_ptr self, node_ptr element);
void NodeList_prepend(NodeList_ptr self, node_ptr element);
// A null (end) iterator appends.
void NodeList_insert_before(NodeList_ptr self, ListIter_ptr iter, node_ptr element);
// iter must be a cell.
void NodeList_insert_after(NodeList_ptr self, ListIter_ptr iter, node_ptr element);
node_ptr NodeList_remove_elem_at(NodeList_ptr self, ListIter_ptr iter);
// Removes the elements of self that occur in other; fn(element, arg) after each
// removal stops the walk when it answers false. Returns the number removed.
int NodeList_remove_elems(NodeList_ptr self, NodeList_ptr other, NodeListRemoveFun fn, void* arg);

uint64_t NodeList_get_length(NodeList_ptr self);
bool NodeList_is_empty(NodeList_ptr self);
bool NodeList_belongs_to(NodeList_ptr self, node_ptr element);
int NodeList_count_elem(NodeList_ptr self, node_ptr element);

ListIter_ptr NodeList_get_first_iter(NodeList_ptr self);
ListIter_ptr ListIter_get_next(ListIter_ptr iter);
bool ListIter_is_end(ListIter_ptr iter);
ListIter_ptr ListIter_get_end();
node_ptr NodeList_get_elem_at(NodeList_ptr self, ListIter_ptr iter);

// fn(list, iter, arg) on each cell from the first, stopping after the first
// false; returns the number of calls.
int NodeList_foreach(NodeList_ptr self, NodeListForeachFun fn, void* arg);
// With pred: the first cell whose element satisfies it. Without: the first
// cell holding arg itself, or the end.
ListIter_ptr NodeList_search(NodeList_ptr self, NodeListSearchFun pred, void* arg);

void NodeList_reverse(NodeList_ptr self);
void NodeList_concat(NodeList_ptr self, NodeList_ptr other);
void NodeList_concat_unique(NodeList_ptr self, NodeList_ptr other);
// Not stable: cmp receives the addresses of two element slots.
void NodeList_sort(NodeList_ptr self, int (*cmp)(const void*, const void*));
void NodeList_print_nodes(NodeList_ptr self, MasterPrinter_ptr printer, FILE* file);

#define NODE_LIST_FOREACH(list, iter)                                             \
  for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter); \
       iter = ListIter_get_next(iter))

#endif
