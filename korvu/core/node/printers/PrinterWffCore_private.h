// Records and init routines of the model-syntax printers, for printers of
// later layers that derive from them.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_WFF_CORE_PRIVATE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_WFF_CORE_PRIVATE_H

#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/node/printers/PrinterWffCore.h"

// Printer records are chained by embedding: each holds its parent as the first member, so one
// address serves as PrinterIWffCore, PrinterWffCore and PrinterBase alike. The reinterpret_cast
// macros and the print_node functions, which take a PrinterBase_ptr, depend on that, so a member
// placed before __parent__ would break them.
struct PrinterWffCore_TAG {
  PrinterBase_TAG __parent__;
};

struct PrinterIWffCore_TAG {
  PrinterWffCore_TAG __parent__;
};

void printer_wff_core_init(PrinterWffCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num);
void printer_wff_core_deinit(PrinterWffCore_ptr self);
int printer_wff_core_print_node(PrinterBase_ptr self, node_ptr n, int priority);

void printer_iwff_core_init(PrinterIWffCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num);
void printer_iwff_core_deinit(PrinterIWffCore_ptr self);
int printer_iwff_core_print_node(PrinterBase_ptr self, node_ptr n, int priority);

#endif
