// The start-up lines the layer's packages write on the logger when the
// verbose level is above 0.
#ifndef TABRI_CORE_UTILS_TABRI_LOG_H
#define TABRI_CORE_UTILS_TABRI_LOG_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/node/node_env.h"

inline void tabri_log_verbose(KorvuEnv_ptr env, const char* text) {
  Logger_vlog(node_env_logger(env), node_env_options(env), 1, "%s", text);
}

#endif
