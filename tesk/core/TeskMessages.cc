#include "tesk/core/TeskMessages.h"

#include <cstdarg>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/OStream.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/teskInt.h"

void Tesk_vprint_message(KorvuEnv_ptr env, const char* fmt, va_list args) {
  StreamMgr_ptr streams = node_env_streams(env);
  // What the command has printed so far comes first, also when both
  // streams go to one file: a held back "[OK]" or summary after an error
  // reads as if the error had been passed over.
  OStream_flush(StreamMgr_get_output_ostream(streams));
  OStream_ptr err = StreamMgr_get_error_ostream(streams);
  OStream_reset_indent_size(err);
  OStream_nvprintf(err, node_env_wff_printer(env), fmt, args);
  OStream_flush(err);
}

void Tesk_warning_or_error_message(KorvuEnv_ptr env, int warning, const char* fmt, ...) {
  const bool errors = tesk_bool_option(env, TESK_MAKE_WARNINGS_ERRORS);
  const bool ignore = tesk_bool_option(env, TESK_IGNORE_WARNINGS);
  if (warning != 1 || !ignore || errors) {
    va_list args;
    va_start(args, fmt);
    Tesk_vprint_message(env, fmt, args);
    va_end(args);
  }
  if (warning != 1 || errors) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}
