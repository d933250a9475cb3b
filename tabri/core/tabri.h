// Start-up and shut-down of the extended checker layer: its packages start
// in one fixed order and stop in the reverse one, on every environment the
// core initialises (the main one and the sub-environments of the checks).
#ifndef TABRI_CORE_TABRI_H
#define TABRI_CORE_TABRI_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Tabri_Init(KorvuEnv_ptr env);
void Tabri_Quit(KorvuEnv_ptr env);
// Tabri_Quit, then Tabri_Init on the same environment.
void Tabri_Reset(KorvuEnv_ptr env);

#endif
