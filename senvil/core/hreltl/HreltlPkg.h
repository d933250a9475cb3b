// The HRELTL package of an environment: its walkers in the environment's
// masters.
#ifndef SENVIL_CORE_HRELTL_HRELTL_PKG_H
#define SENVIL_CORE_HRELTL_HRELTL_PKG_H

#include "korvu/core/cinit/KorvuEnv.h"

// Registers the normaliser, the printers, the flattener, the dependency
// walker and the type checker of the HRELTL kinds; an error unregisters
// what was registered and fails with status 1.
void Hreltl_Init(KorvuEnv_ptr env);
// Unregisters and destroys them; walkers not registered are skipped.
void Hreltl_Quit(KorvuEnv_ptr env);

#endif
