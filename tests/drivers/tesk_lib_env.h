// An environment with the contract tool's packages and none of its
// commands, for the programs that call the library directly: the
// satisfiability driver and the check-loop benchmark. It takes the
// program's start-up settings that change what a model means: the hybrid
// layer's stutter event is "__senvil_stutter__", so a system the program
// writes (whose asynchronous leaves take a parameter named "stutter") reads
// back here as it does in the program.
#ifndef TESTS_DRIVERS_TESK_LIB_ENV_H
#define TESTS_DRIVERS_TESK_LIB_ENV_H

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/tabri.h"
#include "tesk/core/TeskPkg.h"

// The caller's (tesk_lib_env_destroy).
inline KorvuEnv_ptr tesk_lib_env_create() {
  static FP_V_E start_up[][2] = {
      {AddonsCore_Init, AddonsCore_Quit},
      {Tabri_Init, Tabri_Quit},
      {Senvil_init, Senvil_quit},
      {TeskPkg_Init, TeskPkg_Quit},
  };
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, start_up, sizeof(start_up) / sizeof(start_up[0]));
  sen_vil_utils_set_stutter_event_value(env, "__senvil_stutter__");
  return env;
}

inline void tesk_lib_env_destroy(KorvuEnv_ptr env) {
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
}

#endif
