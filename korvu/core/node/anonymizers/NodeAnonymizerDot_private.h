// The dotted-name anonymizer record and the initialiser subclasses chain to.
#ifndef KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_DOT_PRIVATE_H
#define KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_DOT_PRIVATE_H

#include "korvu/core/node/anonymizers/NodeAnonymizerBase_private.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerDot.h"

// Adds no state to the base record; wrapping it gives the dotted-name layer a type of its own,
// which a further anonymizer embeds in turn, as NodeAnonymizerST does.
struct NodeAnonymizerDot_TAG {
  NodeAnonymizerBase_TAG __parent__;
};

void node_anonymizer_dot_init(NodeAnonymizerDot_ptr self, KorvuEnv_ptr env,
                              const char* default_prefix, uint64_t memoization_threshold);
void node_anonymizer_dot_deinit(NodeAnonymizerDot_ptr self);

#endif
