// The walkers that teach the environment's masters the hybrid kinds
// 8000-8014: a normaliser, a printer of zemo concrete syntax and an
// s-expression printer. A created walker belongs to its creator until a
// master registers it; whoever unregisters it destroys it.
#ifndef SENVIL_CORE_UTILS_SENVIL_WALKERS_H
#define SENVIL_CORE_UTILS_SENVIL_WALKERS_H

#include "korvu/core/node/normalizers/NormalizerBase.h"
#include "korvu/core/node/printers/PrinterBase.h"

#define SENVIL_NORMALIZER_NAME "SENVIL NORMALIZER"
#define SENVIL_PRINTER_NAME "SENVIL PRINTER"
#define SENVIL_SEXP_PRINTER_NAME "SENVIL_SEXP_PRINTER_NAME"

NormalizerBase_ptr NormalizerSenvil_create(KorvuEnv_ptr env);
PrinterBase_ptr SenvilPrinter_create(KorvuEnv_ptr env);
void SenvilPrinter_destroy(PrinterBase_ptr self);
PrinterBase_ptr SenvilSexpPrinter_create(KorvuEnv_ptr env);

#endif
