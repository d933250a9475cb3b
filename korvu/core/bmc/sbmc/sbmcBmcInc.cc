/*
 * Checks an LTL property with one solver that stays alive while the bound grows from 0. Each bound
 * first adds permanent constraints for the new positions, then optionally tries to prove the
 * property from those alone, and last looks for a counterexample with constraints that are dropped
 * afterwards. Both public drivers go through zigzag, which sets up a ZigzagRun, runs it and cleans
 * up even when an exception passes. The run works on a rewritten copy of the property and a
 * temporary symbol layer, and both must last until the solver work is done. The variant with
 * assumptions also reports which of them a proof used.
 */
#include "korvu/core/bmc/sbmc/sbmcBmcInc.h"

#include <algorithm>
#include <unordered_set>
#include <cstdarg>
#include <vector>

#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

BoolEnc_ptr bool_enc_of(BeEnc_ptr be_enc) {
  return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
}

// One run of either driver: everything it creates at set-up and releases
// at the end, on every path.
struct ZigzagRun {
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  Logger_ptr logger;
  StreamMgr_ptr streams;
  // Chosen by the presence of a conflicts slot, not by the assumption list, which may be empty.
  bool with_assumptions;
  bool do_virtual_unrolling;
  Prop_ptr prop;
  BddEnc_ptr bdd_enc;
  Prop_Rewriter_ptr rewriter = nullptr;
  // The rewritten property. Status and trace are set on this one and reach the original in
  // clean_up.
  Prop_ptr checked = nullptr;
  BeFsm_ptr fsm = nullptr;
  BeEnc_ptr enc = nullptr;
  Be_Manager_ptr be = nullptr;
  int cnf_alg = 0;
  node_ptr f = nullptr;
  sbmc_MetaSolver* ms = nullptr;
  state_vars_struct_ptr svs = nullptr;
  hash_ptr map = nullptr;
  node_ptr simple_path_var = nullptr;
  // Grows with the bound and is shared by the loop constraints, the invariant, the simple paths
  // and the bound-dependent part.
  array_t* in_loop = nullptr;
  // One timed variable at the L state, not one per position, so constraints from different bounds
  // all speak of the same loop.
  be_ptr loop_exists = nullptr;
  // Constraints wait here and reach the solver in one conversion: each
  // conversion has a fixed cost that would dominate many small ones.
  lsList pending = nullptr;
  // The variant with assumptions: their expressions (the activation
  // variable last) and their CNF literals.
  std::vector<be_ptr> assumption_bes;
  Slist_ptr assumption_lits = nullptr;
  // Stays 0 until prove finds a CNF literal for the activation variable.
  int activation_lit = 0;

  ZigzagRun(KorvuEnv_ptr e, Prop_ptr p, bool assume, bool virtual_unrolling)
      : env(e),
        opts(node_env_options(e)),
        logger(node_env_logger(e)),
        streams(node_env_streams(e)),
        with_assumptions(assume),
        do_virtual_unrolling(virtual_unrolling),
        prop(p),
        bdd_enc(enc_env_bdd_encoder(e)) {}

  bool verbose_gt(int level) const { return opt_verbose_level_gt(opts, level); }

  be_ptr at(node_ptr var, int time_index) const {
    return BeEnc_name_to_timed(enc, var, time_index);
  }

