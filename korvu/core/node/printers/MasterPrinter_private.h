// The master printer's record and its walker-facing operations.
#ifndef KORVU_CORE_NODE_PRINTERS_MASTER_PRINTER_PRIVATE_H
#define KORVU_CORE_NODE_PRINTERS_MASTER_PRINTER_PRIVATE_H

#include <cstdint>

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"

struct MasterPrinter_TAG {
  MasterNodeWalker_TAG __parent__;
  StreamType stream_type;
  StreamTypeArg stream;
  int* indent_stack;  // columns, top at indent_depth - 1
  int indent_depth;
  int indent_capacity;
  int current_ofs;
  char* sstream;
  uint64_t sstream_cap;
  uint64_t sstream_len;
  uint64_t sstream_total;
  int sstream_grows;
  StreamMgr_ptr streams;  // not owned
};

void master_printer_init(MasterPrinter_ptr self, KorvuEnv_ptr env);
void master_printer_deinit(MasterPrinter_ptr self);
// Dispatch with a context priority.
int master_printer_print_node(MasterPrinter_ptr self, node_ptr n, int priority);
int master_printer_indent(MasterPrinter_ptr self);
int master_printer_deindent(MasterPrinter_ptr self);

#endif
