// The result writer of a parametric refinement check: the refinement
// writer's events and document, with each verdict given as the regions of
// parameter values for which the refinement holds and fails. No
// counterexample is printed while the check runs: a failing region comes
// from many traces, none of which is the verdict's.
#ifndef TESK_CORE_DUMPERS_CHECK_PARAM_REFINEMENT_DUMPER_H
#define TESK_CORE_DUMPERS_CHECK_PARAM_REFINEMENT_DUMPER_H

#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/param/ParamCheckRefinementResult.h"

typedef struct CheckParamRefinementDumper_TAG* CheckParamRefinementDumper_ptr;

#define CHECK_PARAM_REFINEMENT_DUMPER(x) (reinterpret_cast<CheckParamRefinementDumper_ptr>(x))

// The result is read, not owned.
CheckParamRefinementDumper_ptr CheckParamRefinementDumper_create(
    KorvuEnv_ptr env, TeskOutputMgr_ptr out, ParamCheckRefinementResult_ptr result);
void CheckParamRefinementDumper_destroy(CheckParamRefinementDumper_ptr self);
ParamCheckRefinementResult_ptr CheckParamRefinementDumper_get_result(
    const CheckParamRefinementDumper_ptr self);
// The same writer, for the refinement writer's event operations.
CheckRefinementDumper_ptr CheckParamRefinementDumper_get_self_as_refinement_dumper(
    CheckParamRefinementDumper_ptr self);

void CheckParamRefinementDumper_begin(CheckParamRefinementDumper_ptr self);
void CheckParamRefinementDumper_end(CheckParamRefinementDumper_ptr self);

#endif
