/*
 * Proves or refutes invariants by bounded unrolling, turning unsatisfiable queries into Craig
 * interpolants that over-approximate the reachable states. Both algorithms test the status, check
 * the theories, open a BroxInvarCheck, search inside its guard, then set the verdict, report and
 * close. The sequence algorithm grows one unrolling in the caller's encoder and takes interpolants
 * from a separate environment sharing its terms. McMillan's algorithm builds a second encoder per
 * bound and widens a state set until it is closed or meets a bad state. The verdict must be in the
 * check's property before the close, which passes it to the original.
 */
#include "tabri/core/quendle/bmc/bmcInterpolation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

// Booleans, mixed integer and real arithmetic, words.
constexpr int kInterpolationTheories =
    TABRI_THEORY_BOOLEAN | TABRI_THEORY_LIA_LRA | TABRI_THEORY_BV;

KorvuEnv_ptr interpolation_env_of(BroxEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

bool interpolation_verbose_above(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_gt(node_env_options(env), level);
}

bool has_word_types(SymbTable_ptr st) {
  // The set has to be released here, so the loop runs to its end instead of returning at the first
  // word type.
  Set_t tags = SymbTable_get_type_tags(st);
  bool words = false;
  for (Set_Iterator_t it = Set_GetFirstIter(tags); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    const auto tag = static_cast<int>(reinterpret_cast<intptr_t>(Set_GetMember(tags, it)));
    words = words || tag == SYMB_TYPE_SIGNED_WORD || tag == SYMB_TYPE_UNSIGNED_WORD;
  }
  Set_ReleaseSet(tags);
  return words;
}

// The solver settings interpolation needs over the symbol table's types, as
// (name, value) pairs ended by a null name.
std::vector<const char*> interpolation_options(SymbTable_ptr st) {
  // The order matters: interpolation_env treats a failure in the pairs at indices 0, 2 and 4 as
  // fatal and lets later ones pass, so a new optional setting belongs at the end.
  std::vector<const char*> o = {"interpolation", "true", "theory.bv.eager", "false"};
  // Without uninterpreted functions equality propagation only mixes groups.
  if (SymbTable_get_functions_num(st) == 0) o.insert(o.end(), {"theory.eq_propagation", "false"});
  if (has_word_types(st)) {
    o.insert(o.end(), {"preprocessor.free_input_propagation", "false", "theory.eq_propagation",
                       "false", "theory.bv.eager", "false", "theory.euf.dyn_ack", "0",
                       "preprocessor.simplification", "3", "theory.bv.bit_blast_mode", "0",
                       "theory.bv.interpolation_mode", "0", "theory.euf.enabled", "true"});
  }
  o.push_back(nullptr);
  return o;
}

// The theory check every interpolation algorithm starts with: true when
// the model is refused (the check printed why).
bool theory_refused(KorvuEnv_ptr env, Prop_ptr prop) {
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, prop);
  return Tabri_compile_check_theory_fsm_constraints_report(env, fsm, kInterpolationTheories) != 0;
}

[[noreturn]] void solver_failure(KorvuEnv_ptr env, const char* what, brox_env solver) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const char* msg = brox_last_error_message(solver);
  ErrorMgr_error_msg(errors, "%sThe SMT solver message is: \"%s\"\n", what,
                     msg == nullptr ? "" : msg);
  ErrorMgr_korvu_exit(errors, 1);
}

// A solver environment that is destroyed however the scope is left.
struct SolverScope {
  // Held by one scope only: a copy of the struct would destroy the environment a second time.
  brox_env env;
  ~SolverScope() { brox_destroy_env(env); }
};

std::string term_text(brox_term t) {
  char* text = brox_term_repr(t);
  std::string s = text == nullptr ? "" : text;
  brox_free(text);
  return s;
}

// The term of a timed term moved from time to the current state.
brox_term moved_to_current(BroxEnc_ptr enc, brox_term t, int time, node_ptr* untimed = nullptr) {
  // The shift works on expressions, hence the way through them and back to a term. time must be
  // the state t speaks about: I[0] is moved with time 1, I[1] with time 2.
  node_ptr e =
      BroxEnc_expr_to_untimed_expr_explicit_time(enc, BroxEnc_term_to_timed_expr(enc, t), time);
  if (untimed != nullptr) *untimed = e;
  return BroxEnc_expr_to_term(enc, e);
}

