// LTL and SERE bounded model checking over the SMT encoder (declared in
// bmcNonInc.h and bmcSere.h).
#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/bmcSere.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

// True for a property these functions do not handle: its core expression is not pure future, or
// the option that forces the PLTL tableau is set. Quendle_bmc_check_ltl asks first and prints the
// error; BroxBmc_GenSolveLtl asks again for direct callers and just returns 1.
bool has_no_tableau(KorvuEnv_ptr env, Prop_ptr prop) {
  return !Brox_Bmc_Utils_is_pure_future(Prop_get_expr_core(prop)) ||
         opt_bmc_force_pltl_tableau(node_env_options(env));
}

// The print method comes from the options, so the verdict and the log lines show a property in the
// same form.
void print_spec_on(OStream_ptr stream, KorvuEnv_ptr env, Prop_ptr prop) {
  print_spec(stream, prop, get_prop_print_method(node_env_options(env)));
}

// One bound: 1 satisfiable, 0 not; the problem leaves with the pop.
bool solve_bound(BroxEnc_ptr enc, node_ptr problem, int lemma_span) {
  // The point pushed here stays open on return: the caller first reads the model for its trace and
  // then pops, so every call must be matched by one BroxEnc_pop_backtrack_point.
  BroxEnc_push_backtrack_point(enc);
  BroxEnc_assert_expr(enc, problem);
  const int res = BroxEnc_solve(enc);
  if (lemma_span > 0) {
    // The solver gives no theory lemmas through its flat interface yet.
    brox_bmc_print_theory_lemmas(BaseEnc_get_symb_table(BASE_ENC(BroxEnc_get_bdd_enc(enc))),
                                 nullptr, lemma_span);
  }
  // Any other result is an internal error. Passed on, it would make res == 1 false and the caller
  // would print the bound as having no counterexample or witness.
  if (res != 0 && res != 1) {
    ErrorMgr_internal_error(node_env_error_mgr(brox_enc_env(enc)),
                            "Unexpected result from Quendle (%d)", res);
  }
  return res == 1;
}

// The SERE with its propositions as flattened core expressions in the
// context; the SERE operators are kept.
node_ptr flatten_sere(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr s, node_ptr context) {
  // A missing operand stays null, so operators with one operand keep their shape through the
  // rebuild.
  if (s == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto rebuild = [&](int kind, node_ptr l, node_ptr r) { return psl_new_node(nodes, kind, l, r); };
  auto sere = [&](node_ptr e) { return flatten_sere(env, st, e, context); };
  switch (node_get_type(s)) {
    // The wrapper holds either another SERE, which is descended into, or a plain proposition,
    // which is converted to core and flattened at once. It is put back in both cases, so the
    // structure stays as it was.
    case PSL_SERE:
      if (psl_node_is_sere(car(s))) return rebuild(PSL_SERE, sere(car(s)), nullptr);
      return rebuild(PSL_SERE,
                     Compile_FlattenSexp(st, PslNode_convert_psl_to_core(env, car(s)), context),
                     nullptr);
    case PSL_SERECONCAT:
    case PSL_SEREFUSION:
      return rebuild(node_get_type(s), sere(car(s)), sere(cdr(s)));
    case PSL_SERECOMPOUND:
    case PSL_SEREREPEATED: {
      // car(s) is itself an operator node: its kind is kept and its two operands are flattened,
      // while cdr(s) is carried over untouched.
      node_ptr op = car(s);
      return rebuild(node_get_type(s), rebuild(node_get_type(op), sere(car(op)), sere(cdr(op))),
                     cdr(s));
    }
    // Whatever is not a SERE operator is taken as a bare proposition.
    default:
      return Compile_FlattenSexp(st, PslNode_convert_psl_to_core(env, s), context);
  }
}

}  // namespace

