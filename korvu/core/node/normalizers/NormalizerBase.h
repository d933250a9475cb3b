// The base of normalizer walkers.
#ifndef KORVU_CORE_NODE_NORMALIZERS_NORMALIZER_BASE_H
#define KORVU_CORE_NODE_NORMALIZERS_NORMALIZER_BASE_H

#include <cstddef>

#include "korvu/core/node/NodeWalker.h"

typedef struct NormalizerBase_TAG* NormalizerBase_ptr;
typedef struct NormalizerCore_TAG* NormalizerCore_ptr;
typedef struct NormalizerPsl_TAG* NormalizerPsl_ptr;

// An unchecked cast, valid because the derived records begin with their parent record.
#define NORMALIZER_BASE(x) (reinterpret_cast<NormalizerBase_ptr>(x))

// The walker covers num kinds starting at low.
NormalizerBase_ptr NormalizerBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num);
void NormalizerBase_destroy(NormalizerBase_ptr self);
// Needs a walker that is registered with a master normalizer, since the results are cached there.
node_ptr NormalizerBase_normalize_node(NormalizerBase_ptr self, node_ptr n);

NormalizerCore_ptr NormalizerCore_create(KorvuEnv_ptr env, const char* name);
NormalizerPsl_ptr NormalizerPsl_create(KorvuEnv_ptr env, const char* name);

#endif
