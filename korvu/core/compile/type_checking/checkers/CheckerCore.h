// The checker of the core expression kinds.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_CORE_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_CORE_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

CheckerBase_ptr CheckerCore_create(KorvuEnv_ptr env);
void checker_core_init(CheckerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num);
void checker_core_deinit(CheckerBase_ptr self);
bool checker_core_check_range(CheckerBase_ptr self, node_ptr range);
// The core operations, for checkers that extend the core language and hand
// it every kind they do not type themselves.
SymbType_ptr checker_core_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context);
bool checker_core_viol_handler(CheckerBase_ptr self, int code, node_ptr expr);
void checker_core_print_operator(CheckerBase_ptr self, FILE* out, node_ptr expr);

#endif
