// The behaviour of one hybrid process in symbolic form: flattened
// constraints that grow by conjunction (the urgency condition by
// disjunction), lists of assignments, predicates, mirrors and properties,
// and the dynamics kinds found in its flows.
//
// Ownership: expressions belong to the node manager. The automaton owns its
// lists, its assignment pairs and its dynamics set; the predicates, mirrors
// and property-list elements are the caller's.
#ifndef SENVIL_CORE_SENVIL_SYMBOLIC_HA_H
#define SENVIL_CORE_SENVIL_SYMBOLIC_HA_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/Tuples.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilSymbolicHA_TAG* SenvilSymbolicHA_ptr;

#define SENVIL_SYMBOLIC_HA(x) (reinterpret_cast<SenvilSymbolicHA_ptr>(x))

// Assignment kinds.
enum { SENVIL_HA_INIT_ASSIGN = 1, SENVIL_HA_INVAR_ASSIGN = 2, SENVIL_HA_NEXT_ASSIGN = 4 };

SenvilSymbolicHA_ptr SenvilSymbolicHA_create(KorvuEnv_ptr env);
void SenvilSymbolicHA_destroy(SenvilSymbolicHA_ptr self);

void SenvilSymbolicHA_add_init_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_init_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_invar_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_invar_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_trans_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_trans_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_flow_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_flow_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_explicit_flow_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_explicit_flow_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_urgent_expr(SenvilSymbolicHA_ptr self, node_ptr expr);  // disjoined
node_ptr SenvilSymbolicHA_get_urgent_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_justice_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_justice_expr(SenvilSymbolicHA_ptr self);
void SenvilSymbolicHA_add_compassion_expr(SenvilSymbolicHA_ptr self, node_ptr expr);
node_ptr SenvilSymbolicHA_get_compassion_expr(SenvilSymbolicHA_ptr self);

// Each appends a new frozen Pair (variable, value).
void SenvilSymbolicHA_add_init_assign(SenvilSymbolicHA_ptr self, node_ptr var, node_ptr value);
void SenvilSymbolicHA_add_invar_assign(SenvilSymbolicHA_ptr self, node_ptr var, node_ptr value);
void SenvilSymbolicHA_add_next_assign(SenvilSymbolicHA_ptr self, node_ptr var, node_ptr value);

// Iterators are positions in the automaton's lists. A kind outside the
// listed ones is unreachable code.
typedef Oiter SenvilSymbolicHAIter;
SenvilSymbolicHAIter SenvilSymbolicHAAssignIter_get_first(SenvilSymbolicHA_ptr self, int kind);
SenvilSymbolicHAIter SenvilSymbolicHAAssignIter_get_next(SenvilSymbolicHAIter iter);
bool SenvilSymbolicHAAssignIter_is_end(SenvilSymbolicHAIter iter);
Pair_ptr SenvilSymbolicHAAssignIter_elem(SenvilSymbolicHAIter iter);

void SenvilSymbolicHA_add_pred(SenvilSymbolicHA_ptr self, node_ptr pred);
void SenvilSymbolicHA_add_mirror(SenvilSymbolicHA_ptr self, node_ptr mirror);
SenvilSymbolicHAIter SenvilSymbolicHAPredIter_get_first(SenvilSymbolicHA_ptr self);
SenvilSymbolicHAIter SenvilSymbolicHAPredIter_get_next(SenvilSymbolicHAIter iter);
bool SenvilSymbolicHAPredIter_is_end(SenvilSymbolicHAIter iter);
node_ptr SenvilSymbolicHAPredIter_get_elem(SenvilSymbolicHAIter iter);
SenvilSymbolicHAIter SenvilSymbolicHAMirrorsIter_get_first(SenvilSymbolicHA_ptr self);
SenvilSymbolicHAIter SenvilSymbolicHAMirrorsIter_get_next(SenvilSymbolicHAIter iter);
bool SenvilSymbolicHAMirrorsIter_is_end(SenvilSymbolicHAIter iter);
node_ptr SenvilSymbolicHAMirrorsIter_get_elem(SenvilSymbolicHAIter iter);

// Keeps a copy of the set; the caller keeps its own.
void SenvilSymbolicHA_set_dynamics(SenvilSymbolicHA_ptr self, Set_t dynamics);
Set_t SenvilSymbolicHA_get_dynamics(SenvilSymbolicHA_ptr self);

// Kinds 1, 2, 4, 8 and 16 select the five property lists.
SenvilSymbolicHAIter SenvilSymbolicHAPropIter_get_first(SenvilSymbolicHA_ptr self, int kind);
SenvilSymbolicHAIter SenvilSymbolicHAPropIter_get_next(SenvilSymbolicHAIter iter);
bool SenvilSymbolicHAPropIter_is_end(SenvilSymbolicHAIter iter);
void* SenvilSymbolicHAPropIter_elem(SenvilSymbolicHAIter iter);

#endif
