// Every ATOM is an identifier; dotted names keep their structure and have
// each ATOM in them renamed.

#include "korvu/core/node/anonymizers/NodeAnonymizerAtom.h"

#include "korvu/core/node/anonymizers/NodeAnonymizerBase_private.h"
#include "korvu/core/utils/util.h"

struct NodeAnonymizerAtom_TAG {
  NodeAnonymizerBase_TAG __parent__;
};

static bool node_anonymizer_atom_is_id(NodeAnonymizerBase_ptr, node_ptr n) {
  return n != nullptr && node_get_type(n) == ATOM;
}

NodeAnonymizerAtom_ptr NodeAnonymizerAtom_create(KorvuEnv_ptr env, const char* default_prefix,
                                                 uint64_t memoization_threshold) {
  NodeAnonymizerAtom_ptr self = ALLOC(NodeAnonymizerAtom_TAG, 1);
  NodeAnonymizerBase_ptr base = NODE_ANONYMIZER_BASE(self);
  node_anonymizer_base_init(base, env, default_prefix, memoization_threshold);
  base->is_id = node_anonymizer_atom_is_id;
  return self;
}

void NodeAnonymizerAtom_destroy(NodeAnonymizerAtom_ptr self) {
  NodeAnonymizerBase_destroy(NODE_ANONYMIZER_BASE(self));
}
