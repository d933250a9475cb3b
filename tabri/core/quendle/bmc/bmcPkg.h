// Start and shut-down of the SMT bounded-model-checking package: the
// package owns process-wide memo tables that its shut-down frees.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_PKG_H
#define TABRI_CORE_QUENDLE_BMC_BMC_PKG_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Marks the package initialised in the environment (once).
void brox_bmc_init(KorvuEnv_ptr env);
// Frees the memo tables; nothing when the package was not initialised.
void brox_bmc_quit(KorvuEnv_ptr env);
// Hooks of the extended layer's own start-up and shut-down.
void Bmc_Addon_init(KorvuEnv_ptr env);
void Bmc_Addon_quit(KorvuEnv_ptr env);

#endif
