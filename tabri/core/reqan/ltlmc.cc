#include "tabri/core/reqan/ltlmc.h"

#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcTableauLTLformula.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

void Ltlmc_init(KorvuEnv_ptr) {}
void Ltlmc_quit(KorvuEnv_ptr) {}

namespace {

// Every value of the trace at the time its step gives it: at the first
// step the states at time 0 and no inputs; at step h (from 1) the states
// at h - 1 and the inputs, which lead into the step, at h - 2. The values
// of the uninterpreted functions hold along the whole trace: they come
// first, untimed, for the functions the property's table knows. steps
// lists the trace's steps in the order the path takes them.
node_ptr trace_constraint(KorvuEnv_ptr env, SymbTable_ptr st, Trace_ptr trace,
                          const std::vector<TraceIter>& steps) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  node_ptr constraint = ExprMgr_true(mgr);
  NodeList_ptr rigid = Trace_rigidfunctions_get_values(trace);
  for (ListIter_ptr it = NodeList_get_first_iter(rigid); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr equality = NodeList_get_elem_at(rigid, it);
    if (node_get_type(equality) == EQUAL && !SymbTable_is_symbol_function(st, car(car(equality)))) {
      continue;
    }
    constraint = ExprMgr_and(mgr, constraint, equality);
  }
  NodeList_destroy(rigid);
  int h = 1;
  for (TraceIter step : steps) {
    TraceStepIter iter;
    Trace_step_iter(&iter, trace, step, h == 1 ? TRACE_ITER_SF_VARS : TRACE_ITER_ALL);
    node_ptr symbol = nullptr;
    node_ptr value = nullptr;
    while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
      if (!SymbTable_is_symbol_declared(st, symbol) || !SymbTable_is_symbol_var(st, symbol)) {
        continue;
      }
      const bool input = SymbTable_is_symbol_input_var(st, symbol);
      if (h == 1 && input) continue;
      const int time = input ? h - 2 : h - 1;
      node_ptr atom = SymbTable_is_symbol_bool_var(st, symbol)
                          ? ExprMgr_iff(mgr, symbol, value)
                          : ExprMgr_equal(mgr, symbol, value, st);
      constraint = ExprMgr_and(mgr, constraint, BroxBmc_untimed_expr_to_time(mgr, atom, time));
    }
    ++h;
  }
  return constraint;
}

// The steps of the trace as the path of the check takes them, and its
// length and loopback. A monitor variable holds what next() read across
// the step into its state, so at the loopback it remembers the step from
// before the loop, and at the end the one from the loop's last state: with
// the loop taken once more, the loopback comes after a pass of the loop
// too, where both remember the same step (next() does not nest, so one
// step is all a monitor remembers). Without monitors, or without a loop,
// the trace as it is.
std::vector<TraceIter> path_steps(Trace_ptr trace, bool monitors, int* k, int* loopback) {
  std::vector<TraceIter> steps;
  for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    steps.push_back(step);
  }
  const int l = *loopback;
  if (!monitors || l < 0 || l >= *k || static_cast<int>(steps.size()) != *k + 1) return steps;
  for (int i = l + 1; i <= *k; ++i) steps.push_back(steps[i]);
  *loopback = *k;
  *k += *k - l;
  return steps;
}

// Whether the trace's table declares every symbol of the property's
// language as the language does. The bits of the language's Boolean
// encoding are left out: they stand for its scalar variables, which are
// tested themselves, and the table of a trace made by another encoding (the
// BDD engine's in hybrid time) has no bits of its own.
bool language_included(SymbTable_ptr language, SymbTable_ptr trace_table) {
  SymbTableIter iter;
  for (SymbTable_gen_iter(language, &iter, STT_ALL); !SymbTable_iter_is_end(language, &iter);
       SymbTable_iter_next(language, &iter)) {
    node_ptr symbol = SymbTable_iter_get_symbol(language, &iter);
    if (node_get_type(symbol) == BIT) continue;
    if (!SymbTable_declares_alike(language, trace_table, symbol)) return false;
  }
  return true;
}

