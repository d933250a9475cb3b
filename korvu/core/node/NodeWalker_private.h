// The walker records and the routines derived walker classes chain to.
#ifndef KORVU_CORE_NODE_NODE_WALKER_PRIVATE_H
#define KORVU_CORE_NODE_NODE_WALKER_PRIVATE_H

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/NodeList.h"

struct NodeWalker_TAG {
  EnvObject_TAG __parent__;
  char* name;  // own copy; may be null
  int low;
  size_t num;
  bool can_handle_null;
  MasterNodeWalker_ptr master;  // not owned
  NodeTransformation* trans;    // the chain, owned; null when empty
  int trans_count;
};

struct MasterNodeWalker_TAG {
  EnvObject_TAG __parent__;
  NodeList_ptr walkers;  // owned, registration order
};

void node_walker_init(NodeWalker_ptr self, KorvuEnv_ptr env, const char* name, int low, size_t num,
                      bool can_handle_null);
void node_walker_deinit(NodeWalker_ptr self);
void node_walker_copy_aux(const NodeWalker_ptr self, NodeWalker_ptr copy);
bool node_walker_can_handle_null_node(const NodeWalker_ptr self);
node_ptr node_walker_run_transformation_chain(const NodeWalker_ptr self, node_ptr node);
void node_walker_set_master(NodeWalker_ptr self, MasterNodeWalker_ptr master);

void master_node_walker_init(MasterNodeWalker_ptr self, KorvuEnv_ptr env);
void master_node_walker_deinit(MasterNodeWalker_ptr self);

#endif
