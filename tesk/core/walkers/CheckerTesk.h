// The type-checker walker of the contract-language kinds, registered in the
// type checkers of the contract tool's symbol tables. Only connections have
// a type of their own; iterators must be expanded before they are typed.
#ifndef TESK_CORE_WALKERS_CHECKER_TESK_H
#define TESK_CORE_WALKERS_CHECKER_TESK_H

#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"

typedef struct CheckerTesk_TAG* CheckerTesk_ptr;

#define CHECKER_TESK(x) (reinterpret_cast<CheckerTesk_ptr>(x))

CheckerTesk_ptr CheckerTesk_create(KorvuEnv_ptr env);
void CheckerTesk_destroy(CheckerTesk_ptr self);

#endif
