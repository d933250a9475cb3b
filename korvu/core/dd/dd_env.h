// Typed access to the decision-diagram manager and its variable handler in the environment. Each
// accessor returns what is stored under its key, nullptr when nothing is.
#ifndef KORVU_CORE_DD_DD_ENV_H
#define KORVU_CORE_DD_DD_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct DDMgr_TAG* DDMgr_ptr;
typedef struct VarsHandler_TAG* VarsHandler_ptr;

inline DDMgr_ptr dd_env_dd_mgr(KorvuEnv_ptr env) {
  return static_cast<DDMgr_ptr>(KorvuEnv_get_value(env, ENV_DD_MGR));
}
inline VarsHandler_ptr dd_env_vars_handler(KorvuEnv_ptr env) {
  return static_cast<VarsHandler_ptr>(KorvuEnv_get_value(env, ENV_DD_VARS_HANDLER));
}

#endif
