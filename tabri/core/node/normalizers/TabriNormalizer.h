// The normaliser of the extended kinds 269 to 272, beside the core one.
#ifndef TABRI_CORE_NODE_NORMALIZERS_TABRI_NORMALIZER_H
#define TABRI_CORE_NODE_NORMALIZERS_TABRI_NORMALIZER_H

#include "korvu/core/node/normalizers/NormalizerBase.h"

// Owned by the caller until a master normaliser registers it.
NormalizerBase_ptr TabriNormalizer_create(KorvuEnv_ptr env, const char* name);

// Registers "Tabri Normalizer" in the environment's normaliser; quit
// removes and destroys it.
void TabriNormalizerPkg_init(KorvuEnv_ptr env);
void TabriNormalizerPkg_quit(KorvuEnv_ptr env);

#endif
