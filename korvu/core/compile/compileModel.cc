// The model-building steps: encodings and the scalar, Boolean and BDD state
// machines of the environment's flat hierarchy.

#include <initializer_list>
#include <string>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"

// Takes the environment's flat hierarchy through the steps that give it encodings and state
// machines, and prints statistics and predicates about the result. Each step fetches what earlier
// steps stored in the environment, stores its own product there and raises a flag in the compile
// state, which the checks of the compilation package read. The Boolean and BDD machines both need
// the BDD encoder, so Compile_encode_variables has to run before them, and the Boolean one also
// needs the scalar machine in place. Compile_build_model makes a missing scalar machine itself and
// does not use the Boolean one.
static void cm_log(KorvuEnv_ptr env, int level, const char* text) {
  if (opt_verbose_level_gt(node_env_options(env), level))
    Logger_log(node_env_logger(env), "%s", text);
}

// Asks for more than the encode_variables flag, because that flag is also raised when the BDD
// commit was skipped. With bdd_enc_enum_only set and a model without enum variables or constants,
// the flag is 1 but the layer is absent from the BDD encoder, so this returns 1. Zero means the
// layer is present.
int Compile_check_if_model_layer_is_in_bddenc(KorvuEnv_ptr env, FILE* err) {
  if (Compile_check_if_encoding_was_built(env, err) != 0) return 1;
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  if (enc != nullptr && BaseEnc_layer_occurs(BASE_ENC(enc), MODEL_LAYER_NAME)) return 0;
  if (err != nullptr) {
    fprintf(err,
            "The \"encode_variable\" must be called without the \"-n\" option to construct the "
            "BDD variables.\n");
  }
  return 1;
}

int Compile_encode_variables(KorvuEnv_ptr env, const char* input_order_file,
                             bool bdd_enc_enum_only) {
  auto* st = compile_env_symb_table(env);
  // The BDD encoder is a client of the Boolean one, so the Boolean encoding is created and given
  // the model layer first.
  Enc_init_bool_encoding(env);
  BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER)), MODEL_LAYER_NAME);
  Enc_init_bdd_encoding(env, input_order_file);
  SymbLayer_ptr model = SymbTable_get_layer(st, MODEL_LAYER_NAME);
  // A missing model layer counts as having no constants.
  const bool has_constants = model != nullptr && SymbLayer_get_constants_num(model) > 0;
  // The commit is left out only when the caller asked for enums only and the model has neither
  // enum variables nor constants. A purely Boolean model with bdd_enc_enum_only set therefore gets
  // no BDD variables for this layer.
  if (!bdd_enc_enum_only || SymbTable_contains_enum_variables(st) || has_constants) {
    BaseEnc_commit_layer(BASE_ENC(enc_env_bdd_encoder(env)), MODEL_LAYER_NAME);
  }
  cmp_struct_set_encode_variables(Compile_get_state(env));
  return 0;
}

int Compile_create_flat_model(KorvuEnv_ptr env) {
  cm_log(env, 1, "\nCreating the scalar FSM...\n");
  auto* st = compile_env_symb_table(env);
  SymbLayer_ptr model = SymbTable_get_layer(st, MODEL_LAYER_NAME);
  SymbLayerIter iter;
  SymbLayer_gen_iter(model, &iter, STT_VAR);
  // The set serves only to tell the builder which variables the machine has; it is this function's
  // own and is released once the machine is made.
  Set_t vars = SymbLayer_iter_to_set(model, iter);
  auto* builder = fsm_env_builder(env);
  SexpFsm_ptr fsm =
      FsmBuilder_create_scalar_sexp_fsm(builder, compile_env_flat_hierarchy(env), vars);
  Set_ReleaseSet(vars);
  KorvuEnv_set_value(env, ENV_SEXP_FSM, fsm);
  cm_log(env, 1, "Successfully created the scalar FSM\n");
  cmp_struct_set_build_flat_model(Compile_get_state(env));
  return 0;
}

