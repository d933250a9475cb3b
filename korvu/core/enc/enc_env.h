// Typed access to the Boolean, decision-diagram and Boolean-expression encoders in the environment.
// Each accessor returns what is stored under its key, nullptr when nothing is.
#ifndef KORVU_CORE_ENC_ENC_ENV_H
#define KORVU_CORE_ENC_ENC_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;

inline BoolEnc_ptr enc_env_bool_encoder(KorvuEnv_ptr env) {
  return static_cast<BoolEnc_ptr>(KorvuEnv_get_value(env, ENV_BOOL_ENCODER));
}
inline BddEnc_ptr enc_env_bdd_encoder(KorvuEnv_ptr env) {
  return static_cast<BddEnc_ptr>(KorvuEnv_get_value(env, ENV_BDD_ENCODER));
}
inline BeEnc_ptr enc_env_be_encoder(KorvuEnv_ptr env) {
  return static_cast<BeEnc_ptr>(KorvuEnv_get_value(env, ENV_BE_ENCODER));
}

#endif
