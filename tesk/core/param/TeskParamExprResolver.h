// Resolution of parameter expressions of parametric architectures.
#ifndef TESK_CORE_PARAM_TESK_PARAM_EXPR_RESOLVER_H
#define TESK_CORE_PARAM_TESK_PARAM_EXPR_RESOLVER_H

#include "korvu/core/node/node.h"

typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// The normalised formula in which every count, big_or and big_and gets a
// fresh index variable (prefix and the counter of the component's symbol
// table); each fresh name is appended to list.
node_ptr TeskParamExprResolver_rename_iterative_nodes(TeskComponent_ptr component, node_ptr formula,
                                                      const char* prefix, NodeList_ptr list);

#endif
