/*
 * Start-up sets one flag in the environment, and shut-down acts only while it stands: it clears
 * the tableau and SERE range memos, then drops the flag, so a second shut-down does nothing.
 */
#include "tabri/core/quendle/bmc/bmcPkg.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "tabri/core/quendle/bmc/bmcSere.h"
#include "tabri/core/quendle/bmc/bmcTableauLTLformula.h"

namespace {

constexpr const char* kInitialized = "env_brox_bmc_init";

}  // namespace

void brox_bmc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_get_flag(env, kInitialized)) KorvuEnv_set_flag(env, kInitialized, true);
}

void brox_bmc_quit(KorvuEnv_ptr env) {
  if (!KorvuEnv_get_flag(env, kInitialized)) return;
  brox_bmc_quit_tableau_memoization(env);
  brox_bmc_gen_seresat_range_memoization_quit(env);
  KorvuEnv_set_flag(env, kInitialized, false);
}

void Bmc_Addon_init(KorvuEnv_ptr) {}

void Bmc_Addon_quit(KorvuEnv_ptr) {}
