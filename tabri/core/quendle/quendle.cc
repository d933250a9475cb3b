/*
 * Starts and stops the SMT package of an environment and takes a model from its input file to an
 * SMT encoding. Start-up sets the options, the BMC and simulation parts, and the walkers for
 * transcendental functions; the quit undoes this in an order that respects what depends on the
 * encodings. The go routine runs the compilation stages still missing, creates the encoding and
 * then registers the trace tools that use it. Two flags kept in the environment record whether the
 * package is initialised and whether the model is built. The remaining routines normalise single
 * expressions through short-lived encoders.
 */
#include "tabri/core/quendle/quendle.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/prob/probPkg.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcPkg.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/quendle/dependency/TranscendentalDependency.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/flattener/TranscendentalFlattener.h"
#include "tabri/core/quendle/normalizer/TranscendentalNormalizer.h"
#include "tabri/core/quendle/pne/TranscendentalPredicateExtractor.h"
#include "tabri/core/quendle/pne/TranscendentalPredicateNormaliser.h"
#include "tabri/core/quendle/printers/TranscendentalPrinter.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "tabri/core/quendle/simulate/quendleSimulate.h"
#include "tabri/core/quendle/wff/TranscendentalWffRewriter.h"

namespace {

// Guards start-up and quit, so that a repeated call of either does nothing.
constexpr const char* kInitialized = "quendle_initialized";
constexpr const char* kBuilt = "env_brox_is_built";

bool verbose(KorvuEnv_ptr env) {
  return opt_verbose_level_gt(node_env_options(env), 0);
}

void log(KorvuEnv_ptr env, const char* text) {
  Logger_log(node_env_logger(env), "%s", text);
}

// Needs the encoding to exist already, as the evaluator and the executors are built over it. The
// evaluator is registered in every case. The executors also need the environment's FSM, so under
// cone of influence they are held back unless the caller forces them.
void register_trace_tools(KorvuEnv_ptr env, bool force) {
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  auto* traces = trace_env_trace_mgr(env);
  TraceMgr_register_evaluator(traces, BASE_EVALUATOR(BroxEvaluator_create(enc)));
  if (opt_cone_of_influence(node_env_options(env)) && !force) {
    if (verbose(env)) log(env, "Construction of BROX model is delayed due to use of COI\n");
    return;
  }
  auto* fsm = fsm_env_sexp_fsm(env);
  TraceMgr_register_complete_trace_executor(
      traces, "smt", "SMT complete trace execution",
      TRACE_EXECUTOR(SMTCompleteTraceExecutor_create(fsm, enc)));
  TraceMgr_register_partial_trace_executor(
      traces, "smt", "SMT partial trace execution (no restart)",
      TRACE_EXECUTOR(SMTPartialTraceExecutor_create(fsm, enc, false)));
  // Differs from the executor above only in the last argument, which allows restarts, and in the
  // name it is selected by.
  TraceMgr_register_partial_trace_executor(
      traces, "smt_r", "SMT partial trace execution (restart)",
      TRACE_EXECUTOR(SMTPartialTraceExecutor_create(fsm, enc, true)));
}

}  // namespace

void Quendle_init(KorvuEnv_ptr env) {
  if (KorvuEnv_get_flag(env, kInitialized)) return;
  if (verbose(env)) log(env, "Initializing the Quendle package...\n");
  Quendle_init_opt(env);
  brox_enc_reset_det_layers_counter(env);
  brox_bmc_init(env);
  brox_simulate_init(env);
  KorvuEnv_set_flag(env, kInitialized, true);
  OptsHandler_register_bool_option(node_env_options(env), BROX_CONSTANT_ARRAY_EXPAND_TYPE, false,
                                   true);
  TranscendentalPrinterPkg_init(env);
  TranscendentalFlattenerPkg_init(env);
  TranscendentalCheckerPkg_init(env);
  TranscendentalDependencyPkg_init(env);
  TranscendentalNormalizerPkg_init(env);
  TranscendentalPredicateNormaliserPkg_init(env);
  TranscendentalPredicateExtractorPkg_init(env);
  TranscendentalWffRewriterPkg_init(env);
}

