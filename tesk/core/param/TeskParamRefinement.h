// The proof obligations of a parametric refinement, built without
// instantiating the contract model, and their transformation into formulas
// the satisfiability engines take: parametric connections become
// if-then-else terms, iterative operators are expanded over the widest
// range any parameter value admits with their own range as a condition,
// array indexes over parameters become case distinctions, and parametric
// port ranges become constraints.
#ifndef TESK_CORE_PARAM_TESK_PARAM_REFINEMENT_H
#define TESK_CORE_PARAM_TESK_PARAM_REFINEMENT_H

#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;

// The least and greatest value (NUMBER nodes) of each parameter over the
// candidate assignments, in the order the parameters were met; parameters
// are plain normalised names.
struct TeskParamRange {
  node_ptr parameter;
  node_ptr least;
  node_ptr greatest;
};
typedef std::vector<TeskParamRange> TeskParamRanges;
// The candidate assignments those ranges come from (CONS lists of
// EQDEF(parameter, value)); none when the component is not parametrized.
typedef std::vector<node_ptr> TeskParamAssignments;

// The parameter assumptions of the component and of its subcomponents (each
// in the instance's name space), guarded subcomponents under their guard
// and arrays of them under a big_and over the array.
node_ptr TeskParamRefinement_get_refinement_param_assumption(TeskSpec_ptr spec,
                                                             TeskComponent_ptr component);

// The implementation obligation of the contract (a TeskContract, or a
// ParamTeskContract when parametric is set), transformed.
node_ptr TeskParamRefinement_build_imp_ppo(TeskInstantiator_ptr inst, TeskComponent_ptr component,
                                           void* contract, const TeskParamRanges& ranges,
                                           const TeskParamAssignments& assignments,
                                           bool parametric);
// The environment obligation of the refining element, transformed.
node_ptr TeskParamRefinement_build_env_ppo(TeskInstantiator_ptr inst, TeskComponent_ptr component,
                                           void* contract, node_ptr element,
                                           const TeskParamRanges& ranges,
                                           const TeskParamAssignments& assignments,
                                           bool parametric);
// The refining elements of the contract, as above.
Set_t TeskParamRefinement_get_refinement(TeskComponent_ptr component, void* contract,
                                         bool parametric);

// The formula the engines take (see the header comment); a case branch
// that names an element past the widest subcomponent array is left out
// when its condition is false under every assignment.
node_ptr TeskParamRefinement_transform_proof_obligation(TeskInstantiator_ptr inst,
                                                        TeskComponent_ptr component,
                                                        const TeskParamRanges& ranges,
                                                        const TeskParamAssignments& assignments,
                                                        node_ptr formula);
// The expression with its iterative operators expanded over the widest
// ranges, each element under its range as a condition, and its
// parameter-dependent indexes as case distinctions (the transformation's
// third step alone).
node_ptr TeskParamRefinement_expand_iteratives(TeskInstantiator_ptr inst,
                                               TeskComponent_ptr component,
                                               const TeskParamRanges& ranges,
                                               const TeskParamAssignments& assignments, node_ptr e);
// The least (upper false) or greatest value of the expression over the
// corners of the parameter ranges, as a NUMBER; the expression (defines
// replaced) when it has 31 parameters or more.
node_ptr TeskParamRefinement_resolve_bounds_with_assoc(TeskComponent_ptr component,
                                                       const TeskParamRanges& ranges, node_ptr e,
                                                       bool upper);

#endif
