// The printer of the transcendental functions in the model language's
// syntax, and its package.
#ifndef TABRI_CORE_QUENDLE_PRINTERS_TRANSCENDENTAL_PRINTER_H
#define TABRI_CORE_QUENDLE_PRINTERS_TRANSCENDENTAL_PRINTER_H

#include "korvu/core/node/printers/PrinterBase.h"

PrinterBase_ptr TranscendentalPrinter_create(KorvuEnv_ptr env, const char* name);
void TranscendentalPrinter_destroy(PrinterBase_ptr self);

// Registers a printer in the formula, indented-formula and s-expression
// printers of the environment ("Transcendental Printer", "Transcendental
// IPrinter", "Transcendental Sexp Printer"); the quit unregisters and
// destroys them.
void TranscendentalPrinterPkg_init(KorvuEnv_ptr env);
void TranscendentalPrinterPkg_quit(KorvuEnv_ptr env);

#endif
