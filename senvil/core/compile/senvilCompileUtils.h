// Questions the hybrid layer asks of flow expressions: whether an
// expression holds a derivative, which derivatives and variables a flow
// equation mentions, whether predicates and terms are linear, and the types
// of the variables an expression depends on.
//
// Expressions belong to the node manager. Unknown node kinds are internal
// errors; an array define met while following defines is a model error
// (the message, then the innermost recovery point: the command fails).
#ifndef SENVIL_CORE_COMPILE_SENVIL_COMPILE_UTILS_H
#define SENVIL_CORE_COMPILE_SENVIL_COMPILE_UTILS_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Tuples.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbType_TAG* SymbType_ptr;

// True when the expression holds der, following defines and actual
// parameters. Answers are memoised in the symbol table (emptied whenever a
// symbol is removed).
bool sen_vil_compile_utils_has_der_operator(SymbTable_ptr st, node_ptr expr, node_ptr context);

// A new pair the caller destroys, with the two sets it holds: the DER
// nodes of both sides of the flow equation, and the variables they name.
Pair_ptr sen_vil_compile_utils_get_flow_var(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr flow_eq);

// TRUE, FALSE, or a relation between two linear terms.
bool sen_vil_compile_utils_is_pred_linear(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr pred);
// Sums and differences of linear terms, products and quotients with one
// side free of variables; transcendental functions never are. A relation
// or a Boolean connective inside the term is refused as a flow.
bool sen_vil_compile_utils_is_linear_comb(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr term);

// Fails the command with "Unsupported flow expression: " and the
// expression: a flow term these utilities and the dynamics cannot read (a
// disjunction or a comparison inside arithmetic, say).
[[noreturn]] void sen_vil_compile_utils_refuse_flow(KorvuEnv_ptr env, node_ptr expr);

// Whether some (every) variable the expression depends on has a type that
// passes the test; symbols that are not variables are ignored.
bool sen_vil_compile_utils_has_var_of_type(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                           node_ptr context, bool (*test)(SymbType_ptr type));
bool sen_vil_compile_utils_all_vars_of_type(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                            node_ptr context, bool (*test)(SymbType_ptr type));

#endif
