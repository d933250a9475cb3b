// The normalizer of the transcendental functions, and its package.
#ifndef TABRI_CORE_QUENDLE_NORMALIZER_TRANSCENDENTAL_NORMALIZER_H
#define TABRI_CORE_QUENDLE_NORMALIZER_TRANSCENDENTAL_NORMALIZER_H

#include "korvu/core/node/normalizers/NormalizerBase.h"

NormalizerBase_ptr TranscendentalNormalizer_create(KorvuEnv_ptr env, const char* name);
void TranscendentalNormalizer_destroy(NormalizerBase_ptr self);

// Registers "Trascendental Normalizer" in the environment's normalizer;
// the quit unregisters and destroys it.
void TranscendentalNormalizerPkg_init(KorvuEnv_ptr env);
void TranscendentalNormalizerPkg_quit(KorvuEnv_ptr env);

#endif
