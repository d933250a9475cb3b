// One protected run of a driver in an environment of its own, started with
// the driver's packages and shut down after the run.
#ifndef TESTS_DRIVERS_CORE_ENV_RUN_H
#define TESTS_DRIVERS_CORE_ENV_RUN_H

#include <cstddef>
#include <cstdio>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"

// The status `run(env)` returns, or 1 when the error manager stops it;
// what the run printed is flushed before the packages quit.
template <size_t N, class Run>
int core_env_run(FP_V_E (&funs)[N][2], Run run) {
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, funs, static_cast<int>(N));
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] { status = run(env); });
  fflush(nullptr);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return ok ? status : 1;
}

#endif
