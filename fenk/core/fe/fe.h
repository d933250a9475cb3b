// The fault-extension package on an environment: the library maps
// installed by a load live under FE_ENV_MAPS until the package stops.
#ifndef FENK_CORE_FE_FE_H
#define FENK_CORE_FE_FE_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

#define FE_ENV_MAPS "fe_env_mgr_maps"

void FE_init(KorvuEnv_ptr env);
// Destroys the installed maps, if any.
void FE_quit(KorvuEnv_ptr env);

#endif
