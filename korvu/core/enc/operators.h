// Operators on constant leaves of the decision diagrams.
#ifndef KORVU_CORE_ENC_OPERATORS_H
#define KORVU_CORE_ENC_OPERATORS_H

#include "korvu/core/node/node.h"

// TRUE when every element of a (a CONS list, or one element) is identical
// to an element of b, else FALSE; a FAILURE operand is returned as it is.
node_ptr node_setin(node_ptr n1, node_ptr n2, KorvuEnv_ptr env);

#endif
