// A parameter-synthesis problem: find the values of some parameters (frozen
// variables) under which an LTL property holds on all paths (universal,
// VALID) or on some path (existential, SAT), optionally optimising a
// numerical function, optionally monotonic in the parameters. Kept in the
// environment's problem database through a PSynthProbDbAccessor.
#ifndef TABRI_CORE_PROB_PSYNTH_PROBLEM_H
#define TABRI_CORE_PROB_PSYNTH_PROBLEM_H

#include "korvu/core/prob/Problem.h"
#include "korvu/core/utils/Olist.h"

typedef struct PSynthProblem_TAG* PSynthProblem_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct TypeChecker_TAG* TypeChecker_ptr;

#define PSYNTH_PROBLEM(x) (reinterpret_cast<PSynthProblem_ptr>(x))

enum PSynthQuantifier { PSYNTH_UNIVERSAL = 0, PSYNTH_EXISTENTIAL = 1 };
enum PSynthOptKind { PSYNTH_OPT_MIN = 0, PSYNTH_OPT_MAX = 1, PSYNTH_OPT_NONE = 2 };

// The parameter list is copied (the names are shared). The problem takes
// the property: it is destroyed with the problem. No region yet.
PSynthProblem_ptr PSynthProblem_create(KorvuEnv_ptr env, node_ptr name, node_ptr context,
                                       Olist_ptr params, int quantifier, int monotonicity,
                                       Prop_ptr property, int opt_kind, node_ptr opt_function);
// Does nothing while a database holds the problem.
void PSynthProblem_destroy(PSynthProblem_ptr self);

node_ptr PSynthProblem_get_name(const PSynthProblem_ptr self);
node_ptr PSynthProblem_get_context(const PSynthProblem_ptr self);
Olist_ptr PSynthProblem_get_params(const PSynthProblem_ptr self);
// 0 none, 1 MONOPOS, 2 MONONEG.
int PSynthProblem_get_monotonicity(const PSynthProblem_ptr self);
Prop_ptr PSynthProblem_get_property(const PSynthProblem_ptr self);
node_ptr PSynthProblem_get_region(const PSynthProblem_ptr self);
void PSynthProblem_set_region(PSynthProblem_ptr self, node_ptr region);
bool PSynthProblem_is_quantifier_universal(const PSynthProblem_ptr self);
bool PSynthProblem_is_quantifier_existential(const PSynthProblem_ptr self);
// Either output may be null.
void PSynthProblem_get_opt_function(const PSynthProblem_ptr self, node_ptr* function, int* kind);

// Parameters are frozen variables, the property is well typed and the
// optimisation function numerical; false after a message on the error
// stream.
bool PSynthProblem_check_semantics(const PSynthProblem_ptr self, TypeChecker_ptr checker);

// A new problem from a flattened PARSYNTH entry:
// PSYNTH_PROB(CONTEXT(context, PSYNTH_PROB_BODY(COLON(quantifier(params,
// formula), options), name))). Malformed entries are internal errors.
PSynthProblem_ptr PSynthCompile_create_from_ast(KorvuEnv_ptr env, node_ptr entry);

#endif
