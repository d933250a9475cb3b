// Resolution of the expressions of parametric architectures: evaluation of
// expressions over the architecture parameters of one component type (their
// values are those stored in the component), its defines and index
// variables; resolution of the parametric declarations once values are
// known; expansion of count, big_or and big_and once their ranges are.
// Every operation takes the instantiator that holds the contract model and
// the table of architecture parameters. Errors go through the contract
// tool's message printer and end the command.
#ifndef TESK_CORE_PARAM_TESK_PARAM_EXPR_RESOLVER_H
#define TESK_CORE_PARAM_TESK_PARAM_EXPR_RESOLVER_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/set/Set.h"

typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct IterationBound_TAG* IterationBound_ptr;
typedef struct ParamTeskConnection_TAG* ParamTeskConnection_ptr;
typedef struct ParamTeskContract_TAG* ParamTeskContract_ptr;

// The value of the expression: a constant when every symbol has a value,
// else the simplified expression over the symbols without one. Allowed
// symbols are the architecture parameters and defines of the component and
// the index variables of the set (taken over and released; null or empty:
// the index variables of the expression's own iterative operators). A
// name of another component or any other symbol is an error. A define met
// has its body evaluated and stored back in the component.
node_ptr TeskParamExprResolver_eval_param_expr(TeskInstantiator_ptr inst,
                                               TeskComponent_ptr component, node_ptr expr,
                                               Set_t index_vars);
// The same with every symbol allowed and no error: symbols without a value
// stay symbolic.
node_ptr TeskParamExprResolver_simplify_expression(TeskInstantiator_ptr inst,
                                                   TeskComponent_ptr component, node_ptr expr);
// Every architecture parameter that has a value replaced by it, nothing
// evaluated; defines met have their bodies resolved the same way and stored
// back. An expression with nothing to replace is returned as it is.
node_ptr TeskParamExprResolver_resolve_only_arch_params(TeskInstantiator_ptr inst,
                                                        TeskComponent_ptr component, node_ptr expr);
// The normalised expression with the index of every array access
// simplified (see the implementation for indexes over ports).
node_ptr TeskParamExprResolver_eval_array_indexes_in_expr(TeskInstantiator_ptr inst,
                                                          TeskComponent_ptr component,
                                                          node_ptr expr);

// Declarations. Each answers a new node; the given one is not changed.
// TESK_PARAM_PORT: range type, array size and guard evaluated.
node_ptr TeskParamExprResolver_resolve_param_port(TeskInstantiator_ptr inst,
                                                  TeskComponent_ptr component, node_ptr port);
// The bounds of the innermost range of a type (below array types) evaluated.
node_ptr TeskParamExprResolver_resolve_param_type(TeskInstantiator_ptr inst,
                                                  TeskComponent_ptr component, node_ptr type);
// TESK_PARAM_SUB: the size of an array declaration and the guard evaluated.
node_ptr TeskParamExprResolver_resolve_param_sub(TeskInstantiator_ptr inst,
                                                 TeskComponent_ptr component, node_ptr sub);
// In place: the guard evaluated (the ranges' index variables allowed), the
// ranges resolved unless the guard is now false, arch parameters replaced in
// both sides.
void TeskParamExprResolver_resolve_param_connection(TeskInstantiator_ptr inst,
                                                    TeskComponent_ptr component,
                                                    ParamTeskConnection_ptr connection);
// In place: both bounds evaluated and the integers set; an instantiated
// range is checked (an inverted one is an error, an empty one a warning).
void TeskParamExprResolver_resolve_iteration_bound(TeskInstantiator_ptr inst,
                                                   TeskComponent_ptr component,
                                                   IterationBound_ptr bound);
// In place: the range resolved, the guard evaluated with the contract's
// index variable allowed.
void TeskParamExprResolver_resolve_param_contract(TeskInstantiator_ptr inst,
                                                  TeskComponent_ptr component,
                                                  ParamTeskContract_ptr contract);
// A TESK_PARAM_REFINEDBY_BODY rebuilt with its range (or each range of its
// for clause) resolved; *instantiated tells whether every range is.
node_ptr TeskParamExprResolver_resolve_it_bound_node(TeskInstantiator_ptr inst,
                                                     TeskComponent_ptr component, node_ptr body,
                                                     bool* instantiated);

// Iterative operators. Every count, big_or and big_and expanded as far as
// its range allows; an unexpanded one keeps its half-open range lo <= i < hi.
node_ptr TeskParamExprResolver_resolve_iterative_nodes(TeskInstantiator_ptr inst,
                                                       TeskComponent_ptr component,
                                                       node_ptr formula);
node_ptr TeskParamExprResolver_resolve_iterative_node(TeskInstantiator_ptr inst,
                                                      TeskComponent_ptr component,
                                                      node_ptr iterative);
// The same, with the index variables of enclosing ranges (not yet
// replaced by numbers) allowed in the bounds; the set is only read.
node_ptr TeskParamExprResolver_resolve_iterative_nodes_in_scope(TeskInstantiator_ptr inst,
                                                                TeskComponent_ptr component,
                                                                node_ptr formula, Set_t scope);

// The normalised formula in which every count, big_or and big_and gets a
// fresh index variable (TeskParamUtil_fresh_index_name); each fresh name
// is appended to list and, when originals is given, associated there with
// the index variable it replaces.
node_ptr TeskParamExprResolver_rename_iterative_nodes(TeskSpec_ptr spec,
                                                      TeskComponent_ptr component, node_ptr formula,
                                                      NodeList_ptr list,
                                                      hash_ptr originals = nullptr);

#endif
