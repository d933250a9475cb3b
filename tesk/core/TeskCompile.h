// Compilation of a kyv parse tree into the contract model. The partial
// phase files every declaration and checks the parametric architecture; the
// instantiation decides what the contract model itself fixes of it; the
// complete phase registers properties, runs the syntactic and type checks
// and normalises.
#ifndef TESK_CORE_TESK_COMPILE_H
#define TESK_CORE_TESK_COMPILE_H

#include "korvu/core/node/node.h"
#include "tesk/core/TeskSpec.h"

typedef struct TypeCheckerTesk_TAG* TypeCheckerTesk_ptr;

// The tree is cons(requires node or nil, list of COMPONENT nodes) as the
// reader leaves it; spec is empty. Both answer spec when every step
// succeeded; on any error they answer null and spec has been destroyed.
TeskSpec_ptr TeskCompile_compile(TeskSpec_ptr spec, node_ptr tree);
// The partial phase alone, for commands that instantiate themselves.
TeskSpec_ptr TeskCompile_compile_partial(TeskSpec_ptr spec, node_ptr tree);
// An instantiation command leaves its contract model instantiated and
// compiled partially; this runs on it what TeskCompile_compile runs after
// the partial phase (a parameter still without a value is an error); the
// refinement variables that a parametric refinement check has declared on
// the model meanwhile are kept.
// Answers whether every step succeeded, the errors printed; spec stays the
// caller's either way, partly completed after a failure.
bool TeskCompile_complete_instantiated(TeskSpec_ptr spec);

// The two phases. The partial one hands its type checker back through
// checker (null on failure); the complete one uses it and leaves its
// destruction to the caller.
TeskSpec_ptr tesk_compile_compile_partial(TeskSpec_ptr spec, node_ptr tree,
                                          TypeCheckerTesk_ptr* checker);
TeskSpec_ptr tesk_compile_complete_compilation(TeskSpec_ptr spec, TypeCheckerTesk_ptr checker);

// Flags of the operators the node uses: at next/last, event clocks, der,
// timed next and previous, intervals of temporal operators.
void tesk_compile_set_time_interpretation(TeskSpec_ptr spec, node_ptr node);
// The language flags of its type, enumeration values, then the component's
// declaration table.
void TeskSpec_declare_symbol(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr decl);
void tesk_compile_compile_validation_prop(TeskSpec_ptr spec, TeskComponent_ptr component,
                                          node_ptr decl, unsigned kind);
void tesk_compile_compile_param_subcomp_node(TeskSpec_ptr spec, TeskComponent_ptr component,
                                             node_ptr node);

#endif
