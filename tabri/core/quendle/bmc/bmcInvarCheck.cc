/*
 * Common frame of the invariant algorithms: opens a check by rewriting the property and fetching
 * its scalar machine and flattened invariant, prints verdicts and traces, and closes the check
 * again. The algorithms work on the rewritten property held in BroxInvarCheck; closing passes its
 * result to the original and destroys the rewriter. An opened check therefore needs a close, after
 * the status is set.
 */
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

// Hidden only when the option is registered and off; an unregistered option counts as shown.
bool brox_bmc_traces_hidden(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  return OptsHandler_is_option_registered(opts, BROX_BMC_SHOW_TRACE_OPTION) &&
         !OptsHandler_get_bool_option_value(opts, BROX_BMC_SHOW_TRACE_OPTION);
}

bool brox_invar_check_open(KorvuEnv_ptr env, Prop_ptr prop, BroxEnc_ptr enc, BroxEnc_ptr enc2,
                           const char* announcement, BroxInvarCheck* check) {
  // On false nothing in check has been filled in, so the caller must neither read nor close it.
  if (Prop_get_status(prop) != Prop_Unchecked) return false;
  brox_invar_check_start(env, prop, enc, enc2, check);
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "%s", announcement);
  }
  return true;
}

void brox_invar_check_start(KorvuEnv_ptr env, Prop_ptr prop, BroxEnc_ptr enc, BroxEnc_ptr enc2,
                            BroxInvarCheck* check) {
  check->env = env;
  Prop_compute_ground_sexp_fsm(env, prop);
  // The scalar machine is all an SMT engine reads; monitors reach both
  // encoders.
  check->rewriter = BroxPropRewriter_create(env, prop, 1, 0, enc, enc2);
  brox_invar_check_guarded(check, [&] {
    check->prop = Prop_Rewriter_rewrite(PROP_REWRITER(check->rewriter));
    check->fsm = Prop_get_scalar_sexp_fsm(check->prop);
    // Flattened over the symbol table of enc, so enc must be given, while callers with a single
    // encoder pass null for enc2.
    check->invariant = Prop_get_flattened_expr(check->prop, BaseEnc_get_symb_table(BASE_ENC(enc)));
  });
}

void brox_invar_check_close(BroxInvarCheck* check) {
  if (check->rewriter == nullptr) return;
  // The result is passed on while the rewriter still exists. Clearing the pointer afterwards makes
  // a second close do nothing.
  Prop_Rewriter_update_original_property(PROP_REWRITER(check->rewriter));
  BroxPropRewriter_destroy(check->rewriter);
  check->rewriter = nullptr;
}

void brox_bmc_print_invar(KorvuEnv_ptr env, Prop_ptr prop) {
  brox_bmc_print_invar_on(StreamMgr_get_output_ostream(node_env_streams(env)), env, prop);
}

void brox_bmc_print_invar_on(OStream_ptr stream, KorvuEnv_ptr env, Prop_ptr prop) {
  print_invar(stream, prop, get_prop_print_method(node_env_options(env)));
}

void brox_bmc_log_for_invar(KorvuEnv_ptr env, Prop_ptr prop) {
  if (!opt_verbose_level_gt(node_env_options(env), 2)) return;
  Logger_ptr logger = node_env_logger(env);
  Logger_log(logger, " for ");
  brox_bmc_print_invar_on(Logger_get_ostream(logger), env, prop);
}

int brox_bmc_counterexample(BroxInvarCheck* check, BroxEnc_ptr enc, const char* desc, int k) {
  // -1 stands for no trace; callers test for an index of at least 0.
  if (!opt_counter_examples(node_env_options(check->env))) return -1;
  return Brox_Bmc_Utils_extract_register_trace(check->fsm, enc, 0, desc, k);
}

void brox_bmc_print_counterexample(KorvuEnv_ptr env, int trace_index) {
  StreamMgr_print_output(node_env_streams(env),
                         "-- as demonstrated by the following execution sequence\n");
  TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, trace_index);
}

void brox_bmc_report_false(BroxInvarCheck* check, int trace_index, int size, bool verdict_shown,
                           bool trace_shown) {
  // Status and trace are recorded even when nothing is printed. The trace is shown only together
  // with the verdict, and only if there is one. Index 0 is stored as 1.
  Prop_set_status(check->prop, Prop_False);
  if (trace_index >= 0) Prop_set_trace(check->prop, trace_index + 1);
  if (!verdict_shown) return;
  StreamMgr_ptr streams = node_env_streams(check->env);
  StreamMgr_print_output(streams, "-- ");
  brox_bmc_print_invar(check->env, check->prop);
  StreamMgr_print_output(streams, "is false, a counter-example of size %d exists\n", size);
  if (trace_index >= 0 && trace_shown) brox_bmc_print_counterexample(check->env, trace_index);
}