  // Only queues the constraint. It lands in whichever solver group is current at the next flush,
  // so the queue must be flushed before the group changes.
  void force(be_ptr c) {
    if (pending == nullptr) pending = lsCreate();
    lsNewEnd(pending, c, nullptr);
  }
  // Takes over the list and destroys it, but leaves the expressions in it alone.
  void force_list(lsList list) {
    lsGen gen = lsStart(list);
    for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) force(static_cast<be_ptr>(c));
    lsFinish(gen);
    lsDestroy(list, nullptr);
  }
  // Forces c; at verbose level 6 and above logs the label, the expression
  // and a new line.
  void force_logged(be_ptr c, const char* fmt, ...) {
    force(c);
    if (!opt_verbose_level_ge(opts, 6)) return;
    va_list args;
    va_start(args, fmt);
    OStream_vprintf(Logger_get_ostream(logger), fmt, args);
    va_end(args);
    Be_DumpSexpr(be, c, Logger_get_stream(logger));
    Logger_log(logger, "\n");
  }
  void flush() {
    if (pending == nullptr) return;
    sbmc_MS_force_constraint_list(ms, pending, cnf_alg);
    lsDestroy(pending, nullptr);
    pending = nullptr;
  }

  // Any answer other than the two below ends in a call that does not return, so an undecided
  // problem is never taken for a verdict.
  bool answer(SatSolverResult result) const {
    if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) return true;
    if (result == SAT_SOLVER_UNSATISFIABLE_PROBLEM) return false;
    Bmc_Utils_solver_failure(env, result, "Sbmc_zigzag_incr: Unexpected value in satResult");
  }

  void print_prop(OStream_ptr stream) const {
    print_spec(stream, prop, get_prop_print_method(opts));
  }
  // " for " and the property on the logger at verbose level above 2, then
  // the end of the line.
  void end_bound_line() const {
    if (verbose_gt(2)) {
      Logger_log(logger, " for ");
      print_prop(Logger_get_ostream(logger));
    }
    StreamMgr_print_output(streams, "\n");
  }
  void verdict(int k, const char* tail) const {
    StreamMgr_print_output(streams, "-- terminating with bound %d.\n", k);
    StreamMgr_print_output(streams, "-- ");
    print_prop(StreamMgr_get_output_ostream(streams));
    StreamMgr_print_output(streams, "%s", tail);
  }

  void print_state_vars(FILE* stream) const {
    if (verbose_gt(4)) sbmc_state_vars_print(svs, stream);
  }

  // Set-up steps 2 to 13; false when no incremental solver exists.
  bool set_up(Slist_ptr assumptions) {
    Prop_compute_ground_be_fsm(env, prop);
    rewriter = Prop_Rewriter_create(env, prop, 1, 0, FSM_TYPE_BE, bdd_enc);
    checked = Prop_Rewriter_rewrite(rewriter);
    fsm = Prop_get_be_fsm(checked);
    enc = BeFsm_get_be_encoding(fsm);
    be = BeEnc_get_be_manager(enc);
    cnf_alg = get_rbc2cnf_algorithm(opts);
    f = sbmc_make_boolean_formula(bdd_enc, checked);
    ms = sbmc_MS_create(enc);
    // Nothing has been declared in the symbol table yet, so clean_up finds no layer to remove
    // after this return.
    if (ms == nullptr) return false;
    svs = sbmc_state_vars_create(env);
    print_state_vars(Logger_get_stream(logger));
    lsList unique = Bmc_Utils_get_vars_list_for_uniqueness(enc, checked);
    // The list holds one entry per BE variable; a name is kept once, at its first appearance, so
    // the state comparisons do not repeat it.
    std::unordered_set<node_ptr> seen;
    lsGen gen = lsStart(unique);
    for (lsGeneric v; lsNext(gen, &v, nullptr) == LS_OK;) {
      node_ptr name = BeEnc_var_to_name(enc, static_cast<be_ptr>(v));
      if (seen.insert(name).second) lsNewEnd(svs->trans_state_vars, name, nullptr);
    }
    lsFinish(gen);
    lsDestroy(unique, nullptr);
    // This declares and commits the variables that the rest of the set-up looks up by name, so it
    // has to come before the first use of at() on them.
    map =
        sbmc_bmc_inc_setup_layer(env, fsm, bdd_enc, svs, f, do_virtual_unrolling, &simple_path_var);
    sbmc_find_relevant_vars(svs, fsm, f);
    print_state_vars(with_assumptions ? StreamMgr_get_error_stream(streams)
                                      : Logger_get_stream(logger));
    loop_exists = at(svs->LoopExists_var, sbmc_L_state());
    in_loop = array_alloc(be_ptr, 0);
    // The L and E states are fixed positions outside the growing path, so their vectors are made
    // once here; extend makes those of the real positions.
    sbmc_init_state_vector(enc, f, map, sbmc_L_state(), svs->LastState_var, loop_exists);
    sbmc_init_state_vector(enc, f, map, sbmc_E_state(), svs->LastState_var, loop_exists);
    force_logged(Bmc_Model_GetInitI(fsm, sbmc_real_k(0)), "Forced initial condition: ");
    force_list(sbmc_unroll_base(enc, f, map, loop_exists, true));
    // The initial condition and the base constraints reach the solver before refute first opens a
    // volatile group, and so hold for every bound.
    flush();
    if (with_assumptions) take_assumptions(assumptions);
    return true;
  }

  // Turns each assumption, a name or NOT name, into an expression at position 0 and, where one
  // exists, a CNF literal. If x has literal 7, NOT x is stored as -7. A variable with literal 0 is
  // left out of the literal list but still constrains refute through its expression.
  void take_assumptions(Slist_ptr assumptions) {
    assumption_lits = Slist_create();
    SLIST_FOREACH(assumptions, it) {
      auto a = static_cast<node_ptr>(Siter_element(it));
      const bool negated = node_get_type(a) == NOT;
      be_ptr var = at(negated ? car(a) : a, sbmc_real_k(0));
      assumption_bes.push_back(negated ? Be_Not(be, var) : var);
      const int lit = Be_BeIndex2CnfLiteral(be, Be_Var2Index(be, var));
      if (lit != 0) Slist_push(assumption_lits, PTR_FROM_INT(void*, negated ? -lit : lit));
    }
    // The activation variable is not an assumption of the caller. Its literal is looked up later,
    // in prove, once constraints that mention it have been converted.
    assumption_bes.push_back(at(simple_path_var, sbmc_L_state()));
  }

  // The permanent constraints of the model positions new at bound k.
  void extend(int prev, int k) {
    for (int j = std::max(prev + 2, 0); j <= k + 1; ++j) {
      sbmc_init_state_vector(enc, f, map, sbmc_real_k(j), svs->LastState_var, loop_exists);
    }
    for (int j = std::max(prev, 0); j < k; ++j) force_transition(j);
    // l_m marks a loop that starts at m, which requires the state before m to equal the E state.
    // Position 0 has no predecessor, so l_0 is simply false.
    for (int m = std::max(prev + 1, 0); m <= k; ++m) {
      be_ptr l_m = at(svs->l_var, sbmc_real_k(m));
      if (m == 0) {
        force_logged(Be_Iff(be, l_m, Be_Falsity(be)), "Created (l_0 <=> false): ");
      } else {
        be_ptr same = sbmc_equal_vectors_formula(enc, svs->simple_path_system_vars,
                                                 sbmc_real_k(m - 1), sbmc_E_state());
        force_logged(Be_Implies(be, l_m, same), "Created (l_%d => (s_%d = s_E)): ", m, m - 1);
      }
    }
    // Positions before k can no longer be the last one. That position k is last is stated only in
    // refute, because as a permanent fact it would contradict this constraint at the next bound.
    for (int j = std::max(prev, 0); j < k; ++j) {
      force_logged(Be_Iff(be, at(svs->LastState_var, sbmc_real_k(j)), Be_Falsity(be)),
                   "Created (LastState_%d <=> false): ", j);
    }
    // With assumptions the range reaches one index further, and the next bound visits that index
    // again: k = 0 builds 0 and 1, k = 1 builds 1 and 2. A null result means there is nothing to
    // force.
    const int last_in_loop = with_assumptions ? k + 1 : k;
    for (int m = std::max(prev + 1, 0); m <= last_in_loop; ++m) {
      be_ptr c = sbmc_build_InLoop_i(enc, svs, in_loop, m);
      if (c != nullptr) force(c);
    }
    for (int m = std::max(prev + 1, 0); m <= k; ++m) {
      force_logged(Be_Implies(be, at(svs->l_var, sbmc_real_k(m)), loop_exists),
                   "Created (l_%d => LoopExists): ", m);
    }
    force_list(sbmc_unroll_invariant(enc, f, prev, k, svs, in_loop, map, loop_exists, true));
    // Needed once only: it demands that the negated property holds at position 0, which turns
    // every model into a candidate violation.
    if (prev < 0) {
      force_logged(sbmc_tableau_x(enc, map, f, sbmc_real_k(0), 0), "Forced [[f]]_0^0 to true: ");
    }
    flush();
  }

  // The two variants differ only in their output: with assumptions the text goes to the logger,
  // otherwise to the error stream. The constraint itself is the same.
  void force_transition(int j) {
    be_ptr t = Bmc_Model_GetUnrolling(fsm, sbmc_real_k(j), sbmc_real_k(j + 1));
    force(t);
    if (!verbose_gt(1)) return;
    const bool dump = with_assumptions ? verbose_gt(7) : opt_verbose_level_ge(opts, 7);
    if (with_assumptions) {
      Logger_log(logger, "Forced T(%d,%d)", j, j + 1);
      if (dump) {
        Logger_log(logger, ": ");
        Be_DumpSexpr(be, t, Logger_get_stream(logger));
      }
      Logger_log(logger, "\n");
      return;
    }
    StreamMgr_print_error(streams, "Forced T(%d,%d)", j, j + 1);
    if (dump) {
      StreamMgr_print_error(streams, ": ");
      Be_DumpSexpr(be, t, StreamMgr_get_error_stream(streams));
    }
    StreamMgr_print_error(streams, "\n");
  }

  // The simple paths of the new positions; true when the permanent part
  // alone is unsatisfiable, which proves the property.
  bool prove(int prev, int k) {
    be_ptr activation = at(simple_path_var, sbmc_L_state());
    // With assumptions each simple path constraint is guarded by the activation variable. It then
    // binds only when that variable is assumed, and the conflict set shows whether the proof
    // relied on it.
    for (int l = std::max(prev + 1, 0); l <= k; ++l) {
      lsList paths = sbmc_SimplePaths(enc, svs, in_loop, l);
      if (!with_assumptions) {
        force_list(paths);
        continue;
      }
      lsGen gen = lsStart(paths);
      for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) {
        force(Be_Implies(be, activation, static_cast<be_ptr>(c)));
      }
      lsFinish(gen);
      lsDestroy(paths, nullptr);
    }
    flush();
    // Looked up after the flush, since converting the guarded constraints is what can give the
    // variable a literal. If it is still 0, the next bound tries again; once found, it is pushed a
    // single time.
    if (with_assumptions && activation_lit == 0) {
      activation_lit = Be_BeIndex2CnfLiteral(be, Be_Var2Index(be, activation));
      if (activation_lit != 0) Slist_push(assumption_lits, PTR_FROM_INT(void*, activation_lit));
    }
    // No bound-dependent constraint is present at this point, so an unsatisfiable answer does not
    // rest on the path ending at k and longer bounds cannot undo it. A satisfiable answer settles
    // nothing, and refute has to look further.
    const bool sat =
        answer(with_assumptions ? sbmc_MS_solve_assume(ms, assumption_lits) : sbmc_MS_solve(ms));
    if (!sat) {
      verdict(k, "  is true\n");
      Prop_set_status(checked, Prop_True);
      StreamMgr_flush_streams(streams);
      return true;
    }
    StreamMgr_print_output(streams, "-- could not terminate yet with bound %d", k);
    end_bound_line();
    return false;
  }

  // The constraints of bound k in a volatile group; true when a
  // counterexample of length k exists (it is then reported).
  bool refute(int k) {
    if (verbose_gt(1)) {
      if (with_assumptions) {
        StreamMgr_print_error(streams, "Adding k-dependent stuff\n");
      } else {
        Logger_log(logger, "Adding k-dependent stuff\n");
      }
    }
    // Everything flushed from here until the return to the permanent group counts for bound k
    // alone.
    sbmc_MS_goto_volatile_group(ms);
    force_logged(Be_Iff(be, at(svs->LastState_var, sbmc_real_k(k)), Be_Truth(be)),
                 "Created (LastState_%d <=> true): ", k);
    force_list(sbmc_dependent(enc, f, k, svs, in_loop, loop_exists, map));
    // This solve call takes no assumption literals, so the assumptions are forced as ordinary
    // constraints. The activation variable is among them, which switches the guarded simple paths
    // on here too. Without assumptions the vector is empty.
    for (be_ptr a : assumption_bes) force(a);
    flush();
    const bool sat = answer(sbmc_MS_solve(ms));
    if (sat) {
      verdict(k, "  is false\n");
      Prop_set_status(checked, Prop_False);
      StreamMgr_flush_streams(streams);
      // The trace is built from the solver, so this must happen while the satisfiable problem is
      // still in place, before the volatile group is left.
      if (opt_counter_examples(opts)) report_trace(k);
    } else {
      StreamMgr_print_output(streams, "-- no counterexample found with bound %d", k);
      end_bound_line();
    }
    if (with_assumptions ? verbose_gt(2) : verbose_gt(1)) {
      StreamMgr_print_error(streams, "Deleting k-dependent stuff\n");
    }
    // Done for both answers, so that the next call of extend adds to the permanent group again.
    sbmc_MS_goto_permanent_group(ms);
    return sat;
  }

  void report_trace(int k) {
    SexpFsm_ptr bool_fsm = Prop_get_bool_sexp_fsm(checked);
    // A property without a Boolean machine of its own takes the symbols of the trace from the
    // environment's machine.
    if (bool_fsm == nullptr) bool_fsm = fsm_env_bool_fsm(env);
    Trace_ptr trace = Sbmc_Utils_generate_and_print_cntexample(enc, trace_env_trace_mgr(env), ms,
                                                               svs->l_var, k, "BMC Counterexample",
                                                               SexpFsm_get_symbols_list(bool_fsm));
    Prop_set_trace(checked, Trace_get_id(trace));
  }

  // The assumptions the last proof needed, as names or NOT names; all of
  // them when the proof needed the simple paths.
  Slist_ptr conflicts() const {
    Slist_ptr chosen = sbmc_MS_get_conflicts(ms);
    if (activation_lit != 0 && Slist_contains(chosen, PTR_FROM_INT(void*, activation_lit))) {
      if (verbose_gt(1)) Logger_log(logger, "\n\nThe conflict clause contains SimplePath.\n\n");
      chosen = assumption_lits;
    }
    Slist_ptr result = Slist_create();
    SLIST_FOREACH(chosen, it) {
      const int lit = PTR_TO_INT(Siter_element(it));
      // The activation variable is internal to the run and must not show up among the caller's
      // assumptions.
      if (lit == activation_lit) continue;
      const int be_lit = Be_CnfLiteral2BeLiteral(be, lit);
      const int index = BeEnc_var_to_index(enc, Be_Index2Var(be, Be_BeLiteral2BeIndex(be, be_lit)));
      node_ptr name = BeEnc_index_to_name(enc, BeEnc_index_to_untimed_index(enc, index));
      if (!Be_BeLiteral_IsSignPositive(be, be_lit)) {
        name = NodeMgr_find_node(node_env_node_mgr(env), NOT, name, nullptr);
      }
      Slist_push(result, name);
    }
    return result;
  }

  // The bounds 0..max_k; conflicts (may be null) receives the assumptions
  // of a proof.
  void run(int max_k, bool do_completeness_check, Slist_ptr* conflicts_out) {
    // Stands for "no bound done yet" and is low enough that prev + 2 is still negative. With a
    // negative max_k it is also the bound that gets printed.
    int prev = -1000;
    if (max_k < 0) {
      StreamMgr_print_output(streams, "-- terminating with bound %d.\n", prev);
      return;
    }
    for (int k = 0;; ++k) {
      // A bound can take long: an interrupt leaves between two of them.
      ErrorMgr_check_interrupt(node_env_error_mgr(env));
      if (verbose_gt(0)) {
        Logger_log(logger, "\nGenerating problem with bound %d, all possible loopbacks...\n", k);
      }
      extend(prev, k);
      // A proof ends the run before refute, as a counterexample is then impossible. Only this exit
      // writes the conflicts; a counterexample or a reached limit leaves the slot untouched.
      if (do_completeness_check && prove(prev, k)) {
        if (conflicts_out != nullptr) *conflicts_out = conflicts();
        return;
      }
      const bool found = refute(k);
      // Set before the exits below, so the final message names the last bound examined and the
      // next round extends from it.
      prev = k;
      if (found) return;
      if (k >= max_k) break;
    }
    StreamMgr_print_output(streams, "-- terminating with bound %d.\n", prev);
  }

  // Releases what set_up created, copies the verdict back and destroys the
  // rewriter.
  void clean_up() {
    if (pending != nullptr) lsDestroy(pending, nullptr);
    pending = nullptr;
    // The map is assigned only when the layer set-up has returned, so a non-null map means that
    // the layer is committed to the encodings and must be taken out of them as well.
    if (map != nullptr) {
      sbmc_bmc_inc_shutdown_layer(fsm, bdd_enc, map);
      map = nullptr;
    } else if (enc != nullptr) {
      // A failure inside the layer set-up: the layer is not committed yet.
      SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
      SymbLayer_ptr layer = SymbTable_get_layer(st, SBMC_INC_LAYER_NAME);
      if (layer != nullptr) {
        SymbTable_layer_remove_from_class(st, SBMC_INC_LAYER_NAME, ARTIFACTS_LAYERS_CLASS);
        SymbTable_remove_layer(st, layer);
      }
    }
    if (in_loop != nullptr) array_free(in_loop);
    if (svs != nullptr) sbmc_state_vars_destroy(svs);
    if (ms != nullptr) sbmc_MS_destroy(ms);
    if (assumption_lits != nullptr) Slist_destroy(assumption_lits);
    // Still null when computing the machine of the property failed, and then there is no verdict
    // to copy back.
    if (rewriter == nullptr) return;
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
  }
};