// Turns the given loopback into the absolute loop start l for this k and builds the problem, or
// returns null when l does not fit the bound. Null thus means that this bound is skipped, not that
// the search failed: a loopback refused at a small k may fit a larger one.
node_ptr BroxBmc_ltl_bound_problem(KorvuEnv_ptr env, SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                   node_ptr wff, int k, int loopback) {
  const int l = Bmc_Utils_RelLoop2AbsLoop(loopback, k);
  const bool single = !Bmc_Utils_IsNoLoopback(l) && !Bmc_Utils_IsAllLoopbacks(l);
  char text[16];
  Bmc_Utils_ConvertLoopFromInteger(loopback, text, sizeof(text));
  // A single loop must start inside the path, 0 <= l < k. With k = 3 an l of 2 is accepted and an
  // l of 3 refused; with k = 0 no l fits, so any single loopback is skipped there.
  if (single && (l < 0 || l >= k)) {
    StreamMgr_print_error(node_env_streams(env),
                          "\nWarning: problem with bound %d and loopback %s is not allowed: "
                          "skipped\n",
                          k, text);
    return nullptr;
  }
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_ptr logger = node_env_logger(env);
    if (Bmc_Utils_IsNoLoopback(l)) {
      Logger_log(logger, "\nGenerating problem with bound %d, no loopback...\n", k);
    } else if (Bmc_Utils_IsAllLoopbacks(l)) {
      Logger_log(logger, "\nGenerating problem with bound %d, all possible loopbacks...\n", k);
    } else {
      Logger_log(logger, "\nGenerating problem with bound %d, loopback %s...\n", k, text);
    }
  }
  return Brox_Bmc_Gen_LtlProblem(fsm, enc, wff, k, l);
}

// The case is chosen on the absolute loop start, but the text shows the loopback in the form it
// was given.
std::string BroxBmc_loop_suffix(int k, int loopback) {
  const int l = Bmc_Utils_RelLoop2AbsLoop(loopback, k);
  if (Bmc_Utils_IsNoLoopback(l)) return " and no loop";
  if (Bmc_Utils_IsAllLoopbacks(l)) return "";
  char text[16];
  Bmc_Utils_ConvertLoopFromInteger(loopback, text, sizeof(text));
  return std::string(" and loop at ") + text;
}

