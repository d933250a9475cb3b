/*
 * Supports incremental bounded model checking with helpers for time indexes, fresh variables,
 * solver groups and traces. Model times are shifted by two in the encoder, because indexes 0 and 1
 * stand for the special L and E states. Fresh Boolean variables are declared in a symbol layer,
 * and the loop variable is remembered in the environment through flags that its add and remove
 * functions keep in step. Constraints reach the incremental solver through a wrapper with a
 * permanent group and at most one volatile group at a time. After a satisfiable solve, the
 * solver's model is read back literal by literal to fill a trace.
 */
#include "korvu/core/bmc/sbmc/sbmcUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

constexpr const char* kLoopAddedFlag = "esbmclovaad";
// This flag decides whether the value stored under kLoopVarKey counts; the value may linger there
// after the flag is cleared.
constexpr const char* kHasLoopVarFlag = "esbmchlv";
constexpr const char* kLoopVarKey = "esbmclv";

void log_map(KorvuEnv_ptr env, const char* fmt, node_ptr a, node_ptr b) {
  if (!opt_verbose_level_ge(node_env_options(env), 2)) return;
  Logger_nlog(node_env_logger(env), node_env_wff_printer(env), fmt, a, b);
}

// A new list of the same elements in the same order.
lsList list_copy(lsList list) {
  lsList copy = lsCreate();
  lsGen gen = lsStart(list);
  for (lsGeneric e; lsNext(gen, &e, nullptr) == LS_OK;) lsNewEnd(copy, e, nullptr);
  lsFinish(gen);
  return copy;
}

// Compares pointers, not contents, so two entries match when they are the very same node.
bool list_has(lsList list, lsGeneric e) {
  lsGen gen = lsStart(list);
  bool found = false;
  for (lsGeneric x; !found && lsNext(gen, &x, nullptr) == LS_OK;) found = x == e;
  lsFinish(gen);
  return found;
}

// Membership is tested against the growing target, so an element repeated within from is also
// added just once. Each test is a linear scan, which makes the cost quadratic in the list lengths.
void append_new(lsList to, lsList from) {
  lsGen gen = lsStart(from);
  for (lsGeneric e; lsNext(gen, &e, nullptr) == LS_OK;) {
    if (!list_has(to, e)) lsNewEnd(to, e, nullptr);
  }
  lsFinish(gen);
}

}  // namespace

KorvuEnv_ptr sbmc_enc_env(BeEnc_ptr be_enc) {
  return EnvObject_get_environment(ENV_OBJECT(BaseEnc_get_symb_table(BASE_ENC(be_enc))));
}

// Model time 0 is encoder time 2, since 0 and 1 are taken by sbmc_L_state and sbmc_E_state.
int sbmc_real_k(int k) {
  return k + 2;
}
// Inverse of sbmc_real_k, so k must be at least 2: the unsigned result for 1 would wrap round to
// the largest value.
unsigned sbmc_model_k(int k) {
  return static_cast<unsigned>(k - 2);
}
int sbmc_L_state() {
  return 0;
}
int sbmc_E_state() {
  return 1;
}

// The caller owns the returned buffer and must FREE it. Encoder time 0 gives L, 1 gives E and 5
// gives 3.
char* sbmc_real_k_string(const unsigned k_real) {
  char* text = ALLOC(char, 32);
  if (k_real == 0) {
    snprintf(text, 32, "L");
  } else if (k_real == 1) {
    snprintf(text, 32, "E");
  } else {
    snprintf(text, 32, "%u", sbmc_model_k(static_cast<int>(k_real)));
  }
  return text;
}

