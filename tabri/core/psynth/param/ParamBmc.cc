#include "tabri/core/psynth/param/ParamBmc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Slist.h"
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

// The solver branches on the Boolean parameters at time first, with the
// value the monotonicity favours.
void prefer_params(SatIncSolver_ptr solver, BeEnc_ptr enc, Olist_ptr params, int time,
                   int monotonicity) {
  Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  Slist_ptr literals = Slist_create();
  OLIST_FOREACH(params, it) {
    auto* param = static_cast<node_ptr>(Oiter_element(it));
    if (!SymbType_is_boolean(SymbTable_get_var_type(st, param))) continue;
    const int literal =
        Be_BeIndex2CnfLiteral(mgr, Be_Var2Index(mgr, BeEnc_name_to_timed(enc, param, time)));
    if (literal > 0) Slist_push(literals, PTR_FROM_INT(void*, literal));
  }
  SatSolver_set_preferred_variables(SAT_SOLVER(solver), literals);
  SatSolver_set_polarity_mode(SAT_SOLVER(solver),
                              monotonicity == PARAM_MONOTONICITY_POSITIVE ? 1 : 0);
  Slist_destroy(literals);
}

}  // namespace

namespace {

// A comparator of Boolean sorting in descending order: the disjunction is
// the larger output, the conjunction the smaller.
void push_comparator(ExprMgr_ptr em, std::vector<node_ptr>& out, node_ptr a, node_ptr b) {
  out.push_back(ExprMgr_or(em, a, b));
  out.push_back(ExprMgr_and(em, a, b));
}

std::vector<node_ptr> merge(ExprMgr_ptr em, std::vector<node_ptr> a, std::vector<node_ptr> b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::vector<node_ptr> out;
  if (a.size() == 1 && b.size() == 1) {
    push_comparator(em, out, a[0], b[0]);
    return out;
  }
  if (a.size() % 2 == 1 && b.size() % 2 == 0) std::swap(a, b);
  std::vector<node_ptr> a_even, a_odd, b_even, b_odd;
  for (size_t i = 0; i < a.size(); ++i) (i % 2 == 0 ? a_even : a_odd).push_back(a[i]);
  for (size_t i = 0; i < b.size(); ++i) (i % 2 == 0 ? b_even : b_odd).push_back(b[i]);
  const std::vector<node_ptr> e = merge(em, std::move(a_even), std::move(b_even));
  const std::vector<node_ptr> o = merge(em, std::move(a_odd), std::move(b_odd));
  out.push_back(e[0]);
  const bool a_is_even = a.size() % 2 == 0;
  const bool b_is_even = b.size() % 2 == 0;
  const size_t pairs = a_is_even && b_is_even ? e.size() - 1 : o.size();
  for (size_t i = 0; i < pairs; ++i) push_comparator(em, out, e[i + 1], o[i]);
  if (a_is_even && b_is_even) out.push_back(o.back());
  if (!a_is_even && !b_is_even) out.push_back(e.back());
  return out;
}

std::vector<node_ptr> sorting_network_int(ExprMgr_ptr em, std::vector<node_ptr> inputs) {
  if (inputs.size() < 2) return inputs;
  if (inputs.size() == 2) {
    std::vector<node_ptr> out;
    push_comparator(em, out, inputs[0], inputs[1]);
    return out;
  }
  const auto half = static_cast<std::ptrdiff_t>(inputs.size() / 2);
  return merge(em, sorting_network_int(em, {inputs.begin(), inputs.begin() + half}),
               sorting_network_int(em, {inputs.begin() + half, inputs.end()}));
}

}  // namespace

std::vector<node_ptr> sorting_network(KorvuEnv_ptr env, Olist_ptr literals) {
  std::vector<node_ptr> inputs;
  OLIST_FOREACH(literals, it) inputs.push_back(static_cast<node_ptr>(Oiter_element(it)));
  return sorting_network_int(wff_env_expr_mgr(env), std::move(inputs));
}

