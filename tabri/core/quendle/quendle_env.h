// Typed access to the SMT encoder in the environment. Each accessor returns what is stored under
// its key, nullptr when nothing is.
#ifndef TABRI_CORE_QUENDLE_QUENDLE_ENV_H
#define TABRI_CORE_QUENDLE_QUENDLE_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;

inline BroxEnc_ptr quendle_env_brox_encoder(KorvuEnv_ptr env) {
  return static_cast<BroxEnc_ptr>(KorvuEnv_get_value(env, ENV_BROX_ENCODER));
}

#endif
