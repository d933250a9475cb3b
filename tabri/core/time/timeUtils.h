// Small helpers of the timed layer.
#ifndef TABRI_CORE_TIME_TIME_UTILS_H
#define TABRI_CORE_TIME_TIME_UTILS_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/util.h"

// The environment's time domain: 1 untimed (also when unset), 2 discrete,
// 3 continuous.
inline int time_domain_of(KorvuEnv_ptr env) {
  return KorvuEnv_has_value(env, ENV_TIME_DOMAIN_TYPE)
             ? PTR_TO_INT(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE))
             : 1;
}

#endif
