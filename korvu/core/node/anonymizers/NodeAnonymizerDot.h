// The anonymizer that takes every ATOM and every dotted name for an
// identifier, so a dotted name is renamed as a whole.
#ifndef KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_DOT_H
#define KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_DOT_H

#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"

typedef struct NodeAnonymizerDot_TAG* NodeAnonymizerDot_ptr;

#define NODE_ANONYMIZER_DOT(x) (reinterpret_cast<NodeAnonymizerDot_ptr>(x))

// A null default prefix means "x".
NodeAnonymizerDot_ptr NodeAnonymizerDot_create(KorvuEnv_ptr env, const char* default_prefix,
                                               uint64_t memoization_threshold);
void NodeAnonymizerDot_destroy(NodeAnonymizerDot_ptr self);

#endif
