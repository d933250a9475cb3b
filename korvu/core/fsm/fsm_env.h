// Typed access to the finite state machines and their builder in the environment. Each accessor
// returns what is stored under its key, nullptr when nothing is.
#ifndef KORVU_CORE_FSM_FSM_ENV_H
#define KORVU_CORE_FSM_FSM_ENV_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct FsmBuilder_TAG* FsmBuilder_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef SexpFsm_ptr BoolSexpFsm_ptr;

inline FsmBuilder_ptr fsm_env_builder(KorvuEnv_ptr env) {
  return static_cast<FsmBuilder_ptr>(KorvuEnv_get_value(env, ENV_FSM_BUILDER));
}
inline SexpFsm_ptr fsm_env_sexp_fsm(KorvuEnv_ptr env) {
  return static_cast<SexpFsm_ptr>(KorvuEnv_get_value(env, ENV_SEXP_FSM));
}
inline BoolSexpFsm_ptr fsm_env_bool_fsm(KorvuEnv_ptr env) {
  return static_cast<BoolSexpFsm_ptr>(KorvuEnv_get_value(env, ENV_BOOL_FSM));
}
inline BddFsm_ptr fsm_env_bdd_fsm(KorvuEnv_ptr env) {
  return static_cast<BddFsm_ptr>(KorvuEnv_get_value(env, ENV_BDD_FSM));
}
inline BeFsm_ptr fsm_env_be_fsm(KorvuEnv_ptr env) {
  return static_cast<BeFsm_ptr>(KorvuEnv_get_value(env, ENV_BE_FSM));
}

#endif
