// Incremental SBMC over the SMT encoder: LTL with past operators checked
// bound by bound on one solver environment, the constraints valid for all
// larger bounds asserted for good and the ones closing the path at bound k
// under a backtrack point. Verdicts go to the property.
#ifndef TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_BMC_INC_H
#define TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_BMC_INC_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// On the caller's encoder (its assertions are reset); 0.
int Brox_Sbmc_zigzag_incr(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int max_k,
                          bool virtual_unrolling, bool completeness);
// On an encoder of its own; 1 when an error interrupted the run.
int Quendle_sbmc_check_zigzag_inc(KorvuEnv_ptr env, Prop_ptr prop, int max_k,
                                  bool virtual_unrolling, bool completeness);
// Stops at the first property whose check answers non-zero.
int Quendle_sbmc_check_props_zigzag_inc(KorvuEnv_ptr env, NodeList_ptr props, int max_k,
                                        bool virtual_unrolling, bool completeness);
// The assumption-based variant does not exist: an internal error.
int Brox_Sbmc_zigzag_incr_assume(BroxEnc_ptr enc);

#endif
