/*
 * Creates, shares, copies and releases the cached sets of a BDD machine. The sets fall into two
 * groups: those that a product invalidates, which are dropped together, and the reachability data
 * (rings, their count, the completed flag and the externally given set), which survives that reset
 * and can be copied on its own. Sharing hands out the same pointer and raises a count, so a write
 * through one holder is seen by the others; a caller that wants private data takes a hard copy
 * first. Destroying lowers the count, and the last holder frees the BDDs.
 */
#include "korvu/core/fsm/bdd/BddFsmCache.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"

namespace {

bdd_ptr dup_or_null(bdd_ptr b) {
  return b == nullptr ? nullptr : bdd_dup(b);
}

void release(DDMgr_ptr dd, bdd_ptr* field) {
  if (*field != nullptr) bdd_free(dd, *field);
  *field = nullptr;
}

// Uses the old diameter to walk the array and leaves it unchanged, so a caller that goes on using
// the cache must store a new diameter after this call. A diameter of -1 or 0 has no array, and
// deleting null does nothing.
void release_rings(BddFsmCache_ptr self) {
  for (int i = 0; i < self->diameter; ++i) release(self->dd, &self->layers[i]);
  delete[] self->layers;
  self->layers = nullptr;
}

void release_reachables(BddFsmCache_ptr self) {
  release_rings(self);
  release(self->dd, &self->reachable_states);
}

}  // namespace

BddFsmCache_ptr BddFsmCache_create(DDMgr_ptr dd) {
  BddFsmCache_ptr self = new BddFsmCache_TAG();
  self->shared_count = new int(1);
  self->dd = dd;
  self->fair_states = nullptr;
  self->fair_states_inputs = nullptr;
  self->revfair_states = nullptr;
  self->revfair_states_inputs = nullptr;
  self->reachable_computed = false;
  self->layers = nullptr;
  self->diameter = -1;
  self->reachable_states = nullptr;
  self->not_successor_states = nullptr;
  self->deadlock_states = nullptr;
  self->legal_state_input = nullptr;
  self->monolithic_trans = nullptr;
  return self;
}

BddFsmCache_ptr BddFsmCache_soft_copy(const BddFsmCache_ptr self) {
  ++*self->shared_count;
  return self;
}

BddFsmCache_ptr BddFsmCache_hard_copy(const BddFsmCache_ptr self) {
  BddFsmCache_ptr copy = BddFsmCache_create(self->dd);
  copy->fair_states = dup_or_null(self->fair_states);
  copy->fair_states_inputs = dup_or_null(self->fair_states_inputs);
  copy->revfair_states = dup_or_null(self->revfair_states);
  copy->revfair_states_inputs = dup_or_null(self->revfair_states_inputs);
  copy->not_successor_states = dup_or_null(self->not_successor_states);
  copy->deadlock_states = dup_or_null(self->deadlock_states);
  copy->legal_state_input = dup_or_null(self->legal_state_input);
  copy->monolithic_trans = dup_or_null(self->monolithic_trans);
  // The new cache has its own counter, so this call does not take the two for one cache and return
  // early.
  BddFsmCache_copy_reachables(copy, self);
  return copy;
}

void BddFsmCache_destroy(BddFsmCache_ptr self) {
  if (--*self->shared_count > 0) return;
  BddFsmCache_reset_not_reusable_fields_after_product(self);
  release_reachables(self);
  delete self->shared_count;
  delete self;
}

void BddFsmCache_reset_not_reusable_fields_after_product(BddFsmCache_ptr self) {
  release(self->dd, &self->fair_states);
  release(self->dd, &self->fair_states_inputs);
  release(self->dd, &self->revfair_states);
  release(self->dd, &self->revfair_states_inputs);
  release(self->dd, &self->not_successor_states);
  release(self->dd, &self->deadlock_states);
  release(self->dd, &self->legal_state_input);
  release(self->dd, &self->monolithic_trans);
}

void BddFsmCache_copy_reachables(BddFsmCache_ptr self, const BddFsmCache_ptr other) {
  // Equal counters mean both are the same cache; releasing first would destroy the data to be
  // copied.
  if (self->shared_count == other->shared_count) return;
  release_reachables(self);
  self->reachable_computed = other->reachable_computed;
  self->diameter = other->diameter;
  self->reachable_states = dup_or_null(other->reachable_states);
  if (other->diameter > 0) {
    self->layers = new bdd_ptr[other->diameter];
    for (int i = 0; i < other->diameter; ++i) self->layers[i] = bdd_dup(other->layers[i]);
  }
}

void BddFsmCache_set_reachable_states(BddFsmCache_ptr self, bdd_ptr states) {
  // Taken before the release, since the argument may be the very set the field holds.
  bdd_ptr kept = bdd_dup(states);
  release(self->dd, &self->reachable_states);
  self->reachable_states = kept;
}

void BddFsmCache_set_reachables(BddFsmCache_ptr self, node_ptr layers_list, const int diameter,
                                bool completed) {
  release_rings(self);
  self->reachable_computed = completed;
  self->diameter = diameter;
  // Null-filled, so a list shorter than the count leaves no garbage ring.
  if (diameter > 0) self->layers = new bdd_ptr[diameter]();
  NodeMgr_ptr nodes = node_env_node_mgr(DDMgr_get_environment(self->dd));
  // Filling runs backwards: with diameter 3 the cells go to layers 2, 1 and 0.
  int i = diameter - 1;
  while (layers_list != nullptr) {
    node_ptr next = cdr(layers_list);
    bdd_ptr ring = reinterpret_cast<bdd_ptr>(car(layers_list));
    // The array takes its own reference and the list's is released, so a
    // list longer than the count leaks nothing.
    if (i >= 0) self->layers[i] = bdd_dup(ring);
    bdd_free(self->dd, ring);
    NodeMgr_free_node(nodes, layers_list);
    layers_list = next;
    --i;
  }
}
