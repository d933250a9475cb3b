// The s-expression printer of the core kinds: the debugging view of a tree,
// each node as a parenthesised form headed by its kind's label.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_SEXP_CORE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_SEXP_CORE_H

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterSexpCore_TAG* PrinterSexpCore_ptr;

#define PRINTER_SEXP_CORE(x) (reinterpret_cast<PrinterSexpCore_ptr>(x))

PrinterSexpCore_ptr PrinterSexpCore_create(KorvuEnv_ptr env, const char* name);
void PrinterSexpCore_destroy(PrinterSexpCore_ptr self);

#endif
