// Normalizer records and the routines derived normalizers chain to.
#ifndef KORVU_CORE_NODE_NORMALIZERS_NORMALIZER_BASE_PRIVATE_H
#define KORVU_CORE_NODE_NORMALIZERS_NORMALIZER_BASE_PRIVATE_H

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/normalizers/NormalizerBase.h"

struct NormalizerBase_TAG {
  // Must stay the first member: the cast macros read the same address as the parent type.
  NodeWalker_TAG __parent__;
  // The overridable step. It is called for nodes not found in the cache, and its result is stored
  // by NormalizerBase_normalize_node.
  node_ptr (*normalize_node)(NormalizerBase_ptr self, node_ptr n);
};

struct NormalizerCore_TAG {
  NormalizerBase_TAG __parent__;
};

struct NormalizerPsl_TAG {
  NormalizerBase_TAG __parent__;
};

void normalizer_base_init(NormalizerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null);
// Releases what the base holds but not the record itself, which the finalizer frees afterwards.
void normalizer_base_deinit(NormalizerBase_ptr self);
// Normalizes a sub-expression: through this walker when it handles it,
// otherwise through the master.
node_ptr normalizer_base_throw_normalize_node(NormalizerBase_ptr self, node_ptr n);

void normalizer_core_init(NormalizerCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num);
// Expects a registered walker, as it reads and fills the master's cache.
node_ptr normalizer_core_normalize_node(NormalizerBase_ptr self, node_ptr n);
void normalizer_psl_init(NormalizerPsl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num);
// Returns null for null; caching is left to the caller.
node_ptr normalizer_psl_normalize_node(NormalizerBase_ptr self, node_ptr n);

#endif
