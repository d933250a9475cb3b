// Set and list helpers of the contract tool over contract expressions.
#ifndef TESK_CORE_UTILS_TESK_UTILS_H
#define TESK_CORE_UTILS_TESK_UTILS_H

#include <functional>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"

typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

// A new set of the function's result for each element of the list.
Set_t TeskUtils_olist_to_set_and_modify(Olist_ptr list, node_ptr (*fn)(node_ptr element));
// With a null context the set itself; else a new set of each member put in
// the context.
Set_t TeskUtils_contextualize_set(KorvuEnv_ptr env, Set_t set, node_ptr context);
// Appends to out every instance of the expression over the ranges (range
// nodes CONS(lower relation, upper relation), in order) whose bounds are
// numbers; a range with a bound that is not a number is not expanded.
void TeskUtils_expand_iteration_bounds_expression(KorvuEnv_ptr env, node_ptr expr, Olist_ptr ranges,
                                                  Olist_ptr out);

// Replaces each expression of a behaviour's INIT, TRANS, INVAR and JUSTICE
// sections, in order, by its image under fn (the behaviour owns the new
// lists).
void TeskUtils_map_behaviour_exprs(HrcNode_ptr behaviour,
                                   const std::function<node_ptr(node_ptr)>& fn);
// Replaces the formulas of the component's refinement, its constraint and
// its behaviour's sections, by their images under fn.
void TeskUtils_map_refinement_formulas(TeskComponent_ptr component,
                                       const std::function<node_ptr(node_ptr)>& fn);

#endif
