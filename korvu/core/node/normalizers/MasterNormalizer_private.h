// The master normalizer's record and its walker-facing dispatch.
#ifndef KORVU_CORE_NODE_NORMALIZERS_MASTER_NORMALIZER_PRIVATE_H
#define KORVU_CORE_NODE_NORMALIZERS_MASTER_NORMALIZER_PRIVATE_H

#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/assoc.h"

struct MasterNormalizer_TAG {
  MasterNodeWalker_TAG __parent__;
  hash_ptr cache;  // input node to normalized node, for one call
};

node_ptr master_normalizer_normalize_node(MasterNormalizer_ptr self, node_ptr n);

#endif
