// The verdicts of one run of the refinement checker, one per proof
// obligation, keyed by component, contract and obligation name, with a
// running summary of the whole run. The result writers read it; the command
// state keeps the last one so that a later command can print it again.
#ifndef TESK_CORE_CHECK_REFINEMENT_RESULT_H
#define TESK_CORE_CHECK_REFINEMENT_RESULT_H

#include "korvu/core/node/node.h"
#include "tesk/core/TeskSpec.h"

typedef struct CheckRefinementResult_TAG* CheckRefinementResult_ptr;
typedef struct CrrSingleResult_TAG* CrrSingleResult_ptr;

#define CHECK_REFINEMENT_RESULT(x) (reinterpret_cast<CheckRefinementResult_ptr>(x))
#define CRR_SINGLE_RESULT(x) (reinterpret_cast<CrrSingleResult_ptr>(x))

// The verdict of one obligation; the writers print "UNKNOWN", "BOUND_OK",
// "NOT_OK", "OK" and "INCONSISTENT".
enum {
  CRR_VALUE_UNKNOWN = 1,
  CRR_VALUE_BOUND_OK = 2,
  CRR_VALUE_NOT_OK = 3,
  CRR_VALUE_OK = 4,
  CRR_VALUE_INCONSISTENT = 5,
};

// Proof types: the contract's own obligation (its refiners' guarantees
// entail its guarantee), and the obligation on one subcontract's assumption.
enum {
  CRR_PROOF_CONTRACT = 1,
  CRR_PROOF_SUBCONTRACT_ASSUMPTION = 2,
};

// The summary of a run.
enum {
  CRR_SUMMARY_NOT_STARTED = -1,
  CRR_SUMMARY_ALL_OK = 1,
  CRR_SUMMARY_OK_WITHIN_BOUND = 2,
  CRR_SUMMARY_SOME_FAILED = 3,
  CRR_SUMMARY_SOME_UNDECIDED = 4,
  CRR_SUMMARY_POSTPONED = 5,
};

CheckRefinementResult_ptr CheckRefinementResult_create(TeskSpec_ptr spec);
void CheckRefinementResult_destroy(CheckRefinementResult_ptr self);
TeskSpec_ptr CheckRefinementResult_get_tesk(const CheckRefinementResult_ptr self);

// Records one verdict unless the obligation has one already: the first
// verdict stands. subcontract is given exactly for proof type 2. A NOT_OK
// without no_trace takes the last trace of the trace manager as its
// counterexample and registers it with the contract model.
void CheckRefinementResult_add_value(CheckRefinementResult_ptr self, int value,
                                     TeskComponent_ptr component, TeskContract_ptr contract,
                                     TeskContract_ptr subcontract, int proof_type, bool no_trace);
// Takes the single result, stored under its own contract name; an earlier
// entry under the same key is destroyed.
void CheckRefinementResult_add_result(CheckRefinementResult_ptr self, node_ptr component_name,
                                      node_ptr contract_name, CrrSingleResult_ptr single);
// The entry of (component, contract, subcontract or, when null, contract),
// or null.
CrrSingleResult_ptr CheckRefinementResult_get_single_result(const CheckRefinementResult_ptr self,
                                                            node_ptr component_name,
                                                            node_ptr contract_name,
                                                            node_ptr subcontract_name);
bool CheckRefinementResult_has_contract_been_checked(const CheckRefinementResult_ptr self,
                                                     const TeskComponent_ptr component,
                                                     const TeskContract_ptr contract);
// Every refined contract of the contract model has its own obligation's
// verdict.
bool CheckRefinementResult_is_complete(const CheckRefinementResult_ptr self);
// Drops the verdicts of the obligations of the contract named contract_name
// in the component named component_name, so that checking the contract
// again records its own verdicts; the summary becomes that of the verdicts
// left (a started result stays started).
void CheckRefinementResult_forget_contract(CheckRefinementResult_ptr self, node_ptr component_name,
                                           node_ptr contract_name);
// Drops the verdict of one obligation (named as in get_single_result: the
// contract's own name for its implementation), so that the next add_value
// for it records the new verdict; the summary becomes that of the verdicts
// left. Nothing changes when there is no such verdict.
void CheckRefinementResult_forget_obligation(CheckRefinementResult_ptr self,
                                             node_ptr component_name, node_ptr contract_name,
                                             node_ptr obligation_name);
// Moves every verdict of from into self, each in place of the one self
// holds for the same obligation, and leaves from empty; a started summary
// of self becomes that of the verdicts it then holds.
void CheckRefinementResult_take_verdicts(CheckRefinementResult_ptr self,
                                         CheckRefinementResult_ptr from);
// Passes one verdict on to the summary; the first call, with NOT_OK, on a
// fresh result starts it. The summary is the worst verdict seen.
void CheckRefinementResult_set_res_summary(CheckRefinementResult_ptr self, int value);
int CheckRefinementResult_get_res_summary(const CheckRefinementResult_ptr self);
// The summary of one verdict alone (INCONSISTENT counts as OK), and the
// worse of two summaries: failed, then undecided, then limited by the
// bound, then correct.
int CheckRefinementResult_summary_of_value(int value);
int CheckRefinementResult_worse_summary(int a, int b);

// A single verdict: no name, no trace (-1), proof type 0, value 0.
CrrSingleResult_ptr CrrSingleResult_create();
void CrrSingleResult_destroy(CrrSingleResult_ptr self);
node_ptr CrrSingleResult_get_contractName(const CrrSingleResult_ptr self);
void CrrSingleResult_set_contractName(CrrSingleResult_ptr self, node_ptr name);
int CrrSingleResult_get_proof_type(const CrrSingleResult_ptr self);
void CrrSingleResult_set_proof_type(CrrSingleResult_ptr self, int proof_type);
int CrrSingleResult_get_value(const CrrSingleResult_ptr self);
void CrrSingleResult_set_value(CrrSingleResult_ptr self, int value);
int CrrSingleResult_get_trace_index(const CrrSingleResult_ptr self);
void CrrSingleResult_set_trace_index(CrrSingleResult_ptr self, int index);

#endif
