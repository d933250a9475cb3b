// The PSL printer record and the initialiser derived printers chain to.
#ifndef KORVU_CORE_NODE_PRINTERS_PRINTER_PSL_PRIVATE_H
#define KORVU_CORE_NODE_PRINTERS_PRINTER_PSL_PRIVATE_H

#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/node/printers/PrinterPsl.h"

struct PrinterPsl_TAG {
  PrinterBase_TAG __parent__;
};

void printer_psl_init(PrinterPsl_ptr self, KorvuEnv_ptr env, const char* name, int low, size_t num);
void printer_psl_deinit(PrinterPsl_ptr self);

#endif
