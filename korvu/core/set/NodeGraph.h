// NodeGraph: a graph of expression nodes with the set of children and the
// set of parents of every node, and a set of removed nodes. A dependency graph
// is built once and then peeled leaf by leaf: take the leaves, remove them,
// repeat. Entries are never deleted; removal only marks.
#ifndef KORVU_CORE_SET_NODEGRAPH_H
#define KORVU_CORE_SET_NODEGRAPH_H

#include <cstdio>

#include "korvu/core/set/Set.h"

typedef struct NodeGraph_TAG* NodeGraph_ptr;

#define NODE_GRAPH(x) (reinterpret_cast<NodeGraph_ptr>(x))

NodeGraph_ptr NodeGraph_create();
void NodeGraph_destroy(NodeGraph_ptr self);
// A self loop is ignored; node gets a (possibly empty) child set either way.
void NodeGraph_add_children(NodeGraph_ptr self, node_ptr node, const Set_t children);
void NodeGraph_remove_nodes(NodeGraph_ptr self, const Set_t nodes);
void NodeGraph_clear_removed_nodes(NodeGraph_ptr self);
bool NodeGraph_is_empty(NodeGraph_ptr self);
// New sets, owned by the caller.
Set_t NodeGraph_get_leaves(NodeGraph_ptr self);
Set_t NodeGraph_get_parents(NodeGraph_ptr self, node_ptr node);
void NodeGraph_print(NodeGraph_ptr self, MasterPrinter_ptr printer, FILE* file);

#endif
