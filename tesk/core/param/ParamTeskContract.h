// A contract replicated over one index range and switched by a guard: a
// TeskContract with an index variable, a guard and its own iteration bound.
#ifndef TESK_CORE_PARAM_PARAM_TESK_CONTRACT_H
#define TESK_CORE_PARAM_PARAM_TESK_CONTRACT_H

#include <cstdio>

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

// The base's two flags telling that a formula was given as an assertion.
bool ParamTeskContract_is_assumption_assertion(const ParamTeskContract_ptr self);
bool ParamTeskContract_is_guarantee_assertion(const ParamTeskContract_ptr self);
void ParamTeskContract_set_assumption_as_assertion(ParamTeskContract_ptr self);
void ParamTeskContract_set_guarantee_as_assertion(ParamTeskContract_ptr self);
void ParamTeskContract_unset_assumption_as_assertion(ParamTeskContract_ptr self);
void ParamTeskContract_unset_guarantee_as_assertion(ParamTeskContract_ptr self);
// guard -> (assumption -> guarantee); without a guard, the implication.
node_ptr ParamTeskContract_get_guarded_norm_guarantee(const ParamTeskContract_ptr self);
bool ParamTeskContract_is_guard_true(const ParamTeskContract_ptr self);
bool ParamTeskContract_is_guard_false(const ParamTeskContract_ptr self);
// Renames the index variable in the bound and in the formulas that were not
// given as assertions; the guard is left as it is.
void ParamTeskContract_rename_index_var(ParamTeskContract_ptr self, node_ptr new_name);
// The head, then "assume:" and "guarantee:" with their formulas.
void ParamTeskContract_print(const ParamTeskContract_ptr self, FILE* out);

#endif