int zigzag(KorvuEnv_ptr env, Prop_ptr prop, int max_k, bool do_virtual_unrolling,
           bool do_completeness_check, Slist_ptr assumptions, Slist_ptr* conflicts) {
  // A property that already has a verdict counts as done, and the conflicts slot is not written.
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  ZigzagRun run(env, prop, conflicts != nullptr, do_virtual_unrolling);
  // A solver failure unwinds through here: the layer is released so that a
  // later run in the same environment can declare it again.
  try {
    if (!run.set_up(assumptions)) {
      // Without a solver there is nothing to search with, but the rewritten property already
      // exists and has to be released.
      run.clean_up();
      return 1;
    }
    run.run(max_k, do_completeness_check, conflicts);
  } catch (...) {
    run.clean_up();
    throw;
  }
  run.clean_up();
  return 0;
}

}  // namespace

// Declares the loop, last-state and simple path variables along with those of the tableau in one
// layer, and returns the map that describes the subformulae. The caller owns the map and gives it
// back through sbmc_bmc_inc_shutdown_layer.
hash_ptr sbmc_bmc_inc_setup_layer(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                                  state_vars_struct_ptr state_vars, node_ptr ltlspec,
                                  bool do_virtual_unrolling, node_ptr* simple_path_var) {
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  SymbLayer_ptr layer = SymbTable_create_layer(st, SBMC_INC_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, SBMC_INC_LAYER_NAME, ARTIFACTS_LAYERS_CLASS);
  state_vars->l_var = sbmc_add_new_state_variable(env, layer, "#LTL_l");
  state_vars->LoopExists_var = sbmc_add_new_state_variable(env, layer, "#LTL_LoopExists");
  *simple_path_var = sbmc_add_new_state_variable(env, layer, "#LTL_ass_SimplePath");
  state_vars->LastState_var = sbmc_add_new_state_variable(env, layer, "#LTL_LastState");
  hash_ptr map = sbmc_init_LTL_info(env, layer, ltlspec, state_vars->translation_vars_pd0,
                                    state_vars->translation_vars_pdx,
                                    state_vars->translation_vars_aux, false, do_virtual_unrolling);
  // Committed only once all variables are declared. The Boolean encoding comes first because the
  // other two build on it; the shutdown removes the layer in the opposite order.
  BaseEnc_commit_layer(BASE_ENC(bool_enc_of(be_enc)), SBMC_INC_LAYER_NAME);
  BaseEnc_commit_layer(BASE_ENC(be_enc), SBMC_INC_LAYER_NAME);
  if (bdd_enc != nullptr) BaseEnc_commit_layer(BASE_ENC(bdd_enc), SBMC_INC_LAYER_NAME);
  return map;
}

