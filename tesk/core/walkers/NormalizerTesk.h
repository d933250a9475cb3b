// The normalizer walker of the contract-language kinds: turns a tree of
// fresh contract declarations into the equal tree of shared nodes.
#ifndef TESK_CORE_WALKERS_NORMALIZER_TESK_H
#define TESK_CORE_WALKERS_NORMALIZER_TESK_H

#include "korvu/core/node/normalizers/NormalizerBase.h"

typedef struct NormalizerTesk_TAG* NormalizerTesk_ptr;

#define NORMALIZER_TESK(x) (reinterpret_cast<NormalizerTesk_ptr>(x))

NormalizerTesk_ptr NormalizerTesk_create(KorvuEnv_ptr env, const char* name);
void NormalizerTesk_destroy(NormalizerTesk_ptr self);

#endif
