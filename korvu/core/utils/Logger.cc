/*
 * Writes printf-style messages to one OStream that the logger creates over a C file and destroys
 * with itself. Logger_init builds the environment's logger on the stream manager's error stream,
 * so the stream manager must be registered first. The plain calls always print, the ones taking a
 * level first consult the options, and the ones taking a printer hand it to the OStream for
 * formatting. Indentation is kept in that same OStream, so a change affects all later users of
 * this logger.
 */
#include "korvu/core/utils/Logger.h"

#include <cstdarg>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

struct Logger_TAG {
  OStream_ptr stream;
};

void Logger_init(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
  KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(StreamMgr_get_error_stream(streams)));
}

// Removing the value from the environment yields the pointer to destroy, so the environment no
// longer holds the logger once it is freed.
void Logger_quit(KorvuEnv_ptr env) {
  Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
}

Logger_ptr Logger_create(FILE* file) {
  Logger_ptr self = ALLOC(Logger_TAG, 1);
  self->stream = OStream_create(file);
  return self;
}

void Logger_destroy(Logger_ptr self) {
  OStream_destroy(self->stream);
  MMfree(self);
}

// The option is read on each call, so a changed verbosity takes effect at once. With verbose_level
// 2, messages of level 1 and 2 print and level 3 is dropped.
static bool verbose_enough(OptsHandler_ptr opts, int level) {
  return OptsHandler_get_int_option_value(opts, "verbose_level") >= level;
}

void Logger_log(Logger_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_vprintf(self->stream, fmt, args);
  va_end(args);
}

void Logger_vlog(Logger_ptr self, OptsHandler_ptr opts, int level, const char* fmt, ...) {
  // Returning before va_start means no va_end is owed on this path.
  if (!verbose_enough(opts, level)) return;
  va_list args;
  va_start(args, fmt);
  OStream_vprintf(self->stream, fmt, args);
  va_end(args);
}

void Logger_nlog(Logger_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(self->stream, printer, fmt, args);
  va_end(args);
}

void Logger_vnlog(Logger_ptr self, MasterPrinter_ptr printer, OptsHandler_ptr opts, int level,
                  const char* fmt, ...) {
  if (!verbose_enough(opts, level)) return;
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(self->stream, printer, fmt, args);
  va_end(args);
}

FILE* Logger_get_stream(Logger_ptr self) {
  return OStream_get_stream(self->stream);
}
// The logger keeps ownership: the pointer is valid only until Logger_destroy.
OStream_ptr Logger_get_ostream(Logger_ptr self) {
  return self->stream;
}
void Logger_inc_indent_size(Logger_ptr self) {
  OStream_inc_indent_size(self->stream);
}
void Logger_dec_indent_size(Logger_ptr self) {
  OStream_dec_indent_size(self->stream);
}
int Logger_get_indent_size(Logger_ptr self) {
  return OStream_get_indent_size(self->stream);
}
void Logger_reset_indent_size(Logger_ptr self) {
  OStream_reset_indent_size(self->stream);
}
void Logger_set_indent_size(Logger_ptr self, int n) {
  OStream_set_indent_size(self->stream, n);
}
