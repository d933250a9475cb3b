#include "korvu/addons_core/travine/travine.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/Logger.h"

static void log_verbose(KorvuEnv_ptr env, const char* text) {
  Logger_vlog(static_cast<Logger_ptr>(KorvuEnv_get_value(env, ENV_LOGGER)),
              static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER)), 1, "%s",
              text);
}

void Travine_init(KorvuEnv_ptr env) {
  log_verbose(env, "Initializing the Travine package... \n");
}

void Travine_quit(KorvuEnv_ptr env) {
  log_verbose(env, "Quitting the Travine package... \n");
}

void Travine_reset(KorvuEnv_ptr) {}
