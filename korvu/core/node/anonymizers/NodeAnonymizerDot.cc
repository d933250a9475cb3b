// ATOMs and dotted names are identifiers.

#include "korvu/core/node/anonymizers/NodeAnonymizerDot.h"

#include "korvu/core/node/anonymizers/NodeAnonymizerDot_private.h"
#include "korvu/core/utils/util.h"

static bool node_anonymizer_dot_is_id(NodeAnonymizerBase_ptr, node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == DOT || kind == ATOM;
}

void node_anonymizer_dot_init(NodeAnonymizerDot_ptr self, KorvuEnv_ptr env,
                              const char* default_prefix, uint64_t memoization_threshold) {
  NodeAnonymizerBase_ptr base = NODE_ANONYMIZER_BASE(self);
  node_anonymizer_base_init(base, env, default_prefix, memoization_threshold);
  base->is_id = node_anonymizer_dot_is_id;
}

void node_anonymizer_dot_deinit(NodeAnonymizerDot_ptr self) {
  node_anonymizer_base_deinit(NODE_ANONYMIZER_BASE(self));
}

NodeAnonymizerDot_ptr NodeAnonymizerDot_create(KorvuEnv_ptr env, const char* default_prefix,
                                               uint64_t memoization_threshold) {
  NodeAnonymizerDot_ptr self = ALLOC(NodeAnonymizerDot_TAG, 1);
  node_anonymizer_dot_init(self, env, default_prefix, memoization_threshold);
  return self;
}

void NodeAnonymizerDot_destroy(NodeAnonymizerDot_ptr self) {
  NodeAnonymizerBase_destroy(NODE_ANONYMIZER_BASE(self));
}
