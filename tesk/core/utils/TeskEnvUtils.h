// Sub-environments in which the leaf implementations of a contract model
// are checked, and the way their traces come back.
#ifndef TESK_CORE_UTILS_TESK_ENV_UTILS_H
#define TESK_CORE_UTILS_TESK_ENV_UTILS_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "tesk/core/TeskSpec.h"

// A new environment with the extended checker layer, the hybrid layer and
// the contract package started, every option of env copied into it, env's
// default trace plugin and env's output and error streams. The caller ends
// it with TeskEnvUtils_destroy_env_for_impl.
KorvuEnv_ptr TeskEnvUtils_create_and_setup_env_for_impl(KorvuEnv_ptr env);
// Gives env's streams back, shuts sub's packages down keeping the
// process-wide core data env still uses, and destroys sub.
void TeskEnvUtils_destroy_env_for_impl(KorvuEnv_ptr sub);

// spec (of env) rebuilt in sub: the contract model in memory is written as
// kyv text and read back there, so a model read from standard input or
// changed on disk since still checks; the time port comes along. Fails the
// running command (env's error manager, status 1) when it does not read or
// compile there.
TeskSpec_ptr TeskEnvUtils_create_and_setup_tesk_for_impl(KorvuEnv_ptr env, KorvuEnv_ptr sub,
                                                         TeskSpec_ptr spec);

// Carries every trace of sub that sub_spec relates to a component over to
// env, last first, registers it with env's trace manager and relates it to
// the component of the same name in spec with the same kind of check.
void TeskEnvUtils_port_result(KorvuEnv_ptr sub, KorvuEnv_ptr env, TeskSpec_ptr sub_spec,
                              TeskSpec_ptr spec);

// Creates env's Boolean and BDD encodings (no ordering file) and an SMT
// encoder over them with the frozen-variable optimisation, as env's global
// SMT encoder; the parameter evaluation declares its layers there.
void TeskEnvUtils_add_brox_and_encoders_to_env(KorvuEnv_ptr env);
// Destroys that SMT encoder and quits the encodings.
void TeskEnvUtils_remove_brox_and_encoders_from_env(KorvuEnv_ptr env);

#endif