// The problem: satisfiable exactly when the property holds on the trace.
// *lasso is the same problem for the property TRUE: satisfiable exactly
// when the trace is a lasso of that loopback at all.
node_ptr generate_problem(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr property, Trace_ptr trace,
                          int loopback, BroxInvarCheck* check, node_ptr* lasso) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  const int k = static_cast<int>(Trace_get_length(trace));
  // Every symbol of the property must have its meaning in the trace: the
  // trace constraint names the trace's symbols as the property's table
  // declares them.
  SymbTable_ptr language = SexpFsm_get_symb_table(Prop_compute_ground_sexp_fsm(env, property));
  if (!language_included(language, Trace_get_symb_table(trace))) {
    StreamMgr_print_error(node_env_streams(env),
                          "%s: the language of the property is not a subset of the language of "
                          "the trace\n",
                          "ltlmc_create_filtered_trace");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  const bool monitors = Prop_needs_rewriting(st, property);
  int length = k;
  const std::vector<TraceIter> steps = path_steps(trace, monitors, &length, &loopback);
  brox_invar_check_start(env, property, enc, nullptr, check);
  node_ptr problem = nullptr;
  brox_invar_check_guarded(check, [&] {
    BroxEnc_reset_assertions(enc);
    node_ptr wff = brox_bmc_make_nnf(st, check->invariant);
    node_ptr tableau = BroxBmc_Tableau_GetLtlTableau(check->fsm, enc, wff, length, loopback);
    // Monitor variables follow the trace along the machine's own path.
    node_ptr path =
        monitors ? BroxBmc_Model_GetPathWithInit(enc, check->fsm, length) : ExprMgr_true(mgr);
    node_ptr values = ExprMgr_and(mgr, trace_constraint(env, st, trace, steps), path);
    problem = ExprMgr_and(mgr, tableau, values);
    *lasso = ExprMgr_and(
        mgr, BroxBmc_Tableau_GetLtlTableau(check->fsm, enc, ExprMgr_true(mgr), length, loopback),
        values);
  });
  return problem;
}

int solve_smt(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr problem) {
  BroxEnc_push_backtrack_point(enc);
  const int asserted = BroxEnc_assert_expr(enc, problem);
  const int answer = asserted < 0 ? asserted : BroxEnc_solve(enc);
  BroxEnc_pop_backtrack_point(enc);
  if (answer == 0) return 1;
  if (answer == 1) return 0;
  ErrorMgr_internal_error(node_env_error_mgr(env), "Unexpected result from Quendle (%d)", answer);
}

void commit_all_layers(BaseEnc_ptr enc, SymbTable_ptr st) {
  NodeList_ptr layers = SymbTable_get_layers(st);
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    const char* name =
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
    if (!BaseEnc_layer_occurs(enc, name)) BaseEnc_commit_layer(enc, name);
  }
}

// The circuit conversion memoises its results in the symbol table, by
// expression: a temporary circuit encoding leaves them pointing into its
// freed manager, so they go with it.
void forget_conversions(SymbTable_ptr st) {
  clear_assoc(SymbTable_get_handled_hash_ptr(st, "bcbh", nullptr, nullptr, nullptr, nullptr,
                                             SymbTable_clear_handled_remove_action_hash, nullptr));
}

