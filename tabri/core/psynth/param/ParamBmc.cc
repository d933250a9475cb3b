#include "tabri/core/psynth/param/ParamBmc.h"

#include <algorithm>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/ic3/ic3Quorvex.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

namespace {

node_ptr path_cube(KorvuEnv_ptr env, Trace_ptr trace, Olist_ptr params, int monotonicity) {
  const TraceIter first = Trace_first_iter(trace);
  return param_cube_of_values(env, params, monotonicity, [&](node_ptr param) {
    return Trace_step_get_value(trace, first, param);
  });
}

be_ptr timed(BeEnc_ptr enc, BddEnc_ptr bdd, node_ptr expr, int time) {
  return BeEnc_untimed_expr_to_timed(enc, Bmc_Conv_Bexp2Be(enc, Compile_detexpr2bexpr(bdd, expr)),
                                     time);
}

}  // namespace

node_ptr param_cube_of_values(KorvuEnv_ptr env, Olist_ptr params, int monotonicity,
                              const std::function<node_ptr(node_ptr)>& value_of) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  auto* st = compile_env_symb_table(env);
  node_ptr cube = ExprMgr_true(em);
  OLIST_FOREACH(params, it) {
    auto* param = static_cast<node_ptr>(Oiter_element(it));
    node_ptr value = value_of(param);
    if (value == nullptr) continue;
    const bool boolean = SymbType_is_boolean(SymbTable_get_var_type(st, param));
    node_ptr literal = nullptr;
    if (monotonicity == PARAM_MONOTONICITY_NONE) {
      literal = !boolean                     ? ExprMgr_equal(em, param, value, st)
                : ExprMgr_is_true(em, value) ? param
                                             : ExprMgr_not(em, param);
    } else if (monotonicity == PARAM_MONOTONICITY_POSITIVE && ExprMgr_is_true(em, value)) {
      literal = param;
    } else if (monotonicity == PARAM_MONOTONICITY_NEGATIVE && ExprMgr_is_false(em, value)) {
      literal = ExprMgr_not(em, param);
    }
    if (literal != nullptr) cube = ExprMgr_and(em, cube, literal);
  }
  return cube;
}