node_ptr get_cardinality_sexp(KorvuEnv_ptr env, int n, bool at_most, int monotonicity,
                              const std::vector<node_ptr>& sorted) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  const int size = static_cast<int>(sorted.size());
  if (n < 0) return at_most ? ExprMgr_false(em) : ExprMgr_true(em);
  if (size < n) return at_most ? ExprMgr_true(em) : ExprMgr_false(em);
  if (monotonicity == PARAM_MONOTONICITY_NONE) return nullptr;
  const int m = monotonicity == PARAM_MONOTONICITY_NEGATIVE ? size - n : n;
  // At least m true, or more than m true: at least none always holds, more
  // than all never.
  node_ptr at_least_m = m == 0 ? ExprMgr_true(em) : sorted[m - 1];
  node_ptr more_than_m = m == size ? ExprMgr_false(em) : sorted[m];
  const bool want_at_least_m = (monotonicity == PARAM_MONOTONICITY_NEGATIVE) == at_most;
  return want_at_least_m ? at_least_m : ExprMgr_not(em, more_than_m);
}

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
        if (monotonicity != PARAM_MONOTONICITY_NONE) {
          prefer_params(solver, enc, params, e, monotonicity);
        }
        const SatSolverResult answer = SatSolver_solve_all_groups(SAT_SOLVER(solver));
        if (monotonicity != PARAM_MONOTONICITY_NONE) {
          SatSolver_clear_preferred_variables(SAT_SOLVER(solver));
        }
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
        if (stop_at_first) {
          if (get_verbose_level(opts) == 0) {
            StreamMgr_ptr streams = node_env_streams(env);
            StreamMgr_print_output(streams, "+");
            fflush(StreamMgr_get_output_stream(streams));
          }
          done = true;
          break;
        }
        if (ExprMgr_is_true(em, cube)) {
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

// The least count at which the SMT completeness check of an LTL property
// stops k-liveness.
constexpr int kCompletenessMinCount = 32;

// The conjuncts of a formula, negations pushed through AND, OR, IMPLIES and
// NOT only as far as they keep a conjunction, left first. A model meets a
// conjunction exactly when it meets each conjunct, and one conjunct has
// only its own eventualities: its tableau is a fraction of the whole one.
void conjuncts(ExprMgr_ptr em, node_ptr f, bool negated, std::vector<node_ptr>& out) {
  const int kind = f != nullptr ? node_get_type(f) : -1;
  if (kind == NOT) return conjuncts(em, car(f), !negated, out);
  if ((!negated && kind == AND) || (negated && kind == OR)) {
    conjuncts(em, car(f), negated, out);
    return conjuncts(em, cdr(f), negated, out);
  }
  if (negated && kind == IMPLIES) {
    conjuncts(em, car(f), false, out);
    return conjuncts(em, cdr(f), true, out);
  }
  out.push_back(negated ? ExprMgr_not(em, f) : f);
}

// One claim of the completeness check: its status, or Unchecked when the
// engine gave no answer.
Prop_Status check_claim(KorvuEnv_ptr env, node_ptr claim, Prop_ptr prop, bool use_smt, int bound) {
  const bool invariant = use_smt && Prop_get_type(prop) == Prop_Invar;
  // The Boolean library checks an invariant as the LTL formula G of it.
  if (!use_smt && Prop_get_type(prop) == Prop_Invar) {
    claim = Wff_make_globally(node_env_node_mgr(env), claim);
  }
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
        // A bad value whose counterexample never loops (an integer that
        // grows for ever) leaves k-liveness counting without end: past a
        // count well beyond the bound the check gives no answer.
        if (!invariant) opts.klive_max_k = std::max(kCompletenessMinCount, 3 * bound);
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
  const Prop_Status status = failed != 0 ? Prop_Unchecked : Prop_get_status(check);
  Prop_destroy(check);
  return status;
}

// A diagram over this many nodes per literal of the bad region is no longer
// worth building: its formula would not be the smaller one.
constexpr int kCompactNodesPerLiteral = 4;

// The bad region as the formula of its decision diagram, or null when it
// cannot be built or would not be small. The bad region is the disjunction
// of every cube the searches found, so its complement is a conjunction of
// as many clauses, which the IC3 engine carries through each of its
// queries; a region whose cubes pick one of a few choices for each of n
// parts has 2^n cubes and a diagram linear in n.
node_ptr compact_bad_region(KorvuEnv_ptr env, node_ptr bad) {
  BddEnc_ptr bdd_enc = enc_env_bdd_encoder(env);
  if (bdd_enc == nullptr) return nullptr;
  SymbTable_ptr st = compile_env_symb_table(env);
  // Only Boolean variables of layers the encoding holds have a diagram.
  Set_t vars = Formula_GetDependencies(st, bad, nullptr);
  bool encoded = true;
  for (Set_Iterator_t it = Set_GetFirstIter(vars); encoded && !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    auto* var = static_cast<node_ptr>(Set_GetMember(vars, it));
    SymbLayer_ptr layer =
        SymbTable_is_symbol_var(st, var) ? SymbTable_variable_get_layer(st, var) : nullptr;
    encoded = layer != nullptr && SymbType_is_boolean(SymbTable_get_var_type(st, var)) &&
              BaseEnc_layer_occurs(BASE_ENC(bdd_enc), SymbLayer_get_name(layer));
  }
  Set_ReleaseSet(vars);
  if (!encoded) return nullptr;
  std::vector<node_ptr> cubes;
  std::vector<node_ptr> pending{bad};
  int literals = 0;
  while (!pending.empty()) {
    node_ptr e = pending.back();
    pending.pop_back();
    if (e != nullptr && node_get_type(e) == OR) {
      pending.push_back(cdr(e));
      pending.push_back(car(e));
      continue;
    }
    cubes.push_back(e);
    std::vector<node_ptr> parts{e};
    while (!parts.empty()) {
      node_ptr l = parts.back();
      parts.pop_back();
      if (l != nullptr && node_get_type(l) == AND) {
        parts.push_back(car(l));
        parts.push_back(cdr(l));
      } else {
        ++literals;
      }
    }
  }
  const int limit = kCompactNodesPerLiteral * std::max(literals, 1);
  DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);
  // No reordering meanwhile: the caller's diagrams keep their order.
  int method = 0;
  const bool reordering = dd_reordering_status(dd, &method) != 0;
  if (reordering) dd_autodyn_disable(dd);
  node_ptr result = nullptr;
  try {
    bdd_ptr region = bdd_false(dd);
    bool small = true;
    for (std::size_t i = 0; i < cubes.size() && small; ++i) {
      bdd_ptr cube = BddEnc_expr_to_bdd(bdd_enc, cubes[i], nullptr);
      bdd_or_accumulate(dd, &region, cube);
      bdd_free(dd, cube);
      small = bdd_size(dd, region) <= limit;
    }
    if (small) result = BddEnc_bdd_to_expr(bdd_enc, region);
    bdd_free(dd, region);
  } catch (...) {
    if (reordering) dd_autodyn_enable(dd, method);
    throw;
  }
  if (reordering) dd_autodyn_enable(dd, method);
  return result;
}

