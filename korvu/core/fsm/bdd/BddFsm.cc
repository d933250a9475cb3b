/*
 * Represents a state machine as BDDs and answers questions about it: forward and backward images,
 * reachable states by distance, dead ends and synchronous products. The images wrap the transition
 * relation with the state and input constraints and rename between current-state and next-state
 * variables. A breadth-first search over the forward image fills the cache with cumulative rings,
 * and distances, diameter and deadlocks are then read from those. Copies of a machine can share
 * one cache, so a change to the initial states, constraints, relation or fairness first moves the
 * machine to a private one. BDDs handed out by the queries carry a reference that the caller
 * frees, whereas the relation, fairness lists and encoding are lent.
 */
#include "korvu/core/fsm/bdd/BddFsm.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/util.h"

namespace {

// The machine changed: take a private cache without the sets that depend on
// the constraints; rings and an external reachable set stay valid.
void renew_cache(BddFsm_ptr self) {
  // The old cache may be shared with copies of this machine, so the reset is done on a private
  // copy; clearing fields in place would take the results from the others too.
  BddFsmCache_ptr fresh = BddFsmCache_hard_copy(self->cache);
  BddFsmCache_reset_not_reusable_fields_after_product(fresh);
  BddFsmCache_destroy(self->cache);
  self->cache = fresh;
}

void replace_bdd(DDMgr_ptr dd, bdd_ptr* field, bdd_ptr value) {
  // The new reference is taken before the old one is freed, because value may be the very BDD held
  // in the field and could otherwise lose its last reference.
  bdd_ptr kept = bdd_dup(value);
  bdd_free(dd, *field);
  *field = kept;
}

// Abstracts the inputs existentially: a state stays if at least one input goes with it. The pairs
// (s0, i=0) and (s1, i=1) give {s0, s1}. The argument is not consumed.
bdd_ptr quantify_inputs(const BddFsm_ptr self, bdd_ptr b) {
  bdd_ptr inputs = BddEnc_get_input_vars_cube(self->enc);
  bdd_ptr result = bdd_forsome(self->dd, b, inputs);
  bdd_free(self->dd, inputs);
  return result;
}

// Steps F1-F3 of the constrained forward image: the successors of the
// constrained pairs, over current-state variables, within the invariant.
bdd_ptr forward_successors(const BddFsm_ptr self, bdd_ptr states, bdd_ptr constraints) {
  DDMgr_ptr dd = self->dd;
  // The constraints go in before the image, so that a pair they forbid contributes no successor.
  bdd_ptr a = bdd_and(dd, states, self->invar_states);
  bdd_and_accumulate(dd, &a, self->invar_inputs);
  bdd_and_accumulate(dd, &a, constraints);
  bdd_ptr next = BddTrans_get_forward_image_state(self->trans, a);
  bdd_free(dd, a);
  // The image is over next-state variables while the invariant is over current-state ones, so the
  // renaming has to come before the conjunction that drops successors outside the invariant.
  bdd_ptr result = BddEnc_next_state_var_to_state_var(self->enc, next);
  bdd_free(dd, next);
  bdd_and_accumulate(dd, &result, self->invar_states);
  return result;
}

// (states AND INV) over next-state variables.
bdd_ptr to_next(const BddFsm_ptr self, bdd_ptr states) {
  // The invariant speaks of current-state variables and must be applied before the renaming.
  bdd_ptr s = bdd_and(self->dd, states, self->invar_states);
  bdd_ptr result = BddEnc_state_var_to_next_state_var(self->enc, s);
  bdd_free(self->dd, s);
  return result;
}

// Ring d minus ring d-1 (ring 0 itself); the rings must be complete.
bdd_ptr ring_delta(const BddFsm_ptr self, int d) {
  BddFsmCache_ptr cache = self->cache;
  if (d == 0) return bdd_dup(cache->layers[0]);
  // Rings are cumulative, so the subtraction leaves the states first reached at step d. With rings
  // {s0}, {s0, s1}, {s0, s1, s2}, the delta at 2 is {s2}. The caller keeps d below the diameter.
  bdd_ptr before = bdd_not(self->dd, cache->layers[d - 1]);
  bdd_ptr result = bdd_and(self->dd, cache->layers[d], before);
  bdd_free(self->dd, before);
  return result;
}

void complete_rings(BddFsm_ptr self) {
  // The two -1 arguments lift the step and time limits, so the search runs to its fixpoint.
  // Callers read the layers and the diameter after this call, since it may replace them.
  if (!self->cache->reachable_computed) BddFsm_expand_cached_reachable_states(self, -1, -1);
}

// Smallest distance whose ring delta satisfies the test against A.
template <typename Test>
int distance_where(BddFsm_ptr self, bdd_ptr states, Test test) {
  complete_rings(self);
  DDMgr_ptr dd = self->dd;
  bdd_ptr a = bdd_and(dd, states, self->invar_states);
  int result = -1;
  // The loop ends at the first match. The result stays -1 if no delta passes the test, and also if
  // there are no rings.
  for (int d = 0; d < self->cache->diameter && result < 0; ++d) {
    bdd_ptr delta = ring_delta(self, d);
    if (test(dd, a, delta)) result = d;
    bdd_free(dd, delta);
  }
  bdd_free(dd, a);
  return result;
}

// An image under the constraint TRUE.
bdd_ptr unconstrained(const BddFsm_ptr self, bdd_ptr states,
                      bdd_ptr (*image)(const BddFsm_ptr, bdd_ptr, bdd_ptr)) {
  bdd_ptr one = bdd_true(self->dd);
  bdd_ptr result = image(self, states, one);
  bdd_free(self->dd, one);
  return result;
}

void product(BddFsm_ptr self, const BddFsm_ptr other, bool with_init) {
  DDMgr_ptr dd = self->dd;
  // Without with_init the machine keeps its own initial states and takes on just the constraints,
  // relation and fairness of the other.
  if (with_init) bdd_and_accumulate(dd, &self->init, other->init);
  bdd_and_accumulate(dd, &self->invar_states, other->invar_states);
  bdd_and_accumulate(dd, &self->invar_inputs, other->invar_inputs);
  BddTrans_apply_synchronous_product(self->trans, other->trans);
  JusticeList_apply_synchronous_product(self->justice, other->justice);
  CompassionList_apply_synchronous_product(self->compassion, other->compassion);
  // Renewal comes last: sets cached earlier, such as the dead ends, describe the machine before
  // the product.
  renew_cache(self);
}

}  // namespace

