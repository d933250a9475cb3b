/*
 * Accumulates the symbolic description of one automaton and hands it back piece by piece.
 * Expressions are folded into a single formula as each is added, while assignments, predicates and
 * mirrors stay as lists in insertion order. An iterator is a bare list position, so callers test
 * for the end before reading an element, and the automaton must outlive it. Creation installs the
 * finalizer that the destroy function later reaches through the generic object.
 */
#include "senvil/core/SenvilSymbolicHA.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Must equal the number of kinds in prop_list, which hands out fixed slots of the array.
constexpr int PROP_LISTS = 5;

}  // namespace

// The parent has to stay the first member: the object macros and the header's cast treat a pointer
// to the whole as a pointer to its parent.
struct SenvilSymbolicHA_TAG {
  EnvObject_TAG parent;
  node_ptr init;
  node_ptr invar;
  node_ptr trans;
  Olist_ptr init_assigns;
  Olist_ptr invar_assigns;
  Olist_ptr next_assigns;
  node_ptr flow;
  node_ptr explicit_flow;
  node_ptr urgent;
  node_ptr justice;
  node_ptr compassion;
  Olist_ptr props[PROP_LISTS];  // kinds 2, 1, 4, 8, 16
  Olist_ptr preds;
  Olist_ptr mirrors;
  Set_t dynamics;
};

namespace {

ExprMgr_ptr exprs(SenvilSymbolicHA_ptr self) {
  return wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(self)));
}

// Frees the pairs before the list, since the walk still needs the list's nodes to find the next
// pair. The variable and value nodes inside a pair are left alone.
void destroy_pairs(Olist_ptr list) {
  for (Oiter i = Olist_first(list); !Oiter_is_end(i); i = Oiter_next(i))
    Pair_destroy(static_cast<Pair_ptr>(Oiter_element(i)));
  Olist_destroy(list);
}