// The check covers the values outside the bad region that also meet the
// pass's cardinality constraint (none when null); bound is the search's.
bool check_compleness_with_ic3(KorvuEnv_ptr env, node_ptr bad, node_ptr constraint, Prop_ptr prop,
                               bool use_smt, int bound) {
  // Parameters are frozen: the property on the model restricted to the
  // values outside the bad region is the property under their assumption.
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr compact = compact_bad_region(env, bad);
  node_ptr outside = ExprMgr_not(em, compact != nullptr ? compact : bad);
  if (constraint != nullptr) outside = ExprMgr_and(em, outside, constraint);
  std::vector<node_ptr> parts;
  conjuncts(em, Prop_get_expr_core(prop), false, parts);
  // One conjunct without an answer does not hide another that fails: a
  // failure is an incomplete region, whatever the rest says.
  bool unanswered = false;
  bool holds = true;
  for (std::size_t i = 0; i < parts.size() && holds; ++i) {
    if (std::find(parts.begin(), parts.begin() + i, parts[i]) != parts.begin() + i) continue;
    const Prop_Status status =
        check_claim(env, ExprMgr_implies(em, outside, parts[i]), prop, use_smt, bound);
    holds = status != Prop_False;
    unanswered = unanswered || status != Prop_True;
  }
  // Raising the bound cannot help a check that gave no answer.
  if (holds && unanswered) {
    ErrorMgr_rpterr(node_env_error_mgr(env),
                    "Parameter Synthesis: the completeness check gave no answer\n");
  }
  return holds;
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
                int* k, NodeList_ptr blocked, bool use_smt, bool stop_at_first, bool limited) {
  if (!use_smt) {
    return param_bmc_incr(env, prop, monotonicity, lower, *k, blocked, params, stop_at_first);
  }
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  if (Prop_get_type(prop) == Prop_Invar) {
    return param_brox_bmc_invar(env, enc, blocked, prop, monotonicity, lower, *k, params,
                                stop_at_first);
  }
  return param_brox_sbmc_zigzag_incr(env, enc, prop, monotonicity, k, blocked, stop_at_first,
                                     limited, params);
}

