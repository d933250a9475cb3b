// The environment services the circuit package uses: internal errors,
// verbosity and logging.
#include <cstdarg>
#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/rbc/rbcInt.h"

// Formats messages locally and passes them to the environment's error manager or logger.
void rbc_internal_error(KorvuEnv_ptr env, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  // The finished text goes through "%s", so a percent sign inside it is not taken as a new format.
  ErrorMgr_internal_error(node_env_error_mgr(env), "%s", text);
}

bool rbc_verbose_gt(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_gt(node_env_options(env), level);
}

void rbc_log(KorvuEnv_ptr env, const char* fmt, ...) {
  Logger_ptr logger = node_env_logger(env);
  char text[1024];
  va_list args;
  va_start(args, fmt);
  // Longer messages are cut at 1023 characters plus the terminator.
  vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  Logger_log(logger, "%s", text);
}
