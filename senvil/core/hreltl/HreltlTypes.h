// The shared type nodes of HRELTL properties.
#ifndef SENVIL_CORE_HRELTL_HRELTL_TYPES_H
#define SENVIL_CORE_HRELTL_HRELTL_TYPES_H

#include "korvu/core/node/node.h"

// The event type: the unique childless node of kind 7001.
node_ptr Hreltl_find_event_type(NodeMgr_ptr nmgr);

#endif
