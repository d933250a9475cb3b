// Expression operations of counterexample-guided abstraction refinement:
// operator arities and argument positions, the abstraction of a property
// (which chooses its initial predicates and mirrors), candidate predicates
// of a formula, and the concretization of abstract expressions.
//
// Nodes returned belong to the node managers of the environment they are
// built in; lists passed in are the caller's.
#ifndef TABRI_CORE_CEGAR_CEGAR_EXPR_H
#define TABRI_CORE_CEGAR_CEGAR_EXPR_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct MasterCompilePredicateNormaliser_TAG* MasterCompilePredicateNormaliser_ptr;

struct CegarCtx {
  AbstractionMgr_ptr mgr;
  KorvuEnv_ptr concrete;
  KorvuEnv_ptr abstract;
  Prop_ptr concrete_prop;
  Prop_ptr abstract_prop;
  MasterCompilePredicateNormaliser_ptr normaliser;
};

#define CEGAR_ARITY_LIST (-2)
#define CEGAR_ARITY_NONE (-1)
// 0 to 3 by the kind's table row; CEGAR_ARITY_LIST for a list (as many as
// its elements); CEGAR_ARITY_NONE for a kind outside the table.
int cegar_arity(int kind);
// The number of arguments of expr; a kind outside the table is refused
// with a message naming it, through the error manager of env.
int cegar_argument_count(KorvuEnv_ptr env, node_ptr expr);
// Argument i: condition, value and rest of a case; word, high and low of a
// bit selection; the i-th element of a list; else left and right.
node_ptr argument(node_ptr expr, int i);
// A node of kind over the arguments, in the environment of em: the
// if-then-else of the expression manager for CASE and IFTHENELSE.
node_ptr make_term(ExprMgr_ptr em, SymbTable_ptr st, int kind, node_ptr a, node_ptr b = nullptr,
                   node_ptr c = nullptr);

// expr: flattened and normalised in the concrete environment. The result is
// an expression of the abstract environment over the predicates' variables
// and the mirrors, which are added to the manager when missing.
node_ptr abstract_property(CegarCtx* ctx, node_ptr expr);
// Appends the Boolean subterms of expr that have no arguments or a
// non-Boolean one, children first (duplicates kept).
void cegar_extract_predicates(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr, NodeList_ptr list);
// The concrete meaning of an abstract expression: mirrors are copied,
// predicate variables become their predicates; memoised in cache.
node_ptr cegar_concretization(AbstractionMgr_ptr mgr, hash_ptr cache, node_ptr expr);

// False, with a message naming the property on the error stream, for a CTL
// formula outside the universal fragment (an E operator, or an A one under
// a negation): an abstraction over-approximates the model, so only the
// universal properties it satisfies hold on the model.
bool cegar_is_universal(KorvuEnv_ptr env, Prop_ptr prop, node_ptr expr);

// Prints "bdd support = " and the conjunction of the variables bdd depends
// on (in the environment's BDD encoding) on the output stream; nothing for
// a null BDD. For debugging; bdd stays the caller's.
void debug_print_bdd_support(KorvuEnv_ptr env, bdd_ptr bdd);

#endif
