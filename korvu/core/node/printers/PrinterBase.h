// The base of every printer walker: a walker with a print operation that
// receives the binding strength of its context.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_BASE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_BASE_H

#include <cstddef>

#include "korvu/core/node/NodeWalker.h"

typedef struct PrinterBase_TAG* PrinterBase_ptr;

#define PRINTER_BASE(x) (reinterpret_cast<PrinterBase_ptr>(x))

PrinterBase_ptr PrinterBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num);
void PrinterBase_destroy(PrinterBase_ptr self);
int PrinterBase_print_node(PrinterBase_ptr self, node_ptr n, int priority);

#endif
