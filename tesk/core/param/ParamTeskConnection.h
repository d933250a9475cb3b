// A connection replicated over index ranges and switched by a guard; its
// source may use the iterative operators big_or and big_and.
#ifndef TESK_CORE_PARAM_PARAM_TESK_CONNECTION_H
#define TESK_CORE_PARAM_PARAM_TESK_CONNECTION_H

#include "korvu/core/node/node.h"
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

#endif
