// The printer of PSL formulas: writes the PSL kinds in PSL syntax and hands
// every core sub-expression back to its master printer.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_PSL_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_PSL_H

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterPsl_TAG* PrinterPsl_ptr;

#define PRINTER_PSL(x) (reinterpret_cast<PrinterPsl_ptr>(x))

PrinterPsl_ptr PrinterPsl_create(KorvuEnv_ptr env, const char* name);
void PrinterPsl_destroy(PrinterPsl_ptr self);

#endif
