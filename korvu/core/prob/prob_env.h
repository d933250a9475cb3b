// Typed access to the property and problem databases in the environment. Each accessor returns what
// is stored under its key, nullptr when nothing is.
#ifndef KORVU_CORE_PROB_PROB_ENV_H
#define KORVU_CORE_PROB_PROB_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;
typedef struct ProblemDb_TAG* ProblemDb_ptr;

inline PropDbAccessor_ptr prob_env_prop_db(KorvuEnv_ptr env) {
  return static_cast<PropDbAccessor_ptr>(KorvuEnv_get_value(env, ENV_PROP_DB));
}
inline ProblemDb_ptr prob_env_problem_db(KorvuEnv_ptr env) {
  return static_cast<ProblemDb_ptr>(KorvuEnv_get_value(env, ENV_PROBLEM_DB));
}

#endif
