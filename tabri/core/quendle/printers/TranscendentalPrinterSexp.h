// The printer of the transcendental functions as s-expressions, for a
// master that its creator chooses.
#ifndef TABRI_CORE_QUENDLE_PRINTERS_TRANSCENDENTAL_PRINTER_SEXP_H
#define TABRI_CORE_QUENDLE_PRINTERS_TRANSCENDENTAL_PRINTER_SEXP_H

#include "korvu/core/node/printers/PrinterBase.h"

PrinterBase_ptr TranscendentalPrinterSexp_create(KorvuEnv_ptr env, const char* name);
void TranscendentalPrinterSexp_destroy(PrinterBase_ptr self);

#endif
