// A component's refinement problem flattened with one formula as its LTL
// property: the model a witness of a check on that component runs on.
#ifndef TESK_CORE_TESK_SPEC_FLAT_H
#define TESK_CORE_TESK_SPEC_FLAT_H

#include <functional>

#include "korvu/core/compile/FlatHierarchy.h"
#include "tesk/core/TeskSpec.h"

// The flat hierarchy of the component's refinement problem whose single LTL
// specification is the formula, flattened in the context of the
// component's module instance (no context with "tesk_old_smv_format").
// The caller owns both the hierarchy and its symbol table
// (FlatHierarchy_get_symb_table, destroyed with TeskSymbTable_destroy
// after the hierarchy).
FlatHierarchy_ptr TeskSpec_build_flat_hierarchy(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                node_ptr formula);

// Calls visit with each composite component of the architecture below (and
// including) component whose constraint reads a continuous value, with the
// context of its instance (context for component itself): the constraint
// with the component's connections applied, and rewritten with stuttering
// as the architecture's model has it. The architecture's model monitors
// such a constraint at its discrete steps only, so the checks over that
// model take it as a premise.
void TeskSpec_for_each_continuous_constraint(
    TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr context,
    const std::function<void(TeskComponent_ptr who, node_ptr constraint, node_ptr context)>& visit);

// Every constraint the walk above visits from the system, over the system's
// names, in one conjunction (TRUE when there is none): what a hybrid check
// of a formula over the system's names on the whole architecture's model
// assumes besides the model.
node_ptr TeskSpec_continuous_constraints_over_system(TeskSpec_ptr spec);

typedef struct Hreltl_TAG* Hreltl_ptr;

// The names of a hybrid problem hierarchy: a new contract-tool symbol
// table declaring its symbols (the caller's, TeskSymbTable_destroy), and in
// *context the instance of its first child, where its formulas are
// flattened (null without children).
SymbTable_ptr tesk_hybrid_problem_names(KorvuEnv_ptr env, HrcNode_ptr problem, node_ptr* context);

// The HRELTL problem of the component: its interface symbols (with the
// flag also those of its subcomponents, prefixed with their instance names,
// less the ports its connections drive), the defines the formula may read
// (as defines where the HRELTL reader takes their bodies, spelled out in
// the property otherwise) and the formula as its HRELTL property. The
// caller owns it (Hreltl_destroy).
Hreltl_ptr TeskSpec_build_hybrid_reltl(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       node_ptr formula, bool with_subcomponents);
// Declares in the node the component's interface ports and parameters, in
// the context when one is given (TeskSpec_build_hybrid_reltl adds the
// definitions). Returns TRUE.
node_ptr TeskComponent_add_symbols_to_hreltl(TeskComponent_ptr component, HrcNode_ptr node,
                                             node_ptr context);
// Removes the ports the component's connections drive from the node's
// state and frozen variables.
void TeskComponent_remove_connected_vars_from_hreltl(TeskComponent_ptr component, HrcNode_ptr node);

#endif