node_ptr sbmc_add_new_state_variable(KorvuEnv_ptr env, SymbLayer_ptr layer, const char* name) {
  // Ten extra bytes hold the underscore, the terminator and an id of up to eight digits.
  const size_t size = strlen(name) + 10;
  char* text = ALLOC(char, size);
  const int chars = snprintf(text, size, "%d_%s", sbmc_get_unique_id(env), name);
  // snprintf returns the length it needed without the terminator, so a result equal to size
  // already means the name was cut. A cut name could clash with another one, hence the error.
  if (chars < 0 || static_cast<size_t>(chars) >= size) {
    FREE(text);
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Unable to create unique string",
                            "korvu/core/bmc/sbmc/sbmcUtils", __LINE__);
  }
  auto strings = utils_env_string_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr atom = NodeMgr_find_node(
      nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr);
  FREE(text);
  // The variable is a DOT node with an empty left side around the atom, and this node, not the
  // bare atom, is what gets declared and returned.
  node_ptr var = NodeMgr_find_node(nodes, DOT, nullptr, atom);
  if (!SymbLayer_can_declare_var(layer, var))
    ErrorMgr_error_redefining(node_env_error_mgr(env), var);
  SymbLayer_declare_state_var(layer, var, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  return var;
}

// The counter is shared by the caller across calls and moves on by one each time, which keeps the
// names apart. With *index at 4 the name is #LTL_t4, which then gets the unique id as prefix, and
// *index becomes 5.
node_ptr sbmc_1_fresh_state_var(KorvuEnv_ptr env, SymbLayer_ptr layer, unsigned* index) {
  // Built as a string: a fixed buffer was one byte short for the largest
  // indexes, which stopped the process.
  const std::string name = "#LTL_t" + std::to_string(*index);
  ++*index;
  return sbmc_add_new_state_variable(env, layer, name.c_str());
}

// The caller receives an allocated array of n variables whose names carry consecutive indexes.
node_ptr* sbmc_n_fresh_state_vars(KorvuEnv_ptr env, SymbLayer_ptr layer, const unsigned n,
                                  unsigned* index) {
  node_ptr* vars = ALLOC(node_ptr, n);
  for (unsigned i = 0; i < n; ++i) vars[i] = sbmc_1_fresh_state_var(env, layer, index);
  return vars;
}

// A node of past depth d needs d + 1 variables, one for each depth from 0 to d. The depth 0
// variable goes to its own list and the others to deeper_list.
void sbmc_allocate_trans_vars(KorvuEnv_ptr env, sbmc_node_info* info, SymbLayer_ptr layer,
                              lsList depth0_list, lsList deeper_list, unsigned* index) {
  const unsigned depth = sbmc_node_info_get_past_depth(info);
  node_ptr* vars = sbmc_n_fresh_state_vars(env, layer, depth + 1, index);
  sbmc_node_info_set_past_trans_vars(info, vars);
  lsNewBegin(depth0_list, vars[0], nullptr);
  // Adding at the front reverses the order: for past depth 2, deeper_list begins with the depth 2
  // variable, followed by the depth 1 one.
  for (unsigned d = 1; d <= depth; ++d) lsNewBegin(deeper_list, vars[d], nullptr);
}

void sbmc_print_varmap(KorvuEnv_ptr env, FILE* /*out*/, node_ptr node, sbmc_node_info* info) {
  if (!opt_verbose_level_ge(node_env_options(env), 2) ||
      sbmc_node_info_get_trans_vars(info) == nullptr) {
    return;
  }
  auto logger = node_env_logger(env);
  auto printer = node_env_wff_printer(env);
  // The bound is inclusive, matching the past depth + 1 variables that sbmc_allocate_trans_vars
  // creates.
  for (unsigned d = 0; d <= sbmc_node_info_get_past_depth(info); ++d) {
    Logger_nlog(logger, printer, "[[%N]]^%u = %N;\n", node, d,
                sbmc_node_info_get_trans_vars(info)[d]);
  }
}

// The parameters come as variable, then node, but the text names the node first, so they are
// swapped in the call.
void sbmc_print_Fvarmap(KorvuEnv_ptr env, FILE* /*out*/, node_ptr var, node_ptr node) {
  log_map(env, "<<F %N>> = %N;\n", node, var);
}

void sbmc_print_Gvarmap(KorvuEnv_ptr env, FILE* /*out*/, node_ptr var, node_ptr node) {
  log_map(env, "<<G %N>> = %N;\n", node, var);
}

