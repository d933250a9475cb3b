/*
 * Walks conjunctions with an explicit stack, and builds and takes apart synchronisation
 * expressions as nested pairs. The synchronisation constructors normalise each part before looking
 * the enclosing node up in the environment's node manager. The accessors are plain car and cdr
 * paths that trust the caller to pass the right kind of node; only the condition getter checks it.
 */
#include "senvil/core/utils/SenvilExpr.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/parser/SenvilNodeKinds.h"

// A null current means the walk is over. The stack holds the right operands still to be visited,
// the next one on top.
struct SenvilExprIter_TAG {
  node_ptr current;
  Slist_ptr pending;
};

namespace {

// Descends along left operands from the top of the stack.
void advance(SenvilExprIter_ptr self) {
  self->current = nullptr;
  while (!Slist_is_empty(self->pending)) {
    node_ptr n = static_cast<node_ptr>(Slist_pop(self->pending));
    // Null entries are skipped, so an iterator created on a null expression is empty from the
    // start.
    if (n == nullptr) continue;
    // For a AND (b AND c), the first call pushes (b AND c) and stops at a; the second pops it,
    // pushes c and stops at b; the third pops c; the fourth finds the stack empty and leaves
    // current null.
    while (node_get_type(n) == AND) {
      Slist_push(self->pending, cdr(n));
      n = car(n);
    }
    self->current = n;
    return;
  }
}

node_ptr norm(KorvuEnv_ptr env, node_ptr n) {
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, n);
}

// The lookup is by kind and child pointers, so children must be shared nodes themselves for equal
// expressions to meet in one node.
node_ptr find(KorvuEnv_ptr env, int kind, node_ptr l, node_ptr r) {
  return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
}

node_ptr condition_node(KorvuEnv_ptr env, node_ptr condition) {
  return find(env, CONDITION, norm(env, condition), nullptr);
}

}  // namespace

// The iterator already stands on the first conjunct when this returns, so a loop tests for the
// end, reads, then steps.
SenvilExprIter_ptr SenvilExprIter_create(node_ptr expr) {
  auto* self = ALLOC(SenvilExprIter_TAG, 1);
  self->pending = Slist_create();
  Slist_push(self->pending, expr);
  advance(self);
  return self;
}

bool SenvilExprIter_is_empty(SenvilExprIter_ptr self) {
  return self->current == nullptr;
}

node_ptr SenvilExprIter_get_expr(SenvilExprIter_ptr self) {
  return self->current;
}

void SenvilExprIter_next(SenvilExprIter_ptr self) {
  advance(self);
}

void SenvilExprIter_destroy(SenvilExprIter_ptr self) {
  // Only the stack and the iterator are freed; the nodes belong to the expression.
  Slist_destroy(self->pending);
  FREE(self);
}

node_ptr senvil_expr_sync(KorvuEnv_ptr env, node_ptr p1, node_ptr p2, node_ptr e1, node_ptr e2,
                          node_ptr condition) {
  // With no condition the right child of EVENTS is null, not a CONDITION around null.
  node_ptr events = find(env, EVENTS, find(env, CONS, norm(env, e1), norm(env, e2)),
                         condition != nullptr ? condition_node(env, condition) : nullptr);
  return find(env, SYNC, find(env, CONS, norm(env, p1), norm(env, p2)), events);
}

node_ptr senvil_expr_weak_sync(KorvuEnv_ptr env, node_ptr p1, node_ptr p2, node_ptr can_do,
                               node_ptr condition) {
  // The CONDITION cell is built in every case here, and can_do is the element from
  // senvil_expr_can_do_elem.
  node_ptr node = find(env, CAN_DO, norm(env, can_do), condition_node(env, condition));
  return find(env, WEAK, find(env, CONS, norm(env, p1), norm(env, p2)), node);
}

node_ptr senvil_expr_can_do_elem(KorvuEnv_ptr env, node_ptr e1, node_ptr e2, node_ptr g1,
                                 node_ptr g2) {
  return find(env, CONS, find(env, CONS, norm(env, e1), norm(env, e2)),
              find(env, CONS, norm(env, g1), norm(env, g2)));
}

node_ptr senvil_expr_der(KorvuEnv_ptr env, node_ptr expr) {
  // The operand is used as it stands, so two calls share a node only if they pass the same operand
  // pointer.
  return find(env, DER, expr, nullptr);
}

node_ptr senvil_expr_sync_get_p1_name(node_ptr sync) {
  return car(car(sync));
}
node_ptr senvil_expr_sync_get_p2_name(node_ptr sync) {
  return cdr(car(sync));
}
node_ptr senvil_expr_sync_get_events_node(node_ptr sync) {
  return cdr(sync);
}
node_ptr senvil_expr_events_get_first(node_ptr events) {
  return car(car(events));
}
node_ptr senvil_expr_events_get_second(node_ptr events) {
  return cdr(car(events));
}
node_ptr senvil_expr_events_get_condition_node(node_ptr events) {
  return cdr(events);
}
// For SYNC nodes only: on a WEAK node the same path would end at the pair CONS(e1, e2) instead of
// an event.
node_ptr senvil_expr_strong_sync_get_p1_event(node_ptr sync) {
  return senvil_expr_events_get_first(cdr(sync));
}
node_ptr senvil_expr_strong_sync_get_p2_event(node_ptr sync) {
  return senvil_expr_events_get_second(cdr(sync));
}
node_ptr senvil_expr_weak_get_can_do_node(node_ptr weak) {
  return cdr(weak);
}
node_ptr senvil_expr_weak_sync_get_can_do(node_ptr weak) {
  return car(cdr(weak));
}
// This and the next three take the element, as returned by senvil_expr_weak_sync_get_can_do, and
// not the CAN_DO node around it.
node_ptr senvil_expr_can_do_get_e1(node_ptr can_do) {
  return car(car(can_do));
}
node_ptr senvil_expr_can_do_get_e2(node_ptr can_do) {
  return cdr(car(can_do));
}
node_ptr senvil_expr_can_do_get_guard1(node_ptr can_do) {
  return car(cdr(can_do));
}
node_ptr senvil_expr_can_do_get_guard2(node_ptr can_do) {
  return cdr(cdr(can_do));
}

node_ptr senvil_expr_sync_get_condition(node_ptr sync) {
  node_ptr holder = nullptr;
  switch (node_get_type(sync)) {
    case SYNC:  // EVENTS(events, condition)
    case WEAK:  // CAN_DO(element, condition)
      // Both kinds keep the CONDITION cell as the right child of their second part, so one path
      // serves both. The result may be a CONS(left, right) pair, which callers must tell from a
      // single expression.
      holder = cdr(cdr(sync));
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  return holder != nullptr ? car(holder) : nullptr;
}
