// The printer walker of the contract-language kinds: writes contract
// declarations and iterators in kyv syntax, and whatever core expression
// they hold through its master, in core syntax.
#ifndef TESK_CORE_WALKERS_PRINTER_TESK_H
#define TESK_CORE_WALKERS_PRINTER_TESK_H

#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterTesk_TAG* PrinterTesk_ptr;

#define PRINTER_TESK(x) (reinterpret_cast<PrinterTesk_ptr>(x))

PrinterTesk_ptr PrinterTesk_create(KorvuEnv_ptr env);
void PrinterTesk_destroy(PrinterTesk_ptr self);

#endif
