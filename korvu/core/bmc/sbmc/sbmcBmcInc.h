// Incremental SBMC: one incremental solver for all bounds. What holds for
// every larger bound goes into the permanent clause group once, what holds
// only for the current bound into a volatile group dropped after it. With
// the completeness check the simple-path constraints join the permanent
// part, whose unsatisfiability proves the property.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_BMC_INC_H
#define KORVU_CORE_BMC_SBMC_SBMC_BMC_INC_H

#include "korvu/core/bmc/sbmc/sbmcStateVars.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/assoc.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

#define SBMC_INC_LAYER_NAME "LTL translation vars"

// 1 when no incremental solver of the configured kind exists, else 0 (the
// verdict, if any, in the property's status and trace).
int Sbmc_zigzag_incr(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                     const bool do_virtual_unrolling, const bool do_completeness_check);

// The same under assumptions: a list of names of Boolean state variables or
// NOT of such names, taken at model position 0. When the property is proved,
// conflicts receives a new list (the caller's) of the assumptions the proof
// needed; otherwise it is left untouched.
int Sbmc_zigzag_incr_assume(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                            const bool do_virtual_unrolling, const bool do_completeness_check,
                            Slist_ptr assumptions, Slist_ptr* conflicts);

// Declares the run's variables in a new layer of the BE encoding's symbol
// table (the BDD encoding may be null) and returns the node-info map of the
// formula; simple_path_var receives the SimplePath activation variable.
hash_ptr sbmc_bmc_inc_setup_layer(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                                  state_vars_struct_ptr state_vars, node_ptr ltlspec,
                                  bool do_virtual_unrolling, node_ptr* simple_path_var);
// Frees the map and removes the layer from the encodings and the table.
void sbmc_bmc_inc_shutdown_layer(BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc, hash_ptr info_map);

#endif
