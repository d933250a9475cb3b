#include "tesk/core/TeskEvent.h"

// The kind of the hybrid layer's event type node.
static const int TESK_EVENT_TYPE_KIND = 7001;

node_ptr TeskEvent_find_event_type(NodeMgr_ptr nmgr) {
  return NodeMgr_find_node(nmgr, TESK_EVENT_TYPE_KIND, nullptr, nullptr);
}

node_ptr TeskEvent_convert_event_to_boolean(KorvuEnv_ptr, NodeMgr_ptr nmgr, node_ptr type) {
  if (type == nullptr) return nullptr;
  if (node_get_type(type) == TESK_EVENT_TYPE_KIND) {
    return NodeMgr_new_node(nmgr, BOOLEAN, nullptr, nullptr);
  }
  if (node_get_type(type) == ARRAY_TYPE) {
    node_ptr elem = TeskEvent_convert_event_to_boolean(nullptr, nmgr, cdr(type));
    if (elem == cdr(type)) return type;
    return NodeMgr_new_lined_node(nmgr, ARRAY_TYPE, car(type), elem, node_get_lineno(type));
  }
  return type;
}
