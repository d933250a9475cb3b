// Services shared by the SBMC engines: time indexes of the encoding, the
// state variables it adds to the model, the loop-selector variable of the
// non-incremental encoding, a manager of one incremental solver with a
// permanent and a volatile clause group, and the counterexamples of the
// incremental encoding.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_UTILS_H
#define KORVU_CORE_BMC_SBMC_SBMC_UTILS_H

#include <cstdio>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/sbmc/sbmcStateVars.h"
#include "korvu/core/node/node.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/utils/Slist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct TraceMgr_TAG* TraceMgr_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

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

// Gives the subformula past_depth + 1 fresh translation variables: depth 0
// in front of depth0_list, the deeper ones in front of deeper_list.
void sbmc_allocate_trans_vars(KorvuEnv_ptr env, sbmc_node_info* info, SymbLayer_ptr layer,
                              lsList depth0_list, lsList deeper_list, unsigned* index);
// Logged at verbose level 2 and above; the stream is not used.
void sbmc_print_varmap(KorvuEnv_ptr env, FILE* out, node_ptr node, sbmc_node_info* info);
void sbmc_print_Fvarmap(KorvuEnv_ptr env, FILE* out, node_ptr var, node_ptr node);
void sbmc_print_Gvarmap(KorvuEnv_ptr env, FILE* out, node_ptr var, node_ptr node);

// A new list of the variables of the formula, each once.
node_ptr sbmc_find_formula_vars(KorvuEnv_ptr env, node_ptr ltlspec);
// Fills the formula's state and input variables of the record and the
// variables the simple-path constraints compare.
void sbmc_find_relevant_vars(state_vars_struct_ptr svs, BeFsm_ptr be_fsm, node_ptr ltlspec);

// One incremental solver with a permanent group and, while one is open, a
// volatile group dropped with its clauses.
typedef struct sbmc_MetaSolver_TAG {
  BeEnc_ptr be_enc;
  bool in_volatile;
  SatIncSolver_ptr solver;
  SatSolverGroup permanent_group;
  SatSolverGroup volatile_group;  // SAT_SOLVER_PERMANENT_GROUP when none is open
} sbmc_MetaSolver;

// Null, with a message, when no incremental solver of the configured kind
// exists.
// The environment an encoding lives in (that of its symbol table).
KorvuEnv_ptr sbmc_enc_env(BeEnc_ptr be_enc);

sbmc_MetaSolver* sbmc_MS_create(BeEnc_ptr be_enc);
void sbmc_MS_destroy(sbmc_MetaSolver* ms);
void sbmc_MS_create_volatile_group(sbmc_MetaSolver* ms);
void sbmc_MS_destroy_volatile_group(sbmc_MetaSolver* ms);
void sbmc_MS_switch_to_volatile_group(sbmc_MetaSolver* ms);
void sbmc_MS_switch_to_permanent_group(sbmc_MetaSolver* ms);
void sbmc_MS_goto_volatile_group(sbmc_MetaSolver* ms);
void sbmc_MS_goto_permanent_group(sbmc_MetaSolver* ms);
void sbmc_MS_force_true(sbmc_MetaSolver* ms, be_ptr be_constraint, int cnf_algorithm);
// Each BE of the list, in order.
void sbmc_MS_force_constraint_list(sbmc_MetaSolver* ms, lsList constraints, int cnf_algorithm);
SatSolverResult sbmc_MS_solve(sbmc_MetaSolver* ms);
// Assumptions: CNF literals assumed true.
SatSolverResult sbmc_MS_solve_assume(sbmc_MetaSolver* ms, Slist_ptr assumptions);
Slist_ptr sbmc_MS_get_conflicts(sbmc_MetaSolver* ms);
Slist_ptr sbmc_MS_get_model(sbmc_MetaSolver* ms);
SatSolver_ptr sbmc_MS_get_solver(sbmc_MetaSolver* ms);

// The BDD encoding may be null when none exists.
void sbmc_add_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm);
void sbmc_remove_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm);
node_ptr sbmc_loop_var_name_get(KorvuEnv_ptr env);
void sbmc_loop_var_name_set(KorvuEnv_ptr env, node_ptr n);

// Counterexamples of the incremental encoding: states 0..k from time
// indexes 2..k+2, the inputs that lead into a state shown in it, and the
// loop read off the loop selector l_var.
Trace_ptr Sbmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr tm,
                                                   sbmc_MetaSolver* ms, node_ptr l_var, const int k,
                                                   const char* trace_name, NodeList_ptr symbols);
Trace_ptr Sbmc_Utils_generate_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver* ms, node_ptr l_var,
                                         const int k, const char* trace_name, NodeList_ptr symbols);
Trace_ptr Sbmc_Utils_fill_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver* ms, node_ptr l_var,
                                     const int k, Trace_ptr trace);

#endif