// Walks the formula depth first with an explicit stack, so nesting depth does not use up the call
// stack. Returns a cons list with each variable once, which the caller releases with free_list; a
// formula without variables gives null.
node_ptr sbmc_find_formula_vars(KorvuEnv_ptr env, node_ptr ltlspec) {
  auto opts = node_env_options(env);
  if (opt_verbose_level_ge(opts, 5)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "Finding vars occurring in %N\n",
                ltlspec);
  }
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr result = nullptr;
  hash_ptr visited = sbmc_set_create();
  Bmc_Stack stack = Bmc_Stack_new_stack(env);
  Bmc_Stack_push(stack, ltlspec);
  while (Bmc_Stack_size(stack) > 0) {
    node_ptr n = Bmc_Stack_top(stack);
    if (n == nullptr) {
      Bmc_Stack_delete(stack);
      sbmc_set_destroy(visited);
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Should not happen", __FILE__,
                              __LINE__);
    }
    // A node can be on the stack more than once, because it is marked only when finished. For p &
    // p the atom is pushed twice; the second copy is dropped here, otherwise p would be listed
    // twice.
    if (sbmc_set_is_in(visited, n)) {
      Bmc_Stack_pop(stack);
      continue;
    }
    switch (node_get_type(n)) {
      case ATOM:
      case DOT:
      case BIT:
      case ARRAY:
        // Variables are leaves: an ARRAY, BIT or DOT node is taken whole and its children are not
        // searched. The fall through shares the pop and the marking with the constants.
        result = NodeMgr_cons(nodes, n, result);
        [[fallthrough]];
      case TRUE:
      case FALSE:
        Bmc_Stack_pop(stack);
        sbmc_set_insert(visited, n);
        break;
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
      case S:
      case U:
      case T:
      case V: {
        // An operator stays on the stack until both operands are visited, so it is met again after
        // them. In p & q the right side is pushed last and handled first; as results are put at
        // the front, the list reads p, q.
        bool pending = false;
        if (!sbmc_set_is_in(visited, car(n))) Bmc_Stack_push(stack, car(n)), pending = true;
        if (!sbmc_set_is_in(visited, cdr(n))) Bmc_Stack_push(stack, cdr(n)), pending = true;
        if (!pending) {
          Bmc_Stack_pop(stack);
          sbmc_set_insert(visited, n);
        }
        break;
      }
      case NOT:
      case X:
      case G:
      case F:
      case Y:
      case Z:
      case H:
      case O:
        if (!sbmc_set_is_in(visited, car(n))) {
          Bmc_Stack_push(stack, car(n));
        } else {
          Bmc_Stack_pop(stack);
          sbmc_set_insert(visited, n);
        }
        break;
      default: {
        // The stack and the set are released before the error is raised, as the normal cleanup
        // below is not reached from here.
        Bmc_Stack_delete(stack);
        sbmc_set_destroy(visited);
        auto streams = node_env_streams(env);
        StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N", n);
        ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Something not implemented",
                                __FILE__, __LINE__);
      }
    }
  }
  Bmc_Stack_delete(stack);
  sbmc_set_destroy(visited);
  return result;
}

