// The services of an environment the translations read again and again.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_ENV_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

inline ExprMgr_ptr exprs(KorvuEnv_ptr env) {
  return static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
}

inline SymbTable_ptr table(KorvuEnv_ptr env) {
  return static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
}

inline MasterPrinter_ptr printer(KorvuEnv_ptr env) {
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
}

#endif
