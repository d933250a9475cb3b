// The walkers of K-LTL problem nodes and of the knowledge operator K:
// printers (infix and s-expression), a flattener and a type checker.
#ifndef TABRI_CORE_KLTL_KLTL_WALKERS_H
#define TABRI_CORE_KLTL_KLTL_WALKERS_H

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"
#include "korvu/core/node/printers/PrinterBase.h"

typedef struct PrinterKltl_TAG* PrinterKltl_ptr;
typedef struct FlattenerKltl_TAG* FlattenerKltl_ptr;
typedef struct CheckerKltl_TAG* CheckerKltl_ptr;

PrinterKltl_ptr PrinterKltl_create_wff(KorvuEnv_ptr env, const char* name);
PrinterKltl_ptr PrinterKltl_create_sexp(KorvuEnv_ptr env, const char* name);
FlattenerKltl_ptr FlattenerKltl_create(KorvuEnv_ptr env, const char* name);
CheckerKltl_ptr CheckerKltl_create(KorvuEnv_ptr env, const char* name);

#endif
