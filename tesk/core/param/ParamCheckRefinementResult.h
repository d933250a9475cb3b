// The verdicts of a parametric refinement check: per (component, contract,
// obligation) the region of architecture-parameter values for which the
// refinement holds and the region for which it fails. It is a refinement
// result, so the refinement writer's events and the command state take it
// as one.
#ifndef TESK_CORE_PARAM_PARAM_CHECK_REFINEMENT_RESULT_H
#define TESK_CORE_PARAM_PARAM_CHECK_REFINEMENT_RESULT_H

#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/param/TeskInstantiator.h"

typedef struct ParamCheckRefinementResult_TAG* ParamCheckRefinementResult_ptr;
typedef struct ParamCrrSingleResult_TAG* ParamCrrSingleResult_ptr;

#define PARAM_CHECK_REFINEMENT_RESULT(x) (reinterpret_cast<ParamCheckRefinementResult_ptr>(x))
#define PARAM_CRR_SINGLE_RESULT(x) (reinterpret_cast<ParamCrrSingleResult_ptr>(x))

// Status codes of one parametric check (the summary codes of a refinement
// result); add_value stores each as a refinement value: all values OK (1)
// as OK, OK within the bound (2) as BOUND_OK, failing for some values (3)
// as NOT_OK, undecided (4) as UNKNOWN, postponed (5) as 0.
enum {
  PARAM_CRR_STATUS_VALID = 1,
  PARAM_CRR_STATUS_BOUND_OK = 2,
  PARAM_CRR_STATUS_INVALID = 3,
  PARAM_CRR_STATUS_UNKNOWN = 4,
  PARAM_CRR_STATUS_POSTPONED = 5,
};

// The refinement value stored for a status; a status outside 1 to 5 is
// unreachable.
int ParamCheckRefinementResult_value_of_status(int status);

// The store for the instantiator's specification; the instantiator is not
// owned. Destroy frees every single result with its key.
ParamCheckRefinementResult_ptr ParamCheckRefinementResult_create(TeskInstantiator_ptr instantiator);
void ParamCheckRefinementResult_destroy(ParamCheckRefinementResult_ptr self);
TeskInstantiator_ptr ParamCheckRefinementResult_get_instantiator(
    const ParamCheckRefinementResult_ptr self);
void ParamCheckRefinementResult_set_instantiator(ParamCheckRefinementResult_ptr self,
                                                 TeskInstantiator_ptr instantiator);
// The store moved over to another reading of the same contract model: the
// results are keyed by names, the model only has to outlive the store.
void ParamCheckRefinementResult_set_tesk(ParamCheckRefinementResult_ptr self, TeskSpec_ptr spec);

// Stores a new single result for (component, contract, subcontract or, for
// the contract's own obligation, null): the proof type, trace -1, the
// regions (nodes of the environment, not copied) and the bound flag, with
// the refinement value of the status. A status outside 1 to 5 is
// unreachable. An earlier entry under the same key is destroyed.
void ParamCheckRefinementResult_add_value(ParamCheckRefinementResult_ptr self,
                                          node_ptr component_name, node_ptr contract_name,
                                          node_ptr subcontract_name, node_ptr valid_region,
                                          node_ptr invalid_region, int proof_type, int status,
                                          bool bound_flag);
// The store takes the single result.
void ParamCheckRefinementResult_add_result(ParamCheckRefinementResult_ptr self,
                                           node_ptr component_name, node_ptr contract_name,
                                           ParamCrrSingleResult_ptr single);
// The entry of (component, contract, subcontract or, when null, contract),
// or null.
ParamCrrSingleResult_ptr ParamCheckRefinementResult_get_single_result(
    const ParamCheckRefinementResult_ptr self, node_ptr component_name, node_ptr contract_name,
    node_ptr subcontract_name);

// A single result without regions and with the bound flag off.
ParamCrrSingleResult_ptr ParamCrrSingleResult_create();
void ParamCrrSingleResult_destroy(ParamCrrSingleResult_ptr self);
node_ptr ParamCrrSingleResult_get_valid_param_region(const ParamCrrSingleResult_ptr self);
node_ptr ParamCrrSingleResult_get_invalid_param_region(const ParamCrrSingleResult_ptr self);
void ParamCrrSingleResult_set_valid_param_region(ParamCrrSingleResult_ptr self, node_ptr region);
void ParamCrrSingleResult_set_invalid_param_region(ParamCrrSingleResult_ptr self, node_ptr region);
void ParamCrrSingleResult_set_bound_flag(ParamCrrSingleResult_ptr self, bool bounded);
// The bound flag: the valid region holds only up to the engine's bound.
bool ParamCrrSingleResult_valid_region_is_bound_ok(const ParamCrrSingleResult_ptr self);
// Whether the refinement holds for every parameter value (the valid region
// is TRUE or the invalid one FALSE) in an unbounded check (is_valid) or in
// a bounded one (is_bound_ok).
bool ParamCrrSingleResult_is_valid(const ParamCrrSingleResult_ptr self, KorvuEnv_ptr env);
bool ParamCrrSingleResult_is_bound_ok(const ParamCrrSingleResult_ptr self, KorvuEnv_ptr env);

#endif
