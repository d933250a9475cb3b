// Start-up and shut-down of the hybrid layer on an environment, and the
// multi-valued package's hooks.
#ifndef SENVIL_CORE_SENVIL_H
#define SENVIL_CORE_SENVIL_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Switches the static BDD order heuristic off, starts the layer's packages
// and registers its options.
void Senvil_init(KorvuEnv_ptr env);
// Stops the packages in reverse order; the options stay, and so does the
// order heuristic.
void Senvil_quit(KorvuEnv_ptr env);
void Senvil_reset(KorvuEnv_ptr env);

void Mv_init(KorvuEnv_ptr env);
void Mv_reset(KorvuEnv_ptr env);
void Mv_quit(KorvuEnv_ptr env);

#endif
