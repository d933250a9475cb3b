#include "tesk/core/TeskPkg.h"

#include <cstdio>

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/recept/recept.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/NormalizerTesk.h"

// The log holds what was written since the last start of the package;
// without it the messages still reach the user, on the standard error.
static Logger_ptr open_log() {
  FILE* file = fopen(TESK_LOG_FILE_NAME, "w");
  return Logger_create(file != nullptr ? file : stderr);
}

void TeskPkg_Init(KorvuEnv_ptr env) {
  MasterNormalizer_ptr normalizer = tesk_normalizer(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    // The printer, flattener and type checker of the contract language join
    // their masters here, after the normalizer, and the contract trace
    // plugins (changes only, all variables, XML) follow under their three
    // keys, as they come.
    NodeWalker_ptr walker = NODE_WALKER(NormalizerTesk_create(env, "TESK Normalizer"));
    // A walker its master refused belongs to nobody else.
    if (!ErrorMgr_protect(errors, [&] {
          MasterNodeWalker_register_walker(MASTER_NODE_WALKER(normalizer), walker);
        })) {
      NormalizerTesk_destroy(NORMALIZER_TESK(walker));
      ErrorMgr_korvu_exit(errors, 1);
    }
    Logger_ptr logger = open_log();
    KorvuEnv_set_value(env, TESK_LOGGER_KEY, logger);
    if (opt_verbose_level_gt(opts, 100)) Logger_log(logger, "Initializing the Tesk package... \n");
    TeskOpt_init_opt(env);
    Recept_init(env);
    // The contract property database starts here once it exists.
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
  Recept_quit(env);
  // The plugins stay with the trace manager, which the core destroys later.
  KorvuEnv_remove_value(env, TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY);
  KorvuEnv_remove_value(env, TESK_TRACE_ALL_VARS_PLUGIN_KEY);
  KorvuEnv_remove_value(env, TESK_TRACE_XML_PLUGIN_KEY);
  if (logger != nullptr) Logger_destroy(logger);
}

void TeskPkg_state_env_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, TESK_CMD_STATE_KEY, TeskCmdState_create(env));
}

void TeskPkg_state_env_quit(KorvuEnv_ptr env) {
  void* state = KorvuEnv_remove_value(env, TESK_CMD_STATE_KEY);
  if (state != nullptr) TeskCmdState_destroy(TESK_CMD_STATE(state));
}

void TeskPkg_state_env_reset(KorvuEnv_ptr env) {
  TeskPkg_state_env_quit(env);
  TeskPkg_state_env_init(env);
}
