// Typed access to the trace manager in the environment. Each accessor returns what is stored under
// its key, nullptr when nothing is.
#ifndef KORVU_CORE_TRACE_TRACE_ENV_H
#define KORVU_CORE_TRACE_TRACE_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct TraceMgr_TAG* TraceMgr_ptr;

inline TraceMgr_ptr trace_env_trace_mgr(KorvuEnv_ptr env) {
  return static_cast<TraceMgr_ptr>(KorvuEnv_get_value(env, ENV_TRACE_MGR));
}

#endif
