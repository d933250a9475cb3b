/*
 * Exposes the layout of the printer and its init and deinit to code that builds on it.
 */
#ifndef TABRI_CORE_PSYNTH_PARAM_PRINTER_PSYNTH_PRIVATE_H
#define TABRI_CORE_PSYNTH_PARAM_PRINTER_PSYNTH_PRIVATE_H

#include "korvu/core/node/printers/PrinterBase_private.h"
#include "tabri/core/psynth/param/PrinterPSynth.h"

struct PrinterPSynth_TAG {
  // Has to stay the first member, because the printer is cast to and from its base.
  PrinterBase_TAG __parent__;
  bool sexp;  // the s-expression variant
};

void printer_psynth_init(PrinterPSynth_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool sexp);
void printer_psynth_deinit(PrinterPSynth_ptr self);

#endif
