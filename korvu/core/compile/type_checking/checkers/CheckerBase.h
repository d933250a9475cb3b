// The protocol every type checker follows: a walker over a range of node
// kinds with a violation handler, an expression check and an operator
// printer.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_BASE_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_BASE_H

#include <cstdio>

#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/NodeWalker.h"

typedef struct CheckerBase_TAG* CheckerBase_ptr;
#define CHECKER_BASE(x) (reinterpret_cast<CheckerBase_ptr>(x))

CheckerBase_ptr CheckerBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num);
void CheckerBase_destroy(CheckerBase_ptr self);
SymbType_ptr CheckerBase_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context);

#endif
