// The stream of verbose and diagnostic messages (on the error stream's file
// as it was at start-up), gated by the option "verbose_level".
#ifndef KORVU_CORE_UTILS_LOGGER_H
#define KORVU_CORE_UTILS_LOGGER_H

#include <cstdio>

#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Logger_TAG* Logger_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

// Package hooks: the logger stored under "+!_logger"; the stream manager
// must exist.
void Logger_init(KorvuEnv_ptr env);
void Logger_quit(KorvuEnv_ptr env);

Logger_ptr Logger_create(FILE* file);
// Closes the file unless it is the standard output or error.
void Logger_destroy(Logger_ptr self);

void Logger_log(Logger_ptr self, const char* fmt, ...);
// Logs only when "verbose_level" is at least the level.
void Logger_vlog(Logger_ptr self, OptsHandler_ptr opts, int level, const char* fmt, ...);
void Logger_nlog(Logger_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);
void Logger_vnlog(Logger_ptr self, MasterPrinter_ptr printer, OptsHandler_ptr opts, int level,
                  const char* fmt, ...);

FILE* Logger_get_stream(Logger_ptr self);
OStream_ptr Logger_get_ostream(Logger_ptr self);
void Logger_inc_indent_size(Logger_ptr self);
void Logger_dec_indent_size(Logger_ptr self);
int Logger_get_indent_size(Logger_ptr self);
void Logger_reset_indent_size(Logger_ptr self);
void Logger_set_indent_size(Logger_ptr self, int n);

#endif