// Chooses the smaller BDD to step from. Both serve, because the frontier lies inside reached and
// the successors of the older states are in reached already, so the union after the step is the
// same. With 40 nodes for reached and 65 for the frontier, reached is taken; a tie goes to the
// frontier.
bdd_ptr bdd_fsm_step_source(const BddFsm_ptr self, bdd_ptr frontier, bdd_ptr reached) {
  DDMgr_ptr dd = self->dd;
  return bdd_dup(bdd_size(dd, reached) < bdd_size(dd, frontier) ? reached : frontier);
}

KorvuEnv_ptr bdd_fsm_env(const BddFsm_ptr self) {
  return DDMgr_get_environment(self->dd);
}

OptsHandler_ptr bdd_fsm_opts(const BddFsm_ptr self) {
  return node_env_options(bdd_fsm_env(self));
}

// Takes a printf format; the arguments must match it in number and type.
void bdd_fsm_log(const BddFsm_ptr self, const char* fmt, ...) {
  FILE* stream = Logger_get_stream(node_env_logger(bdd_fsm_env(self)));
  va_list args;
  va_start(args, fmt);
  vfprintf(stream, fmt, args);
  va_end(args);
}

// The three BDDs are duplicated, so the caller still frees its own references. The relation and
// the two fairness lists are taken over as they are and destroyed with the machine, so the caller
// must not free them.
BddFsm_ptr BddFsm_create(BddEnc_ptr encoding, bdd_ptr init, bdd_ptr invar_states,
                         bdd_ptr invar_inputs, BddTrans_ptr trans, JusticeList_ptr justice,
                         CompassionList_ptr compassion) {
  BddFsm_ptr self = new BddFsm_TAG();
  self->dd = BddEnc_get_dd_manager(encoding);
  self->symb_table = BaseEnc_get_symb_table(BASE_ENC(encoding));
  self->enc = encoding;
  self->init = bdd_dup(init);
  self->invar_states = bdd_dup(invar_states);
  self->invar_inputs = bdd_dup(invar_inputs);
  self->trans = trans;
  self->justice = justice;
  self->compassion = compassion;
  self->cache = BddFsmCache_create(self->dd);
  ErrorMgr_ptr errmgr = node_env_error_mgr(bdd_fsm_env(self));
  // An empty set brings a warning and the machine is still built. Each set is tested by itself,
  // not their conjunction.
  if (bdd_is_false(self->dd, init)) ErrorMgr_warning_fsm_init_empty(errmgr);
  if (bdd_is_false(self->dd, invar_states)) ErrorMgr_warning_fsm_invar_empty(errmgr);
  return self;
}

