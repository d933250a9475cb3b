// The conjunct iterator of the hybrid layer, and the constructors and
// accessors that fix the shape of the synchronisation expressions:
//   SYNC(CONS(p1, p2), EVENTS(CONS(e1, e2), CONDITION(c) or null))
//   WEAK(CONS(p1, p2), CAN_DO(CONS(CONS(e1, e2), CONS(g1, g2)), CONDITION(c)))
// A condition is one expression, or CONS(left, right): left read in the
// first process, right in the second, meaning that both are equal.
#ifndef SENVIL_CORE_UTILS_SENVIL_EXPR_H
#define SENVIL_CORE_UTILS_SENVIL_EXPR_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilExprIter_TAG* SenvilExprIter_ptr;

// The conjuncts of an expression from left to right, however the
// conjunction nests; anything but AND is one conjunct. The expression is
// not changed and stays the caller's.
SenvilExprIter_ptr SenvilExprIter_create(node_ptr expr);
bool SenvilExprIter_is_empty(SenvilExprIter_ptr self);
node_ptr SenvilExprIter_get_expr(SenvilExprIter_ptr self);
void SenvilExprIter_next(SenvilExprIter_ptr self);
void SenvilExprIter_destroy(SenvilExprIter_ptr self);

// Every part normalised and every node shared: equal synchronisations are
// one node.
node_ptr senvil_expr_sync(KorvuEnv_ptr env, node_ptr p1, node_ptr p2, node_ptr e1, node_ptr e2,
                          node_ptr condition);
node_ptr senvil_expr_weak_sync(KorvuEnv_ptr env, node_ptr p1, node_ptr p2, node_ptr can_do,
                               node_ptr condition);
node_ptr senvil_expr_can_do_elem(KorvuEnv_ptr env, node_ptr e1, node_ptr e2, node_ptr g1,
                                 node_ptr g2);
// Not normalised.
node_ptr senvil_expr_der(KorvuEnv_ptr env, node_ptr expr);

node_ptr senvil_expr_sync_get_p1_name(node_ptr sync);
node_ptr senvil_expr_sync_get_p2_name(node_ptr sync);
node_ptr senvil_expr_sync_get_events_node(node_ptr sync);
node_ptr senvil_expr_events_get_first(node_ptr events);
node_ptr senvil_expr_events_get_second(node_ptr events);
node_ptr senvil_expr_events_get_condition_node(node_ptr events);
node_ptr senvil_expr_strong_sync_get_p1_event(node_ptr sync);
node_ptr senvil_expr_strong_sync_get_p2_event(node_ptr sync);
node_ptr senvil_expr_weak_get_can_do_node(node_ptr weak);
node_ptr senvil_expr_weak_sync_get_can_do(node_ptr weak);
node_ptr senvil_expr_can_do_get_e1(node_ptr can_do);
node_ptr senvil_expr_can_do_get_e2(node_ptr can_do);
node_ptr senvil_expr_can_do_get_guard1(node_ptr can_do);
node_ptr senvil_expr_can_do_get_guard2(node_ptr can_do);
// The condition of a SYNC or WEAK node, or null.
node_ptr senvil_expr_sync_get_condition(node_ptr sync);

#endif
