// Rewriting of flow and explicit-flow constraints into definitions: a
// relation becomes one fraction-free sum compared with 0, the sum is split
// by a term test into the selected addends and the rest, and a sum of
// terms of one variable is split into that variable and its coefficient.
// So 2 * der(x) + 3 * y = 5 defines der(x) as (5 - 3 * y) / 2.
//
// Pairs returned are new and the caller's (Pair_destroy); expressions
// belong to the node manager. A term these rewritings do not know (a
// disjunction or a comparison inside arithmetic, say) fails the command
// with "Unsupported flow expression: " and the term.
#ifndef SENVIL_CORE_DYNAMICS_SENVIL_DYN_UTILS_H
#define SENVIL_CORE_DYNAMICS_SENVIL_DYN_UTILS_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Tuples.h"

typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

typedef bool (*SenvilTermTest)(ExprMgr_ptr em, SymbTable_ptr st, node_ptr term);

// c * der(x), der(x) / c, -der(x) with x continuous; not der(x) * y,
// der(x) / y or 1 / der(x).
bool sen_vil_dyn_utils_term_is_der(ExprMgr_ptr em, SymbTable_ptr st, node_ptr term);
// The term depends on a continuous variable (under next, for the second).
bool sen_vil_dyn_utils_term_is_cont_var(ExprMgr_ptr em, SymbTable_ptr st, node_ptr term);
bool sen_vil_dyn_utils_term_is_cont_var_next(ExprMgr_ptr em, SymbTable_ptr st, node_ptr term);

// (numerator, denominator), both sums of products, whose quotient is expr.
Pair_ptr sen_vil_dyn_utils_distribute_sum(ExprMgr_ptr em, SymbTable_ptr st, node_ptr expr);
// The sum of the products of every addend of a with every addend of b.
node_ptr sen_vil_dyn_utils_prod(ExprMgr_ptr em, SymbTable_ptr st, node_ptr a, node_ptr b);
// The sum of kind(addend, argument) over the addends (UMINUS negates).
node_ptr sen_vil_dyn_utils_apply_addends(ExprMgr_ptr em, SymbTable_ptr st, int kind, node_ptr sum,
                                         node_ptr argument);
// REL(l, r) as REL(sum, 0), denominators multiplied out; a negative
// constant denominator turns the relation around, as it must.
node_ptr sen_vil_dyn_utils_normalize_pred(ExprMgr_ptr em, SymbTable_ptr st, node_ptr relation);
// The relation read the other way round: a < b as b > a.
int sen_vil_dyn_utils_turned_around(int relation);
// (S, R) with the relation equivalent to S REL R, S the addends passing
// the test.
Pair_ptr sen_vil_dyn_utils_separate(ExprMgr_ptr em, SymbTable_ptr st, node_ptr relation,
                                    SenvilTermTest test);
// (variable term, coefficient) when every addend is a coefficient times the
// same one variable term; null otherwise.
Pair_ptr sen_vil_dyn_utils_split_constants(ExprMgr_ptr em, SymbTable_ptr st, node_ptr sum,
                                           SenvilTermTest test);
// (der(x), right-hand side) and (next(x), right-hand side) of an equality
// that defines them; null when it does not.
Pair_ptr sen_vil_dyn_utils_build_ode(ExprMgr_ptr em, SymbTable_ptr st, node_ptr equality);
Pair_ptr sen_vil_dyn_utils_build_sol(ExprMgr_ptr em, SymbTable_ptr st, node_ptr equality);

#endif
