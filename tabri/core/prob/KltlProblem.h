// A K-LTL problem: an LTL specification with knowledge operators K over
// named agents, each observing some variables, with a recall bound. Kept in
// the environment's problem database through a KltlProbDbAccessor.
#ifndef TABRI_CORE_PROB_KLTL_PROBLEM_H
#define TABRI_CORE_PROB_KLTL_PROBLEM_H

#include "korvu/core/prob/Problem.h"
#include "korvu/core/utils/Olist.h"

typedef struct KltlProblem_TAG* KltlProblem_ptr;
typedef struct TypeChecker_TAG* TypeChecker_ptr;

#define KLTL_PROBLEM(x) (reinterpret_cast<KltlProblem_ptr>(x))

// An agent: its name and the variables it observes (an Olist of names).
typedef struct KltlAgent_TAG {
  node_ptr name;
  Olist_ptr vars;
} KltlAgent;

// Takes the list of variables.
KltlAgent* KltlAgent_create(node_ptr name, Olist_ptr vars);
void KltlAgent_destroy(KltlAgent* self);

// The agent list is copied; the problem takes the agent records and
// destroys them with itself.
KltlProblem_ptr KltlProblem_create(KorvuEnv_ptr env, node_ptr name, node_ptr context, int recall,
                                   Olist_ptr agents, node_ptr spec);
// Does nothing while a database holds the problem.
void KltlProblem_destroy(KltlProblem_ptr self);

node_ptr KltlProblem_get_name(const KltlProblem_ptr self);
node_ptr KltlProblem_get_context(const KltlProblem_ptr self);
Olist_ptr KltlProblem_get_agents(const KltlProblem_ptr self);
int KltlProblem_get_recall(const KltlProblem_ptr self);
node_ptr KltlProblem_get_spec(const KltlProblem_ptr self);

// Distinct agent names, recall at least -1, a well-formed specification
// whose K operators name known agents; false after a message on the error
// stream.
bool KltlProblem_check_semantics(const KltlProblem_ptr self, TypeChecker_ptr checker);

// A new problem from a flattened KLTLPROBLEM entry:
// KLTL_PROB(CONTEXT(context, EQDEF(name, KLTL_PROB_BODY(recall,
// CONS(agents, spec))))).
KltlProblem_ptr KltlCompile_create_from_ast(KorvuEnv_ptr env, node_ptr entry);

#endif
