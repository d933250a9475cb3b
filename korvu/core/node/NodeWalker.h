// Walkers over expression trees. A walker handles one contiguous range of
// node kinds; a master walker holds an ordered list of walkers and hands a
// node to the first whose range contains its kind. Layers that add kinds
// register their own walkers with the masters they need.
#ifndef KORVU_CORE_NODE_NODE_WALKER_H
#define KORVU_CORE_NODE_NODE_WALKER_H

#include <cstddef>

#include "korvu/core/node/node.h"

typedef struct NodeWalker_TAG* NodeWalker_ptr;
typedef struct MasterNodeWalker_TAG* MasterNodeWalker_ptr;

#define NODE_WALKER(x) (reinterpret_cast<NodeWalker_ptr>(x))
#define MASTER_NODE_WALKER(x) (reinterpret_cast<MasterNodeWalker_ptr>(x))

// A step of a walker's transformation chain, run on a node before the
// walker's own operation.
typedef node_ptr (*NodeTransformationFun)(NodeWalker_ptr walker, node_ptr node, void* data);

typedef struct NodeTransformation_TAG {
  NodeTransformationFun func;
  void* data;
} NodeTransformation;

NodeWalker_ptr NodeWalker_create(KorvuEnv_ptr env, const char* name, int low, size_t num,
                                 bool can_handle_null);
void NodeWalker_destroy(NodeWalker_ptr self);
bool NodeWalker_can_handle(const NodeWalker_ptr self, node_ptr n);
const char* NodeWalker_get_name(const NodeWalker_ptr self);
bool NodeWalker_collides(const NodeWalker_ptr self, const NodeWalker_ptr other);
int NodeWalker_add_node_transformation(NodeWalker_ptr self, NodeTransformation t);
void NodeWalker_remove_node_transformation(NodeWalker_ptr self, int index);

MasterNodeWalker_ptr MasterNodeWalker_create(KorvuEnv_ptr env);
void MasterNodeWalker_destroy(MasterNodeWalker_ptr self);
bool MasterNodeWalker_register_walker(MasterNodeWalker_ptr self, NodeWalker_ptr walker);
NodeWalker_ptr MasterNodeWalker_unregister_walker(MasterNodeWalker_ptr self, const char* name);
NodeWalker_ptr MasterNodeWalker_get_walker(MasterNodeWalker_ptr self, const char* name);

#endif
