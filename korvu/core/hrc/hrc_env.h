// Typed access to the model hierarchy in the environment. Each accessor returns what is stored
// under its key, nullptr when nothing is.
#ifndef KORVU_CORE_HRC_HRC_ENV_H
#define KORVU_CORE_HRC_HRC_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct HrcNode_TAG* HrcNode_ptr;

inline HrcNode_ptr hrc_env_hierarchy(KorvuEnv_ptr env) {
  return static_cast<HrcNode_ptr>(KorvuEnv_get_value(env, ENV_HRC_HIERARCHY));
}

#endif
