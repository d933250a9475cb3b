// Names and contexts of contract expressions, and substitution in them.
#ifndef TESK_CORE_UTILS_TESK_NODE_H
#define TESK_CORE_UTILS_TESK_NODE_H

#include <cstdio>
#include <unordered_map>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"

typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

// The context of a dotted name, normalised; none for a plain name.
node_ptr TeskNode_pop_context(KorvuEnv_ptr env, node_ptr name);
// The name put in the context, normalised; a null context gives the name.
node_ptr TeskNode_concat_contexts(KorvuEnv_ptr env, node_ptr context, node_ptr name);
// The name put in the context at its innermost left end, with find_node
// only (no normalisation of the rest of the name).
node_ptr TeskNode_concat_contexts_without_normalization(KorvuEnv_ptr env, node_ptr context,
                                                        node_ptr name);
// Every empty context of the expression's names removed.
node_ptr TeskNode_remove_nil_context_from_expr(KorvuEnv_ptr env, node_ptr expr);
// The ATOM that ends a name, or none.
node_ptr Tesk_get_atom_from_symbol(node_ptr name);
// The expression with every occurrence of old (by identity) replaced by
// new; nodes are rebuilt only where a child changed.
node_ptr TeskNode_substitute(NodeMgr_ptr nmgr, node_ptr expr, node_ptr old, node_ptr repl);
// The same as substituting olds[0] by repls[0], then olds[1] by repls[1],
// and so on, each into the result of the one before; in one walk where it
// can. The arrays belong to the caller.
node_ptr TeskNode_substitute_in_order(NodeMgr_ptr nmgr, node_ptr expr, const node_ptr* olds,
                                      const node_ptr* repls, size_t count);
// The same substitutions prepared once for many expressions: the check
// whether one walk suffices and the table of turns depend on the pairs
// alone. Create copies the arrays; the caller owns the result and destroys
// it with TeskNode_substitution_destroy.
typedef struct TeskNodeSubstitution TeskNodeSubstitution;
TeskNodeSubstitution* TeskNode_substitution_create(NodeMgr_ptr nmgr, const node_ptr* olds,
                                                   const node_ptr* repls, size_t count);
void TeskNode_substitution_destroy(TeskNodeSubstitution* self);
// Whether it was made from exactly these pairs, in this order.
bool TeskNode_substitution_has_pairs(const TeskNodeSubstitution* self, const node_ptr* olds,
                                     const node_ptr* repls, size_t count);
node_ptr TeskNode_substitution_apply(TeskNodeSubstitution* self, node_ptr expr);

// Contexts. A name without its innermost context: inst.p gives p,
// inst.a[2] gives a[2]; a plain name or a leaf is its own; a bit selection
// gives none.
node_ptr TeskNode_uncontextualize_symbol(KorvuEnv_ptr env, node_ptr name);
// Every symbol of the expression without its innermost context.
node_ptr TeskNode_uncontextualize_expr(KorvuEnv_ptr env, node_ptr expr);
// The name below its first context along the left children: inst.p gives p,
// inst.a[2] gives a[2].
node_ptr TeskNode_get_uncontextualized_expr(NodeMgr_ptr nmgr, node_ptr name);
// Every symbol of the expression put in the context, except the members of
// the exempt set (may be null); array indexes are contextualized too.
node_ptr TeskNode_contextualize_expr(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                                     Set_t exempt);

// The expression with the event clocks of the contract language
// (time_until, time_since) as the timed model's own operators, which the
// timed translation knows; every other node is kept.
node_ptr TeskNode_timed_event_clocks(NodeMgr_ptr nmgr, node_ptr expr);

// The first derivative or event clock (der, time_until, time_since) of expr
// in preorder, or null. Names and constants are not looked into, except that
// with a table a name resolving there (in context) to a define is searched
// through the define's body: a define can carry these operators to where
// only names are seen. The result belongs to the node manager.
node_ptr TeskNode_find_time_flow_operator(SymbTable_ptr st, node_ptr expr, node_ptr context);

