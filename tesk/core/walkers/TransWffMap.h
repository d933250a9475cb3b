// The answer of a formula translator for one node: the replacement, the
// constraints it needs (global ones hold at every step, the local one next
// to the replaced node) and the variables it introduces.
#ifndef TESK_CORE_WALKERS_TRANS_WFF_MAP_H
#define TESK_CORE_WALKERS_TRANS_WFF_MAP_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TransWffMap_TAG* TransWffMap_ptr;

#define TRANS_WFF_MAP(x) (reinterpret_cast<TransWffMap_ptr>(x))

// No rewriting, no constraint, no symbol.
TransWffMap_ptr TransWffMap_create();
void TransWffMap_destroy(TransWffMap_ptr self);

node_ptr TransWffMap_get_rewriting(const TransWffMap_ptr self);
void TransWffMap_set_rewriting(TransWffMap_ptr self, node_ptr expr);
// The sets belong to the map.
Set_t TransWffMap_get_global_constraints(const TransWffMap_ptr self);
void TransWffMap_add_global_constraint(TransWffMap_ptr self, node_ptr expr);
node_ptr TransWffMap_get_local_constraint(const TransWffMap_ptr self);
void TransWffMap_set_local_constraint(TransWffMap_ptr self, node_ptr expr);
// Declarations VAR, FROZENVAR or IVAR with the name on the left and the
// type on the right.
Set_t TransWffMap_get_new_symbols(const TransWffMap_ptr self);
void TransWffMap_add_new_symbol(TransWffMap_ptr self, node_ptr declaration);

#endif
