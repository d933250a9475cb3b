/*
 * Stores parametric refinement verdicts by building on the plain refinement result, whose table
 * and lookup it reuses through casts. add_value turns a status into a refinement value, fills a
 * parametric single result and passes it through add_result to the base store. What differs from
 * the base is the entry type and therefore the function that frees entries. The questions about
 * validity are answered from the regions and the bound flag, not from the stored value.
 */
#include "tesk/core/param/ParamCheckRefinementResult.h"

#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/CheckRefinementResult_private.h"
#include "tesk/core/teskInt.h"

// The plain result must stay the first member: the casts between the two pointer types depend on
// both starting at the same address.
struct ParamCrrSingleResult_TAG {
  CrrSingleResult_TAG parent;
  node_ptr valid_param_region;
  node_ptr invalid_param_region;
  bool bound_flag;
};

// Here too the base has to come first. The specification is kept in the base part, apart from the
// instantiator.
struct ParamCheckRefinementResult_TAG {
  CheckRefinementResult_TAG parent;
  TeskInstantiator_ptr instantiator;  // not owned
};

namespace {

CheckRefinementResult_ptr base(ParamCheckRefinementResult_ptr self) {
  return CHECK_REFINEMENT_RESULT(self);
}

// The entries are parametric single results: they are freed as such.
assoc_retval param_free_entry(void* key, void* value, void*) {
  // Key and value are both released here, and the return value tells the table to drop the entry
  // as well.
  Triple_destroy(TRIPLE(key));
  ParamCrrSingleResult_destroy(PARAM_CRR_SINGLE_RESULT(value));
  return ASSOC_DELETE;
}

// The refinement holds for every parameter value.
bool holds_everywhere(const ParamCrrSingleResult_ptr self, KorvuEnv_ptr env) {
  // Either region is enough. With valid region n > 2 and invalid region n <= 2 neither is a
  // constant, so the answer is false.
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  return ExprMgr_is_true(exprs, self->valid_param_region) ||
         ExprMgr_is_false(exprs, self->invalid_param_region);
}

}  // namespace

ParamCheckRefinementResult_ptr ParamCheckRefinementResult_create(
    TeskInstantiator_ptr instantiator) {
  ParamCheckRefinementResult_ptr self = ALLOC(ParamCheckRefinementResult_TAG, 1);
  check_refinement_result_init(base(self), TeskInstantiator_get_tesk_spec(instantiator));
  // Must follow the base initialisation and come before the first entry, so that each entry is
  // freed as the larger parametric type.
  base(self)->free_entry = param_free_entry;
  self->instantiator = instantiator;
  return self;
}

// The base part goes first, as its table still needs the free function held in this object. The
// instantiator is only forgotten, not destroyed.
void ParamCheckRefinementResult_destroy(ParamCheckRefinementResult_ptr self) {
  check_refinement_result_deinit(base(self));
  self->instantiator = nullptr;
  FREE(self);
}

TeskInstantiator_ptr ParamCheckRefinementResult_get_instantiator(
    const ParamCheckRefinementResult_ptr self) {
  return self->instantiator;
}

// Leaves the specification as it is; set_tesk in turn leaves the instantiator. Moving to another
// model therefore takes both calls if both are to change.
void ParamCheckRefinementResult_set_instantiator(ParamCheckRefinementResult_ptr self,
                                                 TeskInstantiator_ptr instantiator) {
  self->instantiator = instantiator;
}

void ParamCheckRefinementResult_set_tesk(ParamCheckRefinementResult_ptr self, TeskSpec_ptr spec) {
  base(self)->spec = spec;
}

void ParamCheckRefinementResult_add_value(ParamCheckRefinementResult_ptr self,
                                          node_ptr component_name, node_ptr contract_name,
                                          node_ptr subcontract_name, node_ptr valid_region,
                                          node_ptr invalid_region, int proof_type, int status,
                                          bool bound_flag) {
  // Converted before anything is allocated, so an impossible status is caught with the store
  // unchanged.
  const int value = ParamCheckRefinementResult_value_of_status(status);
  ParamCrrSingleResult_ptr single = ParamCrrSingleResult_create();
  CrrSingleResult_ptr plain = CRR_SINGLE_RESULT(single);
  plain->proof_type = proof_type;
  // add_result gets no subcontract argument, so the obligation's name has to travel inside the
  // single result. For the contract's own proof that is the contract name, and the subcontract
  // name is ignored.
  plain->contract_name = proof_type == CRR_PROOF_CONTRACT ? contract_name : subcontract_name;
  plain->value = value;
  single->valid_param_region = valid_region;
  single->invalid_param_region = invalid_region;
  single->bound_flag = bound_flag;
  // From here on the store owns the single result, so it must not be destroyed separately.
  ParamCheckRefinementResult_add_result(self, component_name, contract_name, single);
}

