/*
 * Both messages go through one helper that passes them as a "%s" argument, so a percent sign in
 * the text is not read as a format.
 */
#include "korvu/addons_core/travine/travine.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/node/node_env.h"

static void log_verbose(KorvuEnv_ptr env, const char* text) {
  Logger_vlog(node_env_logger(env), node_env_options(env), 1, "%s", text);
}

void Travine_init(KorvuEnv_ptr env) {
  log_verbose(env, "Initializing the Travine package... \n");
}

void Travine_quit(KorvuEnv_ptr env) {
  log_verbose(env, "Quitting the Travine package... \n");
}

void Travine_reset(KorvuEnv_ptr) {}
