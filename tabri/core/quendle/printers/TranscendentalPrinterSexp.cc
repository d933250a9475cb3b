/*
 * Creates and destroys the s-expression variant of the transcendental printer; the shared
 * constructor does the work, given the s-expression syntax.
 */
#include "tabri/core/quendle/printers/TranscendentalPrinterSexp.h"

#include "korvu/core/utils/object.h"
#include "tabri/core/quendle/printers/TranscendentalPrinter_private.h"

PrinterBase_ptr TranscendentalPrinterSexp_create(KorvuEnv_ptr env, const char* name) {
  return transcendental_printer_create(env, name, TRANSCENDENTAL_SYNTAX_SEXP);
}

void TranscendentalPrinterSexp_destroy(PrinterBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
