/*
 * Pairs a BDD state with a trace label in an object that owns one reference to the state. Creating
 * and updating duplicate the BDD they are given, replacing and finalizing free the held one, and
 * the getter returns a further duplicate. SimulateState_set_in_env updates the registered object
 * in place, or creates and registers one.
 */
#include "korvu/core/simulate/SimulateState.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/utils/object_private.h"
#include "korvu/core/utils/util.h"

struct SimulateState_TAG {
  // Must stay the first field: simulate_state_finalize casts the Object pointer straight back to
  // this type.
  Object_TAG base;
  // Borrowed: finalizing frees bdd through it but leaves the manager itself alone, so it must
  // outlive the held state.
  DDMgr_ptr dd;
  bdd_ptr bdd;
  TraceLabel label;
};

static void simulate_state_finalize(Object_ptr object, void*) {
  SimulateState_ptr self = SIMULATE_STATE(object);
  if (self->bdd != nullptr) bdd_free(self->dd, self->bdd);
  object_deinit(OBJECT(self));
  FREE(self);
}

SimulateState_ptr SimulateState_create(DDMgr_ptr dd, bdd_ptr state, TraceLabel label) {
  SimulateState_ptr self = ALLOC(SimulateState_TAG, 1);
  object_init(OBJECT(self));
  OBJECT(self)->finalize = simulate_state_finalize;
  self->dd = dd;
  self->bdd = state == nullptr ? nullptr : bdd_dup(state);
  self->label = label;
  return self;
}

void SimulateState_destroy(SimulateState_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

bdd_ptr SimulateState_get_bdd(const SimulateState_ptr self) {
  if (self->bdd == nullptr || self->label == nullptr) return nullptr;
  return bdd_dup(self->bdd);
}

TraceLabel SimulateState_get_trace_label(const SimulateState_ptr self) {
  return self->label;
}

void SimulateState_set_all(SimulateState_ptr self, bdd_ptr state, TraceLabel label) {
  // Reference the new state first: it may be the one held.
  bdd_ptr fresh = state == nullptr ? nullptr : bdd_dup(state);
  if (self->bdd != nullptr) bdd_free(self->dd, self->bdd);
  self->bdd = fresh;
  self->label = label;
}

SimulateState_ptr SimulateState_set_in_env(KorvuEnv_ptr env, bdd_ptr state, TraceLabel label) {
  if (KorvuEnv_has_value(env, ENV_SIMULATE_STATE)) {
    SimulateState_ptr self = SIMULATE_STATE(KorvuEnv_get_value(env, ENV_SIMULATE_STATE));
    SimulateState_set_all(self, state, label);
    return self;
  }
  // The manager is looked up only on creation; later updates keep the stored one, so their states
  // must belong to it.
  DDMgr_ptr dd = dd_env_dd_mgr(env);
  SimulateState_ptr self = SimulateState_create(dd, state, label);
  KorvuEnv_set_value(env, ENV_SIMULATE_STATE, self);
  return self;
}
