/*
 * Writes the verdicts of a parametric refinement check by reusing the plain refinement dumper and
 * swapping three of its function pointers. Creation runs the shared initialisation, then installs
 * its own print_value and trace plugin hooks. Callers pass the object to the shared event
 * functions through the cast accessor, and those functions reach param_print_value through the
 * pointer. The result object is borrowed, so it has to stay alive for as long as events are
 * printed.
 */
#include "tesk/core/dumpers/CheckParamRefinementDumper.h"

#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/dumpers/CheckRefinementDumper_private.h"

struct CheckParamRefinementDumper_TAG {
  // Has to stay the first member: the casts to CheckRefinementDumper_ptr reinterpret the address,
  // so the base record must start at offset zero.
  CheckRefinementDumper_TAG parent;
};

namespace {

TeskCheckDumper_ptr base(CheckRefinementDumper_ptr self) {
  return TESK_CHECK_DUMPER(self);
}

// A null contract gives a null name, which is the lookup key for an obligation without a
// subcontract.
node_ptr name_of(TeskContract_ptr contract) {
  return contract == nullptr ? nullptr : TeskContract_get_id(contract);
}

void param_print_value(CheckRefinementDumper_ptr self, TeskComponent_ptr component,
                       TeskContract_ptr contract, TeskContract_ptr subcontract, int) {
  TeskCheckDumper_ptr b = base(self);
  ParamCrrSingleResult_ptr single = ParamCheckRefinementResult_get_single_result(
      PARAM_CHECK_REFINEMENT_RESULT(self->result), TeskComponent_get_name(component),
      name_of(contract), name_of(subcontract));
  // A check that could not progress before refuting any value proved
  // nothing either: its empty regions must not read as a refinement that
  // holds. One that refuted some values still shows them as failing.
  const bool undecided =
      CrrSingleResult_get_value(CRR_SINGLE_RESULT(single)) == CRR_VALUE_UNKNOWN &&
      ExprMgr_is_false(wff_env_expr_mgr(b->env),
                       ParamCrrSingleResult_get_invalid_param_region(single));
  // Both tests are skipped when undecided, so an UNKNOWN value with an empty invalid region sets
  // none of the next three flags, while UNKNOWN with a non-empty invalid region can still end as
  // NOT OK.
  const bool valid_everywhere = !undecided && ParamCrrSingleResult_is_valid(single, b->env);
  const bool bound_ok = !undecided && ParamCrrSingleResult_is_bound_ok(single, b->env);
  // Otherwise some parameter values make the refinement fail.
  const bool fails = !undecided && !valid_everywhere && !bound_ok;
  const char* word = undecided          ? "UNKNOWN"
                     : valid_everywhere ? "OK"
                     : bound_ok         ? "BOUND OK"
                                        : "NOT OK";
  const std::string valid =
      tesk_check_dumper_sprint(b, ParamCrrSingleResult_get_valid_param_region(single));
  const std::string invalid =
      tesk_check_dumper_sprint(b, ParamCrrSingleResult_get_invalid_param_region(single));
  if (tesk_check_dumper_is_xml(b)) {
    // The attribute name follows the stored value, not the word chosen above.
    const bool bounded = CrrSingleResult_get_value(CRR_SINGLE_RESULT(single)) == CRR_VALUE_BOUND_OK;
    tesk_check_dumper_start_element(b, "Value", "Summary", word);
    tesk_check_dumper_write_attribute(b, bounded ? "BoundValid" : "Valid", valid.c_str());
    tesk_check_dumper_write_attribute(b, "Invalid", invalid.c_str());
    tesk_check_dumper_end_element(b);
    // Closes the CheckResult element that the proof type event opened; the call before this one
    // closed Value.
    tesk_check_dumper_end_element(b);
  }
  if (!tesk_check_dumper_is_text(b)) return;
  StreamMgr_ptr streams = node_env_streams(b->env);
  StreamMgr_print_output(streams, "[%s]\n", word);
  // The regions reach the text only for a failing verdict: "[NOT OK]" is followed by one line with
  // the valid region and one with the invalid region.
  if (!fails) return;
  StreamMgr_print_output(streams, "\t[%s with the following assumption '%s']\n", "OK",
                         valid.c_str());
  StreamMgr_print_output(streams, "\t[%s with the following assumption '%s']\n", "NOT OK",
                         invalid.c_str());
}

void param_set_trace_plugins(TeskCheckDumper_ptr self) {
  tesk_check_dumper_set_default_plugin(self, ENV_TRACE_EMPTY);
}

}  // namespace

CheckParamRefinementDumper_ptr CheckParamRefinementDumper_create(
    KorvuEnv_ptr env, TeskOutputMgr_ptr out, ParamCheckRefinementResult_ptr result) {
  CheckParamRefinementDumper_ptr self = new CheckParamRefinementDumper_TAG();
  CheckRefinementDumper_ptr refinement = CHECK_REFINEMENT_DUMPER(self);
  check_refinement_dumper_init(refinement, env, out, result);
  // The three assignments must follow the shared initialisation, which fills the same pointers
  // with the plain versions. end_action is kept, so the closing summary reads this same result
  // through the plain result type.
  refinement->print_value = param_print_value;
  base(refinement)->set_trace_plugins = param_set_trace_plugins;
  base(refinement)->restore_trace_plugins = tesk_check_dumper_restore_default_plugin;
  return self;
}

void CheckParamRefinementDumper_destroy(CheckParamRefinementDumper_ptr self) {
  check_refinement_dumper_deinit(CHECK_REFINEMENT_DUMPER(self));
  delete self;
}

ParamCheckRefinementResult_ptr CheckParamRefinementDumper_get_result(
    const CheckParamRefinementDumper_ptr self) {
  return PARAM_CHECK_REFINEMENT_RESULT(CHECK_REFINEMENT_DUMPER(self)->result);
}

CheckRefinementDumper_ptr CheckParamRefinementDumper_get_self_as_refinement_dumper(
    CheckParamRefinementDumper_ptr self) {
  return CHECK_REFINEMENT_DUMPER(self);
}

void CheckParamRefinementDumper_begin(CheckParamRefinementDumper_ptr self) {
  CheckRefinementDumper_begin(CHECK_REFINEMENT_DUMPER(self));
}

void CheckParamRefinementDumper_end(CheckParamRefinementDumper_ptr self) {
  CheckRefinementDumper_end(CHECK_REFINEMENT_DUMPER(self));
}
