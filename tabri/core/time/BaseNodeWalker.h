// A node walker that traverses an expression without recursion, calling
// its visit operation before and after the children of each node.
#ifndef TABRI_CORE_TIME_BASE_NODE_WALKER_H
#define TABRI_CORE_TIME_BASE_NODE_WALKER_H

#include "korvu/core/node/NodeWalker_private.h"

typedef struct BaseNodeWalker_TAG* BaseNodeWalker_ptr;

// Children codes: which children a node has for the walk; a kind the
// walker does not know.
enum { BNW_UNKNOWN = -1, BNW_NO_CHILD = 0, BNW_LEFT = 1, BNW_RIGHT = 2, BNW_BOTH = 3 };
// Visit types and results: before the children, 0 goes into them, 1 skips
// them (and this node's after-visit), 2 stops the walk; after them, 2 stops.
enum { BNW_BEFORE = 0, BNW_AFTER = 1 };
enum { BNW_CONTINUE = 0, BNW_SKIP = 1, BNW_STOP = 2 };

struct BaseNodeWalker_TAG {
  NodeWalker_TAG parent;
  int (*get_children_code)(node_ptr node);
  int (*visit)(BaseNodeWalker_ptr self, node_ptr node, int visit_type);
};

void base_node_walker_init(BaseNodeWalker_ptr self, KorvuEnv_ptr env, const char* name);
void base_node_walker_deinit(BaseNodeWalker_ptr self);
// The default children code; BNW_UNKNOWN for a kind it does not list.
int base_node_walker_get_children_code(node_ptr node);
// Nothing happens for null. A node of a kind the walker does not know
// fails the command ("unhandled node type: %d") through the error manager.
void BaseNodeWalker_walk(BaseNodeWalker_ptr self, node_ptr expr);

#endif
