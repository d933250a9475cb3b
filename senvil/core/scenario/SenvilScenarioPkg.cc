#include "senvil/core/scenario/SenvilScenarioPkg.h"

#include "korvu/core/cinit/KorvuEnv.h"

namespace {

constexpr const char* kInitFlag = "env_senvil_is_scen_init";

}  // namespace

void SenvilScenario_init(KorvuEnv_ptr env) {
  KorvuEnv_set_flag(env, kInitFlag, true);
}

void SenvilScenario_quit(KorvuEnv_ptr env) {
  if (KorvuEnv_has_flag(env, kInitFlag)) KorvuEnv_remove_flag(env, kInitFlag);
}
