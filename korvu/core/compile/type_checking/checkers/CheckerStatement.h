// The checker of statements wrapping model sections and specifications.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_STATEMENT_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_STATEMENT_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

CheckerBase_ptr CheckerStatement_create(KorvuEnv_ptr env);
// The same checker registered under another name, for layers that take the
// core one's place in a type checker.
CheckerBase_ptr CheckerStatement_create_named(KorvuEnv_ptr env, const char* name);

#endif