// Not a plain reversal of the start-up: the rewriter and the two predicate walkers go first, then
// the simulation and the encodings, and the remaining walkers last.
void Quendle_quit(KorvuEnv_ptr env) {
  if (!KorvuEnv_get_flag(env, kInitialized)) return;
  if (verbose(env)) log(env, "Quitting the Quendle package...\n");
  TranscendentalWffRewriterPkg_quit(env);
  TranscendentalPredicateExtractorPkg_quit(env);
  TranscendentalPredicateNormaliserPkg_quit(env);
  brox_enc_reset_det_layers_counter(env);
  KorvuEnv_set_flag(env, kInitialized, false);
  // Without this, a later start-up in the same environment would still report a built model
  // although the encodings are gone.
  KorvuEnv_set_flag(env, kBuilt, false);
  // The simulation's layer is committed to the encodings.
  brox_simulate_quit(env);
  Brox_quit_encodings(env);
  brox_bmc_quit(env);
  OptsHandler_unregister_option(node_env_options(env), BROX_CONSTANT_ARRAY_EXPAND_TYPE);
  TranscendentalPrinterPkg_quit(env);
  TranscendentalFlattenerPkg_quit(env);
  TranscendentalDependencyPkg_quit(env);
  TranscendentalCheckerPkg_quit(env);
  TranscendentalNormalizerPkg_quit(env);
}

void quendle_reset_model_built(KorvuEnv_ptr env) {
  KorvuEnv_set_flag(env, kBuilt, false);
}

// Gives 0 when the model is built and 1 when it is not, so the answer can serve as a command's
// status. A null stream only silences the message.
int Quendle_check_if_model_was_built(KorvuEnv_ptr env, FILE* err) {
  if (KorvuEnv_get_flag(env, kBuilt)) return 0;
  if (err != nullptr) fputs("SMT model not built. Use the 'go_brox' command.\n", err);
  return 1;
}

int Quendle_compile_encode_variables(KorvuEnv_ptr env) {
  // An encoding that already exists is kept, so calling this again merely sets the flag once more.
  if (Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
  KorvuEnv_set_flag(env, kBuilt, true);
  return 0;
}

// Each stage is skipped when its result is already there, and the first failure ends the call with
// 1, keeping the stages done so far. If the model has been read and flattened but nothing more,
// the call goes on from the probability databases and the flat model.
int Quendle_go(KorvuEnv_ptr env, bool force) {
  cmp_struct_ptr state = Compile_get_state(env);
  OptsHandler_ptr opts = node_env_options(env);
  if (!cmp_struct_get_read_model(state) && Parser_read_model(env, get_input_file(opts)) != 0) {
    return 1;
  }
  if (!cmp_struct_get_flatten_hrc(state) && CompileFlatten_flatten_smv(env, true) != 0) return 1;
  if (!TabriProbPkg_has_populated_databases(env) && TabriProbPkg_populate_databases(env) != 0) {
    return 1;
  }
  if (!cmp_struct_get_build_flat_model(state) && Compile_create_flat_model(env) != 0) return 1;
  if (!cmp_struct_get_encode_variables(state) &&
      Compile_encode_variables(env, get_input_order_file(opts), false) != 0) {
    return 1;
  }
  if (!KorvuEnv_get_flag(env, kBuilt)) Quendle_compile_encode_variables(env);
  // Reached even when the encoding was built earlier, so a later call with force can register
  // executors that cone of influence held back before.
  register_trace_tools(env, force);
  return 0;
}

// The encoder lives only for this call, while the result is used after its destruction and so must
// not belong to it.
node_ptr Quendle_normalize_expr(BddEnc_ptr enc, node_ptr expr) {
  BroxEnc_ptr brox = BroxEnc_create(enc, true);
  node_ptr res = BroxEnc_normalize_expr(brox, expr);
  BroxEnc_destroy(brox);
  return res;
}

int Quendle_normalize_expression(KorvuEnv_ptr env, SymbTable_ptr st, const char* text) {
  node_ptr expr = Compile_compile_nextwff_from_string(env, st, text);
  if (expr == nullptr) return 1;
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
  auto* printer = node_env_wff_printer(env);
  SymbType_ptr type =
      TypeChecker_get_expression_type(SymbTable_get_type_checker(st), expr, nullptr);
  // Word expressions count as encodable only while native word support is switched on; Boolean and
  // infinite-precision ones do so regardless of options.
  const bool encodable =
      SymbType_is_boolean(type) || SymbType_is_infinite_precision(type) ||
      (SymbType_is_word(type) && opt_brox_native_word_support(node_env_options(env)));
  if (!encodable) {
    fputs("Cannot normalize expression '", err);
    print_node(printer, err, expr);
    fputs("'\n", err);
    return 1;
  }
  BroxEnc_ptr brox = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
  // An error raised while normalising or printing ends the protected block instead of leaving this
  // function, so the encoder is destroyed on both paths and the failure becomes the result 1.
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr normal = BroxEnc_normalize_expr(brox, expr);
    fputs("Normalized expression:\n", err);
    print_node(printer, err, normal);
    fputs("\n\n", err);
  });
  BroxEnc_destroy(brox);
  return done ? 0 : 1;
}
