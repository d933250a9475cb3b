// The keys of an association table as a list of CONS cells. It sits with the
// nodes rather than with the tables because it builds cells with the node
// manager, which the table layer below must not call.
#ifndef KORVU_CORE_NODE_ASSOC_KEYS_H
#define KORVU_CORE_NODE_ASSOC_KEYS_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

// Fresh cells, each new key put in front (reverse walk order); with
// ignore_nulls, keys whose value is null are left out.
node_ptr assoc_get_keys(hash_ptr table, NodeMgr_ptr nodemgr, bool ignore_nulls);

#endif
