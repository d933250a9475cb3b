// A formula translator: a node walker over a range of node kinds that
// answers, for a node it handles, the replacement of that node with the
// constraints and variables the replacement needs. Translators register
// with a MasterTransWff, which drives them.
#ifndef TESK_CORE_WALKERS_TRANS_WFF_BASE_H
#define TESK_CORE_WALKERS_TRANS_WFF_BASE_H

#include "korvu/core/node/NodeWalker.h"
#include "tesk/core/walkers/TransWffMap.h"

typedef struct TransWffBase_TAG* TransWffBase_ptr;

#define TRANS_WFF_BASE(x) (reinterpret_cast<TransWffBase_ptr>(x))

// The translator's answer for the node, a new map the caller destroys, or
// null when the translator leaves the node alone.
TransWffMap_ptr TransWffBase_compute_trans_wff_map(TransWffBase_ptr self, node_ptr node);
void TransWffBase_destroy(TransWffBase_ptr self);

#endif
