// The pieces of the incremental SBMC encoding over the SMT encoder: the
// per-run variable record, the per-subformula translation records, the
// state vectors [[f]]_t^d, the loop-selection constraints and the base,
// k-invariant and k-dependent constraints. Time indices: 0 is the L (loop)
// state, 1 the E (end) state, step i is i + 2. Constraints are model
// expressions at time indices, asserted by the caller in list order.
#ifndef TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_TABLEAU_INC_H
#define TABRI_CORE_QUENDLE_BMC_SBMC_SBMC_TABLEAU_INC_H

#include <cstdio>
#include <vector>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct st_table* hash_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct Set_TAG* Set_t;

using BroxSbmcConstraints = std::vector<node_ptr>;

// The variable groups of one run; the record owns its lists.
struct brox_sbmc_state_vars {
  KorvuEnv_ptr env;
  NodeList_ptr trans_state_vars;
  NodeList_ptr translation_vars_pd0;
  NodeList_ptr translation_vars_pdx;
  NodeList_ptr translation_vars_aux;
  node_ptr l_var;
  node_ptr LoopExists_var;
  node_ptr LastState_var;
  NodeList_ptr formula_state_vars;
  NodeList_ptr formula_input_vars;
  NodeList_ptr simple_path_system_vars;
};

// What the encoding knows of one subformula.
struct brox_sbmc_node_info {
  unsigned past_depth = 0;
  std::vector<node_ptr> trans_vars;  // one per depth, or none
  // By time index: the expressions of every depth, empty until built.
  std::vector<std::vector<node_ptr>> trans_exprs = {{}};
  node_ptr aux_F = nullptr;
  node_ptr aux_G = nullptr;
};

int brox_sbmc_L_state();
int brox_sbmc_E_state();
int brox_sbmc_real_k(int k);
int brox_sbmc_model_k(int t);

// Increments the environment's run number that prefixes the variables.
brox_sbmc_state_vars* brox_sbmc_state_vars_create(KorvuEnv_ptr env);
void brox_sbmc_state_vars_destroy(brox_sbmc_state_vars* record);
int brox_sbmc_get_unique_id(KorvuEnv_ptr env);

// A Boolean state variable "<run>_<name>" declared in the layer.
node_ptr brox_sbmc_add_new_state_variable(KorvuEnv_ptr env, SymbLayer_ptr layer, const char* name);

// Variables "#LTL_t<i>" of one set-up, i the counter, which each increments:
// one, or n of them in order.
node_ptr brox_sbmc_1_fresh_state_var(KorvuEnv_ptr env, SymbLayer_ptr layer, unsigned* counter);
std::vector<node_ptr> brox_sbmc_n_fresh_state_vars(KorvuEnv_ptr env, SymbLayer_ptr layer,
                                                   unsigned n, unsigned* counter);
// Gives the subformula past depth + 1 fresh translation variables (index =
// depth), the depth-0 one put in front of pd0, each further one in front of
// pdx in depth order.
void brox_sbmc_allocate_trans_vars(KorvuEnv_ptr env, brox_sbmc_node_info* info, SymbLayer_ptr layer,
                                   NodeList_ptr pd0, NodeList_ptr pdx, unsigned* counter);
// The subformula map of the formula (node to brox_sbmc_node_info*): past
// depths, and the variables declared in the layer and put in front of the
// depth-0, depth>0 and auxiliary lists. An unknown kind is an internal error.
hash_ptr brox_sbmc_init_LTL_info(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr formula,
                                 NodeList_ptr pd0, NodeList_ptr pdx, NodeList_ptr aux,
                                 bool all_subformulas, bool virtual_unrolling);

// The SBMC layer with its variables, committed to the encoder; returns the
// subformula map (node to brox_sbmc_node_info*), which shut-down frees.
hash_ptr Brox_Sbmc_inc_setup_layer(SexpFsm_ptr fsm, BroxEnc_ptr enc, const char* layer_name,
                                   brox_sbmc_state_vars* record, node_ptr formula,
                                   bool virtual_unrolling, bool all_subformulas,
                                   node_ptr* simple_path_var, hash_ptr* map);
void Brox_Sbmc_inc_shutdown_layer(SexpFsm_ptr fsm, BroxEnc_ptr enc, const char* layer_name,
                                  hash_ptr* map);
void brox_sbmc_find_relevant_vars(KorvuEnv_ptr env, brox_sbmc_state_vars* record, SexpFsm_ptr fsm,
                                  node_ptr formula);