// Searches. Leaves and ATOMs are never entered (but are compared).
bool TeskNode_contains_node_type(node_ptr expr, int kind);
bool TeskNode_contains_node_types(node_ptr expr, int count, const int* kinds);
// A temporal operator bounded by an interval (always [a, b], since [a, b], ...).
bool TeskNode_contains_interval(node_ptr expr);
// A constant written with a fraction or an exponent (0.5, 1e-3), which only
// the engines over the reals take; false for null.
bool TeskNode_contains_real_constant(node_ptr expr);
// Adds to *set every node of the kind, the expression itself included.
void TeskNode_get_nodes_by_type(node_ptr expr, int kind, Set_t* set);
Set_t TeskNode_get_nodes_by_types(node_ptr expr, int count, const int* kinds);
// The iterative operators: count, big_or, big_and.
bool TeskNode_contains_iteratives_nodes(node_ptr expr);
Set_t TeskNode_get_iterative_nodes(node_ptr expr);
bool TeskNode_is_iterative_formula(node_ptr node);
node_ptr TeskNode_get_iterative_formula_index_var(NodeMgr_ptr nmgr, node_ptr iterative);
// "count iterator", "big or" or "big and"; any other node is invalid code.
const char* TeskNode_get_iterative_node_type_name(node_ptr iterative);
// The index variables of every iterative operator of the formula (bodies
// are entered, ranges are not); a new set.
Set_t TeskNode_get_it_index_vars_from_formula(NodeMgr_ptr nmgr, node_ptr formula);
// The index variables of the iterative operators on the path from the
// formula down to the first occurrence of the subexpression; a new set.
Set_t TeskNode_get_it_index_vars_of_sub_expr(NodeMgr_ptr nmgr, node_ptr formula, node_ptr sub);
// Adds every ARRAY node, nested ones included.
void TeskNode_get_arrays_in_expr(node_ptr expr, Set_t* set);
// Adds every symbol as a whole, and the symbols of the indexes inside it.
void TeskNode_get_symbols_in_expr(node_ptr expr, Set_t* set);
// A next operator outside the symbols.
bool TeskNode_expr_contains_next_op(node_ptr expr);
// The atom occurs, also as a part of a dotted or indexed name.
bool TeskNode_is_var_in_formula(node_ptr expr, node_ptr atom);
// That very node occurs.
bool TeskNode_is_subexpr_in_formula(node_ptr expr, node_ptr sub);
// Adds the variables of the expression; the parts of a dotted name with a
// context are added one by one, a name with an empty context as a whole.
void tesk_utils_get_vars_on_expr(KorvuEnv_ptr env, node_ptr expr, Set_t* set);

// Construction and rewriting.
// The CONS list with the tail put behind its last cell.
node_ptr TeskNode_merge_cons(NodeMgr_ptr nmgr, node_ptr list, node_ptr tail);
// The shared copy of a possibly unshared tree.
node_ptr TeskNode_find_atom_rec(NodeMgr_ptr nmgr, node_ptr expr);
// A new list of the conjuncts of the formula, left to right.
Olist_ptr TeskNode_split_formula_conjucts(KorvuEnv_ptr env, node_ptr formula);
// The two names are equal once every array index is dropped: a[1].x and
// a[2].x have the same array name.
bool TeskNode_same_array_name(KorvuEnv_ptr env, node_ptr a, node_ptr b);
void TeskNode_print_type(MasterPrinter_ptr printer, FILE* out, node_ptr type);
// The value of the expression under the values, in the symbol table.
// Integer arithmetic over constants is exact: a division or remainder by
// zero, or a value past the 32-bit integers, is an error that ends the
// command and names the written expression (expr when null), at the line
// when it is above 0.
node_ptr TeskNode_evaluate_expression(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                      const std::unordered_map<node_ptr, node_ptr>* values,
                                      node_ptr written = nullptr, int line = 0);
// Ends the command when the formula, with parameter values substituted for
// names of the original, holds integer arithmetic that the 32-bit folding
// of the plain engines would compute otherwise than exact arithmetic does
// (a value past the 32-bit integers, a division by zero), in an operation
// that a substituted value reaches: the parametric check reads such an
// operation over unbounded integers, and the two checks of one
// configuration would disagree. Arithmetic among constants written as such
// is left to the plain folding, as both checks fold it alike. The error
// names the operation, at the line when it is above 0.
void TeskNode_refuse_wrapped_substitution(KorvuEnv_ptr env, node_ptr original, node_ptr substituted,
                                          int line);

#endif
