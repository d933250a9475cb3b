// Discretized HRELTL modules without continuous variables finished for the
// discrete engines: step marking with progress constraints (every next, X
// and next-state predicate requires the discrete step variable `step`,
// non-steps recur infinitely often and keep every state variable), the
// Boolean-LTL translation of modules over theory predicates, and the
// subset of a module's formulas whose next operators apply to Booleans.
#ifndef SENVIL_CORE_HRELTL_HRELTL_PRE_LTL_H
#define SENVIL_CORE_HRELTL_HRELTL_PRE_LTL_H

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

#include <utility>
#include <vector>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;

// The discrete step marker (an identifier without context).
node_ptr hreltl_step_var(KorvuEnv_ptr env);

// The expression with next, X and next-state predicates requiring `step`.
node_ptr hreltl_add_step_to_next_pred(HrcNode_ptr module, node_ptr expr, bool in_predicate);
// Marks the module's defines and LTL properties, adds G F !step and the
// frame conditions of non-steps, declares `step`; returns the module. A
// state variable of an array type is refused through the error manager.
// Without frame_theory_vars only Boolean state variables get a frame: the
// caller states the others' (for an abstraction that cannot read a value
// across two steps). With frames_on_transitions each frame is a transition
// constraint (!step -> v = next(v)) instead of an LTL property over a fresh
// input standing for v = next(v): the same runs, for a machine checked on
// infinite runs, without an input per variable in every image.
HrcNode_ptr hreltl_preltl_add_progress_constraint(HrcNode_ptr module, bool frame_theory_vars = true,
                                                  bool frames_on_transitions = false);

// Whether every next in expr applies to a Boolean expression (defines are
// followed through the module's symbol table).
bool hreltl_utils_can_rewrite_next_to_X(HrcNode_ptr module, node_ptr expr);
// A new module with the symbol table, variables and defines of module and
// those of its formulas (TRANS only when without_trans is false) whose next
// operators apply to Booleans; module is destroyed.
HrcNode_ptr hreltl_get_smtltl_subset(HrcNode_ptr module, bool without_trans);
// set with the identifier leaves of expr added, array elements among them.
Set_t hreltl_collect_possible_vars_from_expr_rec(node_ptr expr, Set_t set);

// A new module with the LTL properties and constraints of module made
// Boolean over predicate variables, their all-SAT constraint as an LTL
// property, and only the Boolean variables; module is destroyed. The
// environment's Boolean, BDD and SMT encodings must exist. When preds is
// given, it receives the predicate variables with their predicates.
HrcNode_ptr Hreltl_Sat_translate_ltl_smt_to_bool_ltl(
    HrcNode_ptr module, std::vector<std::pair<node_ptr, node_ptr>>* preds = nullptr);

void hreltl_commit_layer(KorvuEnv_ptr env, SymbLayer_ptr layer);
void hreltl_remove_layer(KorvuEnv_ptr env, SymbLayer_ptr layer);

#endif
