// The anonymizer that takes every ATOM for an identifier.
#ifndef KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_ATOM_H
#define KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_ATOM_H

#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"

typedef struct NodeAnonymizerAtom_TAG* NodeAnonymizerAtom_ptr;

#define NODE_ANONYMIZER_ATOM(x) (reinterpret_cast<NodeAnonymizerAtom_ptr>(x))

// A null default prefix means "x".
NodeAnonymizerAtom_ptr NodeAnonymizerAtom_create(KorvuEnv_ptr env, const char* default_prefix,
                                                 uint64_t memoization_threshold);
void NodeAnonymizerAtom_destroy(NodeAnonymizerAtom_ptr self);

#endif
