// Incremental SBMC over the SMT encoder: LTL with past operators checked
// bound by bound on one solver environment, the constraints valid for all
// larger bounds asserted for good and the ones closing the path at bound k
// under a backtrack point. Verdicts go to the property.
#ifndef TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_BMC_INC_H
#define TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_BMC_INC_H

#include <vector>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct st_table* hash_ptr;
struct brox_sbmc_state_vars;

// One incremental SBMC run over an encoder: its variables, the layer of
// the translation ("LTL translation vars"), the negated formula f and the
// InLoop variables built so far. For engines that search bound by bound
// on their own (the caller's recovery point around them).
struct BroxSbmcRun {
  brox_sbmc_state_vars* record = nullptr;
  hash_ptr map = nullptr;
  node_ptr formula = nullptr;
  node_ptr loop_exists = nullptr;
  std::vector<node_ptr> in_loop;
};
// Resets the encoder's assertions, sets the layer up and asserts the
// initial condition and the base unrolling.
void brox_sbmc_run_start(KorvuEnv_ptr env, BroxEnc_ptr enc, SexpFsm_ptr fsm, Prop_ptr prop,
                         bool virtual_unrolling, BroxSbmcRun* run);
// Asserts for good what bound k adds for every larger bound (previous: the
// last bound extended, -1000 before the first).
void brox_sbmc_run_extend(BroxEnc_ptr enc, SexpFsm_ptr fsm, BroxSbmcRun* run, int previous, int k);
// Under the caller's backtrack point: the path ends at bound k.
void brox_sbmc_run_close_at(BroxEnc_ptr enc, BroxSbmcRun* run, int k);
// Removes the layer and frees the variables; also after an error.
void brox_sbmc_run_finish(BroxEnc_ptr enc, SexpFsm_ptr fsm, BroxSbmcRun* run);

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
