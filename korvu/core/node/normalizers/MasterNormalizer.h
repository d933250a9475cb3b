// The master normalizer: turns a tree of fresh nodes into the equal tree of
// shared nodes, through normalizer walkers registered per range of kinds.
#ifndef KORVU_CORE_NODE_NORMALIZERS_MASTER_NORMALIZER_H
#define KORVU_CORE_NODE_NORMALIZERS_MASTER_NORMALIZER_H

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/utils/assoc.h"

typedef struct MasterNormalizer_TAG* MasterNormalizer_ptr;

#define MASTER_NORMALIZER(x) (reinterpret_cast<MasterNormalizer_ptr>(x))

MasterNormalizer_ptr MasterNormalizer_create(KorvuEnv_ptr env);
void MasterNormalizer_destroy(MasterNormalizer_ptr self);
// The cache of one call is cleared before this returns.
node_ptr MasterNormalizer_normalize_node(MasterNormalizer_ptr self, node_ptr n);
// The same with the caller's cache (input node to normalized node) in
// place of the call's, kept from one call to the next: a caller that
// normalizes many subexpressions of one expression walks each node once.
// The caller empties it before a node it holds may be freed or changed.
node_ptr MasterNormalizer_normalize_node_with(MasterNormalizer_ptr self, hash_ptr cache,
                                              node_ptr n);
node_ptr MasterNormalizer_lookup_cache(MasterNormalizer_ptr self, node_ptr n);
void MasterNormalizer_insert_cache(MasterNormalizer_ptr self, node_ptr n, node_ptr res);

#endif