void senvil_symbolic_ha_finalize(Object_ptr object, void*) {
  SenvilSymbolicHA_ptr self = SENVIL_SYMBOLIC_HA(object);
  destroy_pairs(self->init_assigns);
  destroy_pairs(self->invar_assigns);
  destroy_pairs(self->next_assigns);
  for (Olist_ptr list : self->props) Olist_destroy(list);
  Olist_destroy(self->preds);
  Olist_destroy(self->mirrors);
  Set_ReleaseSet(self->dynamics);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// A variable assigned twice gets two pairs, in call order; nothing is merged or checked.
void add_assign(Olist_ptr list, node_ptr var, node_ptr value) {
  Pair_ptr pair = Pair_create(var, value);
  Pair_freeze(pair);
  Olist_append(list, pair);
}

// Kinds are compared whole, not as bit masks: 1 | 2 = 3 does not mean both lists but reaches the
// invalid-code branch.
Olist_ptr assign_list(SenvilSymbolicHA_ptr self, int kind) {
  switch (kind) {
    case SENVIL_HA_INIT_ASSIGN:
      return self->init_assigns;
    case SENVIL_HA_INVAR_ASSIGN:
      return self->invar_assigns;
    case SENVIL_HA_NEXT_ASSIGN:
      return self->next_assigns;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Slot order is not kind order for the first two: kind 2 reads slot 0 and kind 1 slot 1, then 4, 8
// and 16 read slots 2, 3 and 4.
Olist_ptr prop_list(SenvilSymbolicHA_ptr self, int kind) {
  switch (kind) {
    case 2:
      return self->props[0];
    case 1:
      return self->props[1];
    case 4:
      return self->props[2];
    case 8:
      return self->props[3];
    case 16:
      return self->props[4];
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

SenvilSymbolicHA_ptr SenvilSymbolicHA_create(KorvuEnv_ptr env) {
  SenvilSymbolicHA_ptr self = ALLOC(SenvilSymbolicHA_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  ExprMgr_ptr em = exprs(self);
  // True is neutral for conjunction, so a part that never receives a constraint reads as true and
  // restricts nothing.
  self->init = self->invar = self->trans = ExprMgr_true(em);
  self->flow = self->explicit_flow = self->justice = self->compassion = ExprMgr_true(em);
  // Urgency grows by disjunction and therefore starts at false; starting at true would make later
  // additions meaningless.
  self->urgent = ExprMgr_false(em);
  self->init_assigns = Olist_create();
  self->invar_assigns = Olist_create();
  self->next_assigns = Olist_create();
  for (Olist_ptr& list : self->props) list = Olist_create();
  self->preds = Olist_create();
  self->mirrors = Olist_create();
  // An empty set instead of null, as set_dynamics and the finalizer both release whatever is
  // stored here.
  self->dynamics = Set_MakeEmpty();
  OBJECT(self)->finalize = senvil_symbolic_ha_finalize;
  return self;
}

void SenvilSymbolicHA_destroy(SenvilSymbolicHA_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Generates an adder and a getter for each conjoined field. The adder replaces the stored formula
// by its conjunction with the new one: adding a and then b gives a formula equivalent to a & b.
#define SENVIL_HA_CONJ_PART(name, field)                                              \
  void SenvilSymbolicHA_add_##name##_expr(SenvilSymbolicHA_ptr self, node_ptr expr) { \
    self->field = ExprMgr_and(exprs(self), self->field, expr);                        \
  }                                                                                   \
  node_ptr SenvilSymbolicHA_get_##name##_expr(SenvilSymbolicHA_ptr self) {            \
    return self->field;                                                               \
  }
SENVIL_HA_CONJ_PART(init, init)
SENVIL_HA_CONJ_PART(invar, invar)
SENVIL_HA_CONJ_PART(trans, trans)
SENVIL_HA_CONJ_PART(flow, flow)
SENVIL_HA_CONJ_PART(explicit_flow, explicit_flow)
SENVIL_HA_CONJ_PART(justice, justice)
SENVIL_HA_CONJ_PART(compassion, compassion)
#undef SENVIL_HA_CONJ_PART

void SenvilSymbolicHA_add_urgent_expr(SenvilSymbolicHA_ptr self, node_ptr expr) {
  self->urgent = ExprMgr_or(exprs(self), self->urgent, expr);
}
node_ptr SenvilSymbolicHA_get_urgent_expr(SenvilSymbolicHA_ptr self) {
  return self->urgent;
}

void SenvilSymbolicHA_add_init_assign(SenvilSymbolicHA_ptr self, node_ptr var, node_ptr value) {
  add_assign(self->init_assigns, var, value);
}
void SenvilSymbolicHA_add_invar_assign(SenvilSymbolicHA_ptr self, node_ptr var, node_ptr value) {
  add_assign(self->invar_assigns, var, value);
}
void SenvilSymbolicHA_add_next_assign(SenvilSymbolicHA_ptr self, node_ptr var, node_ptr value) {
  add_assign(self->next_assigns, var, value);
}

SenvilSymbolicHAIter SenvilSymbolicHAAssignIter_get_first(SenvilSymbolicHA_ptr self, int kind) {
  return Olist_first(assign_list(self, kind));
}
SenvilSymbolicHAIter SenvilSymbolicHAAssignIter_get_next(SenvilSymbolicHAIter iter) {
  return Oiter_next(iter);
}
bool SenvilSymbolicHAAssignIter_is_end(SenvilSymbolicHAIter iter) {
  return Oiter_is_end(iter);
}
// The cast holds only for positions that came from an assignment list.
Pair_ptr SenvilSymbolicHAAssignIter_elem(SenvilSymbolicHAIter iter) {
  return static_cast<Pair_ptr>(Oiter_element(iter));
}

void SenvilSymbolicHA_add_pred(SenvilSymbolicHA_ptr self, node_ptr pred) {
  Olist_append(self->preds, pred);
}
void SenvilSymbolicHA_add_mirror(SenvilSymbolicHA_ptr self, node_ptr mirror) {
  Olist_append(self->mirrors, mirror);
}

SenvilSymbolicHAIter SenvilSymbolicHAPredIter_get_first(SenvilSymbolicHA_ptr self) {
  return Olist_first(self->preds);
}
SenvilSymbolicHAIter SenvilSymbolicHAPredIter_get_next(SenvilSymbolicHAIter iter) {
  return Oiter_next(iter);
}
bool SenvilSymbolicHAPredIter_is_end(SenvilSymbolicHAIter iter) {
  return Oiter_is_end(iter);
}
node_ptr SenvilSymbolicHAPredIter_get_elem(SenvilSymbolicHAIter iter) {
  return static_cast<node_ptr>(Oiter_element(iter));
}

SenvilSymbolicHAIter SenvilSymbolicHAMirrorsIter_get_first(SenvilSymbolicHA_ptr self) {
  return Olist_first(self->mirrors);
}
SenvilSymbolicHAIter SenvilSymbolicHAMirrorsIter_get_next(SenvilSymbolicHAIter iter) {
  return Oiter_next(iter);
}
bool SenvilSymbolicHAMirrorsIter_is_end(SenvilSymbolicHAIter iter) {
  return Oiter_is_end(iter);
}
node_ptr SenvilSymbolicHAMirrorsIter_get_elem(SenvilSymbolicHAIter iter) {
  return static_cast<node_ptr>(Oiter_element(iter));
}

void SenvilSymbolicHA_set_dynamics(SenvilSymbolicHA_ptr self, Set_t dynamics) {
  Set_ReleaseSet(self->dynamics);
  self->dynamics = Set_Copy(dynamics);
}
// Returns the stored set itself, which the next set_dynamics or the destruction of the automaton
// releases.
Set_t SenvilSymbolicHA_get_dynamics(SenvilSymbolicHA_ptr self) {
  return self->dynamics;
}

SenvilSymbolicHAIter SenvilSymbolicHAPropIter_get_first(SenvilSymbolicHA_ptr self, int kind) {
  return Olist_first(prop_list(self, kind));
}
SenvilSymbolicHAIter SenvilSymbolicHAPropIter_get_next(SenvilSymbolicHAIter iter) {
  return Oiter_next(iter);
}
bool SenvilSymbolicHAPropIter_is_end(SenvilSymbolicHAIter iter) {
  return Oiter_is_end(iter);
}
void* SenvilSymbolicHAPropIter_elem(SenvilSymbolicHAIter iter) {
  return Oiter_element(iter);
}
