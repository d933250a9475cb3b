// The conversion of an Olist of nodes into a CONS list. It builds nodes, so
// it lives with the node package rather than with the containers below it;
// the opposite conversion, which builds none, is Utils_nodelist_to_olist.
#ifndef KORVU_CORE_NODE_OLIST_TO_NODELIST_H
#define KORVU_CORE_NODE_OLIST_TO_NODELIST_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"

// A fresh CONS list of the elements in order; null for an empty list.
node_ptr Utils_olist_to_nodelist(NodeMgr_ptr nodemgr, Olist_ptr list);

#endif
