// Formula to formula conversions.
#ifndef KORVU_CORE_WFF_W2W_W2W_H
#define KORVU_CORE_WFF_W2W_W2W_H

#include "korvu/core/node/node.h"

// The negation normal form of a formula, memoised per environment.
node_ptr Wff2Nnf(KorvuEnv_ptr env, node_ptr wff);

#endif
