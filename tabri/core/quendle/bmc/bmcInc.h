// SMT invariant algorithms that keep their solver environments across
// bounds: each bound's increment is asserted for good and its query under
// a backtrack point. Verdicts are left in the property; algorithms act only
// on Unchecked properties and answer 0. The caller owns the encoders.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_INC_H
#define TABRI_CORE_QUENDLE_BMC_BMC_INC_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;

// step: the number of bounds per query (at least 1).
int BroxBmc_SolveInvar_falsification_incremental(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop,
                                                 int k, int step);
// For callers that drive the bounds (k = 0, 1, 2, ... on one encoder): a
// violation at k gives its trace, unregistered and the caller's; else null.
Trace_ptr BroxBmc_SolveInvar_falsification_incremental_step(KorvuEnv_ptr env, BroxEnc_ptr enc,
                                                            Prop_ptr prop, int k);
int BroxBmc_SolveInvar_ZigZag(KorvuEnv_ptr env, Prop_ptr prop, BroxEnc_ptr enc, int k);
int BroxBmc_SolveInvar_Dual(KorvuEnv_ptr env, BroxEnc_ptr base_enc, BroxEnc_ptr step_enc,
                            Prop_ptr prop, int k);

#endif
