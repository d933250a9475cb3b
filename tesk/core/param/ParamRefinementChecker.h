// The parametric refinement checker: for the refined contracts of a
// parametric contract model it finds, without instantiating the model, the
// region of architecture-parameter values for which each refinement holds
// and the region for which it fails. Each proof obligation is asked of the
// satisfiability check; every counterexample gives the candidate
// assignments it refutes, which are excluded before the next question,
// until the obligation is unsatisfiable or no candidate is left.
//
// Calling order: create over an instantiator that holds the partially
// compiled model and a collector over it; set the algorithm, the bounds,
// the writer and the result; preprocess the instantiator's architecture
// parameters; prepare (the collector is destroyed there); then one check,
// or dump_result for a result checked before. Errors end the command.
#ifndef TESK_CORE_PARAM_PARAM_REFINEMENT_CHECKER_H
#define TESK_CORE_PARAM_PARAM_REFINEMENT_CHECKER_H

#include "korvu/core/node/node.h"
#include "tesk/core/param/ParamCheckRefinementResult.h"

typedef struct ParamRefinementChecker_TAG* ParamRefinementChecker_ptr;
typedef struct TeskAssignmentsCollector_TAG* TeskAssignmentsCollector_ptr;
typedef struct CheckParamRefinementDumper_TAG* CheckParamRefinementDumper_ptr;
typedef struct TeskOutputMgr_TAG* TeskOutputMgr_ptr;

// Takes the collector over (its bound becomes 256); the instantiator is not
// owned. The checker's own new result store is the caller's to destroy.
ParamRefinementChecker_ptr ParamRefinementChecker_create(TeskInstantiator_ptr instantiator,
                                                         TeskAssignmentsCollector_ptr collector);
void ParamRefinementChecker_destroy(ParamRefinementChecker_ptr self);

void ParamRefinementChecker_set_dumper(ParamRefinementChecker_ptr self,
                                       CheckParamRefinementDumper_ptr dumper);
CheckParamRefinementDumper_ptr ParamRefinementChecker_get_dumper(
    const ParamRefinementChecker_ptr self);
void ParamRefinementChecker_set_algorithm(ParamRefinementChecker_ptr self, int algorithm);
int ParamRefinementChecker_get_algorithm(const ParamRefinementChecker_ptr self);
// The engines' bound (the BMC length during each check).
void ParamRefinementChecker_set_alg_bound(ParamRefinementChecker_ptr self, int bound);
int ParamRefinementChecker_get_alg_bound(const ParamRefinementChecker_ptr self);
// The bound of the enumeration of candidate assignments.
void ParamRefinementChecker_set_assign_bound(ParamRefinementChecker_ptr self, int bound);
int ParamRefinementChecker_get_assign_bound(const ParamRefinementChecker_ptr self);
void ParamRefinementChecker_set_manager(ParamRefinementChecker_ptr self, TeskOutputMgr_ptr manager);
TeskOutputMgr_ptr ParamRefinementChecker_get_manager(const ParamRefinementChecker_ptr self);
void ParamRefinementChecker_set_summarize(ParamRefinementChecker_ptr self);
void ParamRefinementChecker_unset_summarize(ParamRefinementChecker_ptr self);
bool ParamRefinementChecker_get_summarize(const ParamRefinementChecker_ptr self);
// Not owned: the previous one is not destroyed.
void ParamRefinementChecker_set_result(ParamRefinementChecker_ptr self,
                                       ParamCheckRefinementResult_ptr result);
ParamCheckRefinementResult_ptr ParamRefinementChecker_get_result(
    const ParamRefinementChecker_ptr self);

// Candidates, parameter ranges and widened declarations of every component
// from the system down; then fresh index variables everywhere.
void ParamRefinementChecker_prepare(ParamRefinementChecker_ptr self);

void ParamRefinementChecker_check_specification(ParamRefinementChecker_ptr self);
void ParamRefinementChecker_check_component_tree(ParamRefinementChecker_ptr self,
                                                 node_ptr component_name);
void ParamRefinementChecker_check_component_single(ParamRefinementChecker_ptr self,
                                                   node_ptr component_name);
void ParamRefinementChecker_check_contract(ParamRefinementChecker_ptr self, node_ptr contract_name,
                                           node_ptr component_name);
void ParamRefinementChecker_check_param_contract(ParamRefinementChecker_ptr self,
                                                 node_ptr contract_name, node_ptr component_name);
// Writes the stored results again.
void ParamRefinementChecker_dump_result(ParamRefinementChecker_ptr self);

#endif