// ---- interpolation sequence ----

struct ItpSequence {
  // Owned by the caller, as is env. Once bound i is processed there are i + 2 pieces and i + 1
  // interpolants.
  BroxEnc_ptr enc;
  KorvuEnv_ptr env;
  std::vector<node_ptr> pieces;         // F
  std::vector<brox_term> interpolants;  // I; I[j] over the state at j + 1
};

[[noreturn]] void itp_setup_failure(KorvuEnv_ptr env, int line) {
  ErrorMgr_internal_error(node_env_error_mgr(env),
                          "%s:%d:%s Failed to initialize interpolation support.", __FILE__, line,
                          "brox_bmc_update_interpolants");
}

// A fresh environment over the encoder's terms with the interpolation
// settings: a failure of the settings interpolation needs is an internal
// error.
brox_env interpolation_env(ItpSequence* s) {
  const std::vector<const char*> opts =
      interpolation_options(BaseEnc_get_symb_table(BASE_ENC(s->enc)));
  brox_config cfg = brox_create_config();
  for (size_t i = 0; opts[i] != nullptr; i += 2) {
    // The first three settings decide whether interpolants can be had.
    if (brox_set_option(cfg, opts[i], opts[i + 1]) != 0 && i < 6) {
      brox_destroy_config(cfg);
      itp_setup_failure(s->env, __LINE__);
    }
  }
  // Sharing lets terms cross both ways: pieces translated by the encoder are asserted here, and
  // interpolants found here are conjoined in the encoder's environment.
  brox_env solver = brox_create_shared_env(cfg, BroxEnc_get_environment(s->enc));
  brox_destroy_config(cfg);
  if (BROX_ERROR_ENV(solver)) itp_setup_failure(s->env, __LINE__);
  return solver;
}

// Solves the pieces in groups of their own and conjoins the interpolant
// of the first j + 1 pieces to I[j], for j = 0 .. bound.
void update_interpolants(ItpSequence* s, int bound) {
  KorvuEnv_ptr env = s->env;
  Logger_ptr logger = node_env_logger(env);
  SolverScope shared{interpolation_env(s)};
  brox_env S = shared.env;
  std::vector<int> groups;
  if (interpolation_verbose_above(env, 2)) Logger_log(logger, "Intepolation groups:\n");
  for (size_t j = 0; j < s->pieces.size(); ++j) {
    // An assertion lands in the group set last. With one group per piece, in piece order, the
    // first j + 1 groups are exactly the first j + 1 pieces.
    const int g = brox_create_itp_group(S);
    if (g < 0 || brox_set_itp_group(S, g) != 0) itp_setup_failure(env, __LINE__);
    groups.push_back(g);
    if (interpolation_verbose_above(env, 2)) {
      Logger_nlog(logger, node_env_wff_printer(env), "\n%d -> %N\n", g, s->pieces[j]);
    }
    if (brox_assert_formula(S, BroxEnc_expr_to_term(s->enc, s->pieces[j])) != 0) {
      solver_failure(env, "", S);
    }
  }
  const brox_result res = brox_solve(S);
  if (res == BROX_UNKNOWN) solver_failure(env, "The SMT Solver replied UNKNOWN\n", S);
  // The encoder has just found the same conjunction unsatisfiable, so this answer means the pieces
  // no longer match its assertions.
  if (res == BROX_SAT) {
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_error(streams,
                          "%s:%d:%s: Can not extract interpolant from a non UNSAT formula.\n",
                          __FILE__, __LINE__, "brox_bmc_update_interpolants");
    if (interpolation_verbose_above(env, 0)) {
      Logger_log(logger, "List of asserted clauses follows:\n");
      for (size_t j = 0; j < s->pieces.size(); ++j) {
        Logger_nlog(logger, node_env_wff_printer(env), "%d: %N\n", static_cast<int>(j),
                    s->pieces[j]);
      }
    }
    ErrorMgr_internal_error(node_env_error_mgr(env), "Aborting.");
  }
  std::vector<brox_term> fresh;
  // Each cut separates pieces 0 .. j from the rest, all from one refutation. With bound 1 the
  // pieces are init with step 1, step 2, and the violation at 2: the cut at j = 0 gives a term
  // over state 1, the cut at j = 1 one over state 2.
  for (size_t j = 0; j + 1 < s->pieces.size(); ++j) {
    brox_term itp = brox_get_interpolant(S, groups.data(), j + 1);
    if (BROX_ERROR_TERM(itp)) {
      ErrorMgr_error_msg(node_env_error_mgr(env),
                         "UNKNOWN: The SMT Solver could not compute interpolant.\n");
      solver_failure(env, "", S);
    }
    if (interpolation_verbose_above(env, 2)) {
      Logger_log(logger, "Ik(%d) = %s\n", static_cast<int>(j + 1), term_text(itp).c_str());
    }
    fresh.push_back(itp);
  }
  if (interpolation_verbose_above(env, 2)) Logger_log(logger, "updating interpolants:\n");
  brox_env main = BroxEnc_get_environment(s->enc);
  for (int j = 0; j <= bound; ++j) {
    // Each bound adds one entry, begun as true. At bound 1, I[0] is tightened by fresh[0] and I[1]
    // becomes fresh[1].
    if (static_cast<size_t>(j) == s->interpolants.size()) {
      s->interpolants.push_back(brox_make_true(main));
    }
    // At bound j the last cut leaves only the violation at state j + 1 on the other side, so
    // fresh[j] excludes it, and later conjuncts can only shrink I[j]. Each entry thus implies the
    // invariant, and a proof needs only closure.
    s->interpolants[j] = brox_make_and(main, s->interpolants[j], fresh[j]);
    if (interpolation_verbose_above(env, 2)) {
      Logger_log(logger, "I(%d) = %s\n", j + 1, term_text(s->interpolants[j]).c_str());
    }
  }
}

