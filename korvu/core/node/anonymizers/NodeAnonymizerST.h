// The anonymizer that consults a symbol table: only declared symbols are
// renamed, with names that tell the symbol's category and type (ib_0 for
// an input Boolean variable, fw8_0 for a frozen 8-bit word, c_0 for a
// constant, dw4_0 for a 4-bit word define, ...).
#ifndef KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_ST_H
#define KORVU_CORE_NODE_ANONYMIZERS_NODE_ANONYMIZER_ST_H

#include "korvu/core/node/anonymizers/NodeAnonymizerDot.h"

typedef struct NodeAnonymizerST_TAG* NodeAnonymizerST_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

#define NODE_ANONYMIZER_ST(x) (reinterpret_cast<NodeAnonymizerST_ptr>(x))

// The symbol table is not owned. A null default prefix means "x".
NodeAnonymizerST_ptr NodeAnonymizerST_create(KorvuEnv_ptr env, const char* default_prefix,
                                             uint64_t memoization_threshold, SymbTable_ptr st);
void NodeAnonymizerST_destroy(NodeAnonymizerST_ptr self);

#endif
