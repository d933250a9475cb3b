// Rewriting of the LTL formulas the PSL translation produces: simplifying
// constructors, structural comparison, duals, syntactic implication, the
// pure-eventuality and purely-universal classes, equality simplification,
// the split of a conjunction into init, invariant, transition and temporal
// parts, and the SB00/EH00 rewriting to a fixpoint.
//
// Formulas are hash-consed core nodes (owned by the node manager): every
// result is a shared node, nothing is freed. A changed flag is only ever set
// by these operations, never cleared, except where a function says so.
// Formulas outside the operators listed by an operation (relational or
// arithmetic atoms, for instance) are treated as atoms.
#ifndef TABRI_CORE_SUGAR_SUGAR_LTL_REWRITE_H
#define TABRI_CORE_SUGAR_SUGAR_LTL_REWRITE_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

node_ptr LTL_make_and(NodeMgr_ptr nm, node_ptr a, node_ptr b, char* changed, bool check_duals);
node_ptr LTL_make_or(NodeMgr_ptr nm, node_ptr a, node_ptr b, char* changed);
node_ptr LTL_make_not(NodeMgr_ptr nm, node_ptr a, char* changed);

// Structural equality; either side may be null.
bool LTL_treecmp(node_ptr a, node_ptr b);
// A formula equivalent to the negation of f, the negation pushed through f's
// top operator.
node_ptr LTL_dual(NodeMgr_ptr nm, node_ptr f);
// True when a implies b by the syntactic rules; false only means that no
// rule showed it. Answers are kept per environment of nm.
bool LTL_syntactically_implies(NodeMgr_ptr nm, node_ptr a, node_ptr b);
bool LTL_pef(node_ptr f);
bool LTL_puf(node_ptr f);

// Equality simplification.
node_ptr LTL_simplify_and_equal(SymbTable_ptr st, node_ptr f);
node_ptr LTL_and_equal_simplify(SymbTable_ptr st, node_ptr f, char* changed);
node_ptr LTL_simplify_equal_and_notequal(SymbTable_ptr st, node_ptr e, char* changed);
node_ptr LTL_and_equal_simplify_aux(SymbTable_ptr st, node_ptr g, node_ptr e, char* changed);
node_ptr collect_and_equal(NodeMgr_ptr nm, node_ptr f, node_ptr list);

// Splits f into the four slots, conjoining into what they already hold.
void LTL_extract_invar_trans(NodeMgr_ptr nm, node_ptr f, node_ptr* rest, node_ptr* init,
                             node_ptr* invar, node_ptr* trans);
// f at most next-level; a temporal conjunct is refused through the error
// manager.
void Prop_extract_invar_trans(NodeMgr_ptr nm, node_ptr f, node_ptr* invar, node_ptr* trans);
node_ptr LTL_rename_X_to_next(NodeMgr_ptr nm, node_ptr f);

// The SB00/EH00 rewriting to a fixpoint, memoised in the environment of st
// under "sb00_eh00_memoizing_hash" (which must exist).
node_ptr LTL_rewrite_SB00_EH00(SymbTable_ptr st, node_ptr f);
void sb00_eh00_memoize_init(KorvuEnv_ptr env);
void sb00_eh00_memoize_quit(KorvuEnv_ptr env);
void sb00_eh00_memoize(KorvuEnv_ptr env, node_ptr f, node_ptr result);
node_ptr sb00_eh00_memoized(KorvuEnv_ptr env, node_ptr f);

#endif
