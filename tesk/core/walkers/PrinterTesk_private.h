// The PrinterTesk record and the routines subclasses chain to.
#ifndef TESK_CORE_WALKERS_PRINTER_TESK_PRIVATE_H
#define TESK_CORE_WALKERS_PRINTER_TESK_PRIVATE_H

#include "korvu/core/node/printers/PrinterBase_private.h"
#include "tesk/core/walkers/PrinterTesk.h"

struct PrinterTesk_TAG {
  PrinterBase_TAG __parent__;
};

void printer_tesk_init(PrinterTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num);
void printer_tesk_deinit(PrinterTesk_ptr self);
int printer_tesk_print_node(PrinterBase_ptr self, node_ptr n, int priority);
// A range CONS(lower relation, upper relation): the lower relation, then the
// upper operator and bound (the index name is written once).
int printer_tesk_print_iter_bound_cons(PrinterBase_ptr self, node_ptr range);

#endif
