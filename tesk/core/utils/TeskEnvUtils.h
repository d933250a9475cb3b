// Sub-environments in which the leaf implementations of a contract
// contract model are checked.
#ifndef TESK_CORE_UTILS_TESK_ENV_UTILS_H
#define TESK_CORE_UTILS_TESK_ENV_UTILS_H

#include "korvu/core/cinit/KorvuEnv.h"

// A new environment with its own packages started and every option of env
// copied into it; its trace manager's default plugin is env's. The caller
// ends it with KorvuCore_quit_extended(sub, true), which keeps the
// process-wide core data that env still uses, then KorvuEnv_destroy.
KorvuEnv_ptr TeskEnvUtils_create_and_setup_env_for_impl(KorvuEnv_ptr env);

#endif
