// The formula package: start-up of the expression manager, the logic
// recognizer and the rewriter list, the plain formula constructors, and
// formula measures (temporal depth, propositional test).
#ifndef KORVU_CORE_WFF_WFF_H
#define KORVU_CORE_WFF_WFF_H

#include "korvu/core/node/node.h"

// Declares the life cycle of the formula package, the registration of rewriters, the formula
// constructors and two measures on formulas. WffPkg_init puts the shared objects into the
// environment, where registration and Wff_is_propositional look them up, and WffPkg_quit takes
// them out again. The constructors need just the node manager, so they do not depend on that
// set-up.
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct NodeWalker_TAG* NodeWalker_ptr;

// Builds a rewriter walker for an environment.
typedef NodeWalker_ptr (*WffRewriterConstructor)(KorvuEnv_ptr env);

#define ENV_WFF_REWRITER_LIST "ENV_WFF_REWRITER_LIST"
// Key of the memo table that Wff2Nnf fills and WffPkg_quit empties; both must use the same key.
#define ENV_W2W_NNF_HASH "ewnh"

void WffPkg_init(KorvuEnv_ptr env);
void WffPkg_quit(KorvuEnv_ptr env);
void WffPkg_register_rewriter(KorvuEnv_ptr env, WffRewriterConstructor constructor);
bool WffPkg_unregister_rewriter(KorvuEnv_ptr env, WffRewriterConstructor constructor);

node_ptr Wff_make_truth(NodeMgr_ptr nodemgr);
node_ptr Wff_make_falsity(NodeMgr_ptr nodemgr);
node_ptr Wff_make_not(NodeMgr_ptr nodemgr, node_ptr arg);
// May return one of its arguments or a constant instead of a new node, as may Wff_make_or, so
// callers cannot count on the kind of the result.
node_ptr Wff_make_and(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_or(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_implies(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_iff(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_next(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_opnext_times(NodeMgr_ptr nodemgr, node_ptr arg, int x);
node_ptr Wff_make_opnext(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_opprec(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_opnotprecnot(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_globally(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_historically(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_eventually(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_once(NodeMgr_ptr nodemgr, node_ptr arg);
node_ptr Wff_make_until(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_since(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_releases(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);
node_ptr Wff_make_triggered(NodeMgr_ptr nodemgr, node_ptr arg1, node_ptr arg2);

// Expects a formula without IMPLIES or CTL operators; either one ends in an internal error.
int Wff_get_depth(KorvuEnv_ptr env, node_ptr ltl_wff);
bool Wff_is_propositional(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                          bool is_next_allowed);

#endif
