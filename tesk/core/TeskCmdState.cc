/*
 * Holds one environment's contract model and refinement results between commands, and stamps each
 * with the time domain in force when it was stored. The setters for the model and the results
 * overwrite a pointer and take the stamp together; replacing a model also retires the old one and
 * drops the results made over it. TeskCmdState_other_time_domain compares the stamps with the
 * present domain, which tells a caller that held data was made under other options. The built and
 * partial flags do not follow the model: a caller that stores a model sets them separately.
 */
#include "tesk/core/TeskCmdState.h"

#include "korvu/core/utils/util.h"
#include "tesk/core/TeskTimeDomain.h"

struct TeskCmdState_TAG {
  TeskSpec_ptr tesk;  // owned
  // Independent of tesk being set: TeskCmdState_other_time_domain compares the model's stamp only
  // while this is true.
  bool is_tesk_built;
  bool is_tesk_partial;
  CheckRefinementResult_ptr refinement;        // owned
  CheckRefinementResult_ptr param_refinement;  // not owned
  char* kyv_model;                             // owned
  // Contract models a later one replaced: results and traces made over
  // them may still name their components, so they go with the state.
  TeskSpec_ptr* retired;  // owned, with each model
  // Also the index at which the next replaced model goes.
  int retired_count;
  KorvuEnv_ptr env;
  // The time domain in force when the model and each result were stored:
  // each was made over it.
  int tesk_domain;
  int refinement_domain;
  int param_refinement_domain;
};

TeskCmdState_ptr TeskCmdState_create(KorvuEnv_ptr env) {
  TeskCmdState_ptr self = ALLOC(TeskCmdState_TAG, 1);
  self->env = env;
  // A stamp is read only while its pointer is set, so this placeholder is never handed out as a
  // domain.
  self->tesk_domain = -1;
  self->refinement_domain = -1;
  self->param_refinement_domain = -1;
  self->tesk = nullptr;
  self->is_tesk_built = false;
  self->is_tesk_partial = false;
  self->refinement = nullptr;
  self->param_refinement = nullptr;
  self->kyv_model = nullptr;
  self->retired = nullptr;
  self->retired_count = 0;
  return self;
}

void TeskCmdState_destroy(TeskCmdState_ptr self) {
  if (self->tesk != nullptr) TeskSpec_destroy(self->tesk);
  if (self->refinement != nullptr) CheckRefinementResult_destroy(self->refinement);
  if (self->param_refinement != nullptr) CheckRefinementResult_destroy(self->param_refinement);
  for (int i = 0; i < self->retired_count; ++i) TeskSpec_destroy(self->retired[i]);
  FREE(self->retired);
  FREE(self->kyv_model);
  FREE(self);
}

// Reads the domain at the moment of the call, so it belongs right beside the store it stamps;
// called later, it would hide a change of the options made in between.
static void note_time_domain(TeskCmdState_ptr self, int* domain) {
  *domain = TeskTimeDomain_get_time_domain(self->env);
}

TeskSpec_ptr TeskCmdState_get_tesk(const TeskCmdState_ptr self) {
  return self->tesk;
}
void TeskCmdState_set_tesk(TeskCmdState_ptr self, TeskSpec_ptr tesk) {
  self->tesk = tesk;
  note_time_domain(self, &self->tesk_domain);
}
void TeskCmdState_replace_tesk(TeskCmdState_ptr self, TeskSpec_ptr tesk) {
  // Storing the model already held must not retire it: it would then be both current and retired,
  // and be destroyed twice.
  if (self->tesk != nullptr && self->tesk != tesk) {
    // Grows by one slot per replacement: after models A, B and C in turn, retired holds A and B,
    // the count is 2 and tesk is C.
    self->retired = REALLOC(TeskSpec_ptr, self->retired, self->retired_count + 1);
    self->retired[self->retired_count++] = self->tesk;
    // The results are the verdicts on the model replaced: kept, a later
    // check would reprint them as those of the new one.
    if (self->refinement != nullptr) CheckRefinementResult_destroy(self->refinement);
    if (self->param_refinement != nullptr) CheckRefinementResult_destroy(self->param_refinement);
    // Cleared so that the checked queries answer false and TeskCmdState_destroy does not free the
    // results again.
    self->refinement = nullptr;
    self->param_refinement = nullptr;
  }
  self->tesk = tesk;
  note_time_domain(self, &self->tesk_domain);
}
bool TeskCmdState_is_tesk_built(const TeskCmdState_ptr self) {
  return self->is_tesk_built;
}
void TeskCmdState_set_is_tesk_built(TeskCmdState_ptr self, bool built) {
  self->is_tesk_built = built;
}
bool TeskCmdState_is_tesk_partial(const TeskCmdState_ptr self) {
  return self->is_tesk_partial;
}
void TeskCmdState_set_is_tesk_partial(TeskCmdState_ptr self, bool partial) {
  self->is_tesk_partial = partial;
}
CheckRefinementResult_ptr TeskCmdState_get_refinement(const TeskCmdState_ptr self) {
  return self->refinement;
}
void TeskCmdState_set_refinement(TeskCmdState_ptr self, CheckRefinementResult_ptr result) {
  self->refinement = result;
  note_time_domain(self, &self->refinement_domain);
}
CheckRefinementResult_ptr TeskCmdState_get_param_refinement(const TeskCmdState_ptr self) {
  return self->param_refinement;
}
void TeskCmdState_set_param_refinement(TeskCmdState_ptr self, CheckRefinementResult_ptr result) {
  self->param_refinement = result;
  note_time_domain(self, &self->param_refinement_domain);
}
// The text belongs to the state and lasts until the next TeskCmdState_set_kyv_model or the state's
// destruction.
const char* TeskCmdState_get_kyv_model(const TeskCmdState_ptr self) {
  return self->kyv_model;
}
void TeskCmdState_set_kyv_model(TeskCmdState_ptr self, const char* name) {
  // The earlier copy is the state's own: nobody else can free it.
  FREE(self->kyv_model);
  self->kyv_model = name != nullptr ? util_strsav(name) : nullptr;
}

bool TeskCmdState_is_refinement_checked(const TeskCmdState_ptr self) {
  // An incomplete result counts as not checked, just like no result.
  return self->refinement != nullptr && CheckRefinementResult_is_complete(self->refinement);
}
bool TeskCmdState_is_param_refinement_checked(const TeskCmdState_ptr self) {
  return self->param_refinement != nullptr &&
         CheckRefinementResult_is_complete(self->param_refinement);
}

int TeskCmdState_other_time_domain(const TeskCmdState_ptr self, bool param) {
  const int now = TeskTimeDomain_get_time_domain(self->env);
  // The model is looked at before the results. With a model stored under domain 1, a result under
  // 2 and 2 in force now, the answer is 1.
  if (self->is_tesk_built && self->tesk != nullptr && self->tesk_domain != now) {
    return self->tesk_domain;
  }
  if (self->refinement != nullptr && self->refinement_domain != now) {
    return self->refinement_domain;
  }
  if (param && self->param_refinement != nullptr && self->param_refinement_domain != now) {
    return self->param_refinement_domain;
  }
  return -1;
}