// Frees what the machine owns. The encoding and the DD manager are borrowed and must still be
// alive here, since the BDDs are released through the manager.
void BddFsm_destroy(BddFsm_ptr self) {
  bdd_free(self->dd, self->init);
  bdd_free(self->dd, self->invar_states);
  bdd_free(self->dd, self->invar_inputs);
  BddTrans_destroy(self->trans);
  Object_destroy(OBJECT(self->justice), nullptr);
  Object_destroy(OBJECT(self->compassion), nullptr);
  BddFsmCache_destroy(self->cache);
  delete self;
}

BddFsm_ptr BddFsm_copy(const BddFsm_ptr self) {
  // The memberwise copy is right for the borrowed pointers. Each owned member is replaced below,
  // or both machines would release the same object.
  BddFsm_ptr copy = new BddFsm_TAG(*self);
  copy->init = bdd_dup(self->init);
  copy->invar_states = bdd_dup(self->invar_states);
  copy->invar_inputs = bdd_dup(self->invar_inputs);
  copy->trans = BddTrans_copy(self->trans);
  copy->justice = JUSTICE_LIST(Object_copy(OBJECT(self->justice)));
  copy->compassion = COMPASSION_LIST(Object_copy(OBJECT(self->compassion)));
  // The cache is shared rather than duplicated: rings computed through one machine serve the other
  // until one of them changes and takes a private cache.
  copy->cache = BddFsmCache_soft_copy(self->cache);
  return copy;
}

// With keep_family the machine joins those sharing the other's cache; without it, it gets a
// separate copy, and later results are not shared.
void BddFsm_copy_cache(BddFsm_ptr self, const BddFsm_ptr other, bool keep_family) {
  // Taken before the old one goes: the two may be the same cache.
  BddFsmCache_ptr taken =
      keep_family ? BddFsmCache_soft_copy(other->cache) : BddFsmCache_hard_copy(other->cache);
  BddFsmCache_destroy(self->cache);
  self->cache = taken;
}

// Returns a new reference, which the caller frees; the same holds for the two constraint getters.
bdd_ptr BddFsm_get_init(const BddFsm_ptr self) {
  return bdd_dup(self->init);
}
bdd_ptr BddFsm_get_state_constraints(const BddFsm_ptr self) {
  return bdd_dup(self->invar_states);
}
bdd_ptr BddFsm_get_input_constraints(const BddFsm_ptr self) {
  return bdd_dup(self->invar_inputs);
}
// Lends the machine's own object: the caller must not destroy it, and the pointer dies with the
// machine or when another relation is set.
BddTrans_ptr BddFsm_get_trans(const BddFsm_ptr self) {
  return self->trans;
}
JusticeList_ptr BddFsm_get_justice(const BddFsm_ptr self) {
  return self->justice;
}
CompassionList_ptr BddFsm_get_compassion(const BddFsm_ptr self) {
  return self->compassion;
}
BddEnc_ptr BddFsm_get_bdd_encoding(const BddFsm_ptr self) {
  return self->enc;
}

