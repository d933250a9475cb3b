// What the contract tool's commands share inside one environment: the
// compiled contract model, the last refinement results and the name of the
// kyv file the contract model is read from.
#ifndef TESK_CORE_TESK_CMD_STATE_H
#define TESK_CORE_TESK_CMD_STATE_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/TeskSpec.h"

typedef struct TeskCmdState_TAG* TeskCmdState_ptr;

#define TESK_CMD_STATE(x) (reinterpret_cast<TeskCmdState_ptr>(x))

// Every field none or false.
TeskCmdState_ptr TeskCmdState_create(KorvuEnv_ptr env);
// Destroys the contract model and the refinement results it holds: the
// parametric refinement command leaves its result to the state.
void TeskCmdState_destroy(TeskCmdState_ptr self);

// The setters do not destroy the value they replace.
TeskSpec_ptr TeskCmdState_get_tesk(const TeskCmdState_ptr self);
void TeskCmdState_set_tesk(TeskCmdState_ptr self, TeskSpec_ptr tesk);
// Sets tesk (owned) as the state's contract model; the one it replaces is
// kept, owned, until the state goes, and the refinement results made over
// it are destroyed.
void TeskCmdState_replace_tesk(TeskCmdState_ptr self, TeskSpec_ptr tesk);
bool TeskCmdState_is_tesk_built(const TeskCmdState_ptr self);
void TeskCmdState_set_is_tesk_built(TeskCmdState_ptr self, bool built);
// A built contract model an instantiation command left: instantiated and
// compiled partially, so the commands that check it complete it first.
bool TeskCmdState_is_tesk_partial(const TeskCmdState_ptr self);
void TeskCmdState_set_is_tesk_partial(TeskCmdState_ptr self, bool partial);
CheckRefinementResult_ptr TeskCmdState_get_refinement(const TeskCmdState_ptr self);
void TeskCmdState_set_refinement(TeskCmdState_ptr self, CheckRefinementResult_ptr result);
CheckRefinementResult_ptr TeskCmdState_get_param_refinement(const TeskCmdState_ptr self);
void TeskCmdState_set_param_refinement(TeskCmdState_ptr self, CheckRefinementResult_ptr result);
const char* TeskCmdState_get_kyv_model(const TeskCmdState_ptr self);
// Stores a private copy; null stores none.
void TeskCmdState_set_kyv_model(TeskCmdState_ptr self, const char* name);

// A result is held and covers every refined contract.
bool TeskCmdState_is_refinement_checked(const TeskCmdState_ptr self);
bool TeskCmdState_is_param_refinement_checked(const TeskCmdState_ptr self);

// The built contract model and each result were made over the time domain
// that the options gave when they were stored; the domain is read from the
// options at each command, so a later change of the options leaves them
// made over another one. The domain (TeskTimeDomain) of the first of them
// made over another domain than the one the options give now, or -1: the
// built model, the refinement result and, when param, the parametric one.
int TeskCmdState_other_time_domain(const TeskCmdState_ptr self, bool param);

#endif
