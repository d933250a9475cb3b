// Prints parameter-synthesis problem nodes, in the model language's infix
// syntax or as s-expressions.
#ifndef TABRI_CORE_PSYNTH_PARAM_PRINTER_PSYNTH_H
#define TABRI_CORE_PSYNTH_PARAM_PRINTER_PSYNTH_H

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterPSynth_TAG* PrinterPSynth_ptr;

PrinterPSynth_ptr PrinterPSynth_create(KorvuEnv_ptr env, const char* name, bool sexp);
PrinterPSynth_ptr PrinterPSynth_create_wff(KorvuEnv_ptr env, const char* name);
PrinterPSynth_ptr PrinterPSynth_create_sexp(KorvuEnv_ptr env, const char* name);

#endif