int Compile_create_boolean_model(KorvuEnv_ptr env) {
  cm_log(env, 1, "\nCreating the boolean FSM...\n");
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  int method = 0;
  // The method is remembered so that both the failing and the successful path can switch
  // reordering back on exactly as it was. When reordering was off, it stays off.
  const bool reordering = dd_reordering_status(dd, &method) == 1;
  if (reordering) dd_autodyn_disable(dd);
  // The conversion is handed this layer, so the layer has to exist and be in its classes before
  // the conversion starts.
  SymbLayer_ptr det = SymbTable_create_layer(st, DETERM_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, DETERM_LAYER_NAME, nullptr);
  SymbTable_layer_add_to_class(st, DETERM_LAYER_NAME, ARTIFACTS_LAYERS_CLASS);
  BoolSexpFsm_ptr fsm = nullptr;
  // An error raised in the conversion comes back here as false instead of leaving the function,
  // which gives the clean-up below its chance to run.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    fsm = BoolSexpFsm_create_from_scalar_fsm(fsm_env_sexp_fsm(env), enc, det);
  });
  if (!ok) {
    // The layer and the reordering mode are restored before the jump, since control may not come
    // back from it. Removing the layer also frees its name for a later attempt.
    SymbTable_remove_layer(st, det);
    if (reordering) dd_autodyn_enable(dd, method);
    // Without a recovery point in force this returns: the model stays
    // without a Boolean machine and the caller is told so.
    ErrorMgr_long_jmp(node_env_error_mgr(env));
    return 1;
  }
  KorvuEnv_set_value(env, ENV_BOOL_FSM, fsm);
  // The commits wait until the conversion has finished with the layer, and go to the Boolean
  // encoder before the BDD encoder, in the same order as for the model layer.
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc))),
                       DETERM_LAYER_NAME);
  BaseEnc_commit_layer(BASE_ENC(enc), DETERM_LAYER_NAME);
  if (reordering) dd_autodyn_enable(dd, method);
  cmp_struct_set_build_bool_model(Compile_get_state(env));
  cm_log(env, 1, "Successfully created the boolean FSM\n");
  return 0;
}

void Compile_register_bdd_trace_executors(KorvuEnv_ptr env) {
  auto* traces = trace_env_trace_mgr(env);
  auto* fsm = fsm_env_bdd_fsm(env);
  if (traces == nullptr || fsm == nullptr) return;
  // The encoder is taken from the machine, not from the environment, so that an executor works
  // with the encoding its machine was built on.
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  TraceMgr_register_complete_trace_executor(
      traces, "bdd", "BDD complete trace execution",
      reinterpret_cast<BaseTraceExecutor_ptr>(BDDCompleteTraceExecutor_create(fsm, enc)));
  TraceMgr_register_partial_trace_executor(
      traces, "bdd", "BDD partial trace execution",
      reinterpret_cast<BaseTraceExecutor_ptr>(BDDPartialTraceExecutor_create(fsm, enc)));
}

int Compile_build_model(KorvuEnv_ptr env, int partition_method) {
  OptsHandler_ptr opts = node_env_options(env);
  // The value -1 keeps the current partition method; another value is written to the options and
  // stays in force after this call.
  if (partition_method != -1) set_partition_method(opts, partition_method);
  // Errors from any step inside, the scalar machine included, end up as a false result and a
  // return value of 1.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!KorvuEnv_has_value(env, ENV_SEXP_FSM)) Compile_create_flat_model(env);
    cm_log(env, 1, "\nCreating the BDD FSM...\n");
    BddEnc_ptr enc = enc_env_bdd_encoder(env);
    auto* builder = fsm_env_builder(env);
    BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(builder, enc, fsm_env_sexp_fsm(env),
                                               static_cast<TransType>(get_partition_method(opts)));
    // The machine must be stored before the executors are registered, because the registration
    // reads it back from the environment.
    KorvuEnv_set_value(env, ENV_BDD_FSM, fsm);
    cm_log(env, 1, "Successfully created the BDD FSM\n");
    Compile_register_bdd_trace_executors(env);
    // Raised last, so an error in an earlier step leaves the model marked as not built.
    cmp_struct_set_build_model(Compile_get_state(env));
  });
  if (opt_verbose_level_gt(opts, 0)) {
    const char* input = get_input_file(opts);
    Logger_log(node_env_logger(env),
               ok ? "\nThe model has been built from file %s.\n"
                  : "\nSomething went wrong while building the model from file %s.\n",
               input == nullptr ? "" : input);
  }
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Statistics

