// The CheckerTesk record and the routines subclasses chain to.
#ifndef TESK_CORE_WALKERS_CHECKER_TESK_PRIVATE_H
#define TESK_CORE_WALKERS_CHECKER_TESK_PRIVATE_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "tesk/core/walkers/CheckerTesk.h"

// The base record must stay the first member, since the cast macros treat a pointer to this record
// as a pointer to its base.
struct CheckerTesk_TAG {
  CheckerBase_TAG __parent__;
};

void checker_tesk_init(CheckerTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num);
// Cleans up the base part only; freeing the record is left to the finalize routine.
void checker_tesk_deinit(CheckerTesk_ptr self);
SymbType_ptr checker_tesk_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context);

#endif
