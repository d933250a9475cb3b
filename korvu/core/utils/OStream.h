// A C output file with an indentation level. The printf-style operations
// indent every new line of the format, and the printer-taking forms print
// "%N" arguments as expression nodes.
#ifndef KORVU_CORE_UTILS_OSTREAM_H
#define KORVU_CORE_UTILS_OSTREAM_H

#include <cstdarg>
#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct OStream_TAG* OStream_ptr;

// A null file discards all output.
OStream_ptr OStream_create(FILE* file);
// Opens the path for appending or writing; a path that cannot be opened
// ends the process (status 4).
OStream_ptr OStream_create_file(const char* path, bool append);
OStream_ptr OStream_copy(OStream_ptr self);
// Flushes and closes the file unless it is the standard output or error.
void OStream_destroy(OStream_ptr self);
// Flushes and frees; never closes the file.
void OStream_destroy_safe(OStream_ptr self);

FILE* OStream_get_stream(OStream_ptr self);
// Flushes and closes the current file (unless standard output or error)
// before taking the new one; nothing when the file is the current one.
void OStream_set_stream(OStream_ptr self, FILE* file);
// Detaches and returns the current file without closing it.
FILE* OStream_reset_stream(OStream_ptr self);
void OStream_flush(OStream_ptr self);

void OStream_inc_indent_size(OStream_ptr self);
void OStream_dec_indent_size(OStream_ptr self);
int OStream_get_indent_size(OStream_ptr self);
void OStream_reset_indent_size(OStream_ptr self);
void OStream_set_indent_size(OStream_ptr self, int n);
void OStream_set_split_newline(OStream_ptr self, bool split);

void OStream_printf(OStream_ptr self, const char* fmt, ...);
void OStream_vprintf(OStream_ptr self, const char* fmt, va_list args);
void OStream_nprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, ...);
void OStream_nvprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, va_list args);

#endif
