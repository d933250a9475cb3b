// Incremental bounded model checking: one solver lives across the bounds,
// the constraints valid for every longer bound stay in its permanent group
// and only the part of the newest bound sits in a group removed after its
// answer. These are the engines behind the property-level checks.
#ifndef KORVU_CORE_BMC_BMC_INC_H
#define KORVU_CORE_BMC_BMC_INC_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

// The first bound in [from_zero ? 0 : k, k] at which a path satisfies the
// LTL formula f (NNF) with the (relative) loopback; -1 when none; -2 when
// no incremental solver exists.
int Bmc_inc_ltl_first_witness(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr f, int k, int loopback,
                              bool from_zero);

// Invariant algorithms on a Boolean expression P; the results of the
// non-incremental ones (0 holds, 1 violated, 2 unknown, 3 no solver).
// violation_k, when given, receives the bound of the counterexample.
int Bmc_inc_invar_zigzag(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm, node_ptr P,
                         int max_k, int* violation_k);
int Bmc_inc_invar_dual_forward(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm, node_ptr P,
                               int max_k, int* violation_k);
// Backward closure: step paths run backward from a bad state through P-states;
// refused (result 3, with a message) for models with input variables.
int Bmc_inc_invar_dual_backward(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm,
                                node_ptr P, int max_k, int* violation_k);
int Bmc_inc_invar_falsification(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr P, int max_k, int step,
                                int* violation_k);

#endif