// Sorts the formula's variables into state and input lists and derives the simple path variables
// from them. trans_state_vars must be filled beforehand, since it is copied into that last list.
void sbmc_find_relevant_vars(state_vars_struct_ptr svs, BeFsm_ptr be_fsm, node_ptr ltlspec) {
  KorvuEnv_ptr env = svs->env;
  // Iterates over the addresses of the fields, so that a non-empty list can be replaced in the
  // structure itself. This lets the function run again for another formula without keeping old
  // entries.
  for (lsList* field :
       {&svs->formula_state_vars, &svs->formula_input_vars, &svs->simple_path_system_vars}) {
    if (lsLength(*field) == 0) continue;
    lsDestroy(*field, nullptr);
    *field = lsCreate();
  }
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(BeFsm_get_be_encoding(be_fsm)));
  node_ptr vars = sbmc_find_formula_vars(env, ltlspec);
  for (node_ptr l = vars; l != nullptr; l = cdr(l)) {
    node_ptr var = car(l);
    if (SymbTable_is_symbol_state_var(st, var)) {
      lsNewEnd(svs->formula_state_vars, var, nullptr);
    } else if (SymbTable_is_symbol_input_var(st, var)) {
      // Frozen variables pass the next test without being stored: their value does not change
      // along a path, so they cannot tell two states apart.
      lsNewEnd(svs->formula_input_vars, var, nullptr);
    } else if (!SymbTable_is_symbol_frozen_var(st, var)) {
      free_list(node_env_node_mgr(env), vars);
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "%s:%d: Unknown variable type (nor state nor input nor frozen)",
                              __FILE__, __LINE__);
    }
  }
  free_list(node_env_node_mgr(env), vars);
  // Working on a copy keeps trans_state_vars unchanged while the formula's variables are appended.
  // A variable already there is not added a second time.
  lsList system = list_copy(svs->trans_state_vars);
  append_new(system, svs->formula_state_vars);
  append_new(system, svs->formula_input_vars);
  lsDestroy(svs->simple_path_system_vars, nullptr);
  svs->simple_path_system_vars = system;
}

// Returns null after printing an error if the configured solver cannot be created, so callers must
// test the result before use.
sbmc_MetaSolver* sbmc_MS_create(BeEnc_ptr be_enc) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  const char* name = get_sat_solver(node_env_options(env));
  SatIncSolver_ptr solver = Sat_CreateIncSolver(env, name);
  if (solver == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Incremental sat solver '%s' is not available.\n",
                          name);
    return nullptr;
  }
  auto ms = ALLOC(sbmc_MetaSolver, 1);
  ms->be_enc = be_enc;
  ms->in_volatile = false;
  ms->solver = solver;
  ms->permanent_group = SatSolver_get_permanent_group(SAT_SOLVER(solver));
  // The permanent group constant serves here as the mark for no open volatile group; the other
  // group functions test for it.
  ms->volatile_group = SAT_SOLVER_PERMANENT_GROUP;
  return ms;
}

void sbmc_MS_destroy(sbmc_MetaSolver* ms) {
  SatIncSolver_destroy(ms->solver);
  FREE(ms);
}

// Opens the group without directing constraints to it: in_volatile is left as it was, so a switch
// is still needed unless the flag is already set.
void sbmc_MS_create_volatile_group(sbmc_MetaSolver* ms) {
  // A volatile group left open would constrain every later solve: drop it.
  if (ms->volatile_group != SAT_SOLVER_PERMANENT_GROUP) {
    SatIncSolver_destroy_group(ms->solver, ms->volatile_group);
  }
  ms->volatile_group = SatIncSolver_create_group(ms->solver);
}

// Discards the temporary constraints along with their group. Clearing in_volatile sends later
// constraints to the permanent group; with no group open, just the flag changes.
void sbmc_MS_destroy_volatile_group(sbmc_MetaSolver* ms) {
  if (ms->volatile_group != SAT_SOLVER_PERMANENT_GROUP) {
    SatIncSolver_destroy_group(ms->solver, ms->volatile_group);
  }
  ms->volatile_group = SAT_SOLVER_PERMANENT_GROUP;
  ms->in_volatile = false;
}

void sbmc_MS_switch_to_volatile_group(sbmc_MetaSolver* ms) {
  ms->in_volatile = true;
}

// Redirects new constraints only. The volatile group stays open and its clauses still take part in
// each solve, unlike after sbmc_MS_goto_permanent_group.
void sbmc_MS_switch_to_permanent_group(sbmc_MetaSolver* ms) {
  ms->in_volatile = false;
}

// Starts a new set of temporary constraints; those of a volatile group still open are lost.
void sbmc_MS_goto_volatile_group(sbmc_MetaSolver* ms) {
  sbmc_MS_create_volatile_group(ms);
  sbmc_MS_switch_to_volatile_group(ms);
}

// Destroying the volatile group also resets the flag, so no separate switch is needed.
void sbmc_MS_goto_permanent_group(sbmc_MetaSolver* ms) {
  sbmc_MS_destroy_volatile_group(ms);
}

