// The bounded searches of parameter regions over the SMT encoder. Both
// keep one solver environment across bounds: what holds for every larger
// bound is asserted for good, the query of one bound and its blocked cubes
// under a backtrack point.
#include <chrono>
#include <cstdio>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/psynth/param/ParamBmc.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

node_ptr at_time(KorvuEnv_ptr env, node_ptr e, int t) {
  return BroxBmc_untimed_expr_to_time(wff_env_expr_mgr(env), e, t);
}

// The cube of the solver's current model over the parameters.
node_ptr model_cube(KorvuEnv_ptr env, BroxEnc_ptr enc, Olist_ptr params, int monotonicity, int t) {
  return param_cube_of_values(env, params, monotonicity, [&](node_ptr param) {
    return Brox_get_timed_var_value(enc, param, t);
  });
}

// Branching prefers the Boolean parameters' values that give small cubes:
// false for positive monotonicity, true for negative. Failures are
// reported and the search goes on without the preference.
class PreferredParams {
 public:
  PreferredParams(KorvuEnv_ptr env, BroxEnc_ptr enc, Olist_ptr params, int monotonicity, int t)
      : env_(env), enc_(enc), active_(monotonicity != PARAM_MONOTONICITY_NONE) {
    if (!active_) return;
    brox_env solver = BroxEnc_get_environment(enc);
    const brox_type boolean = brox_get_bool_type(solver);
    const int value = monotonicity == PARAM_MONOTONICITY_NEGATIVE ? 1 : 0;
    OLIST_FOREACH(params, it) {
      brox_term term =
          BroxEnc_expr_to_term(enc, at_time(env, static_cast<node_ptr>(Oiter_element(it)), t));
      if (BROX_ERROR_TERM(term) || brox_type_equals(brox_term_get_type(term), boolean) != 1)
        continue;
      if (brox_add_preferred_for_branching(solver, term, value) != 0) {
        StreamMgr_print_error(node_env_streams(env),
                              "\nError adding preferred variables in find_sol_brox_bmc function\n");
        return;
      }
    }
  }
  ~PreferredParams() { clear(nullptr); }
  void clear(const char* caller) {
    if (!active_) return;
    active_ = false;
    if (brox_clear_preferred_for_branching(BroxEnc_get_environment(enc_)) != 0 &&
        caller != nullptr) {
      StreamMgr_print_error(node_env_streams(env_),
                            "\nError clearing preferred variables in %s function\n", caller);
    }
  }

 private:
  KorvuEnv_ptr env_;
  BroxEnc_ptr enc_;
  bool active_;
};

// Progress at verbosity 0: " +N" for the counterexamples found since the
// last mark, once two seconds have passed and when a bound is done, then
// "." for the bound. Every mark restarts the clock, so a count is split
// only by a bound that runs for longer.
class ProgressMarks {
 public:
  explicit ProgressMarks(KorvuEnv_ptr env)
      : streams_(node_env_streams(env)),
        active_(get_verbose_level(node_env_options(env)) == 0),
        last_(std::chrono::steady_clock::now()) {}
  void counterexample() {
    if (!active_) return;
    ++count_;
    if (std::chrono::steady_clock::now() - last_ > std::chrono::seconds(2)) print_count();
  }
  void bound_done() {
    if (!active_) return;
    print_count();
    StreamMgr_print_output(streams_, ".");
    flush();
  }

 private:
  void print_count() {
    if (count_ > 0) StreamMgr_print_output(streams_, " +%d", count_);
    count_ = 0;
    flush();
  }
  void flush() {
    fflush(StreamMgr_get_output_stream(streams_));
    last_ = std::chrono::steady_clock::now();
  }

  StreamMgr_ptr streams_;
  bool active_;
  int count_ = 0;
  std::chrono::steady_clock::time_point last_;
};

// Solves and, while a path is found, adds its cube to *found and blocks it
// at time t; one cube only with stop_at_first. Blocking the constant true
// leaves nothing to find.
void collect_cubes(KorvuEnv_ptr env, BroxEnc_ptr enc, Olist_ptr params, int monotonicity, int t,
                   NodeList_ptr blocked, bool stop_at_first, const char* unexpected,
                   ProgressMarks* marks, node_ptr* found) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  for (;;) {
    const int answer = BroxEnc_solve(enc);
    if (answer == 0) return;
    if (answer != 1) ErrorMgr_internal_error(node_env_error_mgr(env), "%s", unexpected);
    // The cube reads each parameter from the model itself: the model map
    // holds an enumeration's encoding bits, not its value.
    if (opt_verbose_level_gt(node_env_options(env), 1)) free_assoc(BroxEnc_model_get_map(env, enc));
    node_ptr cube = model_cube(env, enc, params, monotonicity, t);
    marks->counterexample();
    *found = ExprMgr_or(em, *found, cube);
    if (stop_at_first) return;
    node_ptr block = ExprMgr_not(em, cube);
    NodeList_append(blocked, block);
    BroxEnc_assert_expr(enc, at_time(env, block, t));
  }
}

void assert_blocked(KorvuEnv_ptr env, BroxEnc_ptr enc, NodeList_ptr blocked, int t) {
  NODE_LIST_FOREACH(blocked, b) {
    BroxEnc_assert_expr(enc, at_time(env, NodeList_get_elem_at(blocked, b), t));
  }
}

// The backtrack points an interrupted search left, then the search's own.
void pop_all(BroxEnc_ptr enc, int depth) {
  while (depth-- > 0) BroxEnc_pop_backtrack_point(enc);
}

}  // namespace