int Compile_print_usage(KorvuEnv_ptr env, FILE* out) {
  StreamMgr_ptr streams = node_env_streams(env);
  const std::string line(70, '#');
  fprintf(out, "%s\n", line.c_str());
  util_print_cpu_stats(out);
  fprintf(out, "%s\n", line.c_str());
  fprintf(out, "BDD statistics\n");
  fprintf(out, "--------------------\n");
  // Without a decision diagram manager the node count is printed as 0.
  auto* dd = KorvuEnv_has_value(env, ENV_DD_MGR) ? dd_env_dd_mgr(env) : nullptr;
  fprintf(out, "BDD nodes allocated: %d\n", dd == nullptr ? 0 : get_dd_nodes_allocated(dd));
  fprintf(out, "--------------------\n");
  // Cone of influence is tested first, so the machine's sizes are withheld even if a machine
  // exists. These notices go to the error stream, while the figures go to the given file.
  if (opt_cone_of_influence(node_env_options(env))) {
    StreamMgr_print_error(streams, "WARNING: Model Statistics is not currently available\n");
    StreamMgr_print_error(streams, "if cone of influence reduction has been enabled.\n");
  } else if (KorvuEnv_has_value(env, ENV_BDD_FSM)) {
    BddFsm_print_info(fsm_env_bdd_fsm(env), out);
  } else {
    StreamMgr_print_error(streams,
                          "The BddFsm has not been built. Use the command \"go\" to build it.\n");
  }
  return 0;
}

int Compile_print_fsm_stats(KorvuEnv_ptr env, BddFsm_ptr fsm, FILE* out, bool print_predicates) {
  if (fsm != nullptr) BddFsm_print_info(fsm, out);
  if (print_predicates) Compile_print_predicates(env);
  return 0;
}

// ---------------------------------------------------------------------------
// Predicates of the model

void Compile_print_predicates(KorvuEnv_ptr env) {
  auto* st = compile_env_symb_table(env);
  auto* fh = compile_env_flat_hierarchy(env);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // The constraints collected below do not include the urgent ones, so such models are turned away
  // here, before anything that would need releasing is created.
  if (FlatHierarchy_get_urgent(fh) != nullptr) {
    printf("Print predicates of models with URGENT constraints is not supported");
    UTIL_REACHED_INVALID_CODE();
  }
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  Set_t preds = Set_MakeEmpty();
  // Normalises an expression and adds its predicates to the shared set, where a predicate met in
  // several constraints is kept once. Null stands for an absent constraint and adds nothing.
  auto collect = [&](node_ptr e) {
    if (e == nullptr) return;
    MasterCompilePredicateNormaliser_get_predicates_only(
        pn, &preds, MasterCompilePredicateNormaliser_normalise_expr(pn, e, true));
  };
  for (node_ptr e : {FlatHierarchy_get_init(fh), FlatHierarchy_get_invar(fh),
                     FlatHierarchy_get_trans(fh), FlatHierarchy_get_input(fh),
                     FlatHierarchy_get_justice(fh), FlatHierarchy_get_compassion(fh)}) {
    collect(e);
  }
  // Assignments are kept by variable in the hierarchy and not in the constraints above, so every
  // variable of these layers is looked up as well.
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  for (int i = 0; i < array_n(layers); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, layers, i));
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
      // For a variable x the keys are x, init(x) and next(x), the same three forms under which
      // compileFlattenProcessRecur stores assignments.
      for (node_ptr key : {v, NodeMgr_find_node(nmgr, SMALLINIT, v, nullptr),
                           NodeMgr_find_node(nmgr, NEXT, v, nullptr)}) {
        node_ptr rhs = FlatHierarchy_lookup_assign(fh, key);
        // The equation is put together again so that the left side takes part in the predicate:
        // next(x) with right side y is collected as next(x) := y.
        if (rhs != nullptr) collect(NodeMgr_find_node(nmgr, EQDEF, key, rhs));
      }
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  StreamMgr_print_output(streams, "\nFSM consists of the following Predicates:\n");
  for (Set_Iterator_t it = Set_GetFirstIter(preds); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    StreamMgr_nprint_output(streams, printer, "%N\n\n", Set_GetMember(preds, it));
  }
  Set_ReleaseSet(preds);
  MasterCompilePredicateNormaliser_destroy(pn);
}