void sbmc_MS_force_true(sbmc_MetaSolver* ms, be_ptr be_constraint, int cnf_algorithm) {
  // Without an open volatile group the clauses go to the permanent one
  // rather than to a group that does not exist.
  const bool to_volatile = ms->in_volatile && ms->volatile_group != SAT_SOLVER_PERMANENT_GROUP;
  Bmc_Utils_add_be_into_inc_solver_positively(
      ms->solver, to_volatile ? ms->volatile_group : ms->permanent_group, be_constraint, ms->be_enc,
      cnf_algorithm);
}

void sbmc_MS_force_constraint_list(sbmc_MetaSolver* ms, lsList constraints, int cnf_algorithm) {
  // One conversion of the conjunction: each conversion has a fixed cost
  // that would dominate the many small constraints of the tableau. The
  // conjunction is balanced, so that its depth stays logarithmic.
  Be_Manager_ptr be = BeEnc_get_be_manager(ms->be_enc);
  std::vector<be_ptr> parts;
  lsGen gen = lsStart(constraints);
  for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) parts.push_back(static_cast<be_ptr>(c));
  lsFinish(gen);
  // Without constraints there is no parts[0] to assert, and nothing is sent to the solver.
  if (parts.empty()) return;
  // Each round joins neighbours in place and carries an odd last one over. Five parts become 01,
  // 23, 4, then 0123, 4, then one conjunction. Slot i is written after slots 2i and 2i + 1 are
  // read, so no operand still needed is overwritten.
  for (size_t n = parts.size(); n > 1; n = (n + 1) / 2) {
    for (size_t i = 0; i < n / 2; ++i) parts[i] = Be_And(be, parts[2 * i], parts[2 * i + 1]);
    if (n % 2 == 1) parts[n / 2] = parts[n - 1];
  }
  sbmc_MS_force_true(ms, parts[0], cnf_algorithm);
}

// Solves with the clauses of all groups, so an open volatile group counts even after switching
// back to the permanent one.
SatSolverResult sbmc_MS_solve(sbmc_MetaSolver* ms) {
  return SatSolver_solve_all_groups(SAT_SOLVER(ms->solver));
}

// The assumptions hold for this call alone, whereas constraints put in a group last until the
// group is destroyed.
SatSolverResult sbmc_MS_solve_assume(sbmc_MetaSolver* ms, Slist_ptr assumptions) {
  return SatSolver_solve_all_groups_assume(SAT_SOLVER(ms->solver), assumptions);
}

Slist_ptr sbmc_MS_get_conflicts(sbmc_MetaSolver* ms) {
  return SatSolver_get_conflicts(SAT_SOLVER(ms->solver));
}

Slist_ptr sbmc_MS_get_model(sbmc_MetaSolver* ms) {
  return SatSolver_get_model(SAT_SOLVER(ms->solver));
}

SatSolver_ptr sbmc_MS_get_solver(sbmc_MetaSolver* ms) {
  return SAT_SOLVER(ms->solver);
}

// Creates the loop variable in a layer of its own and commits that layer to the encodings. bdd_enc
// may be null, in which case the BDD encoding is left out.
void sbmc_add_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm) {
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(fsm);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  // The layer name is fixed, so a loop variable from an earlier run has to go before the layer can
  // be created again.
  if (KorvuEnv_has_flag(env, kLoopAddedFlag) && KorvuEnv_get_flag(env, kLoopAddedFlag)) {
    sbmc_remove_loop_variable(bdd_enc, fsm);
  }
  SymbLayer_ptr layer = SymbTable_create_layer(st, SBMC_LOOP_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  // The id becomes part of the variable's name, so it is advanced first to set this name apart
  // from the previous run's.
  sbmc_increment_unique_id(env);
  sbmc_loop_var_name_set(env, sbmc_add_new_state_variable(env, layer, "#SBMC_LTL_l"));
  // The Boolean encoding gets the layer before the BE encoding, which is built on top of it;
  // removal goes the opposite way.
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                       SBMC_LOOP_LAYER_NAME);
  BaseEnc_commit_layer(BASE_ENC(be_enc), SBMC_LOOP_LAYER_NAME);
  if (bdd_enc != nullptr) BaseEnc_commit_layer(BASE_ENC(bdd_enc), SBMC_LOOP_LAYER_NAME);
  KorvuEnv_set_flag(env, kLoopAddedFlag, true);
}