// True when some I[l] lies within the union of I[0] .. I[l-1]: that union
// with the initial states is closed under the transition relation.
bool interpolants_closed(ItpSequence* s) {
  // A single interpolant has no earlier set that could contain it, so bound 0 never yields a
  // proof.
  if (s->interpolants.size() < 2) return false;
  KorvuEnv_ptr env = s->env;
  brox_config cfg = brox_create_config();
  SolverScope check{brox_create_shared_env(cfg, BroxEnc_get_environment(s->enc))};
  brox_destroy_config(cfg);
  if (BROX_ERROR_ENV(check.env)) itp_setup_failure(env, __LINE__);
  brox_env Q = check.env;
  for (size_t l = 1; l < s->interpolants.size(); ++l) {
    brox_term before = moved_to_current(s->enc, s->interpolants[l - 1], static_cast<int>(l));
    if (interpolation_verbose_above(env, 2)) {
      Logger_log(node_env_logger(env), "R(%d) = %s\n", static_cast<int>(l - 1),
                 term_text(before).c_str());
    }
    // Asserted outside the backtrack point, so the negations pile up: at l = 2 the solver holds
    // not I[0] and not I[1], and I[2] is tried against both.
    brox_assert_formula(Q, brox_make_not(Q, before));
    brox_push_backtrack_point(Q);
    brox_assert_formula(Q, moved_to_current(s->enc, s->interpolants[l], static_cast<int>(l + 1)));
    const brox_result res = brox_solve(Q);
    // No state of I[l] lies outside the earlier sets. The backtrack point can stay, as the
    // environment ends with this scope.
    if (res == BROX_UNSAT) return true;
    if (res == BROX_UNKNOWN) solver_failure(env, "The SMT Solver replied UNKNOWN\n", Q);
    brox_pop_backtrack_point(Q);
  }
  return false;
}

// ---- McMillan ----

[[noreturn]] void group_failure(BroxEnc_ptr enc, int line, bool print_solver_error) {
  KorvuEnv_ptr env = interpolation_env_of(enc);
  if (print_solver_error) {
    brox_print_last_error(StreamMgr_get_error_stream(node_env_streams(env)),
                          BroxEnc_get_environment(enc));
  }
  ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Could not create itp group.",
                          __FILE__, line, "brox_bmc_solve_interpolants_finite_run");
}

// The new group also becomes the current one, so what is asserted next falls into it. The finite
// run asks for a new group after each reset.
int new_group(BroxEnc_ptr enc, int line, bool print_solver_error = true) {
  brox_env solver = BroxEnc_get_environment(enc);
  const int g = brox_create_itp_group(solver);
  if (g < 0 || brox_set_itp_group(solver, g) != 0) group_failure(enc, line, print_solver_error);
  return g;
}

