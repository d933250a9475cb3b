// Incremental bounded model checking: one solver lives across the bounds,
// the constraints valid for every longer bound stay in its permanent group
// and only the part of the newest bound sits in a group removed after its
// answer. These are the engines behind the property-level checks.
#ifndef KORVU_CORE_BMC_BMC_INC_H
#define KORVU_CORE_BMC_BMC_INC_H

#include <functional>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SatSolver_TAG* SatSolver_ptr;

// What a property-level check follows of an invariant algorithm while it
// runs. Either entry may be empty.
struct BmcIncInvarHooks {
  // A violation of bound k was found; the solver still holds its model.
  std::function<void(SatSolver_ptr solver, int k)> on_violation;
  // The bounds first .. last (one bound but for falsification windows)
  // ended with neither proof nor counterexample.
  std::function<void(int first, int last)> on_open_bound;
};

// The first bound in [from_zero ? 0 : k, k] at which a path satisfies the
// LTL formula f (NNF) with the (relative) loopback; -1 when none; -2 when
// no incremental solver exists.
int Bmc_inc_ltl_first_witness(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr f, int k, int loopback,
                              bool from_zero);

// Invariant algorithms on a Boolean expression P; the results of the
// non-incremental ones (0 holds, 1 violated, 2 unknown, 3 no solver).
// violation_k, when given, receives the bound of the counterexample.
int Bmc_inc_invar_zigzag(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm, node_ptr P,
                         int max_k, int* violation_k, const BmcIncInvarHooks* hooks = nullptr);
int Bmc_inc_invar_dual_forward(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm, node_ptr P,
                               int max_k, int* violation_k,
                               const BmcIncInvarHooks* hooks = nullptr);
// Backward closure: step paths run backward from a bad state through P-states;
// refused (result 3, with a message) for models with input variables.
int Bmc_inc_invar_dual_backward(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm,
                                node_ptr P, int max_k, int* violation_k,
                                const BmcIncInvarHooks* hooks = nullptr);
// Windows of step bounds (a step below 1 is taken as 1); never proves.
int Bmc_inc_invar_falsification(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr P, int max_k, int step,
                                int* violation_k, const BmcIncInvarHooks* hooks = nullptr);

#endif