// Takes the layer out of the encodings before deleting it from the symbol table. Pass the same
// bdd_enc as when adding: with null the BDD encoding is not touched.
void sbmc_remove_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm) {
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(fsm);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  if (bdd_enc != nullptr) BaseEnc_remove_layer(BASE_ENC(bdd_enc), SBMC_LOOP_LAYER_NAME);
  BaseEnc_remove_layer(BASE_ENC(be_enc), SBMC_LOOP_LAYER_NAME);
  BaseEnc_remove_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                       SBMC_LOOP_LAYER_NAME);
  SymbTable_remove_layer(st, SymbTable_get_layer(st, SBMC_LOOP_LAYER_NAME));
  // From here on sbmc_loop_var_name_get returns null, although the old node is still stored under
  // its key.
  KorvuEnv_set_flag(env, kHasLoopVarFlag, false);
  KorvuEnv_set_flag(env, kLoopAddedFlag, false);
}

node_ptr sbmc_loop_var_name_get(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_flag(env, kHasLoopVarFlag) || !KorvuEnv_get_flag(env, kHasLoopVarFlag)) {
    return nullptr;
  }
  return static_cast<node_ptr>(KorvuEnv_get_value(env, kLoopVarKey));
}

// Passing null forgets the variable by clearing the flag; the stored value is left in place and
// ignored.
void sbmc_loop_var_name_set(KorvuEnv_ptr env, node_ptr n) {
  if (n == nullptr) {
    KorvuEnv_set_flag(env, kHasLoopVarFlag, false);
    return;
  }
  KorvuEnv_set_flag(env, kHasLoopVarFlag, true);
  KorvuEnv_set_or_replace_value(env, kLoopVarKey, n);
}

