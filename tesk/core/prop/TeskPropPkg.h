// The contract property database of an environment.
#ifndef TESK_CORE_PROP_TESK_PROP_PKG_H
#define TESK_CORE_PROP_TESK_PROP_PKG_H

#include "korvu/core/cinit/KorvuEnv.h"

// Stores an accessor over the environment's problem database under
// "env_tesk_prop_dba".
void TeskPropPkg_init(KorvuEnv_ptr env);
// Removes and destroys it (the properties stay with the database).
void TeskPropPkg_quit(KorvuEnv_ptr env);

#endif
