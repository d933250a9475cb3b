#include "tabri/core/time/TimedReqan.h"

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/reqan/reqan.h"
#include "tabri/core/time/TimePkg.h"

namespace {

Prop_ptr check(KorvuEnv_ptr env, Prop_ptr prop, bool empty_fsm, bool abstraction, bool bmc, int k) {
  if (empty_fsm) reqan_prop_set_empty_fsm_brox(prop, env);
  Olist_ptr props = Olist_create();
  Olist_append(props, prop);
  const Prop_Type type = Prop_get_type(prop);
  int failed = 0;
  std::string reason;
  if (type == Prop_Ltl) {
    failed = TimePkg_check_ltl_properties(env, props, k, bmc, &reason);
  } else if (type == Prop_Invar) {
    failed = TimePkg_check_invar_properties(env, props, k, abstraction, bmc, &reason);
  } else {
    Olist_destroy(props);
    // The caller never receives the property: it goes before the stop.
    Prop_destroy(prop);
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s",
                            type == Prop_Ctl ? "Ctl property not supported in timed verification"
                                             : "Invalid property type");
  }
  Olist_destroy(props);
  if (failed != 0) {
    // An unchecked property would read as "no violation within the bound".
    // The other failures have said why; the SMT IC3 engine's message went
    // to the output the check detaches.
    if (!reason.empty()) {
      StreamMgr_print_error(node_env_streams(env),
                            "Error: the SMT IC3 engine could not check the property: %s\n",
                            reason.c_str());
    }
    Prop_destroy(prop);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // With counterexamples off there is no trace, and the printer says so.
  if (Prop_get_status(prop) == Prop_False) Ic3_print_verification_result(env, prop);
  return prop;
}

}  // namespace

Prop_ptr TimedReqan_check_consistency(KorvuEnv_ptr env, Set_t requirements, bool empty_fsm,
                                      bool abstraction, bool bmc, int k) {
  return check(env, Reqan_get_conjunction(env, requirements), empty_fsm, abstraction, bmc, k);
}

Prop_ptr TimedReqan_check_assertion(KorvuEnv_ptr env, Set_t requirements, Prop_ptr assertion,
                                    bool empty_fsm, bool abstraction, bool bmc, int k) {
  return check(env, Reqan_get_assertion(env, requirements, assertion), empty_fsm, abstraction, bmc,
               k);
}

Prop_ptr TimedReqan_check_possibility(KorvuEnv_ptr env, Set_t requirements, Prop_ptr possibility,
                                      bool empty_fsm, bool abstraction, bool bmc, int k) {
  return check(env, Reqan_get_possibility(env, requirements, possibility), empty_fsm, abstraction,
               bmc, k);
}
