#include "tesk/core/utils/TeskEnvUtils.h"

#include <cstdio>
#include <cstdlib>

#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "senvil/core/senvil.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/compile/TabriSymbTable.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/tabri.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/parser/TeskParser.h"

// The packages of a sub-environment, started in this order. The safety
// layer takes its place before the contract package as it is linked in. A
// process-wide table, never written.
static FP_V_E tesk_impl_env_funs[][2] = {
    {Tabri_Init, Tabri_Quit},
    {Senvil_init, Senvil_quit},
    {TeskPkg_Init, TeskPkg_Quit},
};

KorvuEnv_ptr TeskEnvUtils_create_and_setup_env_for_impl(KorvuEnv_ptr env) {
  KorvuEnv_ptr sub = KorvuEnv_create();
  KorvuCore_init(sub, tesk_impl_env_funs,
                 static_cast<int>(sizeof(tesk_impl_env_funs) / sizeof(tesk_impl_env_funs[0])));
  OptsHandler_copy(node_env_options(env), node_env_options(sub));
  TraceMgr_set_default_plugin(trace_env_trace_mgr(sub),
                              TraceMgr_get_default_plugin(trace_env_trace_mgr(env)));
  // What the checks print reaches the user where env's output goes.
  StreamMgr_ptr from = node_env_streams(env);
  StreamMgr_ptr to = node_env_streams(sub);
  StreamMgr_set_output_stream(to, StreamMgr_get_output_stream(from));
  StreamMgr_set_error_stream(to, StreamMgr_get_error_stream(from));
  return sub;
}

void TeskEnvUtils_destroy_env_for_impl(KorvuEnv_ptr sub) {
  StreamMgr_ptr streams = node_env_streams(sub);
  StreamMgr_flush_streams(streams);
  // The streams are env's: sub must not close them.
  StreamMgr_reset_output_stream(streams);
  StreamMgr_reset_error_stream(streams);
  KorvuCore_quit_extended(sub, true);
  KorvuEnv_destroy(sub);
}

TeskSpec_ptr TeskEnvUtils_create_and_setup_tesk_for_impl(KorvuEnv_ptr env, KorvuEnv_ptr sub,
                                                         TeskSpec_ptr spec) {
  char* text = nullptr;
  size_t size = 0;
  FILE* buffer = open_memstream(&text, &size);
  if (buffer == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  TeskSpec_print(spec, buffer);
  fclose(buffer);

  ErrorMgr_ptr sub_errors = node_env_error_mgr(sub);
  TeskSpec_ptr copy = nullptr;
  ErrorMgr_protect(sub_errors, [&] {
    node_ptr tree = nullptr;
    if (TeskParser_ReadKYVFromString(sub, text, false, &tree) == 0) {
      copy = TeskCompile_compile(TeskSpec_create(sub), tree);
    }
    if (copy != nullptr) TeskSpec_normalize(copy);
  });
  free(text);
  if (copy == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  node_ptr port = TeskSpec_get_time_port(spec);
  if (port != nullptr) TeskSpec_set_time_port(copy, E2E_port_node(env, sub, port));
  return copy;
}

void TeskEnvUtils_port_result(KorvuEnv_ptr sub, KorvuEnv_ptr env, TeskSpec_ptr sub_spec,
                              TeskSpec_ptr spec) {
  TraceMgr_ptr from = trace_env_trace_mgr(sub);
  TraceMgr_ptr to = trace_env_trace_mgr(env);
  for (int i = TraceMgr_get_size(from) - 1; i >= 0; --i) {
    Trace_ptr trace = TraceMgr_get_trace_at_index(from, i);
    const int number = Trace_get_id(trace);
    TeskComponent_ptr component = TeskSpec_get_comp_info_from_trace(sub_spec, number - 1);
    if (component == nullptr) continue;
    TeskComponent_ptr target =
        TeskSpec_get_component(spec, E2E_port_node(sub, env, TeskComponent_get_name(component)));
    if (target == nullptr) continue;
    SymbTable_ptr table = TabriSymbTable_create(env);
    // The loop selector that the bounded check declared is no variable of
    // the component's model: carried into the trace's language, it made
    // the trace unreadable to the checks of formulas on it.
    Set_t loop_layer = Set_MakeSingleton(
        NODE_PTR(UStringMgr_find_string(utils_env_string_mgr(sub), SBMC_LOOP_LAYER_NAME)));
    Set_t names = E2E_copy_table(Trace_get_symb_table(trace), table, loop_layer, nullptr, false);
    Set_ReleaseSet(names);
    Set_ReleaseSet(loop_layer);
    // A non-volatile trace keeps a copy of the table: this one can go.
    Trace_ptr ported = E2E_port_trace(sub, env, table, trace);
    const int index = TraceMgr_register_trace(to, ported);
    TeskSpec_add_rel_trace_comp(spec, index, target,
                                TeskSpec_get_categ_check_from_trace(sub_spec, number - 1));
    SymbTable_destroy(table);
  }
}

void TeskEnvUtils_add_brox_and_encoders_to_env(KorvuEnv_ptr env) {
  Enc_init_bool_encoding(env);
  // The layers committed later have no hierarchy to order their
  // variables by.
  OptsHandler_ptr options = node_env_options(env);
  const char* heuristics = "bdd_static_order_heuristics";
  char* saved = OptsHandler_get_string_representation_option_value(options, heuristics);
  OptsHandler_set_option_value(options, heuristics, "none");
  Enc_init_bdd_encoding(env, nullptr);
  OptsHandler_set_option_value(options, heuristics, saved);
  MMfree(saved);
  // A global encoder left over would keep the old encodings alive.
  Brox_quit_encodings(env);
  KorvuEnv_set_value(env, ENV_BROX_ENCODER, BroxEnc_create(enc_env_bdd_encoder(env), true));
}

void TeskEnvUtils_remove_brox_and_encoders_from_env(KorvuEnv_ptr env) {
  Brox_quit_encodings(env);
  Enc_quit_encodings(env);
}
