// The environment's error stream, output stream and input file.
#ifndef KORVU_CORE_UTILS_STREAM_MGR_H
#define KORVU_CORE_UTILS_STREAM_MGR_H

#include <cstdio>

#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;

// Package hooks: the manager stored under "+\"_stream_mgr".
void Stream_init(KorvuEnv_ptr env);
void Stream_quit(KorvuEnv_ptr env);

StreamMgr_ptr StreamMgr_create();
// Closes every file other than the standard streams.
void StreamMgr_destroy(StreamMgr_ptr self);

void StreamMgr_set_error_stream(StreamMgr_ptr self, FILE* file);
void StreamMgr_set_output_stream(StreamMgr_ptr self, FILE* file);
// Replaces the input file without closing the old one.
void StreamMgr_set_input_stream(StreamMgr_ptr self, FILE* file);
// Detach and return the current file, leaving output discarded until a
// file is set again (redirection of command output).
FILE* StreamMgr_reset_output_stream(StreamMgr_ptr self);
FILE* StreamMgr_reset_error_stream(StreamMgr_ptr self);
// While the output is detached: the file that was attached when it was
// detached (a nested reset changes nothing), still owned by whoever detached
// it; null when the output is attached or was set to nothing.
FILE* StreamMgr_get_detached_output_stream(StreamMgr_ptr self);

FILE* StreamMgr_get_error_stream(StreamMgr_ptr self);
FILE* StreamMgr_get_output_stream(StreamMgr_ptr self);
FILE* StreamMgr_get_input_stream(StreamMgr_ptr self);
OStream_ptr StreamMgr_get_output_ostream(StreamMgr_ptr self);
OStream_ptr StreamMgr_get_error_ostream(StreamMgr_ptr self);

void StreamMgr_print_output(StreamMgr_ptr self, const char* fmt, ...);
void StreamMgr_print_error(StreamMgr_ptr self, const char* fmt, ...);
void StreamMgr_nprint_output(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);
void StreamMgr_nprint_error(StreamMgr_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);

// Error stream first, then output stream.
void StreamMgr_flush_streams(StreamMgr_ptr self);

// Output stream first, then error stream.
void StreamMgr_inc_indent_size(StreamMgr_ptr self);
void StreamMgr_dec_indent_size(StreamMgr_ptr self);
void StreamMgr_reset_indent_size(StreamMgr_ptr self);
void StreamMgr_set_indent_size(StreamMgr_ptr self, int n);
int StreamMgr_get_indent_size(StreamMgr_ptr self);

#endif
