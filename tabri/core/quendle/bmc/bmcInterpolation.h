// SMT invariant algorithms that prove invariants with Craig interpolants:
// the interpolation sequence (one unrolling grown bound by bound, a
// sequence of interpolants per bound and a containment test over their
// accumulated conjunctions) and McMillan's reachable-set approximation.
// Both act only on Unchecked properties and accept Boolean, arithmetic and
// word models; a model with uninterpreted functions or arrays is refused
// with the theory check's message (result 1, property untouched). Solver
// failures (an undecided answer, a missing interpolant) end the command
// through the error manager. The caller owns the encoders.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_INTERPOLATION_H
#define TABRI_CORE_QUENDLE_BMC_BMC_INTERPOLATION_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct Trace_TAG* Trace_ptr;

// 0, or 1 when the theory check refuses the model.
int BroxBmc_SolveInvar_interpolation_sequence(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop,
                                              int k);

// McMillan's algorithm, bound after bound below k (bound 0 always). enc
// must have interpolation on. On a proof *invariant (when not null)
// receives an untimed expression that holds on every reachable state and
// implies the property. first_check: also look for a violation in the
// initial states themselves. 0, or 1 when the theory check refuses the
// model.
int BroxBmc_SolveInvar_interpolants_proof(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k,
                                          node_ptr* invariant, bool first_check);
int BroxBmc_SolveInvar_interpolants(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k);

// One run of McMillan's algorithm at bound k on the untimed invariant p:
// 0 undecided at this bound, 1 counterexample (*trace, when trace is not
// null, receives it unregistered, or null when the solver gave no model),
// 2 proved (*invariant receives the invariant).
int brox_bmc_solve_interpolants_finite_run(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr p, int k,
                                           Trace_ptr* trace, node_ptr* invariant, bool first_check);

#endif
