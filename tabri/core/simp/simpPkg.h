// The model simplification package: rewrites of a flat model made before it
// is checked (range extraction and reduction, the expression-based
// simplifier, Boolean abstraction). It has no commands.
#ifndef TABRI_CORE_SIMP_SIMP_PKG_H
#define TABRI_CORE_SIMP_SIMP_PKG_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Simp_init(KorvuEnv_ptr env);
void Simp_quit(KorvuEnv_ptr env);

#endif
