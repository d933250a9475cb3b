#include "tesk/core/TeskPkg.h"

#include <cstdio>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/prop/TeskPropPkg.h"
#include "tesk/core/recept/recept.h"
#include "tesk/core/trace/TraceTesk.h"
#include "tesk/core/trace/TraceTeskXml.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/CheckerTesk.h"
#include "tesk/core/walkers/FlattenerTesk.h"
#include "tesk/core/walkers/NormalizerTesk.h"
#include "tesk/core/walkers/PrinterTesk.h"

// Environments whose package holds the log open. A sub-environment's
// package starts while the main one writes the log: it must not truncate
// it, and every writer appends, so that no one writes over another's lines.
// Process-wide, as the log file is.
static int open_logs = 0;

// The log holds what was written since the first of the open packages
// started; without it the messages still reach the user, on the standard
// error.
static Logger_ptr open_log() {
  if (open_logs == 0) {
    FILE* truncated = fopen(TESK_LOG_FILE_NAME, "w");
    if (truncated != nullptr) fclose(truncated);
  }
  FILE* file = fopen(TESK_LOG_FILE_NAME, "a");
  ++open_logs;
  return Logger_create(file != nullptr ? file : stderr);
}

// A walker its master refused belongs to nobody else.
static void register_walker(ErrorMgr_ptr errors, void* master, NodeWalker_ptr walker) {
  if (!ErrorMgr_protect(
          errors, [&] { MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master), walker); })) {
    Object_destroy(reinterpret_cast<Object_ptr>(walker), nullptr);
    ErrorMgr_korvu_exit(errors, 1);
  }
}

// The contract trace plugins, under their indexes plus one (a stored value
// is never zero): changes only, all variables, XML.
static void register_trace_plugins(KorvuEnv_ptr env) {
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  const std::pair<const char*, TracePlugin_ptr> plugins[] = {
      {TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY, TraceTesk_create(true)},
      {TESK_TRACE_ALL_VARS_PLUGIN_KEY, TraceTesk_create(false)},
      {TESK_TRACE_XML_PLUGIN_KEY, TraceTeskXml_create()},
  };
  for (const auto& [key, plugin] : plugins) {
    const int index = TraceMgr_register_plugin(traces, plugin);
    KorvuEnv_set_or_replace_value(env, key, reinterpret_cast<void*>(intptr_t{index + 1}));
  }
}

void TeskPkg_Init(KorvuEnv_ptr env) {
  MasterNormalizer_ptr normalizer = node_env_normalizer(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    register_walker(errors, normalizer, NODE_WALKER(NormalizerTesk_create(env, "TESK Normalizer")));
    register_walker(errors, node_env_wff_printer(env), NODE_WALKER(PrinterTesk_create(env)));
    register_walker(errors, KorvuEnv_get_value(env, ENV_FLATTENER),
                    NODE_WALKER(FlattenerTesk_create(env)));
    SymbTable_ptr st = compile_env_symb_table(env);
    register_walker(errors, SymbTable_get_type_checker(st), NODE_WALKER(CheckerTesk_create(env)));
    register_trace_plugins(env);
    Logger_ptr logger = open_log();
    KorvuEnv_set_value(env, TESK_LOGGER_KEY, logger);
    if (opt_verbose_level_gt(opts, 100)) Logger_log(logger, "Initializing the Tesk package... \n");
    TeskOpt_init_opt(env);
    Recept_init(env);
    TeskPropPkg_init(env);
  });
  if (!done) {
    TeskPkg_Quit(env);
    ErrorMgr_korvu_exit(errors, 1);
  }
}

void TeskPkg_Quit(KorvuEnv_ptr env) {
  Logger_ptr logger = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, TESK_LOGGER_KEY));
  if (logger != nullptr && opt_verbose_level_gt(node_env_options(env), 100)) {
    Logger_log(logger, "Quitting the Tesk package... \n");
  }
  TeskPropPkg_quit(env);
  Recept_quit(env);
  // The plugins stay with the trace manager, which the core destroys later.
  KorvuEnv_remove_value(env, TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY);
  KorvuEnv_remove_value(env, TESK_TRACE_ALL_VARS_PLUGIN_KEY);
  KorvuEnv_remove_value(env, TESK_TRACE_XML_PLUGIN_KEY);
  if (logger != nullptr) {
    Logger_destroy(logger);
    --open_logs;
  }
}

void TeskPkg_state_env_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, TESK_CMD_STATE_KEY, TeskCmdState_create(env));
}

void TeskPkg_state_env_quit(KorvuEnv_ptr env) {
  void* state = KorvuEnv_remove_value(env, TESK_CMD_STATE_KEY);
  if (state != nullptr) TeskCmdState_destroy(TESK_CMD_STATE(state));
}

TeskCmdState_ptr TeskPkg_cmd_state(KorvuEnv_ptr env) {
  return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
}

void TeskPkg_state_env_reset(KorvuEnv_ptr env) {
  TeskPkg_state_env_quit(env);
  TeskPkg_state_env_init(env);
}