void ParamCheckRefinementResult_add_result(ParamCheckRefinementResult_ptr self,
                                           node_ptr component_name, node_ptr contract_name,
                                           ParamCrrSingleResult_ptr single) {
  CheckRefinementResult_add_result(base(self), component_name, contract_name,
                                   CRR_SINGLE_RESULT(single));
}

ParamCrrSingleResult_ptr ParamCheckRefinementResult_get_single_result(
    const ParamCheckRefinementResult_ptr self, node_ptr component_name, node_ptr contract_name,
    node_ptr subcontract_name) {
  // The cast holds because results added through this type are parametric. A plain single result
  // put in through the base would be read, and later freed, as the wrong type.
  return PARAM_CRR_SINGLE_RESULT(CheckRefinementResult_get_single_result(
      base(self), component_name, contract_name, subcontract_name));
}

ParamCrrSingleResult_ptr ParamCrrSingleResult_create() {
  ParamCrrSingleResult_ptr self = ALLOC(ParamCrrSingleResult_TAG, 1);
  crr_single_result_init(CRR_SINGLE_RESULT(self));
  self->valid_param_region = nullptr;
  self->invalid_param_region = nullptr;
  self->bound_flag = false;
  return self;
}

// The region nodes are not freed, since the object only refers to them.
void ParamCrrSingleResult_destroy(ParamCrrSingleResult_ptr self) {
  crr_single_result_deinit(CRR_SINGLE_RESULT(self));
  FREE(self);
}

node_ptr ParamCrrSingleResult_get_valid_param_region(const ParamCrrSingleResult_ptr self) {
  return self->valid_param_region;
}

node_ptr ParamCrrSingleResult_get_invalid_param_region(const ParamCrrSingleResult_ptr self) {
  return self->invalid_param_region;
}

// The refinement value in the plain part is not updated, while is_valid and is_bound_ok follow the
// new region at once. A caller that changes the verdict has to set both.
void ParamCrrSingleResult_set_valid_param_region(ParamCrrSingleResult_ptr self, node_ptr region) {
  self->valid_param_region = region;
}

void ParamCrrSingleResult_set_invalid_param_region(ParamCrrSingleResult_ptr self, node_ptr region) {
  self->invalid_param_region = region;
}

void ParamCrrSingleResult_set_bound_flag(ParamCrrSingleResult_ptr self, bool bounded) {
  self->bound_flag = bounded;
}

bool ParamCrrSingleResult_valid_region_is_bound_ok(const ParamCrrSingleResult_ptr self) {
  return self->bound_flag;
}

// Shares its region test with is_bound_ok and differs only in the flag, so at most one of the two
// is true. A TRUE valid region with the flag set gives false here and true there; a valid region n
// > 0 with invalid region n <= 0 gives false in both.
bool ParamCrrSingleResult_is_valid(const ParamCrrSingleResult_ptr self, KorvuEnv_ptr env) {
  return holds_everywhere(self, env) && !self->bound_flag;
}

bool ParamCrrSingleResult_is_bound_ok(const ParamCrrSingleResult_ptr self, KorvuEnv_ptr env) {
  return holds_everywhere(self, env) && self->bound_flag;
}

// Status codes and refinement values are separate numberings, so a status must pass through here
// before it is stored. A new status needs its own case, or it ends in the default branch.
int ParamCheckRefinementResult_value_of_status(int status) {
  switch (status) {
    case PARAM_CRR_STATUS_VALID:
      return CRR_VALUE_OK;
    case PARAM_CRR_STATUS_BOUND_OK:
      return CRR_VALUE_BOUND_OK;
    case PARAM_CRR_STATUS_INVALID:
      return CRR_VALUE_NOT_OK;
    case PARAM_CRR_STATUS_UNKNOWN:
      return CRR_VALUE_UNKNOWN;
    case PARAM_CRR_STATUS_POSTPONED:
      return 0;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}
