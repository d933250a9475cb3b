// The model compiler: contexts, flattening and module instantiation.
#ifndef KORVU_CORE_COMPILE_COMPILE_H
#define KORVU_CORE_COMPILE_COMPILE_H

#include "korvu/core/node/node.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;

// Contexts: null for the top module, else a DOT/ARRAY chain of instance names.
node_ptr CompileFlatten_concat_contexts(KorvuEnv_ptr env, node_ptr context, node_ptr name);
node_ptr CompileFlatten_pop_context(KorvuEnv_ptr env, node_ptr name);

#endif