// An encoder like enc with interpolation on and every layer of enc.
BroxEnc_ptr interpolation_encoder(BroxEnc_ptr enc) {
  const std::vector<const char*> opts =
      interpolation_options(BaseEnc_get_symb_table(BASE_ENC(enc)));
  std::vector<const char*> options(opts);
  BroxEnc_ptr E = BroxEnc_create_ext(BroxEnc_get_bdd_enc(enc), true,
                                     BroxEnc_get_frozen_var_optimization(enc), options.data());
  std::vector<std::string> names;
  auto* layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
  for (int i = 0; i < array_n(layers); ++i) names.emplace_back(array_fetch(const char*, layers, i));
  for (const std::string& name : names) BaseEnc_commit_layer(BASE_ENC(E), name.c_str());
  return E;
}

struct EncoderScope {
  BroxEnc_ptr enc;
  ~EncoderScope() { BroxEnc_destroy(enc); }
};

// Reads the encoder's current model, so it has to follow a satisfiable solve before any reset. The
// trace is returned unregistered.
Trace_ptr model_trace(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k) {
  return Brox_create_trace_from_brox_model(enc, SexpFsm_get_symbols_list(fsm),
                                           TRACE_TYPE_CNTEXAMPLE, "BROX BMC Counterexample", k);
}

}  // namespace

// A violation ends the search with a trace; an unsatisfiable bound gives interpolants, which end
// it with a proof once they close. With k = 0 only the initial states are checked, and without a
// violation there the property stays Unchecked.
int BroxBmc_SolveInvar_interpolation_sequence(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop,
                                              int k) {
  const bool hidden = brox_bmc_traces_hidden(env);
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  if (theory_refused(env, prop)) return 1;
  BroxInvarCheck check;
  brox_invar_check_open(
      env, prop, enc, nullptr,
      "\nGenerating BMC invariant problem for interpolation sequence incremental algorithm.\n",
      &check);
  bool proved = false, refuted = false;
  int length = 0, trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    ExprMgr_ptr mgr = wff_env_expr_mgr(env);
    SexpFsm_ptr fsm = check.fsm;
    node_ptr p = check.invariant;
    StreamMgr_ptr streams = node_env_streams(env);
    ItpSequence s{enc, env, {}, {}};
    // A verdict below returns with the backtrack point still pushed, so each run starts by
    // clearing the encoder.
    BroxEnc_reset_assertions(enc);
    node_ptr init = Brox_Bmc_Gen_unrolling_fragment(enc, fsm, 0);
    BroxEnc_assert_expr(enc, init);
    BroxEnc_push_backtrack_point(enc);
    // Only the violation is under the backtrack point; the initial states stay asserted. State 0
    // needs this query of its own because the interpolants start at state 1.
    BroxEnc_assert_expr(enc, ExprMgr_not(mgr, BroxBmc_untimed_expr_to_time(mgr, p, 0)));
    if (BroxEnc_solve(enc) == 1) {
      refuted = true;
      trace_index = brox_bmc_counterexample(&check, enc, "BROX BMC Counterexample", 0);
      return;
    }
    BroxEnc_pop_backtrack_point(enc);
    for (int i = 0; i < k; ++i) {
      node_ptr step = Brox_Bmc_Gen_unrolling_fragment(enc, fsm, i + 1);
      s.pieces.resize(i + 2);
      // Slot i held the violation at state i and now takes step i + 1. From bound 0 to 1 the
      // pieces go from (init and step 1, not p at 1) to (init and step 1, step 2, not p at 2).
      s.pieces[i] = i == 0 ? ExprMgr_and(mgr, init, step) : step;
      BroxEnc_assert_expr(enc, step);
      BroxEnc_push_backtrack_point(enc);
      node_ptr violated = ExprMgr_not(mgr, BroxBmc_untimed_expr_to_time(mgr, p, i + 1));
      s.pieces[i + 1] = violated;
      BroxEnc_assert_expr(enc, violated);
      if (BroxEnc_solve(enc) == 1) {
        refuted = true;
        length = i + 1;
        trace_index = brox_bmc_counterexample(&check, enc, "BROX BMC Counterexample", length);
        return;
      }
      // Relies on the query above being unsatisfiable. It solves the pieces in its own
      // environment, so the encoder's assertions and backtrack point stay as they are.
      update_interpolants(&s, i);
      if (interpolants_closed(&s)) {
        proved = true;
        return;
      }
      StreamMgr_print_output(streams, "-- no counterexample or proof found for ");
      brox_bmc_print_invar(env, check.prop);
      StreamMgr_print_output(streams, "up to %d\n", i + 1);
      // Drops the violation at this bound but keeps the step, on which the next bound builds.
      BroxEnc_pop_backtrack_point(enc);
    }
  });
  if (proved || refuted) {
    Prop_set_status(check.prop, proved ? Prop_True : Prop_False);
    // The property holds the trace index plus one. A negative index means that no trace was made,
    // and nothing is stored.
    if (trace_index >= 0) Prop_set_trace(check.prop, trace_index + 1);
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_output(streams, "-- ");
    brox_bmc_print_invar(env, check.prop);
    if (proved) {
      StreamMgr_print_output(streams, "is true.\n");
    } else if (hidden || trace_index < 0) {
      StreamMgr_print_output(streams, "is false.\n");
    } else {
      StreamMgr_print_output(streams, "is false, a counter-example of size %d exists\n", length);
      brox_bmc_print_counterexample(env, trace_index);
    }
  }
  brox_invar_check_close(&check);
  return 0;
}

