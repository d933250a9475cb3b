// The type checker of the hybrid node kinds: synchronisations (Boolean when
// their events are values of the processes' event variables and their
// conditions are Boolean or comparable pairs), flows and urgency conditions
// (the body's type), der (continuous). Violations are reported in the core
// checker's layout and answered with the error type; nothing jumps.
#ifndef SENVIL_CORE_COMPILE_TYPE_CHECKING_CHECKER_SENVIL_H
#define SENVIL_CORE_COMPILE_TYPE_CHECKING_CHECKER_SENVIL_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct CheckerBase_TAG* CheckerBase_ptr;

#define SENVIL_CHECKER_NAME "SENVIL CHECKER"

CheckerBase_ptr CheckerSenvil_create(KorvuEnv_ptr env);
void CheckerSenvil_destroy(CheckerBase_ptr self);

#endif
