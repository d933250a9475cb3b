// The printer of identifiers in anonymization map files: dotted names are
// written so that they read back without ambiguity (".", the prefix, ","
// unless the suffix is itself dotted, the suffix; null prints nothing).
#ifndef KORVU_CORE_NODE_ANONYMIZERS_PRINTER_NON_AMBIGUOUS_DOT_H
#define KORVU_CORE_NODE_ANONYMIZERS_PRINTER_NON_AMBIGUOUS_DOT_H

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterNonAmbiguousDot_TAG* PrinterNonAmbiguousDot_ptr;

#define PRINTER_NON_AMBIGUOUS_DOT(x) (reinterpret_cast<PrinterNonAmbiguousDot_ptr>(x))

PrinterNonAmbiguousDot_ptr PrinterNonAmbiguousDot_create(KorvuEnv_ptr env);
void PrinterNonAmbiguousDot_destroy(PrinterNonAmbiguousDot_ptr self);

#endif
