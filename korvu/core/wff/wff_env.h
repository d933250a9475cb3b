// Typed access to the expression manager and the logic recognizer in the environment. Each accessor
// returns what is stored under its key, nullptr when nothing is.
#ifndef KORVU_CORE_WFF_WFF_ENV_H
#define KORVU_CORE_WFF_WFF_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct MasterLogicRecognizer_TAG* MasterLogicRecognizer_ptr;

inline ExprMgr_ptr wff_env_expr_mgr(KorvuEnv_ptr env) {
  return static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
}
inline MasterLogicRecognizer_ptr wff_env_logic_recognizer(KorvuEnv_ptr env) {
  return static_cast<MasterLogicRecognizer_ptr>(
      KorvuEnv_get_value(env, ENV_MASTER_LOGIC_RECOGNIZER));
}

#endif
