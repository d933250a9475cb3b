/*
 * Sets and removes one environment flag, testing for it first so that a repeated start-up or
 * shut-down does nothing.
 */
#include "senvil/core/bmc/SenvilBmcPkg.h"

#include "korvu/core/cinit/KorvuEnv.h"

namespace {

constexpr const char* kInitFlag = "env_senvil_is_bmc_init";

}  // namespace

void SenvilBmc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_flag(env, kInitFlag)) KorvuEnv_set_flag(env, kInitFlag, true);
}

void SenvilBmc_quit(KorvuEnv_ptr env) {
  if (KorvuEnv_has_flag(env, kInitFlag)) KorvuEnv_remove_flag(env, kInitFlag);
}
