/*
 * Start-up does nothing; stopping unregisters the maps before destroying them, so the environment
 * keeps no dangling pointer.
 */
#include "fenk/core/fe/fe.h"

#include "fenk/core/fe/FeMaps.h"
#include "korvu/core/cinit/KorvuEnv.h"

void FE_init(KorvuEnv_ptr) {}

void FE_quit(KorvuEnv_ptr env) {
  if (KorvuEnv_has_value(env, FE_ENV_MAPS))
    FeMaps_destroy(static_cast<FeMaps_ptr>(KorvuEnv_remove_value(env, FE_ENV_MAPS)));
}
