// Enumeration, with the SMT solver, of the assignments of values to a
// component type's parameters that satisfy a constraint: the parameters are
// declared in a layer of their own, the constraint is asserted, and each
// model gives assignments that are recorded and then blocked, until the
// constraint is exhausted or the bound is reached. Parameters the models
// leave free are completed with every value of their finite type.
//
// Assignments are CONS lists of EQDEF(parameter, value); the empty
// assignment is null. Errors of the evaluation are reported and give the
// error status; the other operations pass errors on to the caller.
#ifndef TESK_CORE_PARAM_TESK_ASSIGNMENTS_GETTER_H
#define TESK_CORE_PARAM_TESK_ASSIGNMENTS_GETTER_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TeskAssignmentsGetter_TAG* TeskAssignmentsGetter_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

#define TESK_ASSIGNMENTS_GETTER(x) (reinterpret_cast<TeskAssignmentsGetter_ptr>(x))

// Sets up the environment's Boolean and BDD encodings and an SMT encoder
// over them (removed again by destroy); bound 256, nothing evaluated.
TeskAssignmentsGetter_ptr TeskAssignmentsGetter_create(KorvuEnv_ptr env);
void TeskAssignmentsGetter_destroy(TeskAssignmentsGetter_ptr self);

// Declares the parameters of the component type named in the set (atoms)
// in a new layer of the environment's symbol table, committed to the
// encodings.
void TeskAssignmentsGetter_set_layer_from_component(TeskAssignmentsGetter_ptr self,
                                                    TeskComponent_ptr component, Set_t parameters);
// Removes that layer from the encodings and the symbol table.
void TeskAssignmentsGetter_clear_symb_layer(TeskAssignmentsGetter_ptr self);

// Enumerates the assignments of the declared parameters that satisfy the
// expression, at most about bound of them (a warning says when the bound
// left some out).
void TeskAssignmentsGetter_evaluate_expr(TeskAssignmentsGetter_ptr self, node_ptr expr);
// The assignments of the last evaluation (null unless it was satisfiable);
// the caller owns the set.
Set_t TeskAssignmentsGetter_get_assignments(const TeskAssignmentsGetter_ptr self);
// Forgets the assignments (without releasing them) and every assertion.
void TeskAssignmentsGetter_clear_assignments(TeskAssignmentsGetter_ptr self);

// True when the last evaluation stopped at the bound while the expression
// still had assignments left: the set it gave is not all of them.
bool TeskAssignmentsGetter_was_cut(const TeskAssignmentsGetter_ptr self);

bool TeskAssignmentsGetter_is_expression_sat(const TeskAssignmentsGetter_ptr self);
bool TeskAssignmentsGetter_is_expression_unsat(const TeskAssignmentsGetter_ptr self);
bool TeskAssignmentsGetter_is_expression_error(const TeskAssignmentsGetter_ptr self);
bool TeskAssignmentsGetter_is_expression_calculated(const TeskAssignmentsGetter_ptr self);

int TeskAssignmentsGetter_get_bound(const TeskAssignmentsGetter_ptr self);
void TeskAssignmentsGetter_set_bound(TeskAssignmentsGetter_ptr self, int bound);
node_ptr TeskAssignmentsGetter_get_evaluated_expr(const TeskAssignmentsGetter_ptr self);
SymbLayer_ptr TeskAssignmentsGetter_get_actual_symb_layer(const TeskAssignmentsGetter_ptr self);
SymbTable_ptr TeskAssignmentsGetter_get_symb_table(const TeskAssignmentsGetter_ptr self);
KorvuEnv_ptr tesk_assignments_getter_get_env(const TeskAssignmentsGetter_ptr self);

#endif
