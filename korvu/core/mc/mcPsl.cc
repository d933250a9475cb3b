// PSL properties verified through the property layer, which routes each one
// to the tableau or the CTL check; guarded by a built model.

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trans/generic/GenericTrans.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"

// The result tells whether the check could run, not whether the property holds: whatever
// Prop_verify finds out is not read here. 1 means that the guard refused or that ErrorMgr_protect
// reported a failure.
int Mc_check_psl_property(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  // Refuses only when no model is built and cone of influence is off as well; with that option on,
  // the check goes ahead without a built model.
  if (cmp_struct_get_build_model(Compile_get_state(env)) == 0 && !opt_cone_of_influence(opts)) {
    const char* method = TransType_to_string(get_partition_method(opts));
    StreamMgr_print_error(streams, "The current partition method %s has not yet be computed.\n",
                          method);
    StreamMgr_print_error(
        streams, "Use \t \"build_model -f -m %s\"\nto build the transition relation.\n", method);
    return 1;
  }
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  return ErrorMgr_protect(errmgr, [&] { Prop_verify(prop); }) ? 0 : 1;
}

// An index of -1 stands for the whole list of PSL properties, and an empty list gives 0. Any other
// index must be valid and name a PSL property, or the result is 1.
int Mc_check_psl_spec(KorvuEnv_ptr env, int index) {
  PropDbAccessor_ptr dba = prob_env_prop_db(env);
  if (index != -1) {
    // An index naming no property would otherwise dereference nothing.
    if (!ProblemDbAccessor_is_index_valid(PROBLEM_DB_ACCESSOR(dba), index)) {
      StreamMgr_print_error(node_env_streams(env), "Error: \"%d\" is not a valid property index\n",
                            index);
      return 1;
    }
    Prop_ptr prop = PropDbAccessor_get_prop_at_index(dba, index);
    if (Prop_check_type(prop, Prop_Psl) != 0) return 1;
    return Mc_check_psl_property(env, prop);
  }
  NodeList_ptr props = PropDbAccessor_prepare_prop_list(dba, Prop_Psl);
  int result = 0;
  NODE_LIST_FOREACH(props, iter) {
    Prop_ptr prop = PROP(NodeList_get_elem_at(props, iter));
    if (!Prop_is_psl_ltl(prop)) continue;
    result = Mc_check_psl_property(env, prop);
    // Leaves the loop instead of returning, so that the list is still destroyed below; the
    // properties after the failing one are not checked.
    if (result != 0) break;
  }
  NodeList_destroy(props);
  return result;
}
