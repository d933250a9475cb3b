#include "senvil/core/hreltl/HreltlTypes.h"

static const int HRELTL_EVENT_TYPE = 7001;

node_ptr Hreltl_find_event_type(NodeMgr_ptr nmgr) {
  return NodeMgr_find_node(nmgr, HRELTL_EVENT_TYPE, nullptr, nullptr);
}
