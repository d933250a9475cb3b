// Services shared by the SBMC engines: time indexes of the encoding, the
// state variables it adds to the model and the loop-selector variable of
// the non-incremental encoding.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_UTILS_H
#define KORVU_CORE_BMC_SBMC_SBMC_UTILS_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;

#define SBMC_LOOP_LAYER_NAME "SBMC LOOP var"

int sbmc_real_k(int k);
unsigned sbmc_model_k(int k);
int sbmc_L_state();
int sbmc_E_state();
// A new string (the caller's): "L", "E" or the model position.
char* sbmc_real_k_string(const unsigned k_real);

node_ptr sbmc_add_new_state_variable(KorvuEnv_ptr env, SymbLayer_ptr layer, const char* name);
node_ptr sbmc_1_fresh_state_var(KorvuEnv_ptr env, SymbLayer_ptr layer, unsigned* index);
node_ptr* sbmc_n_fresh_state_vars(KorvuEnv_ptr env, SymbLayer_ptr layer, const unsigned n,
                                  unsigned* index);

// A new list of the variables of the formula, each once.
node_ptr sbmc_find_formula_vars(KorvuEnv_ptr env, node_ptr ltlspec);

// The BDD encoding may be null when none exists.
void sbmc_add_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm);
void sbmc_remove_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm);
node_ptr sbmc_loop_var_name_get(KorvuEnv_ptr env);
void sbmc_loop_var_name_set(KorvuEnv_ptr env, node_ptr n);

#endif
