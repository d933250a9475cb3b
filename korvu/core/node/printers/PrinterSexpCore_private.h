// The s-expression printer's record, for printers that derive from it.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_SEXP_CORE_PRIVATE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_SEXP_CORE_PRIVATE_H

#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/node/printers/PrinterSexpCore.h"

// Adds no state to the printer base, so a derived printer can embed this record first, chain to
// its init and deinit, and fall back on its print routine for core kinds.
struct PrinterSexpCore_TAG {
  PrinterBase_TAG __parent__;
};

void printer_sexp_core_init(PrinterSexpCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num);
void printer_sexp_core_deinit(PrinterSexpCore_ptr self);
int printer_sexp_core_print_node(PrinterBase_ptr self, node_ptr n, int priority);

#endif