node_ptr param_bmc_incr(KorvuEnv_ptr env, Prop_ptr prop, int monotonicity, int lower, int k,
                        NodeList_ptr blocked, Olist_ptr params, bool stop_at_first) {
  OptsHandler_ptr opts = node_env_options(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  BddEnc_ptr bdd = enc_env_bdd_encoder(env);
  const int loop = Bmc_Utils_GetAllLoopbacks();
  // An invariant is searched as the LTL formula G of it.
  Prop_ptr copy =
      Prop_get_type(prop) == Prop_Invar
          ? Prop_create_partial(env, Wff_make_globally(nodes, Prop_get_expr_core(prop)), Prop_Ltl)
          : Prop_copy(prop);
  if (Prop_get_type(prop) == Prop_Invar) {
    Prop_set_be_fsm(copy, Prop_get_be_fsm(prop));
    Prop_set_scalar_sexp_fsm(copy, Prop_get_scalar_sexp_fsm(prop));
    Prop_set_bool_sexp_fsm(copy, Prop_get_bool_sexp_fsm(prop));
  }
  if (Prop_get_be_fsm(copy) == nullptr) Prop_compute_ground_be_fsm(env, copy);
  Prop_Rewriter_ptr rewriter = Prop_Rewriter_create(env, copy, 1, 0, FSM_TYPE_BE, bdd);
  Prop_Rewriter_make_monitor_vars_visible(rewriter);
  Prop_Rewriter_initialize_monitor_vars_to_false(rewriter);
  SatIncSolver_ptr solver = nullptr;
  auto cleanup = [&] {
    if (solver != nullptr) SatIncSolver_destroy(solver);
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
    Prop_destroy(copy);
  };
  node_ptr result = ExprMgr_false(em);
  try {
    Prop_ptr checked = Prop_Rewriter_rewrite(rewriter);
    BeFsm_ptr fsm = Prop_get_be_fsm(checked);
    if (fsm == nullptr) fsm = fsm_env_be_fsm(env);
    if (fsm == nullptr)
      ErrorMgr_rpterr(node_env_error_mgr(env), "The BMC model must be built before.");
    BeEnc_ptr enc = BeFsm_get_be_encoding(fsm);
    node_ptr formula =
        Wff2Nnf(env, Wff_make_not(nodes, Compile_detexpr2bexpr(bdd, Prop_get_expr_core(checked))));
    solver = Sat_CreateIncSolver(env, get_sat_solver(opts));
    if (solver == nullptr) {
      StreamMgr_print_error(node_env_streams(env),
                            "Incremental sat solver '%s' is not available.\n",
                            get_sat_solver(opts));
      cleanup();
      return result;
    }
    const int cnf_alg = get_rbc2cnf_algorithm(opts);
    const SatSolverGroup permanent = SatSolver_get_permanent_group(SAT_SOLVER(solver));
    be_ptr init = Bmc_Model_GetInit0(fsm);
    Bmc_Utils_add_be_into_inc_solver_positively(solver, permanent, init, enc, cnf_alg);
    NodeList_ptr symbols = NodeList_create();
    OLIST_FOREACH(params, it) NodeList_append(symbols, static_cast<node_ptr>(Oiter_element(it)));
    int unrolled = 0;
    bool done = false;
    for (int e = lower; e <= k && !done; ++e) {
      Logger_vlog(node_env_logger(env), opts, 1,
                  "\nGenerating problem with bound %d, all possible loopbacks...\n", e);
      if (unrolled < e) {
        Bmc_Utils_add_be_into_inc_solver_positively(
            solver, permanent, Bmc_Model_GetUnrolling(fsm, unrolled, e), enc, cnf_alg);
        unrolled = e;
      }
      const int l = Bmc_Utils_RelLoop2AbsLoop(loop, e);
      be_ptr tableau = Bmc_Tableau_GetLtlTableau(fsm, formula, e, l);
      for (;;) {
        const SatSolverGroup group = SatIncSolver_create_group(solver);
        Bmc_Utils_add_be_into_inc_solver_positively(solver, group, tableau, enc, cnf_alg);
        NODE_LIST_FOREACH(blocked, b) {
          Bmc_Utils_add_be_into_inc_solver_positively(
              solver, group, timed(enc, bdd, NodeList_get_elem_at(blocked, b), e), enc, cnf_alg);
        }
        const SatSolverResult answer = SatSolver_solve_all_groups(SAT_SOLVER(solver));
        if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
          SatIncSolver_destroy_group(solver, group);
          break;
        }
        if (answer != SAT_SOLVER_SATISFIABLE_PROBLEM) {
          SatIncSolver_destroy_group(solver, group);
          NodeList_destroy(symbols);
          Bmc_Utils_solver_failure(env, answer, "Bmc_GenSolveLtl: Unexpected value in sat result");
        }
        Trace_ptr trace = Bmc_Utils_generate_cntexample(
            enc, SAT_SOLVER(solver), Be_And(BeEnc_get_be_manager(enc), init, tableau), e,
            "Parameter counterexample", symbols);
        node_ptr cube = path_cube(env, trace, params, monotonicity);
        Trace_destroy(trace);
        SatIncSolver_destroy_group(solver, group);
        Prop_set_status(checked, Prop_False);
        result = ExprMgr_or(em, result, cube);
        if (stop_at_first || ExprMgr_is_true(em, cube)) {
          done = true;
          break;
        }
        NodeList_append(blocked, ExprMgr_not(em, cube));
      }
    }
    NodeList_destroy(symbols);
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
  return result;
}

namespace {

// Runs check with the output silenced below verbose level 1.
template <typename Check>
void quietly(KorvuEnv_ptr env, Check&& check) {
  StreamMgr_ptr streams = node_env_streams(env);
  const bool quiet = get_verbose_level(node_env_options(env)) < 1;
  FILE* out = quiet ? StreamMgr_reset_output_stream(streams) : nullptr;
  FILE* err = quiet ? StreamMgr_reset_error_stream(streams) : nullptr;
  auto restore = [&] {
    if (!quiet) return;
    StreamMgr_set_output_stream(streams, out);
    StreamMgr_set_error_stream(streams, err);
  };
  try {
    check();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

bool check_compleness_with_ic3(KorvuEnv_ptr env, node_ptr bad, Prop_ptr prop, bool use_smt) {
  // Parameters are frozen: the property on the model restricted to the
  // values outside the bad region is the property under their assumption.
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr claim = ExprMgr_implies(em, ExprMgr_not(em, bad), Prop_get_expr_core(prop));
  const bool invariant = use_smt && Prop_get_type(prop) == Prop_Invar;
  Prop_ptr check = Prop_create_partial(env, claim, invariant ? Prop_Invar : Prop_Ltl);
  Prop_set_environment_fsms(env, check);
  int failed = 0;
  try {
    quietly(env, [&] {
      if (use_smt) {
        Ic3BroxOpts opts;
        if (invariant) {
          Ic3_broxic3_opts_init_invar(&opts, env);
        } else {
          Ic3_broxic3_opts_init_ltl(&opts, env);
        }
        opts.compute_cex = false;
        failed = invariant ? Ic3_smt_check_invar_property(env, check, &opts, nullptr, nullptr)
                           : Ic3_smt_check_ltl_property(env, check, &opts, nullptr, nullptr);
        return;
      }
      Ic3QuorvexOpts opts;
      Ic3_quorvex_opts_init_ltl(&opts, env);
      opts.compute_cex = false;
      opts.preprocess_level = 1;
      Ic3_aiger_check_ltl_property_lib(env, check, &opts, enc_env_bdd_encoder(env));
    });
  } catch (...) {
    Prop_destroy(check);
    throw;
  }
  const Prop_Status status = Prop_get_status(check);
  Prop_destroy(check);
  // Raising the bound cannot help a check that gave no answer.
  if (failed != 0 || status == Prop_Unchecked) {
    ErrorMgr_rpterr(node_env_error_mgr(env),
                    "Parameter Synthesis: the completeness check gave no answer\n");
  }
  return status == Prop_True;
}

// The nested disjunctions (or conjunctions) of an expression, left first,
// prepended in reverse onto list.
node_ptr operands(node_ptr e, int kind, NodeMgr_ptr nodes, node_ptr list) {
  if (e != nullptr && node_get_type(e) == kind) {
    return operands(cdr(e), kind, nodes, operands(car(e), kind, nodes, list));
  }
  return NodeMgr_cons(nodes, e, list);
}

// Each cube of the cubes found, as the list of its literals, to the region
// callback; false when the callback stops the run.
bool forward_cubes(KorvuEnv_ptr env, node_ptr found, const ParamRegionConfig& config) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr cubes = reverse(operands(Wff2Nnf(env, found), OR, nodes, new_list()));
  bool go_on = true;
  for (node_ptr c = cubes; c != nullptr && go_on; c = cdr(c)) {
    node_ptr literals = reverse(operands(car(c), AND, nodes, new_list()));
    go_on = config.region_callback(literals, config.callback_data);
    free_list(nodes, literals);
  }
  free_list(nodes, cubes);
  return go_on;
}

// One search from lower to *k by the property's kind; the SMT LTL search
// may end early and lower *k.
node_ptr search(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params, int monotonicity, int lower,
                int* k, NodeList_ptr blocked, bool use_smt) {
  if (!use_smt) return param_bmc_incr(env, prop, monotonicity, lower, *k, blocked, params, false);
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  if (Prop_get_type(prop) == Prop_Invar) {
    return param_brox_bmc_invar(env, enc, blocked, prop, monotonicity, lower, *k, params, false);
  }
  return param_brox_sbmc_zigzag_incr(env, enc, prop, monotonicity, k, blocked, false, true, params);
}

node_ptr param_compute_region_bmc_int(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params, int k0,
                                      bool completeness_check, bool use_smt,
                                      ParamRegionConfig config) {
  if (!config.universal || !config.allow_bmc) UTIL_REACHED_INVALID_CODE();
  if (use_smt && Brox_get_brox_encoding(env) == nullptr) {
    ErrorMgr_rpterr(node_env_error_mgr(env), "The SMT encoding must be built before.");
  }
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  const bool marks = get_verbose_level(opts) == 0;
  Prop_ptr copy = Prop_copy(prop);
  if (Prop_get_scalar_sexp_fsm(copy) == nullptr) Prop_set_environment_fsms(env, copy);
  if (use_smt) BroxEnc_reset_assertions(Brox_get_brox_encoding(env));
  NodeList_ptr blocked = NodeList_create();
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr bad = ExprMgr_false(em);
  int k = k0;
  int lower = 0;
  // The smallest bound a search reached: a raised bound searches from it.
  int min_reached = k0;
  if (marks) StreamMgr_print_output(streams, "[");
  try {
    for (;;) {
      Prop_set_status(copy, Prop_Unchecked);
      int reached = k;
      node_ptr found =
          search(env, copy, params, config.monotonicity, lower, &reached, blocked, use_smt);
      min_reached = std::min(min_reached, reached);
      bad = ExprMgr_or(em, bad, found);
      if (config.region_callback != nullptr && !ExprMgr_is_false(em, found) &&
          !forward_cubes(env, found, config)) {
        break;
      }
      if (!completeness_check) break;
      if (marks) StreamMgr_print_output(streams, "(C)");
      if (check_compleness_with_ic3(env, bad, copy, use_smt)) {
        Logger_vlog(node_env_logger(env), opts, 1, "\nPARAM-LTL: No more solutions.\n");
        break;
      }
      // Bad values may have longer counterexamples than the bound.
      const int next = k + 3;
      if (marks) StreamMgr_print_output(streams, "+\n>>[k%d]: ", next);
      Logger_vlog(node_env_logger(env), opts, 1,
                  "\nPARAM-LTL: Uncomplete results, increasing K to %d.\n", next);
      lower = min_reached;
      k = next;
    }
  } catch (...) {
    NodeList_destroy(blocked);
    Prop_destroy(copy);
    throw;
  }
  if (marks) StreamMgr_print_output(streams, "]\n");
  set_bmc_pb_length(opts, k);
  NodeList_destroy(blocked);
  Prop_destroy(copy);
  return ExprMgr_not(em, bad);
}

}  // namespace

node_ptr param_compute_region_bmc_ltl(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params, int k0,
                                      bool use_smt, ParamRegionConfig config) {
  return param_compute_region_bmc_int(env, prop, params, k0, false, use_smt, config);
}

node_ptr param_compute_region_bmc_klive_ltl(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                            int k0, bool use_smt, ParamRegionConfig config) {
  return param_compute_region_bmc_int(env, prop, params, k0, true, use_smt, config);
}