// Fills the given trace from the solver's current model, so the last solve must have been
// satisfiable. The trace ends up with k + 1 steps, and the same pointer is returned.
Trace_ptr Sbmc_Utils_fill_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver* ms, node_ptr l_var,
                                     const int k, Trace_ptr trace) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
  auto exprs = wff_env_expr_mgr(env);
  // Model position j, at time index j + 2, is step j of the trace.
  std::vector<TraceIter> steps = {Trace_first_iter(trace)};
  for (int j = 0; j < k; ++j) steps.push_back(Trace_append_step(trace));
  // A negative time marks a frozen variable, whose value goes into the first step. Otherwise time
  // 2 is the first step and time k + 2 the last.
  auto step_of = [&](int time) { return time < 0 ? steps[0] : steps[sbmc_model_k(time)]; };

  const int loop_index = BeEnc_name_to_index(be_enc, l_var);
  int loop = -1;
  // The bits of one scalar arrive as separate literals in no assumed order, so they are gathered
  // by scalar and time and decoded after the loop.
  std::map<std::pair<node_ptr, int>, BitValues_ptr> scalars;
  SLIST_FOREACH(sbmc_MS_get_model(ms), it) {
    const int cnf_lit = static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it)));
    if (cnf_lit == 0) continue;
    const int be_lit = Be_CnfLiteral2BeLiteral(be, cnf_lit);
    // A CNF variable with no BE counterpart has nothing to show in the trace.
    if (be_lit == 0) continue;
    const int var_index =
        BeEnc_var_to_index(be_enc, Be_Index2Var(be, Be_BeLiteral2BeIndex(be, be_lit)));
    const bool frozen = BeEnc_is_index_frozen_var(be_enc, var_index);
    int time = BeEnc_is_index_untimed(be_enc, var_index) || frozen
                   ? -1
                   : BeEnc_index_to_time(be_enc, var_index);
    // Drops the L and E states at times 0 and 1 and all beyond the bound. Untimed variables that
    // are not frozen carry -1 and are dropped too.
    if (!frozen && (time < 2 || time > k + 2)) continue;
    if (BeEnc_is_index_input_var(be_enc, var_index)) {
      // The input read at position j leads into position j + 1.
      if (time - 1 > k) continue;
      ++time;
    }
    const int untimed = BeEnc_index_to_untimed_index(be_enc, var_index);
    const bool positive = Be_BeLiteral_IsSignPositive(be, be_lit);
    if (untimed == loop_index) {
      // The time at which the loop variable is true gives the loop position: true at time 4 sets
      // loop to 2. The variable itself is kept out of the trace.
      if (positive) loop = static_cast<int>(sbmc_model_k(time));
      continue;
    }
    node_ptr name = BeEnc_index_to_name(be_enc, untimed);
    if (BoolEnc_is_var_bit(bool_enc, name)) {
      node_ptr scalar = BoolEnc_get_scalar_var_from_bit(bool_enc, name);
      BitValues_ptr& bits = scalars[{scalar, time}];
      if (bits == nullptr) bits = BitValues_create(bool_enc, scalar);
      BitValues_set(bits, BoolEnc_get_index_from_bit(bool_enc, name),
                    positive ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
    } else if (Trace_symbol_in_language(trace, name)) {
      Trace_step_put_value(trace, step_of(time), name,
                           positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
    }
  }
  for (auto& [key, bits] : scalars) {
    if (Trace_symbol_in_language(trace, key.first)) {
      Trace_step_put_value(trace, step_of(key.second), key.first,
                           BoolEnc_get_value_from_var_bits(bool_enc, bits));
    }
    // Released for each entry, including scalars that the trace's language leaves out.
    BitValues_destroy(bits);
  }
  // Values are completed before the trace is frozen, while the loopback is marked afterwards.
  bmc_trace_utils_complete_trace(trace, bool_enc);
  Trace_freeze(trace);
  // No true loop variable within the bound means a finite path without a loop.
  if (loop < 0) {
    StreamMgr_print_output(node_env_streams(env), "   the execution has no loop\n");
  } else {
    // With loop = 2 and k = 4 the message names states 2 and 5: counted from 1, these are
    // positions 1 and 4, which hold the same state.
    StreamMgr_print_output(node_env_streams(env),
                           "   the loop starts at state %d (that is redundantly printed also as "
                           "state %d)\n",
                           loop, k + 1);
    // State loop (counted from 1) is position loop - 1, equal to position k.
    TraceIter target = Trace_ith_iter(trace, static_cast<unsigned>(loop));
    if (target != nullptr) Trace_step_force_loopback(trace, target);
  }
  return trace;
}

// Needs the same satisfiable solver state as Sbmc_Utils_fill_cntexample, which does the filling;
// symbols sets what the new trace may show.
Trace_ptr Sbmc_Utils_generate_cntexample(BeEnc_ptr be_enc, sbmc_MetaSolver* ms, node_ptr l_var,
                                         const int k, const char* trace_name,
                                         NodeList_ptr symbols) {
  Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(be_enc)), trace_name,
                                 TRACE_TYPE_CNTEXAMPLE, symbols, false);
  return Sbmc_Utils_fill_cntexample(be_enc, ms, l_var, k, trace);
}

Trace_ptr Sbmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr tm,
                                                   sbmc_MetaSolver* ms, node_ptr l_var, const int k,
                                                   const char* trace_name, NodeList_ptr symbols) {
  // Building the trace already prints the loop message, so that appears ahead of the heading
  // below.
  Trace_ptr trace = Sbmc_Utils_generate_cntexample(be_enc, ms, l_var, k, trace_name, symbols);
  StreamMgr_print_output(node_env_streams(sbmc_enc_env(be_enc)),
                         "-- as demonstrated by the following execution sequence\n");
  // The plugin call is given no pointer to this trace, so it can reach it only through the
  // manager; registration must therefore come first.
  TraceMgr_register_trace(tm, trace);
  TraceMgr_execute_plugin(tm, nullptr, -1, -1);
  return trace;
}