// Tries the bounds 0 .. max_k, or max_k alone when increasing is false, and stops at the first
// counterexample. The negated property is what gets solved, so a satisfiable bound makes the
// property false. If no bound is satisfiable the status stays Unchecked, since longer paths were
// not examined. A finished search returns 0 whatever the verdict.
int BroxBmc_GenSolveLtl(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int max_k, int loopback,
                        bool increasing, bool solve, int lemma_span, const char* dump_template,
                        int dump_format) {
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  if (has_no_tableau(env, prop)) return 1;
  BroxInvarCheck check;
  brox_invar_check_start(env, prop, enc, nullptr, &check);
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  bool found = false;
  int trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    // Clears what earlier use of the encoder left asserted; the pop in the loop removes just the
    // bound's own problem.
    BroxEnc_reset_assertions(enc);
    ExprMgr_ptr mgr = wff_env_expr_mgr(env);
    // The negation does not depend on k, so it is brought into normal form once for all bounds.
    node_ptr wff = brox_bmc_make_nnf(brox_enc_st(enc), ExprMgr_not(mgr, check.invariant));
    char text[16];
    Bmc_Utils_ConvertLoopFromInteger(loopback, text, sizeof(text));
    for (int k = increasing ? 0 : max_k; k <= max_k && !found; ++k) {
      const int l = Bmc_Utils_RelLoop2AbsLoop(loopback, k);
      node_ptr problem = BroxBmc_ltl_bound_problem(env, check.fsm, enc, wff, k, loopback);
      if (problem == nullptr) continue;
      // Written before solving, so a dump-only run gets its files too; it then moves to the next
      // bound without a push, and so owes no pop.
      if (dump_template != nullptr) {
        char path[BROX_BMC_DUMP_PATH_SIZE];
        brox_bmc_dump_expand_filename(env, k, l, Prop_get_index(check.prop), dump_template, text,
                                      brox_bmc_dump_format_to_string(env, dump_format), path,
                                      sizeof(path));
        brox_bmc_dump_to_file(enc, problem, path, dump_format);
      }
      if (!solve) continue;
      if (solve_bound(enc, problem, lemma_span)) {
        found = true;
        // The trace is read from the solver's model, so it must be taken before the pop below
        // withdraws the problem.
        if (opt_counter_examples(opts)) {
          trace_index = Brox_Bmc_Utils_extract_register_trace(check.fsm, enc, 0,
                                                              "BROX BMC counterexample", k);
        }
      } else {
        StreamMgr_print_output(streams, "-- no counterexample found with bound %d%s", k,
                               BroxBmc_loop_suffix(k, loopback).c_str());
        if (opt_verbose_level_ge(opts, 3)) {
          Logger_log(logger, " for ");
          print_spec_on(Logger_get_ostream(logger), env, prop);
        }
        StreamMgr_print_output(streams, "\n");
      }
      BroxEnc_pop_backtrack_point(enc);
    }
  });
  // Reached only when the guarded work ended without an error. The verdict line shows the original
  // prop, while trace and status go to the rewritten check.prop.
  if (found) {
    StreamMgr_print_output(streams, "-- ");
    print_spec_on(StreamMgr_get_output_ostream(streams), env, prop);
    StreamMgr_print_output(streams, "is false\n");
    if (trace_index >= 0) {
      brox_bmc_print_counterexample(env, trace_index);
      // Stored one above the trace manager's index: index 0 is stored as 1.
      Prop_set_trace(check.prop, trace_index + 1);
    }
    Prop_set_status(check.prop, Prop_False);
  }
  // Must come last: it copies the verdict from check.prop and frees the rewriting, so a status set
  // there afterwards would not reach prop.
  brox_invar_check_close(&check);
  return 0;
}

// Checks one property with an encoder of its own. The test for past operators comes before the
// status test in BroxBmc_GenSolveLtl, so even an already decided property with past operators gets
// the error and returns 1.
int Quendle_bmc_check_ltl(KorvuEnv_ptr env, Prop_ptr prop, int k, int loopback, int lemma_span,
                          bool dump_only, int dump_format, const char* dump_template) {
  if (has_no_tableau(env, prop)) {
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "Error: past operators are currently unsupported by quendle LTL "
                           "BMC.\nSkipping property %N.\n",
                           Prop_get_expr(prop));
    return 1;
  }
  auto* bdd_enc = enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = nullptr;
  // Stays 1 when an error leaves the protected work before a result is assigned. enc is declared
  // outside that work so that it can be destroyed after an error as well.
  int res = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    enc = brox_bmc_new_encoder(bdd_enc);
    res = BroxBmc_GenSolveLtl(env, enc, prop, k, loopback, true, !dump_only, lemma_span,
                              dump_template, dump_format);
  });
  if (enc != nullptr) BroxEnc_destroy(enc);
  return res;
}

int Quendle_bmc_check_ltl_props(KorvuEnv_ptr env, NodeList_ptr props, int k, int loopback,
                                int lemma_span, bool dump_only, int dump_format,
                                const char* dump_template) {
  // Each call builds and destroys its own encoder, so assertions made for one property do not
  // reach the next.
  return brox_bmc_check_each_prop(props, [&](Prop_ptr prop) {
    return Quendle_bmc_check_ltl(env, prop, k, loopback, lemma_span, dump_only, dump_format,
                                 dump_template);
  });
}

