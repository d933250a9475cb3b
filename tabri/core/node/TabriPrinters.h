// The extended language's printers: an infix printer, an indenting infix
// printer and an s-expression printer that take the core printers' places
// and print the extended kinds themselves.
#ifndef TABRI_CORE_NODE_TABRI_PRINTERS_H
#define TABRI_CORE_NODE_TABRI_PRINTERS_H

#include "korvu/core/node/printers/PrinterBase.h"

// New printers, owned by the caller until a master printer registers them.
PrinterBase_ptr TabriPrinterWff_create(KorvuEnv_ptr env, const char* name);
PrinterBase_ptr TabriPrinterIWff_create(KorvuEnv_ptr env, const char* name);
PrinterBase_ptr TabriPrinterSexp_create(KorvuEnv_ptr env, const char* name);

// Puts the three printers in place of "Core Wff Printer", "Core IWff
// Printer" and "Core Sexp Printer"; an error while doing so quits the
// core's node package and ends in the fatal exit. Quit removes them and
// puts nothing back.
// The extended print operations, for the printers that derive from these.
int tabri_print_wff(PrinterBase_ptr self, node_ptr n, int priority);
int tabri_print_iwff(PrinterBase_ptr self, node_ptr n, int priority);
int tabri_print_sexp(PrinterBase_ptr self, node_ptr n, int priority);

void TabriPrintersPkg_init(KorvuEnv_ptr env);
void TabriPrintersPkg_quit(KorvuEnv_ptr env);

#endif
