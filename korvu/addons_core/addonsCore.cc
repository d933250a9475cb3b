/*
 * Forwards start-up, shutdown and reset of the core addons to Travine, logging the first two
 * beforehand.
 */
#include "korvu/addons_core/addonsCore.h"

#include "korvu/addons_core/travine/travine.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/node/node_env.h"

// A level of 2 reaches the logger as 3. Percent signs in the text are printed unchanged.
static void log_above(KorvuEnv_ptr env, int level, const char* text) {
  Logger_vlog(node_env_logger(env), node_env_options(env), level + 1, "%s", text);
}

void AddonsCore_Init(KorvuEnv_ptr env) {
  log_above(env, 2, "Initializing core addons...\n");
  Travine_init(env);
}

void AddonsCore_Quit(KorvuEnv_ptr env) {
  log_above(env, 2, "Quitting core addons...\n");
  Travine_quit(env);
}

void AddonsCore_Reset(KorvuEnv_ptr env) {
  Travine_reset(env);
}
