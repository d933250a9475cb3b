// A connection replicated over index ranges and switched by a guard; its
// source may use the iterative operators big_or and big_and.
#ifndef TESK_CORE_PARAM_PARAM_TESK_CONNECTION_H
#define TESK_CORE_PARAM_PARAM_TESK_CONNECTION_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/Olist.h"

typedef struct ParamTeskConnection_TAG* ParamTeskConnection_ptr;

#define PARAM_TESK_CONNECTION(x) (reinterpret_cast<ParamTeskConnection_ptr>(x))

// One iteration bound per range node of the list, in order; the list given
// is destroyed.
ParamTeskConnection_ptr ParamTeskConnection_create(KorvuEnv_ptr env, node_ptr left, node_ptr right,
                                                   node_ptr guard, Olist_ptr ranges);
// Sides, guard and flags shared; every bound copied.
ParamTeskConnection_ptr ParamTeskConnection_copy(const ParamTeskConnection_ptr self);
void ParamTeskConnection_destroy(ParamTeskConnection_ptr self);

node_ptr ParamTeskConnection_get_left_side(const ParamTeskConnection_ptr self);
node_ptr ParamTeskConnection_get_right_side(const ParamTeskConnection_ptr self);
node_ptr ParamTeskConnection_get_guard(const ParamTeskConnection_ptr self);
Olist_ptr ParamTeskConnection_get_iteration_bounds(const ParamTeskConnection_ptr self);
void ParamTeskConnection_set_left_side(ParamTeskConnection_ptr self, node_ptr left);
void ParamTeskConnection_set_right_side(ParamTeskConnection_ptr self, node_ptr right);
void ParamTeskConnection_set_guard(ParamTeskConnection_ptr self, node_ptr guard);
// Takes the list and its bounds; the one it replaces is the caller's.
void ParamTeskConnection_set_iteration_bounds(ParamTeskConnection_ptr self, Olist_ptr bounds);
bool ParamTeskConnection_contains_big_or(const ParamTeskConnection_ptr self);
bool ParamTeskConnection_contains_big_and(const ParamTeskConnection_ptr self);
bool ParamTeskConnection_has_iterators(const ParamTeskConnection_ptr self);
// Left, right and guard normalised, with the left side's former line.
void ParamTeskConnection_normalize(ParamTeskConnection_ptr self);

typedef struct IterationBound_TAG* IterationBound_ptr;

// The bound indexing a side (sub[k].p, p[k] or k itself), or null.
IterationBound_ptr ParamTeskConnection_get_it_bound_from_left_side(
    const ParamTeskConnection_ptr self);
IterationBound_ptr ParamTeskConnection_get_it_bound_from_right_side(
    const ParamTeskConnection_ptr self);
// New lists (not owning the bounds) of the bounds whose index variable
// occurs in that side, in order.
Olist_ptr ParamTeskConnection_get_it_bounds_from_left_side(const ParamTeskConnection_ptr self);
Olist_ptr ParamTeskConnection_get_it_bounds_from_right_side(const ParamTeskConnection_ptr self);
// Takes the bound indexing the expression out of the list, not destroying
// it; whether there was one.
bool ParamTeskConnection_remove_iteration_bound(ParamTeskConnection_ptr self, node_ptr side);
// New lists (not owning the bounds) of the bounds that are, or are not,
// instantiated.
Olist_ptr ParamTeskConnection_get_instantiable_iter_bounds(const ParamTeskConnection_ptr self);
Olist_ptr ParamTeskConnection_get_non_instantiable_iter_bounds(const ParamTeskConnection_ptr self);
// The expression is an ATOM naming the index variable of some bound.
bool ParamTeskConnection_has_index_var(const ParamTeskConnection_ptr self, node_ptr expr);
bool ParamTeskConnection_is_guard_true(const ParamTeskConnection_ptr self);
bool ParamTeskConnection_is_guard_false(const ParamTeskConnection_ptr self);
// Replaces each parameter of the table by its value in sides, guard and
// bounds (all normalised).
void ParamTeskConnection_assign_parameters(ParamTeskConnection_ptr self, hash_ptr values);
void ParamTeskConnection_rename_index_var(ParamTeskConnection_ptr self, node_ptr old_name,
                                          node_ptr new_name);
// New connections, one per index value of the left side's bound from its
// lower bound (0 while unset) to the larger of n and its upper bound, each
// guarded by the condition that its value is in the range; the values
// outside the range are left out. The caller owns the list and its members.
Olist_ptr ParamTeskConnection_expand_for_to_if(ParamTeskConnection_ptr self, int n);
void ParamTeskConnection_print(const ParamTeskConnection_ptr self, FILE* out);

#endif
