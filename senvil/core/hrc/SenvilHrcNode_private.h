// The SenvilHrcNode record and the routines subclasses chain to.
#ifndef SENVIL_CORE_HRC_SENVIL_HRC_NODE_PRIVATE_H
#define SENVIL_CORE_HRC_SENVIL_HRC_NODE_PRIVATE_H

#include "korvu/core/hrc/HrcNode_private.h"
#include "senvil/core/hrc/SenvilHrcNode.h"

// A list named here gets its field, creation, copy and release; its accessors and its output are
// written separately.
#define SENVIL_HRC_LISTS(X) \
  X(sync_exprs)             \
  X(flow_exprs)             \
  X(explicit_flow_exprs)    \
  X(urgent_exprs)           \
  X(hreltl_properties)

struct SenvilHrcNode_TAG {
  // Must stay first: the casts between HrcNode_ptr and SenvilHrcNode_ptr reinterpret the same
  // address.
  HrcNode_TAG __parent__;
  node_ptr event_var;
#define SENVIL_HRC_FIELD(field) Olist_ptr field;
  SENVIL_HRC_LISTS(SENVIL_HRC_FIELD)
#undef SENVIL_HRC_FIELD
};

void senvil_hrc_node_init(SenvilHrcNode_ptr self, KorvuEnv_ptr env);
void senvil_hrc_node_deinit(SenvilHrcNode_ptr self);

#endif
