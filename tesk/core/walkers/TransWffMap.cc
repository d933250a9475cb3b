/*
 * Collects a translator's answer for one node in a record that starts empty and is filled step by
 * step. Setting a node replaces the one held before, while each add goes into a set that is kept.
 * Destroying the map releases the two sets but leaves the two nodes alone.
 */
#include "tesk/core/walkers/TransWffMap.h"

#include "korvu/core/utils/object_private.h"

struct TransWffMap_TAG {
  Object_TAG __parent__;
  Set_t new_symbols;
  node_ptr rewriting;
  Set_t global_constraints;
  node_ptr local_constraint;
};

static void trans_wff_map_finalize(Object_ptr object, void*) {
  TransWffMap_ptr self = TRANS_WFF_MAP(object);
  Set_ReleaseSet(self->new_symbols);
  Set_ReleaseSet(self->global_constraints);
  object_deinit(object);
  delete self;
}

TransWffMap_ptr TransWffMap_create() {
  TransWffMap_ptr self = new TransWffMap_TAG();
  object_init(OBJECT(self));
  OBJECT(self)->finalize = trans_wff_map_finalize;
  self->new_symbols = Set_MakeEmpty();
  self->rewriting = nullptr;
  self->global_constraints = Set_MakeEmpty();
  self->local_constraint = nullptr;
  return self;
}

void TransWffMap_destroy(TransWffMap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Null until a rewriting has been set.
node_ptr TransWffMap_get_rewriting(const TransWffMap_ptr self) {
  return self->rewriting;
}

void TransWffMap_set_rewriting(TransWffMap_ptr self, node_ptr expr) {
  self->rewriting = expr;
}

Set_t TransWffMap_get_global_constraints(const TransWffMap_ptr self) {
  return self->global_constraints;
}

void TransWffMap_add_global_constraint(TransWffMap_ptr self, node_ptr expr) {
  // Set_AddMember returns the set to use from here on, so its result must go back into the field.
  // A set fetched through the getter before an add should be fetched again.
  self->global_constraints = Set_AddMember(self->global_constraints, expr);
}

node_ptr TransWffMap_get_local_constraint(const TransWffMap_ptr self) {
  return self->local_constraint;
}

void TransWffMap_set_local_constraint(TransWffMap_ptr self, node_ptr expr) {
  self->local_constraint = expr;
}

Set_t TransWffMap_get_new_symbols(const TransWffMap_ptr self) {
  return self->new_symbols;
}

void TransWffMap_add_new_symbol(TransWffMap_ptr self, node_ptr declaration) {
  self->new_symbols = Set_AddMember(self->new_symbols, declaration);
}