// R starts as the initial states. Each round asks whether a step from R can lead on to a violation
// at states 1 .. k + 1. If not, the interpolant over state 1 covers the successors of R and
// excludes states with such a path; it joins R until it brings nothing new.
int brox_bmc_solve_interpolants_finite_run(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr p, int k,
                                           Trace_ptr* trace, node_ptr* invariant,
                                           bool first_check) {
  KorvuEnv_ptr env = interpolation_env_of(enc);
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  Logger_ptr logger = node_env_logger(env);
  const bool logged = interpolation_verbose_above(env, 3);
  BroxEnc_reset_assertions(enc);
  node_ptr init = BroxBmc_Model_GetInit0(enc, fsm);
  new_group(enc, __LINE__);
  // Without this check a violation in the initial states goes unseen, because bad below starts at
  // state 1. A caller that passes false must have ruled it out.
  if (first_check) {
    BroxEnc_assert_expr(enc, init);
    BroxEnc_assert_expr(enc, ExprMgr_not(mgr, p));
    if (BroxEnc_solve(enc) == 1) {
      if (trace != nullptr) *trace = model_trace(enc, fsm, k);
      return 1;
    }
  }
  // Errors pass on to the caller's recovery point; E goes with them.
  EncoderScope scope{interpolation_encoder(enc)};
  BroxEnc_ptr E = scope.enc;
  BroxEnc_reset_assertions(E);
  int gA = new_group(E, __LINE__);
  node_ptr bad = ExprMgr_false(mgr);
  // For k = 1 this gives not p at 1 or not p at 2: a violation anywhere on the path counts, not
  // just at its end.
  for (int t = 1; t <= k + 1; ++t) {
    bad = ExprMgr_or(mgr, bad, ExprMgr_not(mgr, BroxBmc_untimed_expr_to_time(mgr, p, t)));
  }
  node_ptr R = init;
  for (;;) {
    brox_set_itp_group(BroxEnc_get_environment(E), gA);
    node_ptr A = ExprMgr_and(mgr, BroxBmc_Model_GetPathNoInit(E, fsm, 1), R);
    if (logged) Logger_nlog(logger, node_env_wff_printer(env), "A = %N\n", A);
    BroxEnc_assert_expr(E, A);
    new_group(E, __LINE__, false);
    // B goes into the group just made, apart from A. The two meet at state 1, which is why the
    // interpolant is moved back by time 1.
    node_ptr B = ExprMgr_and(mgr, BroxBmc_Model_GetUnrolling(E, fsm, 1, k + 1), bad);
    if (logged) Logger_nlog(logger, node_env_wff_printer(env), "B = %N\n", B);
    BroxEnc_assert_expr(E, B);
    if (BroxEnc_solve(E) == 1) {
      // From the initial states a real counterexample; from the
      // over-approximation a bad state that may be unreachable.
      if (R != init) return 0;
      if (trace != nullptr) *trace = model_trace(E, fsm, k + 1);
      return 1;
    }
    brox_env solver = BroxEnc_get_environment(E);
    brox_term itp = brox_get_interpolant(solver, &gA, 1);
    node_ptr J_expr = nullptr;
    brox_term J = BROX_ERROR_TERM(itp) ? itp : moved_to_current(E, itp, 1, &J_expr);
    if (BROX_ERROR_TERM(J)) {
      ErrorMgr_error_msg(node_env_error_mgr(env),
                         "UNKNOWN: The SMT Solver could not compute interpolant.\n");
      solver_failure(env, "", solver);
    }
    if (logged) Logger_log(logger, "ITP = %s\n", term_text(J).c_str());
    // The containment test shares E with the search but needs none of its assertions, so E is
    // cleared before it and again after it.
    BroxEnc_reset_assertions(E);
    new_group(E, __LINE__);
    brox_assert_formula(solver, J);
    BroxEnc_assert_expr(E, ExprMgr_not(mgr, R));
    if (BroxEnc_solve(E) == 0) {
      // J lies within R, so R is closed under the transition relation.
      *invariant = J_expr == ExprMgr_false(mgr)
                       ? BroxEnc_expr_to_untimed_expr_explicit_time(E, R, 0)
                       : J_expr;
      return 2;
    }
    // J has a state outside R, so R grows. It now differs from init, and a satisfiable answer in a
    // later round means undecided, not refuted.
    R = ExprMgr_or(mgr, R, J_expr);
    if (logged) Logger_nlog(logger, node_env_wff_printer(env), "R = %N\n", R);
    BroxEnc_reset_assertions(E);
    gA = new_group(E, __LINE__);
  }
}

