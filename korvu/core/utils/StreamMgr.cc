/*
 * Bundles the error and output streams with the input file and keeps the bundle in the
 * environment. Text printing, flushing and indentation are passed on to the two OStream objects,
 * while input is a bare FILE pointer handled here. The manager also remembers which output file a
 * reset took away, so that code running under a redirection can still find it. Stream_init has to
 * run before the environment can supply a manager, and Stream_quit removes and destroys it.
 */
#include "korvu/core/utils/StreamMgr.h"

#include <cstdarg>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/util.h"

// The manager creates and destroys both OStream objects; their attached files can change while the
// objects stay the same.
struct StreamMgr_TAG {
  OStream_ptr error;
  OStream_ptr output;
  FILE* input;
  // The output file the last reset detached, until a file is set again: the
  // output the user chose while a check silences it.
  FILE* detached_output;
};

void Stream_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, ENV_STREAM_MANAGER, StreamMgr_create());
}

void Stream_quit(KorvuEnv_ptr env) {
  StreamMgr_destroy(static_cast<StreamMgr_ptr>(KorvuEnv_remove_value(env, ENV_STREAM_MANAGER)));
}

StreamMgr_ptr StreamMgr_create() {
  StreamMgr_ptr self = ALLOC(StreamMgr_TAG, 1);
  self->error = OStream_create(stderr);
  self->output = OStream_create(stdout);
  self->input = stdin;
  self->detached_output = nullptr;
  return self;
}

void StreamMgr_destroy(StreamMgr_ptr self) {
  OStream_destroy(self->error);
  OStream_destroy(self->output);
  // Input has no OStream to close it, so it is closed here; stdin is left open. A file held in
  // detached_output is not closed, since whoever detached it still owns it.
  if (self->input != nullptr && self->input != stdin) fclose(self->input);
  MMfree(self);
}

void StreamMgr_set_error_stream(StreamMgr_ptr self, FILE* file) {
  OStream_set_stream(self->error, file);
}

void StreamMgr_set_output_stream(StreamMgr_ptr self, FILE* file) {
  OStream_set_stream(self->output, file);
  // A null file leaves the remembered file in place, so code that sets the output to nothing
  // during a redirection does not lose it.
  if (file != nullptr) self->detached_output = nullptr;
}

void StreamMgr_set_input_stream(StreamMgr_ptr self, FILE* file) {
  self->input = file;
}

// With file F attached, the first reset returns F and records it. A second reset gets null from
// the OStream, so the record stays F and the caller receives null, which tells it that it has
// nothing to restore.
FILE* StreamMgr_reset_output_stream(StreamMgr_ptr self) {
  FILE* file = OStream_reset_stream(self->output);
  // A nested reset detaches nothing and keeps the outer one's file.
  if (file != nullptr) self->detached_output = file;
  return file;
}

// The OStream is asked first because it can be given a file directly, through
// StreamMgr_get_output_ostream, without detached_output being cleared.
FILE* StreamMgr_get_detached_output_stream(StreamMgr_ptr self) {
  return OStream_get_stream(self->output) == nullptr ? self->detached_output : nullptr;
}

FILE* StreamMgr_reset_error_stream(StreamMgr_ptr self) {
  return OStream_reset_stream(self->error);
}

FILE* StreamMgr_get_error_stream(StreamMgr_ptr self) {
  return OStream_get_stream(self->error);
}
FILE* StreamMgr_get_output_stream(StreamMgr_ptr self) {
  return OStream_get_stream(self->output);
}
FILE* StreamMgr_get_input_stream(StreamMgr_ptr self) {
  return self->input;
}
OStream_ptr StreamMgr_get_output_ostream(StreamMgr_ptr self) {
  return self->output;
}
OStream_ptr StreamMgr_get_error_ostream(StreamMgr_ptr self) {
  return self->error;
}

void StreamMgr_print_output(StreamMgr_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_vprintf(self->output, fmt, args);
  va_end(args);
}

void StreamMgr_print_error(StreamMgr_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_vprintf(self->error, fmt, args);
  va_end(args);
}

void StreamMgr_nprint_output(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(self->output, printer, fmt, args);
  va_end(args);
}

void StreamMgr_nprint_error(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(self->error, printer, fmt, args);
  va_end(args);
}

void StreamMgr_flush_streams(StreamMgr_ptr self) {
  OStream_flush(self->error);
  OStream_flush(self->output);
}

void StreamMgr_inc_indent_size(StreamMgr_ptr self) {
  OStream_inc_indent_size(self->output);
  OStream_inc_indent_size(self->error);
}

void StreamMgr_dec_indent_size(StreamMgr_ptr self) {
  OStream_dec_indent_size(self->output);
  OStream_dec_indent_size(self->error);
}

void StreamMgr_reset_indent_size(StreamMgr_ptr self) {
  OStream_reset_indent_size(self->output);
  OStream_reset_indent_size(self->error);
}

void StreamMgr_set_indent_size(StreamMgr_ptr self, int n) {
  OStream_set_indent_size(self->output, n);
  OStream_set_indent_size(self->error, n);
}

// Reading the output stream is enough as long as indentation is changed through this manager,
// which changes both streams together.
int StreamMgr_get_indent_size(StreamMgr_ptr self) {
  return OStream_get_indent_size(self->output);
}