// The machine takes its own reference, so the caller keeps and frees the one it passed.
void BddFsm_set_init(BddFsm_ptr self, bdd_ptr init) {
  replace_bdd(self->dd, &self->init, init);
  renew_cache(self);
}
void BddFsm_set_state_constraints(BddFsm_ptr self, bdd_ptr constraints) {
  replace_bdd(self->dd, &self->invar_states, constraints);
  renew_cache(self);
}
void BddFsm_set_input_constraints(BddFsm_ptr self, bdd_ptr constraints) {
  replace_bdd(self->dd, &self->invar_inputs, constraints);
  renew_cache(self);
}
// Takes ownership of the relation. Passing the pointer already held skips the destruction but
// still renews the cache, which serves a relation that was altered in place.
void BddFsm_set_trans(BddFsm_ptr self, BddTrans_ptr trans) {
  if (trans != self->trans) BddTrans_destroy(self->trans);
  self->trans = trans;
  renew_cache(self);
}
// Ownership and the same-pointer case work as for the relation; the compassion setter follows the
// same rule.
void BddFsm_set_justice(BddFsm_ptr self, JusticeList_ptr justice) {
  if (justice != self->justice) Object_destroy(OBJECT(self->justice), nullptr);
  self->justice = justice;
  renew_cache(self);
}
void BddFsm_set_compassion(BddFsm_ptr self, CompassionList_ptr compassion) {
  if (compassion != self->compassion) Object_destroy(OBJECT(self->compassion), nullptr);
  self->compassion = compassion;
  renew_cache(self);
}

// ---- Images

bdd_ptr BddFsm_get_forward_image(const BddFsm_ptr self, bdd_ptr states) {
  return unconstrained(self, states, BddFsm_get_constrained_forward_image);
}

bdd_ptr BddFsm_get_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                             bdd_ptr constraints) {
  bdd_ptr successors = forward_successors(self, states, constraints);
  bdd_ptr result = quantify_inputs(self, successors);
  bdd_free(self->dd, successors);
  return result;
}

bdd_ptr BddFsm_get_sins_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                                  bdd_ptr constraints) {
  return BddFsm_get_constrained_forward_image(self, states, constraints);
}

bdd_ptr BddFsm_get_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states) {
  return unconstrained(self, states, BddFsm_get_constrained_forward_image_states_inputs);
}

// Pairs each successor with all the inputs legal there. These are inputs for the next step, not
// the ones that led to the state: if s1 is a successor and i=0 and i=1 are both legal, the result
// holds (s1, 0) and (s1, 1).
bdd_ptr BddFsm_get_constrained_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states,
                                                           bdd_ptr constraints) {
  bdd_ptr result = forward_successors(self, states, constraints);
  bdd_and_accumulate(self->dd, &result, self->invar_inputs);
  return result;
}

bdd_ptr BddFsm_get_backward_image(const BddFsm_ptr self, bdd_ptr states) {
  return unconstrained(self, states, BddFsm_get_constrained_backward_image);
}

bdd_ptr BddFsm_get_constrained_backward_image(const BddFsm_ptr self, bdd_ptr states,
                                              bdd_ptr constraints) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr next = to_next(self, states);
  // The input constraint and the caller's constraints are added after the renaming, so they stay
  // on current-state variables and inputs and restrict where the step starts, not where it lands.
  bdd_and_accumulate(dd, &next, self->invar_inputs);
  bdd_and_accumulate(dd, &next, constraints);
  bdd_ptr pre = BddTrans_get_backward_image_state(self->trans, next);
  bdd_free(dd, next);
  bdd_and_accumulate(dd, &pre, self->invar_states);
  bdd_ptr result = quantify_inputs(self, pre);
  bdd_free(dd, pre);
  return result;
}

// Keeps the inputs: the result holds the state-input pairs with at least one successor in the
// given set. Other successors of the same pair may lie outside it.
bdd_ptr BddFsm_get_weak_backward_image(const BddFsm_ptr self, bdd_ptr states) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr next = to_next(self, states);
  bdd_and_accumulate(dd, &next, self->invar_inputs);
  bdd_ptr result = BddTrans_get_backward_image_state_input(self->trans, next);
  bdd_free(dd, next);
  bdd_and_accumulate(dd, &result, self->invar_states);
  return result;
}

