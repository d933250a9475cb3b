// The master printer: a master walker whose walkers are printers, with an
// output channel (the environment's streams, a C file, a growing string or
// a caller's function) and an indentation stack for block layouts.
#ifndef KORVU_CORE_NODE_PRINTERS_MASTER_PRINTER_H
#define KORVU_CORE_NODE_PRINTERS_MASTER_PRINTER_H

#include <cstdio>

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/utils/node_fwd.h"

#define MASTER_PRINTER(x) (reinterpret_cast<MasterPrinter_ptr>(x))

typedef enum StreamType_TAG {
  STREAM_TYPE_DEFAULT = 0,
  STREAM_TYPE_STDOUT = 1,
  STREAM_TYPE_STDERR = 2,
  STREAM_TYPE_STRING = 3,
  STREAM_TYPE_FILE = 4,
  STREAM_TYPE_FUNCTION = 5,
} StreamType;

// A function channel receives each piece of text; nonzero is success.
typedef int (*StreamTypeFunction)(const char* text, void* arg);

typedef union StreamTypeArg_TAG {
  FILE* file;
  struct {
    StreamTypeFunction func;
    void* argument;
  } function;
} StreamTypeArg;

MasterPrinter_ptr MasterPrinter_create(KorvuEnv_ptr env);
void MasterPrinter_destroy(MasterPrinter_ptr self);

int MasterPrinter_print_node(MasterPrinter_ptr self, node_ptr n);
int MasterPrinter_print_string(MasterPrinter_ptr self, const char* str);
void MasterPrinter_set_stream_type(MasterPrinter_ptr self, StreamType type,
                                   const StreamTypeArg* arg);
StreamType MasterPrinter_get_stream_type(const MasterPrinter_ptr self);
void MasterPrinter_reset_stream(MasterPrinter_ptr self, int initial_offset);
void MasterPrinter_close_stream(MasterPrinter_ptr self);
int MasterPrinter_flush_stream(MasterPrinter_ptr self);
const char* MasterPrinter_get_streamed_string(const MasterPrinter_ptr self);

// Each of these resets the stream first (column 0 or the given column,
// empty indentation stack); the stream they select stays selected.
int print_node(MasterPrinter_ptr printer, FILE* out, node_ptr n);
int print_node_indent(MasterPrinter_ptr printer, FILE* out, node_ptr n);
int print_node_indent_at(MasterPrinter_ptr printer, FILE* out, node_ptr n, int ofs);
// Newly allocated texts (MMfree them), or null on failure.
char* sprint_node(MasterPrinter_ptr printer, node_ptr n);
char* sprint_node_indent(MasterPrinter_ptr printer, node_ptr n);
char* sprint_node_indent_at(MasterPrinter_ptr printer, node_ptr n, int ofs);

int debug_print_node(KorvuEnv_ptr env, node_ptr n);
int debug_print_sexp(KorvuEnv_ptr env, node_ptr n);

#endif