// Only the bound changes between runs: each finite run builds its own encoder and starts again
// from the initial states, without the sets found before.
int BroxBmc_SolveInvar_interpolants_proof(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k,
                                          node_ptr* invariant, bool first_check) {
  const bool shown = !brox_bmc_traces_hidden(env);
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  if (theory_refused(env, prop)) return 1;
  BroxInvarCheck check;
  brox_invar_check_open(
      env, prop, enc, nullptr,
      "\nGenerating BMC invariant problem for McMillan's interpolants-based algorithm.\n", &check);
  const bool wanted = opt_counter_examples(node_env_options(env));
  int result = 0, bound = 0;
  Trace_ptr trace = nullptr;
  node_ptr found = nullptr;
  brox_invar_check_guarded(&check, [&] {
    StreamMgr_ptr streams = node_env_streams(env);
    // k = 0 and k = 1 both run bound 0 only; k = 3 runs 0, 1 and 2. A decided run returns before
    // the increment, so bound keeps its value.
    for (bound = 0; bound == 0 || bound < k; ++bound) {
      if (interpolation_verbose_above(env, 1)) {
        Logger_log(node_env_logger(env), "Generating problem with bound k = %d\n", bound);
      }
      result = brox_bmc_solve_interpolants_finite_run(
          enc, check.fsm, check.invariant, bound, wanted ? &trace : nullptr, &found, first_check);
      if (result != 0) return;
      StreamMgr_print_output(streams, "-- no counterexample or proof found ");
      if (shown) {
        StreamMgr_print_output(streams, "for ");
        brox_bmc_print_invar(env, check.prop);
      }
      StreamMgr_print_output(streams, "up to %d\n", bound);
    }
  });
  if (result != 0) {
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_output(streams, "-- ");
    brox_bmc_print_invar(env, check.prop);
    if (result == 2) {
      StreamMgr_print_output(streams, "is true.\n");
      Prop_set_status(check.prop, Prop_True);
      if (invariant != nullptr) *invariant = found;
    } else {
      StreamMgr_print_output(streams, "is false, a counter-example of size %d exists\n", bound);
      Prop_set_status(check.prop, Prop_False);
      if (trace != nullptr) {
        auto* traces = trace_env_trace_mgr(env);
        // The finite run leaves the trace unregistered, so it is registered here even when traces
        // are hidden; hiding affects only the printing.
        const int index = TraceMgr_register_trace(traces, trace);
        Prop_set_trace(check.prop, index + 1);
        if (shown) brox_bmc_print_counterexample(env, index);
      }
    }
  }
  brox_invar_check_close(&check);
  return 0;
}

// Includes the check of the initial states and drops the invariant; the verdict is left in the
// property.
int BroxBmc_SolveInvar_interpolants(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k) {
  node_ptr invariant = nullptr;
  return BroxBmc_SolveInvar_interpolants_proof(env, enc, prop, k, &invariant, true);
}
