// What the two transcendental printers share: one table of the functions'
// texts and one routine that prints a node in either syntax.
#ifndef TABRI_CORE_QUENDLE_PRINTERS_TRANSCENDENTAL_PRINTER_PRIVATE_H
#define TABRI_CORE_QUENDLE_PRINTERS_TRANSCENDENTAL_PRINTER_PRIVATE_H

#include "korvu/core/node/printers/PrinterBase.h"

enum TranscendentalSyntax {
  TRANSCENDENTAL_SYNTAX_MODEL,  // sin(x), pow(x,y), PI
  TRANSCENDENTAL_SYNTAX_SEXP,   // (SIN_FUN x), (POW_FUN x,y), PI_CONST
};

// A printer of the transcendental kinds in the syntax; the caller destroys
// it (Object_destroy).
PrinterBase_ptr transcendental_printer_create(KorvuEnv_ptr env, const char* name,
                                              TranscendentalSyntax syntax);

#endif