// A model whose transition relation is the constant true reaches every
// state satisfying its invariants in one step: an invariant on it needs no
// completeness check.
bool is_trivial(KorvuEnv_ptr env, Prop_ptr prop) {
  if (Prop_get_type(prop) != Prop_Invar) return false;
  SexpFsm_ptr fsm = Prop_get_scalar_sexp_fsm(prop);
  if (fsm == nullptr) return false;
  node_ptr trans = SexpFsm_get_trans(fsm);
  return trans == nullptr || ExprMgr_is_true(wff_env_expr_mgr(env), trans);
}

// The kind of cardinality constraint of a layered pass.
enum class Layer { AtMost, AtLeast, Any };

void print_layer(StreamMgr_ptr streams, bool marks, Layer mode, int c) {
  if (!marks) return;
  switch (mode) {
    case Layer::AtMost:
      StreamMgr_print_output(streams, "(%d)", c);
      break;
    case Layer::AtLeast:
      StreamMgr_print_output(streams, "(>%d)", c);
      break;
    case Layer::Any:
      StreamMgr_print_output(streams, "(any)");
      break;
  }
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
  Logger_ptr logger = node_env_logger(env);
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  const bool marks = get_verbose_level(opts) == 0;
  Prop_ptr copy = Prop_copy(prop);
  if (Prop_get_scalar_sexp_fsm(copy) == nullptr) Prop_set_environment_fsms(env, copy);
  if (use_smt) BroxEnc_reset_assertions(Brox_get_brox_encoding(env));
  NodeList_ptr blocked = NodeList_create();
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr bad = ExprMgr_false(em);
  const int n = static_cast<int>(Olist_get_size(params));
  const bool trivial = is_trivial(env, copy);
  // Layers by the number of parameters a cube may set: small cubes are
  // found first, so the larger cubes they cover are never enumerated.
  const bool layered = config.early_completeness_check || config.monotonic_layering;
  const int card_limit = config.monotonic_atmost >= 1 ? config.monotonic_atmost - 1 : n;
  const std::vector<node_ptr> sorted =
      layered ? sorting_network(env, params) : std::vector<node_ptr>{};
  int k = k0;
  int lower = 0;
  // The smallest bound a search reached: a raised bound searches from it.
  int min_reached = k0;
  int c = 0;
  int c_max = 0;
  Layer mode = Layer::AtMost;
  int stall = 0;
  int news = 0;
  int last_quiet = -1;
  bool layers_done = config.early_completeness_check;
  bool explore = true;
  bool limited = true;
  bool run_engine = true;
  bool check_now = completeness_check;
  bool may_raise_k = true;
  if (marks) StreamMgr_print_output(streams, "[");
  try {
    for (;;) {
      if (trivial && use_smt && card_limit < n) c = card_limit;
      node_ptr constraint = nullptr;
      if (layered) {
        stall = last_quiet == news ? stall + 1 : 0;
        if (stall == 0 && mode == Layer::Any) c = 0;
        if (stall > 2 || ExprMgr_is_true(em, bad) || (layers_done && stall > 1)) break;
        if (stall == 0) {
          may_raise_k = layers_done;
          check_now = layers_done;
          // The last layer is the unconstrained one: it ends with the
          // completeness check, so a k-liveness region is never left
          // without one.
          if (c >= card_limit) {
            check_now = completeness_check;
            layers_done = true;
          }
          ++c;
          c_max = std::max(c_max, c);
          mode = Layer::AtMost;
          explore = limited = run_engine = true;
        } else if (stall == 1) {
          if (c < c_max) {
            ++c;
            stall = 0;
          } else {
            mode = Layer::AtLeast;
            may_raise_k = run_engine = true;
            explore = limited = check_now = false;
          }
        } else {
          if (!completeness_check) break;
          if (c < c_max) {
            ++c;
            stall = 1;
          } else {
            mode = Layer::Any;
            may_raise_k = true;
            explore = limited = run_engine = false;
            check_now = completeness_check;
          }
        }
        print_layer(streams, marks, mode, c);
        if (mode != Layer::Any) {
          constraint =
              get_cardinality_sexp(env, c, mode == Layer::AtMost, config.monotonicity, sorted);
        }
      }
      // Parameters are frozen: the constraint asserted with the blocked
      // cubes holds in every state of a path.
      if (constraint != nullptr) NodeList_prepend(blocked, constraint);
      const int news_at_start = news;
      bool stopped = false;
      if (run_engine) {
        Prop_set_status(copy, Prop_Unchecked);
        int reached = k;
        node_ptr found = nullptr;
        try {
          found = search(env, copy, params, config.monotonicity, lower, &reached, blocked, use_smt,
                         !explore, limited);
        } catch (...) {
          if (constraint != nullptr)
            NodeList_remove_elem_at(blocked, NodeList_get_first_iter(blocked));
          throw;
        }
        min_reached = std::min(min_reached, reached);
        Logger_vnlog(logger, printer, opts, 1, "Current region: %N\n", bad);
        if (!ExprMgr_is_false(em, found)) {
          ++news;
          if (explore) {
            bad = ExprMgr_or(em, bad, found);
            if (config.region_callback != nullptr) {
              if (marks) StreamMgr_print_output(streams, "\n");
              stopped = !forward_cubes(env, found, config);
              if (marks) StreamMgr_print_output(streams, "\n");
            }
          }
        }
      }
      if (constraint != nullptr) NodeList_remove_elem_at(blocked, NodeList_get_first_iter(blocked));
      if (stopped) break;
      // The pass of mode any runs no engine: it is there for the check,
      // which a quiet pass must not skip, or an unchecked region would end
      // the run.
      if (news == news_at_start && config.monotonic_layering && mode != Layer::Any) {
        check_now = layers_done;
      }
      bool incomplete = false;
      if (check_now) {
        Logger_vlog(logger, opts, 1, "\nPARAM-LTL: IC3 check started.\n");
        if (marks && (!layered || layers_done)) {
          StreamMgr_print_output(streams, trivial ? "(SC!)" : "(C)");
        }
        incomplete = !trivial && !check_compleness_with_ic3(env, bad, constraint, copy, use_smt, k);
        if (incomplete) {
          // Bad values may have longer counterexamples than the bound.
          const int next = k + 3;
          if (marks) StreamMgr_print_output(streams, "+");
          Logger_vlog(logger, opts, 1, "\nPARAM-LTL: Uncomplete results, increasing K to %d.\n",
                      next);
          if (marks) StreamMgr_print_output(streams, "\n>>[k%d]: ", next);
          ++news;
          if (mode == Layer::AtMost && layers_done) --c;
          if (may_raise_k) {
            lower = layered && layers_done ? 0 : min_reached;
            k = next;
          }
        } else {
          Logger_vlog(logger, opts, 1, "\nPARAM-LTL: No more solutions.\n");
        }
      }
      if (!layered) {
        if (incomplete) continue;
        break;
      }
      if (mode == Layer::AtMost && config.layer_callback != nullptr &&
          !config.layer_callback(c, config.callback_data)) {
        break;
      }
      last_quiet = news_at_start;
      if (c > card_limit) break;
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
  node_ptr region = ExprMgr_not(em, bad);
  Logger_vnlog(logger, printer, opts, 1, "REGION FOUND = %N\n", region);
  return region;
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
