// The start-up lines the layer's packages write on the logger when the
// verbose level is above 0.
#ifndef TABRI_CORE_UTILS_TABRI_LOG_H
#define TABRI_CORE_UTILS_TABRI_LOG_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/Logger.h"

inline void tabri_log_verbose(KorvuEnv_ptr env, const char* text) {
  Logger_vlog(static_cast<Logger_ptr>(KorvuEnv_get_value(env, ENV_LOGGER)),
              static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER)), 1, "%s",
              text);
}

#endif
