// The printer base record and the routines printers chain to.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_BASE_PRIVATE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_BASE_PRIVATE_H

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/printers/PrinterBase.h"

// Lays out the printer as a walker followed by one virtual operation; the walker comes first, and
// derived records embed this one first, so the pointer casts between levels hold.
struct PrinterBase_TAG {
  NodeWalker_TAG __parent__;
  // Gives non-zero on success and zero once a write has failed.
  int (*print_node)(PrinterBase_ptr self, node_ptr n, int priority);
};

void printer_base_init(PrinterBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num, bool can_handle_null);
void printer_base_deinit(PrinterBase_ptr self);
int printer_base_throw_print_node(PrinterBase_ptr self, node_ptr n, int priority);
int printer_base_print_string(PrinterBase_ptr self, const char* str);

#endif
