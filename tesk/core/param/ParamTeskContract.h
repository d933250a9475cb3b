// A contract replicated over one index range and switched by a guard: a
// TeskContract with an index variable, a guard and its own iteration bound.
#ifndef TESK_CORE_PARAM_PARAM_TESK_CONTRACT_H
#define TESK_CORE_PARAM_PARAM_TESK_CONTRACT_H

#include "korvu/core/node/node.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/param/IterationBound.h"

typedef struct ParamTeskContract_TAG* ParamTeskContract_ptr;

#define PARAM_TESK_CONTRACT(x) (reinterpret_cast<ParamTeskContract_ptr>(x))

// Takes the bound (may be null); assumption and guarantee are formulas.
ParamTeskContract_ptr ParamTeskContract_create(KorvuEnv_ptr env, node_ptr name, node_ptr index_var,
                                               node_ptr assumption, node_ptr guarantee,
                                               node_ptr guard, IterationBound_ptr bound);
ParamTeskContract_ptr ParamTeskContract_copy(const ParamTeskContract_ptr self);
void ParamTeskContract_destroy(ParamTeskContract_ptr self);

node_ptr ParamTeskContract_get_id(const ParamTeskContract_ptr self);
node_ptr ParamTeskContract_get_index_var(const ParamTeskContract_ptr self);
node_ptr ParamTeskContract_get_assumption(const ParamTeskContract_ptr self);
node_ptr ParamTeskContract_get_guarantee(const ParamTeskContract_ptr self);
IterationBound_ptr ParamTeskContract_get_iteration_bound(const ParamTeskContract_ptr self);
node_ptr ParamTeskContract_get_guard(const ParamTeskContract_ptr self);
void ParamTeskContract_set_guard(ParamTeskContract_ptr self, node_ptr guard);
// CONS(name, CONS(CONS(index variable, guard), range or null)), shared: the
// key of the contract's refinement.
node_ptr ParamTeskContract_get_header_node(const ParamTeskContract_ptr self);
void ParamTeskContract_normalize(ParamTeskContract_ptr self);

#endif