void sbmc_bmc_inc_shutdown_layer(BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc, hash_ptr info_map) {
  // Clears only the local copy of the pointer, so a caller that keeps its own must reset it, as
  // clean_up does.
  if (info_map != nullptr) sbmc_node_info_assoc_free(&info_map);
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  if (bdd_enc != nullptr) BaseEnc_remove_layer(BASE_ENC(bdd_enc), SBMC_INC_LAYER_NAME);
  BaseEnc_remove_layer(BASE_ENC(be_enc), SBMC_INC_LAYER_NAME);
  BaseEnc_remove_layer(BASE_ENC(bool_enc_of(be_enc)), SBMC_INC_LAYER_NAME);
  if (SymbTable_layer_class_exists(st, ARTIFACTS_LAYERS_CLASS)) {
    SymbTable_layer_remove_from_class(st, SBMC_INC_LAYER_NAME, ARTIFACTS_LAYERS_CLASS);
  }
  // The symbol table gives up the layer last, after the encodings that still referred to its
  // variables.
  SymbTable_remove_layer(st, SymbTable_get_layer(st, SBMC_INC_LAYER_NAME));
}

int Sbmc_zigzag_incr(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                     const bool do_virtual_unrolling, const bool do_completeness_check) {
  // The null conflicts slot selects the variant without assumptions.
  return zigzag(env, prop, max_k, do_virtual_unrolling, do_completeness_check, nullptr, nullptr);
}

// *conflicts is written only when the property is proved, so the caller should set it to null
// beforehand. The list it receives belongs to the caller.
int Sbmc_zigzag_incr_assume(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                            const bool do_virtual_unrolling, const bool do_completeness_check,
                            Slist_ptr assumptions, Slist_ptr* conflicts) {
  // A local slot stands in when the caller wants no conflicts, because a null one would make
  // zigzag ignore the assumptions. Whatever it receives is destroyed below.
  Slist_ptr none = nullptr;
  const int result = zigzag(env, prop, max_k, do_virtual_unrolling, do_completeness_check,
                            assumptions, conflicts != nullptr ? conflicts : &none);
  if (none != nullptr) Slist_destroy(none);
  return result;
}