hash_ptr BroxEnc_model_get_map(KorvuEnv_ptr env, BroxEnc_ptr enc) {
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  const char* rule = "------------------------------------------------------------\n";
  if (verbose) StreamMgr_print_output(streams, "%sMODEL: \n", rule);
  hash_ptr map = new_assoc();
  brox_model_iterator it = brox_create_model_iterator(BroxEnc_get_environment(enc));
  brox_term term;
  brox_term value;
  while (brox_model_iterator_has_next(it) && brox_model_iterator_next(it, &term, &value) == 0) {
    node_ptr expr = BroxEnc_term_to_untimed_expr(enc, term);
    node_ptr shown = BroxEnc_term_to_untimed_expr(enc, value);
    insert_assoc(map, expr, shown);
    if (verbose) StreamMgr_nprint_output(streams, printer, "%N = %N\n", expr, shown);
  }
  brox_destroy_model_iterator(it);
  if (verbose) StreamMgr_print_output(streams, "%s", rule);
  return map;
}

node_ptr param_brox_bmc_invar(KorvuEnv_ptr env, BroxEnc_ptr enc, NodeList_ptr blocked,
                              Prop_ptr prop, int monotonicity, int lower, int k, Olist_ptr params,
                              bool stop_at_first) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr result = ExprMgr_false(em);
  BroxInvarCheck check;
  if (!brox_invar_check_open(
          env, prop, enc, nullptr,
          "\nGenerating BMC invariant problem for falsification incremental algorithm.\n",
          &check)) {
    return result;
  }
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  int depth = 0;
  ProgressMarks marks(env);
  const bool fine = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    BroxEnc_push_backtrack_point(enc);
    ++depth;
    SexpFsm_ptr fsm = check.fsm;
    node_ptr p = check.invariant;
    for (int j = lower; j <= k; ++j) {
      // The first bound above 0 needs the path up to it.
      for (int t = j == lower && lower > 0 ? 0 : j; t <= j; ++t) {
        BroxEnc_assert_expr(enc,
                            Brox_Bmc_Gen_InvarProblem_Falsification_incremental(enc, fsm, p, t));
      }
      BroxEnc_push_backtrack_point(enc);
      ++depth;
      BroxEnc_assert_expr(enc, ExprMgr_not(em, at_time(env, p, j)));
      assert_blocked(env, enc, blocked, j);
      PreferredParams preferred(env, enc, params, monotonicity, j);
      node_ptr found = ExprMgr_false(em);
      collect_cubes(env, enc, params, monotonicity, j, blocked, stop_at_first,
                    "param_brox_bmc_invar: Unexpected value in smtResult", &marks, &found);
      marks.bound_done();
      if (opt_verbose_level_gt(opts, 0) && ExprMgr_is_false(em, found)) {
        StreamMgr_print_output(streams, "-- no counterexample found for ");
        brox_bmc_print_invar(env, check.prop);
        StreamMgr_print_output(streams, "up to %d\n", j);
      }
      BroxEnc_pop_backtrack_point(enc);
      --depth;
      preferred.clear("param_brox_bmc_invar_int");
      result = ExprMgr_or(em, result, found);
      if (stop_at_first && !ExprMgr_is_false(em, result)) break;
    }
  });
  pop_all(enc, depth);
  brox_invar_check_close(&check);
  if (!fine) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}

node_ptr param_brox_sbmc_zigzag_incr(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop,
                                     int monotonicity, int* k, NodeList_ptr blocked,
                                     bool stop_at_first, bool limited, Olist_ptr params) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr result = ExprMgr_false(em);
  if (Prop_get_status(prop) != Prop_Unchecked) return result;
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  BroxInvarCheck check;
  brox_invar_check_start(env, prop, enc, nullptr, &check);
  SexpFsm_ptr fsm = check.fsm;
  BroxSbmcRun run;
  int depth = 0;
  ProgressMarks marks(env);
  const int max_k = *k;
  const bool fine = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    brox_sbmc_run_start(env, enc, fsm, check.prop, false, &run);
    int previous = -1000;
    // -1 until the first cube, then the bounds since the last one.
    int quiet = -1;
    for (int b = 0; b <= max_k; ++b) {
      Logger_vlog(logger, opts, 1,
                  "\nGenerating problem with bound %d, all possible loopbacks...\n", b);
      brox_sbmc_run_extend(enc, fsm, &run, previous, b);
      Logger_vlog(logger, opts, 2, "Adding k-dependent stuff\n");
      BroxEnc_push_backtrack_point(enc);
      ++depth;
      brox_sbmc_run_close_at(enc, &run, b);
      const int tb = brox_sbmc_real_k(b);
      assert_blocked(env, enc, blocked, tb);
      PreferredParams preferred(env, enc, params, monotonicity, tb);
      node_ptr found = ExprMgr_false(em);
      collect_cubes(env, enc, params, monotonicity, tb, blocked, stop_at_first,
                    "Brox_Sbmc_zigzag_incr: Unexpected value in smtResult", &marks, &found);
      marks.bound_done();
      preferred.clear("param_brox_sbmc_zigzag_incr");
      result = ExprMgr_or(em, result, found);
      if (!ExprMgr_is_false(em, found)) {
        quiet = 1;
      } else if (quiet >= 0) {
        ++quiet;
      }
      Logger_vlog(logger, opts, 2, "Deleting k-dependent stuff\n");
      BroxEnc_pop_backtrack_point(enc);
      --depth;
      previous = b;
      if (stop_at_first && !ExprMgr_is_false(em, found)) break;
      if (limited && quiet >= 10) {
        *k = b;
        break;
      }
    }
  });
  pop_all(enc, depth);
  brox_sbmc_run_finish(enc, fsm, &run);
  brox_invar_check_close(&check);
  if (!fine) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}
