// The type nodes of HRELTL specifications (event, continuous and the two
// kinds of enumerations) and the type operations over them. Type nodes
// are shared nodes of the node manager; every operation here returns
// shared nodes. A kind outside an operation's table stops the program
// ("reached invalid code").
#ifndef SENVIL_CORE_HRELTL_HRELTL_TYPES_H
#define SENVIL_CORE_HRELTL_HRELTL_TYPES_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The unique childless nodes of kinds 7001, 221, 7015 and 7016.
node_ptr Hreltl_find_event_type(NodeMgr_ptr nmgr);
node_ptr Hreltl_find_continuous_type(NodeMgr_ptr nmgr);
node_ptr Hreltl_find_int_symbolic_enum_type(NodeMgr_ptr nmgr);
node_ptr Hreltl_find_pure_symbol_enum_type(NodeMgr_ptr nmgr);

// The type both fit in, or null.
node_ptr Hreltl_get_greater_type(node_ptr t1, node_ptr t2);
node_ptr Hreltl_canonize_type(KorvuEnv_ptr env, node_ptr type);
// An enumeration type (SCALAR over its values) as the integer type, the
// int-symbolic or the pure-symbol enumeration type.
node_ptr Hreltl_categorize_scalar_body(KorvuEnv_ptr env, node_ptr type);

bool HreltlNodeSymbType_contains_continuous(NodeMgr_ptr nmgr, node_ptr type);
node_ptr HreltlNodeSymbType_continuous2real(NodeMgr_ptr nmgr, node_ptr type);
bool HreltlNodeSymbType_is_boolean(NodeMgr_ptr nmgr, node_ptr type);

#endif
