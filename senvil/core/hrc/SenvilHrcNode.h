// The hierarchy node of a hybrid model: an HrcNode that also holds the
// module's event declaration, synchronisations, flow conditions, explicit
// flows, urgency conditions and HRELTL properties. Every HrcNode operation
// applies to its base part; HrcNode_copy and HrcNode_destroy dispatch to
// the overrides here.
//
// The lists are in insertion order and owned by the node; their elements
// (and the event declaration) are shared nodes of the node manager, never
// freed with the node.
#ifndef SENVIL_CORE_HRC_SENVIL_HRC_NODE_H
#define SENVIL_CORE_HRC_SENVIL_HRC_NODE_H

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilHrcNode_TAG* SenvilHrcNode_ptr;

#define SENVIL_HRC_NODE(x) (reinterpret_cast<SenvilHrcNode_ptr>(x))

SenvilHrcNode_ptr SenvilHrcNode_create(KorvuEnv_ptr env);
void SenvilHrcNode_destroy(SenvilHrcNode_ptr self);
void SenvilHrcNode_destroy_recur(SenvilHrcNode_ptr self);
// Base part copied as HrcNode_copy does; the event declaration is the same
// node and the five lists are shallow copies.
SenvilHrcNode_ptr SenvilHrcNode_copy(SenvilHrcNode_ptr self);

// Whether a hierarchy node is a SenvilHrcNode (a hierarchy may mix them
// with plain nodes, for example those read from SMV implementations).
bool SenvilHrcNode_is_hybrid(HrcNode_ptr node);

// The main module: no parent.
bool SenvilHrcNode_is_main(SenvilHrcNode_ptr self);
// A process of the network: a child of the root.
bool SenvilHrcNode_is_proc(SenvilHrcNode_ptr self);

// The EVENT node of the module, or null; setting does not free the old one.
void SenvilHrcNode_set_event_var(SenvilHrcNode_ptr self, node_ptr event);
void SenvilHrcNode_replace_event_var(SenvilHrcNode_ptr self, node_ptr event);
node_ptr SenvilHrcNode_get_event_var(SenvilHrcNode_ptr self);

void SenvilHrcNode_add_sync_expr(SenvilHrcNode_ptr self, node_ptr expr);
void SenvilHrcNode_add_flow_expr(SenvilHrcNode_ptr self, node_ptr expr);
void SenvilHrcNode_add_explicit_flow_expr(SenvilHrcNode_ptr self, node_ptr expr);
void SenvilHrcNode_add_urgent_expr(SenvilHrcNode_ptr self, node_ptr expr);
void SenvilHrcNode_add_hreltl_property_expr(SenvilHrcNode_ptr self, node_ptr expr);

Oiter SenvilHrcNode_get_sync_exprs_iter(SenvilHrcNode_ptr self);
Oiter SenvilHrcNode_get_flow_exprs_iter(SenvilHrcNode_ptr self);
Oiter SenvilHrcNode_get_explicit_flow_exprs_iter(SenvilHrcNode_ptr self);
Oiter SenvilHrcNode_get_urgent_exprs_iter(SenvilHrcNode_ptr self);
Oiter SenvilHrcNode_get_hreltl_properties_iter(SenvilHrcNode_ptr self);

// Destroy the old list object and take the new one.
void SenvilHrcNode_replace_sync_exprs(SenvilHrcNode_ptr self, Olist_ptr list);
void SenvilHrcNode_replace_flow_exprs(SenvilHrcNode_ptr self, Olist_ptr list);
void SenvilHrcNode_replace_explicit_flow_exprs(SenvilHrcNode_ptr self, Olist_ptr list);
void SenvilHrcNode_replace_urgent_exprs(SenvilHrcNode_ptr self, Olist_ptr list);
void SenvilHrcNode_replace_hreltl_properties(SenvilHrcNode_ptr self, Olist_ptr list);

void SenvilHrc_init(KorvuEnv_ptr env);
void SenvilHrc_quit(KorvuEnv_ptr env);

// The hierarchy of a zemo parse tree (the reader's list of MODULE nodes)
// under module main, as written: one node per module instance. Errors
// (an undefined or recursive module, two EVENT sections in a module) go to
// the caller's recovery point and leave nothing behind. The caller owns
// the result (SenvilHrcNode_destroy_recur).
SenvilHrcNode_ptr SenvilHrc_from_parse_tree(KorvuEnv_ptr env, node_ptr modules);

#endif
