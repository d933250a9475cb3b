// The services of an environment the translations read again and again.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_ENV_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/wff/wff_env.h"

// These typedefs only name the handle types, which is all the signatures below need.
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;

// This and the two helpers below fetch the environment's own instance at each call; nothing is
// cached or created, and the caller must not destroy the result.
inline ExprMgr_ptr exprs(KorvuEnv_ptr env) {
  return wff_env_expr_mgr(env);
}

inline SymbTable_ptr table(KorvuEnv_ptr env) {
  return compile_env_symb_table(env);
}

inline MasterPrinter_ptr printer(KorvuEnv_ptr env) {
  return node_env_wff_printer(env);
}

#endif
