// The anonymizer record and the routines subclasses chain to.
#ifndef KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_BASE_PRIVATE_H
#define KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_BASE_PRIVATE_H

#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/LRUCache.h"

struct NodeAnonymizerBase_TAG {
  EnvObject_TAG __parent__;
  BiMap_ptr map;               // normalized plain id <-> anonymous id, owned
  LRUCache_ptr expr_cache;     // plain expression -> anonymized one, owned
  LRUCache_ptr reverse_cache;  // anonymized expression -> plain one, owned
  uint64_t memoization_threshold;
  uint64_t counter;            // number of the next default name
  const char* default_prefix;  // not owned

  node_ptr (*translate)(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix);
  // A newly allocated name (MMfree it).
  char* (*build_anonymous)(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix);
  bool (*is_leaf)(NodeAnonymizerBase_ptr self, node_ptr n);
  bool (*is_id)(NodeAnonymizerBase_ptr self, node_ptr n);
};

void node_anonymizer_base_init(NodeAnonymizerBase_ptr self, KorvuEnv_ptr env,
                               const char* default_prefix, uint64_t memoization_threshold);
void node_anonymizer_base_deinit(NodeAnonymizerBase_ptr self);

node_ptr node_anonymizer_base_translate(NodeAnonymizerBase_ptr self, node_ptr id,
                                        const char* prefix);
char* node_anonymizer_base_build_anonymous(NodeAnonymizerBase_ptr self, node_ptr id,
                                           const char* prefix);
bool node_anonymizer_base_is_leaf(NodeAnonymizerBase_ptr self, node_ptr n);

// The environment's normal form of a node (null stays null).
node_ptr node_anonymizer_base_normalize(NodeAnonymizerBase_ptr self, node_ptr n);
// The anonymous identifier of a normalized key. An unmapped key gets the
// first built name that is not yet an anonymous identifier.
node_ptr node_anonymizer_base_lookup_or_map(NodeAnonymizerBase_ptr self, node_ptr key,
                                            const char* prefix);

#endif