// Searches for a witness, so the reading is the reverse of LTL: the SERE is encoded as it is, not
// negated, and a satisfiable bound makes the property true. Without a witness up to max_k the
// status stays Unchecked. The property is not rewritten here, so status and trace are set on prop
// directly.
int BroxBmc_GenSolveSere(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int max_k, bool solve,
                         int lemma_span, const char* dump_template, int dump_format) {
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  node_ptr sere = Prop_get_expr(prop), context = nullptr;
  // The context is taken off the expression and handed to the flattener, which resolves names in
  // it; without a CONTEXT node it stays null.
  if (node_get_type(sere) == CONTEXT) {
    context = car(sere);
    sere = cdr(sere);
  }
  BroxEnc_reset_assertions(enc);
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, prop);
  if (max_k < 0) return 0;
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  sere = flatten_sere(env, brox_enc_st(enc), sere, context);
  bool found = false;
  int trace_index = -1;
  for (int k = 0; k <= max_k && !found; ++k) {
    node_ptr problem = Brox_Bmc_Gen_SereProblem(enc, fsm, sere, ExprMgr_true(mgr), k);
    // Unlike a null LTL problem, this one does not depend on the loopback, so the whole search
    // ends with 1. Nothing is pushed at this point, so no pop is owed.
    if (problem == nullptr) {
      StreamMgr_print_error(streams, "\nThe encoding of the sere failed,\n");
      StreamMgr_print_error(streams, "the sere contains some not expected operators\n");
      return 1;
    }
    if (dump_template != nullptr) {
      char path[BROX_BMC_DUMP_PATH_SIZE];
      // There is no loopback to choose for a SERE: the loop argument is 0 and a fixed suffix takes
      // the place of the loop text.
      brox_bmc_dump_expand_filename(env, k, 0, Prop_get_index(prop), dump_template, "_bmc_sere",
                                    brox_bmc_dump_format_to_string(env, dump_format), path,
                                    sizeof(path));
      brox_bmc_dump_to_file(enc, problem, path, dump_format);
    }
    if (!solve) continue;
    if (solve_bound(enc, problem, lemma_span)) {
      found = true;
      if (opt_counter_examples(opts)) {
        trace_index =
            Brox_Bmc_Utils_extract_register_trace(fsm, enc, 0, "BROX BMC Counterexample", k);
      }
    } else {
      StreamMgr_print_output(streams, "-- no witness found with bound %d", k);
      if (opt_verbose_level_ge(opts, 3)) {
        Logger_ptr logger = node_env_logger(env);
        Logger_log(logger, " for ");
        print_spec_on(Logger_get_ostream(logger), env, prop);
      }
      StreamMgr_print_output(streams, "\n");
    }
    BroxEnc_pop_backtrack_point(enc);
  }
  if (found) {
    StreamMgr_print_output(streams, "-- ");
    print_spec_on(StreamMgr_get_output_ostream(streams), env, prop);
    StreamMgr_print_output(streams, "is true\n");
    if (trace_index >= 0) {
      brox_bmc_print_counterexample(env, trace_index);
      Prop_set_trace(prop, trace_index + 1);
    }
    Prop_set_status(prop, Prop_True);
  }
  return 0;
}

// Works like the LTL entry point but tests no operators beforehand: those that cannot be encoded
// show up as a null problem, and the result is then 1.
int Quendle_bmc_check_sere(KorvuEnv_ptr env, Prop_ptr prop, int k, int lemma_span, bool dump_only,
                           int dump_format, const char* dump_template) {
  auto* bdd_enc = enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = nullptr;
  int res = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    enc = brox_bmc_new_encoder(bdd_enc);
    res =
        BroxBmc_GenSolveSere(env, enc, prop, k, !dump_only, lemma_span, dump_template, dump_format);
  });
  if (enc != nullptr) BroxEnc_destroy(enc);
  return res;
}

int Quendle_bmc_check_sere_props(KorvuEnv_ptr env, NodeList_ptr props, int k, int lemma_span,
                                 bool dump_only, int dump_format, const char* dump_template) {
  return brox_bmc_check_each_prop(props, [&](Prop_ptr prop) {
    return Quendle_bmc_check_sere(env, prop, k, lemma_span, dump_only, dump_format, dump_template);
  });
}
