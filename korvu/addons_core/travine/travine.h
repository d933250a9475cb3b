// The Travine add-on: it has no state of its own and only reports its start
// and end.
#ifndef KORVU_ADDONS_CORE_TRAVINE_TRAVINE_H
#define KORVU_ADDONS_CORE_TRAVINE_TRAVINE_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Travine_init(KorvuEnv_ptr env);
void Travine_quit(KorvuEnv_ptr env);
void Travine_reset(KorvuEnv_ptr env);

#endif