// Finds the pairs that have a successor and whose successors within the invariant all lie in the
// given set. It removes the pairs that can escape from the pairs that can move. If (s0, i0) leads
// to s1 and s2 while (s0, i1) leads to s1 alone, the target {s1} keeps just (s0, i1).
bdd_ptr BddFsm_get_strong_backward_image(const BddFsm_ptr self, bdd_ptr states) {
  DDMgr_ptr dd = self->dd;
  BddFsmCache_ptr cache = self->cache;
  // The pairs with some legal successor do not depend on the argument, so they are computed once
  // and kept. Without this conjunct a pair with no successor would pass, as it has no way to
  // escape.
  if (cache->legal_state_input == nullptr) {
    bdd_ptr one = bdd_true(dd);
    cache->legal_state_input = BddFsm_get_weak_backward_image(self, one);
    bdd_free(dd, one);
  }
  bdd_ptr outside = bdd_not(dd, states);
  bdd_ptr escape = BddFsm_get_weak_backward_image(self, outside);
  bdd_free(dd, outside);
  bdd_ptr result = bdd_not(dd, escape);
  bdd_free(dd, escape);
  bdd_and_accumulate(dd, &result, cache->legal_state_input);
  return result;
}

// The target is cut to the invariant before it moves to next-state variables, and the result is
// cut to the input and state constraints afterwards. The number of steps goes unchanged to the
// relation.
bdd_ptr BddFsm_get_k_backward_image(const BddFsm_ptr self, bdd_ptr states, int k) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr s = bdd_and(dd, states, self->invar_states);
  bdd_ptr masked = BddEnc_apply_state_frozen_vars_mask_bdd(self->enc, s);
  bdd_free(dd, s);
  bdd_ptr next = BddEnc_state_var_to_next_state_var(self->enc, masked);
  bdd_free(dd, masked);
  bdd_ptr result = BddTrans_get_k_backward_image_state_input(self->trans, next, k);
  bdd_free(dd, next);
  bdd_and_accumulate(dd, &result, self->invar_inputs);
  bdd_and_accumulate(dd, &result, self->invar_states);
  return result;
}

bdd_ptr BddFsm_states_to_states_get_inputs(const BddFsm_ptr self, bdd_ptr cur_states,
                                           bdd_ptr next_states) {
  DDMgr_ptr dd = self->dd;
  // The weak image is used because it keeps the inputs. Narrowed to cur_states and stripped of
  // state and frozen variables, it leaves the inputs of at least one step between the two sets. If
  // s0 goes to s1 under i0 and to s3 under i1, asking from {s0} to {s1, s2} gives {i0}.
  bdd_ptr result = BddFsm_get_weak_backward_image(self, next_states);
  bdd_and_accumulate(dd, &result, cur_states);
  bdd_ptr cubes[] = {BddEnc_get_state_frozen_vars_cube(self->enc),
                     BddEnc_get_next_state_vars_cube(self->enc),
                     BddEnc_get_state_vars_cube(self->enc)};
  for (bdd_ptr cube : cubes) {
    bdd_ptr tmp = bdd_forsome(dd, result, cube);
    bdd_free(dd, result);
    bdd_free(dd, cube);
    result = tmp;
  }
  return result;
}

bdd_ptr BddFsm_states_inputs_to_states(const BddFsm_ptr self, bdd_ptr si) {
  return quantify_inputs(self, si);
}

// The counterpart of BddFsm_states_inputs_to_states: an input stays if some state goes with it.
bdd_ptr BddFsm_states_inputs_to_inputs(const BddFsm_ptr self, bdd_ptr si) {
  bdd_ptr cube = BddEnc_get_state_frozen_vars_cube(self->enc);
  bdd_ptr result = bdd_forsome(self->dd, si, cube);
  bdd_free(self->dd, cube);
  return result;
}

bdd_ptr BddFsm_get_states_inputs_constraints(const BddFsm_ptr self, BddFsm_dir dir) {
  DDMgr_ptr dd = self->dd;
  // With the option on, this may start the whole reachability search; with it off, TRUE is used
  // and nothing is searched.
  bdd_ptr base = opt_use_reachable_states(bdd_fsm_opts(self)) ? BddFsm_get_reachable_states(self)
                                                              : bdd_true(dd);
  bdd_ptr result = dir == BDD_FSM_DIR_FWD
                       ? BddFsm_get_forward_image_states_inputs(self, base)
                       : BddTrans_get_backward_image_state_input(self->trans, base);
  bdd_free(dd, base);
  return result;
}

