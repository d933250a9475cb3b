#include "tesk/core/TeskMessages.h"

#include <cstdarg>

#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/OStream.h"
#include "tesk/core/teskInt.h"

bool tesk_bool_option(KorvuEnv_ptr env, const char* name) {
  OptsHandler_ptr opts = node_env_options(env);
  return OptsHandler_is_option_registered(opts, name) &&
         OptsHandler_get_bool_option_value(opts, name);
}

void Tesk_warning_or_error_message(KorvuEnv_ptr env, int warning, const char* fmt, ...) {
  const bool errors = tesk_bool_option(env, "tesk_make_warnings_errors");
  const bool ignore = tesk_bool_option(env, "tesk_ignore_warnings");
  if (warning != 1 || !ignore || errors) {
    OStream_ptr err = StreamMgr_get_error_ostream(node_env_streams(env));
    OStream_reset_indent_size(err);
    va_list args;
    va_start(args, fmt);
    OStream_nvprintf(err, tesk_printer(env), fmt, args);
    va_end(args);
    OStream_flush(err);
  }
  if (warning != 1 || errors) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}
