/*
 * Keeps a dependency graph as two maps of sets, one for each direction, beside a set of known
 * nodes and a set of removed ones. Adding children fills both directions together, while removing
 * only enlarges the removed set, which the queries subtract when they read. A caller peels the
 * graph by alternating NodeGraph_get_leaves and NodeGraph_remove_nodes until NodeGraph_is_empty
 * holds. If no leaf comes back while nodes remain, those nodes contain a cycle.
 */
#include "korvu/core/set/NodeGraph.h"

#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"

typedef struct NodeGraph_TAG {
  hash_ptr children;  // node -> set of its children
  hash_ptr parents;   // node -> set of its parents
  Set_t removed;
  Set_t nodes;  // every node ever added, as parent or as child
} NodeGraph;

static inline Set_t set_of(hash_ptr table, node_ptr node) {
  return static_cast<Set_t>(find_assoc(table, node));
}

NodeGraph_ptr NodeGraph_create() {
  NodeGraph_ptr self = ALLOC(NodeGraph, 1);
  self->children = new_assoc();
  self->parents = new_assoc();
  self->removed = Set_MakeEmpty();
  self->nodes = Set_MakeEmpty();
  return self;
}

static enum st_retval release_set(void*, void* set, void*) {
  Set_ReleaseSet(static_cast<Set_t>(set));
  return ST_DELETE;
}

void NodeGraph_destroy(NodeGraph_ptr self) {
  clear_assoc_and_free_entries(self->children, release_set);
  clear_assoc_and_free_entries(self->parents, release_set);
  free_assoc(self->children);
  free_assoc(self->parents);
  Set_ReleaseSet(self->removed);
  Set_ReleaseSet(self->nodes);
  MMfree(self);
}

void NodeGraph_add_children(NodeGraph_ptr self, node_ptr node, const Set_t children) {
  self->nodes = Set_AddMember(self->nodes, node);
  // Adding a member can return another record, as the first one turns null into a set, so the set
  // is stored back after the loop. Children from earlier calls are kept.
  Set_t node_children = set_of(self->children, node);
  for (Set_Iterator_t it = Set_GetFirstIter(children); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr child = Set_GetMember(children, it);
    self->nodes = Set_AddMember(self->nodes, child);
    Set_t child_parents = set_of(self->parents, child);
    if (child != node) {
      node_children = Set_AddMember(node_children, child);
      child_parents = Set_AddMember(child_parents, node);
    }
    insert_assoc(self->parents, child, child_parents);
  }
  insert_assoc(self->children, node, node_children);
}

void NodeGraph_remove_nodes(NodeGraph_ptr self, const Set_t nodes) {
  self->removed = Set_Union(self->removed, nodes);
}

void NodeGraph_clear_removed_nodes(NodeGraph_ptr self) {
  Set_ReleaseSet(self->removed);
  self->removed = Set_MakeEmpty();
}

// Compares counts alone, so it relies on the removed nodes all being nodes of the graph.
bool NodeGraph_is_empty(NodeGraph_ptr self) {
  return Set_GiveCardinality(self->nodes) == Set_GiveCardinality(self->removed);
}

Set_t NodeGraph_get_leaves(NodeGraph_ptr self) {
  Set_t leaves = Set_MakeEmpty();
  if (NodeGraph_is_empty(self)) return leaves;
  for (Set_Iterator_t it = Set_GetFirstIter(self->nodes); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr node = Set_GetMember(self->nodes, it);
    if (Set_IsMember(self->removed, node)) continue;
    // A node known only as a child has a null child set, which counts as contained, so it is a
    // leaf. With a -> {b}, the first leaves are {b}, and once b is removed they are {a}.
    if (Set_Contains(self->removed, set_of(self->children, node))) {
      leaves = Set_AddMember(leaves, node);
    }
  }
  return leaves;
}

Set_t NodeGraph_get_parents(NodeGraph_ptr self, node_ptr node) {
  // Set_Difference consumes its first argument, so the stored parent set is copied first.
  return Set_Difference(Set_Copy(set_of(self->parents, node)), self->removed);
}

void NodeGraph_print(NodeGraph_ptr self, MasterPrinter_ptr printer, FILE* file) {
  for (Set_Iterator_t it = Set_GetFirstIter(self->nodes); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr node = Set_GetMember(self->nodes, it);
    if (Set_IsMember(self->removed, node)) continue;
    print_node(printer, file, node);
    fprintf(file, " ==> ");
    Set_t live = Set_Difference(Set_Copy(set_of(self->children, node)), self->removed);
    Set_PrintSet(printer, file, live, nullptr, nullptr);
    Set_ReleaseSet(live);
    fprintf(file, "\n");
  }
  fprintf(file, "Removed nodes are:\n");
  Set_PrintSet(printer, file, self->removed, nullptr, nullptr);
  fprintf(file, "\n");
}