bdd_ptr BddFsm_get_monolithic_trans_bdd(BddFsm_ptr self) {
  // Built on first use and then kept in the cache; later calls just add a reference.
  if (self->cache->monolithic_trans == nullptr) {
    self->cache->monolithic_trans = BddTrans_get_monolithic_bdd(self->trans);
  }
  return bdd_dup(self->cache->monolithic_trans);
}

// ---- Reachable states

bdd_ptr BddFsm_get_reachable_states(BddFsm_ptr self) {
  // A stored reachable set takes precedence over the rings and spares the search.
  BddFsmCache_ptr cache = self->cache;
  if (cache->reachable_states != nullptr) return bdd_dup(cache->reachable_states);
  complete_rings(self);
  // No rings after a complete search means that no initial state satisfies the invariant.
  // Otherwise the last ring, being cumulative, is the whole reachable set.
  if (cache->diameter < 1) return bdd_false(self->dd);
  return bdd_dup(cache->layers[cache->diameter - 1]);
}

// The diameter is written even when a limit stopped the search; it is then the number of rings
// found so far. The return value tells the two cases apart.
bool BddFsm_compute_reachable(BddFsm_ptr self, int k, int t, int* diameter) {
  const bool complete = BddFsm_expand_cached_reachable_states(self, k, t);
  *diameter = self->cache->diameter;
  return complete;
}

// Runs or resumes the breadth-first search. A positive k allows that many steps, 0 none and a
// negative k any number; max_seconds of -1 means no time limit. Returns true once no new state can
// be found, and false if a limit came first, in which case a later call goes on from the stored
// rings.
bool BddFsm_expand_cached_reachable_states(BddFsm_ptr self, int k, int max_seconds) {
  DDMgr_ptr dd = self->dd;
  BddFsmCache_ptr cache = self->cache;
  OptsHandler_ptr opts = bdd_fsm_opts(self);
  NodeMgr_ptr nodes = node_env_node_mgr(bdd_fsm_env(self));
  const long start = util_cpu_time();

  node_ptr rings = nullptr;  // the working list, last ring first, one reference each
  int count;
  bdd_ptr reached;
  bdd_ptr frontier;
  if (cache->diameter < 1) {
    // Ring 0 is the initial states within the invariant. If it is empty, no ring is made, the loop
    // is skipped and the search counts as complete with diameter 0.
    reached = bdd_and(dd, self->init, self->invar_states);
    frontier = bdd_dup(reached);
    count = 0;
    if (!bdd_is_false(dd, reached)) {
      rings = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(reached)), nullptr);
      count = 1;
    }
  } else {
    if (cache->reachable_computed) return true;
    count = cache->diameter;
    // Consing from ring 0 upward puts the last ring at the head, as the working list needs. Each
    // ring gets a reference of its own because the old layers still belong to the cache.
    for (int i = 0; i < count; ++i) {
      rings = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(cache->layers[i])), rings);
    }
    reached = bdd_dup(cache->layers[count - 1]);
    if (count == 1) {
      frontier = bdd_dup(reached);
    } else {
      // The frontier is not stored, so it is rebuilt as the last ring minus the one before. With a
      // single ring, all its states are still to be expanded.
      bdd_ptr before = bdd_not(dd, cache->layers[count - 2]);
      frontier = bdd_and(dd, reached, before);
      bdd_free(dd, before);
    }
  }

  if (opt_verbose_level_gt(opts, 1)) bdd_fsm_log(self, "\ncomputing reachable state space\n");
  const bool verbose = opt_verbose_level_gt(opts, 2);
  while (!bdd_is_false(dd, frontier) && k != 0) {
    // The time is checked between steps, so a long image is not cut short and the limit can be
    // overrun. The limit is scaled by 1000 to match the clock; 0 seconds stops before the first
    // step.
    if (max_seconds != -1 && util_cpu_time() - start >= static_cast<long>(max_seconds) * 1000)
      break;
    // Kept because the union below overwrites reached, and the new frontier is the difference
    // between the two.
    bdd_ptr old = bdd_dup(reached);
    if (verbose) {
      bdd_fsm_log(self, "  iteration %d: BDD size = %d, frontier size = %d, states = %g\n", count,
                  bdd_size(dd, reached), bdd_size(dd, frontier),
                  BddEnc_count_states_of_bdd(self->enc, reached));
    }
    bdd_ptr source = bdd_fsm_step_source(self, frontier, reached);
    bdd_ptr image = BddFsm_get_forward_image(self, source);
    bdd_free(dd, source);
    bdd_or_accumulate(dd, &reached, image);
    bdd_free(dd, image);
    if (verbose) bdd_fsm_log(self, "  forward step done, size = %d\n", bdd_size(dd, reached));
    bdd_ptr not_old = bdd_not(dd, old);
    bdd_free(dd, frontier);
    frontier = bdd_and(dd, reached, not_old);
    bdd_free(dd, not_old);
    bdd_free(dd, old);
    if (verbose) bdd_fsm_log(self, "  new frontier computed, size = %d\n", bdd_size(dd, frontier));
    // The ring is added before the frontier is tested, so the final step leaves a duplicate that
    // is taken off after the loop.
    rings = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(reached)), rings);
    ++count;
    if (bdd_is_false(dd, frontier) || k == 1) break;
    // Only a positive k counts down, so a negative one never reaches 0 and the search stays
    // unlimited.
    if (k > 0) --k;
  }

  // For s0 to s1 to s2 with a loop on s2, the third step finds nothing new: the rings are {s0},
  // {s0, s1}, {s0, s1, s2} and that last set again. Dropping the repeat takes count from 4 to 3,
  // so the diameter is one more than the greatest distance, 2.
  const bool fixpoint = bdd_is_false(dd, frontier);
  if (fixpoint && rings != nullptr) {
    // The last step found nothing new: its ring repeats the one before.
    node_ptr repeated = rings;
    rings = cdr(rings);
    bdd_free(dd, reinterpret_cast<bdd_ptr>(car(repeated)));
    NodeMgr_free_node(nodes, repeated);
    --count;
  }
  // The list and its references pass to the cache, so they are not freed here; reached and
  // frontier are separate references and are.
  BddFsmCache_set_reachables(cache, rings, count, fixpoint);
  bdd_free(dd, frontier);
  bdd_free(dd, reached);
  if (opt_verbose_level_gt(opts, 1)) bdd_fsm_log(self, "done\n");
  return fixpoint;
}

