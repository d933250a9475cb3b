// Events: ports of type event are Boolean input variables of the model.
#ifndef TESK_CORE_TESK_EVENT_H
#define TESK_CORE_TESK_EVENT_H

#include "korvu/core/node/node.h"

// The shared event type node (the hybrid layer's event type, kind 7001).
node_ptr TeskEvent_find_event_type(NodeMgr_ptr nmgr);
// The event type becomes a new Boolean type node; an array type an array
// type over the same range with its element type converted, with the array
// node's line; any other type is returned unchanged.
node_ptr TeskEvent_convert_event_to_boolean(KorvuEnv_ptr env, NodeMgr_ptr nmgr, node_ptr type);

#endif