int solve_sat(KorvuEnv_ptr env, BddEnc_ptr bdd_enc, node_ptr problem) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bdd_enc));
  BoolEnc_ptr bool_enc = nullptr;
  BeEnc_ptr be_enc = nullptr;
  SatSolver_ptr solver = nullptr;
  struct Release {
    SymbTable_ptr st;
    BoolEnc_ptr* bool_enc;
    BeEnc_ptr* be_enc;
    SatSolver_ptr* solver;
    ~Release() {
      if (*solver != nullptr) SatSolver_destroy(*solver);
      if (*be_enc != nullptr) {
        BeEnc_destroy(*be_enc);
        forget_conversions(st);
      }
      if (*bool_enc != nullptr) BoolEnc_destroy(*bool_enc);
    }
  } release{st, &bool_enc, &be_enc, &solver};
  bool_enc = BoolEnc_create(st);
  commit_all_layers(BASE_ENC(bool_enc), st);
  be_enc = BeEnc_create(st, bool_enc);
  commit_all_layers(BASE_ENC(be_enc), st);
  OptsHandler_ptr opts = node_env_options(env);
  const char* name = get_sat_solver(opts);
  solver = Sat_CreateNonIncSolver(env, name);
  if (solver == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Solver '%s' is not available.", name);
  }
  forget_conversions(st);
  be_ptr be = Bmc_Conv_Bexp2Be(be_enc, Compile_detexpr2bexpr(bdd_enc, problem));
  Be_Cnf_ptr cnf =
      Be_ConvertToCnf(BeEnc_get_be_manager(be_enc), be, 1, get_rbc2cnf_algorithm(opts));
  SatSolverGroup group = SatSolver_get_permanent_group(solver);
  SatSolver_add(solver, cnf, group);
  SatSolver_set_polarity(solver, cnf, 1, group);
  const SatSolverResult answer = SatSolver_solve_all_groups(solver);
  Be_Cnf_Delete(cnf);
  if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) return 1;
  if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) return 0;
  ErrorMgr_internal_error(node_env_error_mgr(env), "Sat solver failed");
}

int check_on_trace(KorvuEnv_ptr env, Prop_ptr property, Trace_ptr trace, int loopback,
                   bool use_smt) {
  BddEnc_ptr bdd_enc = enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc);
  BroxInvarCheck check;
  int result = -1;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr lasso = nullptr;
    node_ptr problem = generate_problem(env, enc, property, trace, loopback, &check, &lasso);
    auto solve = [&](node_ptr p) {
      return use_smt ? solve_smt(env, enc, p) : solve_sat(env, bdd_enc, p);
    };
    result = solve(problem);
    // A trace whose values do not repeat at the loopback (the time of a
    // k-zeno counterexample grows along its loop) satisfies no formula,
    // not even TRUE: no answer can be given on it.
    if (result == 1 && solve(lasso) == 1) {
      StreamMgr_print_error(node_env_streams(env),
                            "Error: the trace \"%d\" does not come back to its values at "
                            "loopback \"%d\": no LTL formula can be checked on it.\n",
                            Trace_get_id(trace), loopback);
      result = -1;
    }
  });
  brox_invar_check_close(&check);
  BroxEnc_destroy(enc);
  return done ? result : -1;
}

}  // namespace

int Ltlmc_check_ltlspec_on_trace(KorvuEnv_ptr env, Prop_ptr property, Trace_ptr trace, int loopback,
                                 bool use_smt) {
  StreamMgr_ptr streams = node_env_streams(env);
  int result = -1;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr formula = Prop_get_expr_core(property);
    if (!Brox_Bmc_Utils_is_pure_future(formula) ||
        opt_bmc_force_pltl_tableau(node_env_options(env))) {
      StreamMgr_nprint_error(streams, node_env_wff_printer(env),
                             "Error: past operators are currently unsupported.Skipping property "
                             "%N.\n",
                             formula);
      return;
    }
    result = check_on_trace(env, property, trace, loopback, use_smt);
    if (result == 1) {
      StreamMgr_nprint_output(streams, node_env_wff_printer(env),
                              "The property %N is not satisfied on trace \"%d\".\n", formula,
                              Trace_get_id(trace));
    } else if (result == 0) {
      StreamMgr_nprint_output(streams, node_env_wff_printer(env),
                              "The property %N is satisfied on trace \"%d\".\n", formula,
                              Trace_get_id(trace));
    }
  });
  return done ? result : -1;
}