// Starts no search and lends the cache's own array: the caller must not free it or keep it past a
// change of the cache. The result says whether the rings are complete.
bool BddFsm_get_cached_reachable_states(const BddFsm_ptr self, bdd_ptr** layers, int* size) {
  *layers = self->cache->layers;
  *size = self->cache->diameter;
  return self->cache->reachable_computed;
}

// The list must be ordered as the search builds it, last ring first, with one reference per ring.
void BddFsm_update_cached_reachable_states(BddFsm_ptr self, node_ptr layers, int size,
                                           bool completed) {
  BddFsmCache_set_reachables(self->cache, layers, size, completed);
}

// Reports on the rings, not on the separately stored set that BddFsm_has_cached_reachable_states
// looks at.
bool BddFsm_reachable_states_computed(BddFsm_ptr self) {
  return self->cache->reachable_computed;
}

bool BddFsm_has_cached_reachable_states(const BddFsm_ptr self) {
  return self->cache->reachable_states != nullptr;
}

void BddFsm_set_reachable_states(BddFsm_ptr self, bdd_ptr reachable) {
  BddFsmCache_set_reachable_states(self->cache, reachable);
}

void BddFsm_copy_reachable_states(BddFsm_ptr self, BddFsm_ptr other, bool keep_family,
                                  bool force_calculation) {
  if (force_calculation) complete_rings(other);
  // A shared cache is left before the rings are copied in, so that the machines still sharing it
  // do not receive them.
  if (!keep_family && *self->cache->shared_count > 1) {
    BddFsmCache_ptr own = BddFsmCache_hard_copy(self->cache);
    BddFsmCache_destroy(self->cache);
    self->cache = own;
  }
  BddFsmCache_copy_reachables(self->cache, other->cache);
}

// A distance at or past the ring count has no states: FALSE.
bdd_ptr BddFsm_get_reachable_states_at_distance(BddFsm_ptr self, int distance) {
  if (distance < 0) return bdd_false(self->dd);
  complete_rings(self);
  if (distance >= self->cache->diameter) return bdd_false(self->dd);
  return ring_delta(self, distance);
}

