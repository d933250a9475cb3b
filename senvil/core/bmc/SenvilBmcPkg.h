// The hybrid BMC package's start-up and shut-down: they mark the
// environment with the flag "env_senvil_is_bmc_init" while the package is up.
#ifndef SENVIL_CORE_BMC_SENVIL_BMC_PKG_H
#define SENVIL_CORE_BMC_SENVIL_BMC_PKG_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void SenvilBmc_init(KorvuEnv_ptr env);
void SenvilBmc_quit(KorvuEnv_ptr env);

#endif
