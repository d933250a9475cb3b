// The scenario package's start-up and shut-down: they mark the environment
// with the flag "env_senvil_is_scen_init" while the package is up.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_PKG_H
#define SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_PKG_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void SenvilScenario_init(KorvuEnv_ptr env);
void SenvilScenario_quit(KorvuEnv_ptr env);

#endif
