// The current state of the BDD simulation of an environment: a state of the
// BDD machine and the trace label that names it. One instance per
// environment, registered under "esimulatestate".
#ifndef KORVU_CORE_SIMULATE_SIMULATE_STATE_H
#define KORVU_CORE_SIMULATE_SIMULATE_STATE_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/trace/TraceMgr.h"

typedef struct SimulateState_TAG* SimulateState_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

#define SIMULATE_STATE(x) (reinterpret_cast<SimulateState_ptr>(x))
#define SIMULATE_STATE_CHECK_INSTANCE(x) ((x) != nullptr)

#define ENV_SIMULATE_STATE "esimulatestate"

// Takes a reference of its own to the state.
SimulateState_ptr SimulateState_create(DDMgr_ptr dd, bdd_ptr state, TraceLabel label);
void SimulateState_destroy(SimulateState_ptr self);

// A new reference to the current state when both state and label are set,
// null otherwise.
bdd_ptr SimulateState_get_bdd(const SimulateState_ptr self);
TraceLabel SimulateState_get_trace_label(const SimulateState_ptr self);
void SimulateState_set_all(SimulateState_ptr self, bdd_ptr state, TraceLabel label);

// Updates the environment's simulation state, creating and registering it
// over "+2_dd_manager" on first use.
SimulateState_ptr SimulateState_set_in_env(KorvuEnv_ptr env, bdd_ptr state, TraceLabel label);

#endif