// The variables the formula depends on, a set the caller releases.
Set_t brox_sbmc_find_formula_vars(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula);

// At verbosity 2 or more, log a subformula's translation variables, one line
// per depth, and the auxiliary variable of F or G of a subformula. The
// stream is not used: the lines go to the logger.
void brox_sbmc_print_varmap(KorvuEnv_ptr env, FILE* out, node_ptr node, brox_sbmc_node_info* info);
void brox_sbmc_print_Fvarmap(KorvuEnv_ptr env, FILE* out, node_ptr var, node_ptr node);
void brox_sbmc_print_Gvarmap(KorvuEnv_ptr env, FILE* out, node_ptr var, node_ptr node);

// The negated property with G F of every propositional justice condition,
// in negation normal form. Compassion is refused.
node_ptr brox_sbmc_make_boolean_formula(KorvuEnv_ptr env, Prop_ptr prop);

void brox_sbmc_init_state_vector(BroxEnc_ptr enc, node_ptr formula, hash_ptr map, int t,
                                 node_ptr LastState_var, node_ptr LoopExists);
node_ptr brox_sbmc_equal_vectors_formula(BroxEnc_ptr enc, NodeList_ptr vars, int t1, int t2);
// Fills InLoop_i; its constraint, or null at i = 0.
node_ptr brox_sbmc_build_InLoop_i(BroxEnc_ptr enc, brox_sbmc_state_vars* record,
                                  std::vector<node_ptr>* in_loop, int i);
BroxSbmcConstraints brox_sbmc_SimplePaths(BroxEnc_ptr enc, brox_sbmc_state_vars* record,
                                          const std::vector<node_ptr>& in_loop, int k);
BroxSbmcConstraints brox_sbmc_unroll_base(BroxEnc_ptr enc, node_ptr formula, hash_ptr map,
                                          node_ptr LoopExists, bool optional);
BroxSbmcConstraints brox_sbmc_unroll_invariant(BroxEnc_ptr enc, node_ptr formula, int previous_k,
                                               int k, brox_sbmc_state_vars* record,
                                               const std::vector<node_ptr>& in_loop, hash_ptr map,
                                               node_ptr LoopExists, bool optional);
BroxSbmcConstraints brox_sbmc_unroll_invariant_f(BroxEnc_ptr enc, node_ptr formula, int i,
                                                 hash_ptr map, node_ptr InLoop_i, node_ptr l_i,
                                                 node_ptr LastState_i, node_ptr LoopExists,
                                                 bool optional);
BroxSbmcConstraints brox_sbmc_unroll_invariant_p(BroxEnc_ptr enc, node_ptr formula, int i,
                                                 hash_ptr map, node_ptr InLoop_i, node_ptr l_i,
                                                 bool optional);
BroxSbmcConstraints brox_sbmc_dependent(BroxEnc_ptr enc, node_ptr formula, int k,
                                        brox_sbmc_state_vars* record,
                                        const std::vector<node_ptr>& in_loop, node_ptr LoopExists,
                                        hash_ptr map);
BroxSbmcConstraints brox_sbmc_formula_dependent(BroxEnc_ptr enc, node_ptr formula, int k,
                                                hash_ptr map);

// Walk helpers shared by the builders.
std::vector<node_ptr> brox_sbmc_subformulas(node_ptr formula);
brox_sbmc_node_info* brox_sbmc_info(BroxEnc_ptr enc, hash_ptr map, node_ptr node);
// [[node]]_t^d with d capped at the node's past depth.
node_ptr brox_sbmc_x(BroxEnc_ptr enc, hash_ptr map, node_ptr node, int t, unsigned d);
// Rejects kinds outside negation normal form and unknown kinds.
void brox_sbmc_check_kind(BroxEnc_ptr enc, node_ptr node);
bool brox_sbmc_is_atom(node_ptr node);
bool brox_sbmc_is_input_var(BroxEnc_ptr enc, node_ptr node);

// Builds, registers and prints the counterexample of steps 0 .. k; null
// (nothing registered) when the model holds a value no trace can show.
Trace_ptr Brox_Sbmc_Utils_generate_and_print_cntexample(BroxEnc_ptr enc, NodeList_ptr symbols,
                                                        node_ptr l_var, int k);
Trace_ptr Brox_Sbmc_Utils_fill_cntexample(BroxEnc_ptr enc, node_ptr l_var, int k, Trace_ptr trace);

#endif
