// Receptiveness of an implementation: a total machine that moves to a sink
// state exactly when the uncontrollable inputs take values the
// implementation cannot answer, and the LTL test (assumption implies never
// the sink) on it. Finite-state machines are handled with BDDs (kind 1);
// infinite-state ones (kind 2) eliminate the controllable variables by
// quantifier elimination: the structural engine over the model by
// default, or the SMT solver's own elimination when the problem asks for it.
#ifndef TESK_CORE_RECEPT_RECEPT_PROBLEM_H
#define TESK_CORE_RECEPT_RECEPT_PROBLEM_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"

typedef struct ReceptProblem_TAG* ReceptProblem_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct Prop_TAG* Prop_ptr;

enum {
  RECEPT_KIND_BDD = 1,
  RECEPT_KIND_SMT = 2,
  RECEPT_KIND_AUTO = 3,
};

// fsm and uncontrollables (variable names) are borrowed and must outlive
// the problem. Without a sink a fresh Boolean state variable is declared in
// a layer of its own and committed to the encodings.
ReceptProblem_ptr Recept_problem_create(KorvuEnv_ptr env, int kind, SexpFsm_ptr fsm, node_ptr sink,
                                        NodeList_ptr uncontrollables);
void Recept_problem_destroy(KorvuEnv_ptr env, ReceptProblem_ptr problem);
int Recept_problem_get_kind(const ReceptProblem_ptr problem);
node_ptr Recept_problem_get_sink(const ReceptProblem_ptr problem);
// Kind 2: eliminate with the SMT solver (true) or the structural engine
// (false, the default). Enumeration variables to eliminate are refused by
// the solver's elimination with an internal error.
void Recept_problem_set_solver_qe(ReceptProblem_ptr problem, bool solver_qe);

// The total machine, the caller's.
SexpFsm_ptr Recept_build_total_fsm(KorvuEnv_ptr env, ReceptProblem_ptr problem);
// The test property over the total machine (built when total is null); the
// assumption defaults to TRUE. The caller destroys it.
Prop_ptr Recept_build_receptiveness_test(KorvuEnv_ptr env, ReceptProblem_ptr problem,
                                         SexpFsm_ptr total, node_ptr assumption);
// The test's status: 1 no violation within the bound, 2 receptive, 3 not.
int Recept_test_receptiveness(KorvuEnv_ptr env, ReceptProblem_ptr problem, SexpFsm_ptr total,
                              node_ptr assumption);

// Writes the test as a flat SMV model with the test formula as its LTL
// specification. A file that cannot be opened fails the command with the
// system's reason.
void Recept_dump_receptiveness_smv(KorvuEnv_ptr env, ReceptProblem_ptr problem, SexpFsm_ptr total,
                                   node_ptr assumption, const char* file);

#endif
