// The checker of PSL formulas.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_PSL_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_CHECKERS_CHECKER_PSL_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

// Declares the constructor that returns the PSL checker as a generic checker base pointer.
CheckerBase_ptr CheckerPsl_create(KorvuEnv_ptr env);

#endif