// Asks for one delta that contains the whole set. With deltas {s0}, {s1}, {s2}, the set {s1, s2}
// gives -1, since its states lie at different distances. A set with no state in the invariant is
// contained in ring 0 and gives 0 if there are rings.
int BddFsm_get_distance_of_states(BddFsm_ptr self, bdd_ptr states) {
  return distance_where(self, states, [](DDMgr_ptr dd, bdd_ptr a, bdd_ptr delta) {
    return bdd_entailed(dd, a, delta);
  });
}

// Asks for the first delta that shares a state with the set, so {s1, s2} in the same example gives
// 1, and an empty set gives -1.
int BddFsm_get_minimum_distance_of_states(BddFsm_ptr self, bdd_ptr states) {
  return distance_where(self, states, [](DDMgr_ptr dd, bdd_ptr a, bdd_ptr delta) {
    return bdd_intersected(dd, a, delta);
  });
}

// Counts rings, not steps: a machine that never leaves its initial states has diameter 1. May run
// the full search.
int BddFsm_get_diameter(BddFsm_ptr self) {
  complete_rings(self);
  return self->cache->diameter;
}

bdd_ptr BddFsm_get_not_successor_states(BddFsm_ptr self) {
  BddFsmCache_ptr cache = self->cache;
  if (cache->not_successor_states == nullptr) {
    DDMgr_ptr dd = self->dd;
    bdd_ptr one = bdd_true(dd);
    bdd_ptr with_successor = BddFsm_get_constrained_backward_image(self, one, one);
    bdd_free(dd, one);
    bdd_ptr without = bdd_not(dd, with_successor);
    bdd_free(dd, with_successor);
    // The complement also holds states outside the invariant, so it is cut back to legal states.
    // What remains are those with no legal input leading to a legal successor.
    cache->not_successor_states = bdd_and(dd, self->invar_states, without);
    bdd_free(dd, without);
  }
  return bdd_dup(cache->not_successor_states);
}

bdd_ptr BddFsm_get_deadlock_states(BddFsm_ptr self) {
  BddFsmCache_ptr cache = self->cache;
  if (cache->deadlock_states == nullptr) {
    // Deadlocks are the dead ends that can be reached, so the first call may run the whole search.
    // It fills the same cache object, which keeps the pointer taken above valid.
    bdd_ptr reachable = BddFsm_get_reachable_states(self);
    bdd_ptr dead_ends = BddFsm_get_not_successor_states(self);
    cache->deadlock_states = bdd_and(self->dd, reachable, dead_ends);
    bdd_free(self->dd, dead_ends);
    bdd_free(self->dd, reachable);
  }
  return bdd_dup(cache->deadlock_states);
}

// Judges all states within the invariant, reachable or not. A dead end that cannot be reached
// makes this false while BddFsm_is_deadlock_free still returns true.
bool BddFsm_is_total(BddFsm_ptr self) {
  bdd_ptr dead_ends = BddFsm_get_not_successor_states(self);
  const bool total = bdd_is_false(self->dd, dead_ends);
  bdd_free(self->dd, dead_ends);
  return total;
}

// Looks at reachable states alone, so a total machine passes this as well.
bool BddFsm_is_deadlock_free(BddFsm_ptr self) {
  bdd_ptr deadlocks = BddFsm_get_deadlock_states(self);
  const bool free_of_deadlocks = bdd_is_false(self->dd, deadlocks);
  bdd_free(self->dd, deadlocks);
  return free_of_deadlocks;
}

// ---- Products

void BddFsm_apply_synchronous_product(BddFsm_ptr self, const BddFsm_ptr other) {
  product(self, other, true);
}

void BddFsm_apply_synchronous_product_custom_varsets(BddFsm_ptr self, const BddFsm_ptr other) {
  product(self, other, true);
}

// The form for callers that must keep this machine's initial states: with_init false leaves them
// as they are.
void BddFsm_apply_synchronous_product_extended(BddFsm_ptr self, const BddFsm_ptr other,
                                               bool with_init) {
  product(self, other, with_init);
}
