// Conversion of a BE back into a Boolean expression over the model's
// variables, a timed variable becoming its untimed one under nested X.

#include <vector>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/wff.h"
#include "tabri/core/rbc/rbc.h"

namespace {

struct Be2BexpData {
  BeEnc_ptr enc;
  NodeMgr_ptr nodes;
  ErrorMgr_ptr errmgr;
  std::vector<node_ptr> stack;
};

// Shared sub-circuits are expanded at every occurrence: the result is a tree.
int visit_again(Rbc, char*, int) {
  return -1;
}
void nothing(Rbc, char*, int) {}

void on_leave(Rbc f, char* raw, int sign) {
  Be2BexpData* d = reinterpret_cast<Be2BexpData*>(raw);
  node_ptr result;
  if (Rbc_is_top(f)) {
    result = NodeMgr_find_node(d->nodes, sign != 0 ? FALSE : TRUE, nullptr, nullptr);
    d->stack.push_back(result);
    return;
  }
  if (Rbc_is_var(f)) {
    const int index = Rbc_GetVarIndex(f);
    const int time = BeEnc_index_to_time(d->enc, index);
    node_ptr name = BeEnc_index_to_name(d->enc, BeEnc_index_to_untimed_index(d->enc, index));
    result = Wff_make_opnext_times(d->nodes, name, time < 0 ? 0 : time);
  } else if (Rbc_is_and(f) || Rbc_is_iff(f)) {
    node_ptr second = d->stack.back();
    d->stack.pop_back();
    node_ptr first = d->stack.back();
    d->stack.pop_back();
    result = NodeMgr_find_node(d->nodes, Rbc_is_and(f) ? AND : IFF, first, second);
  } else {
    ErrorMgr_internal_error(d->errmgr, "rbc had an invalid value.\n");
    return;
  }
  if (sign != 0) result = Wff_make_not(d->nodes, result);
  d->stack.push_back(result);
}

}  // namespace

node_ptr Bmc_Conv_Be2Bexp(BeEnc_ptr be_enc, be_ptr be) {
  Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
  Rbc_Manager* rbc_mgr = static_cast<Rbc_Manager*>(Be_Manager_GetSpecManager(mgr));
  Rbc f = static_cast<Rbc>(Be_Manager_Be2Spec(mgr, be));
  KorvuEnv_ptr env = Rbc_ManagerGetEnvironment(rbc_mgr);
  Be2BexpData data{be_enc,
                   NODE_MGR(KorvuEnv_get_value(env, ENV_NODE_MGR)),
                   ERROR_MGR(KorvuEnv_get_value(env, ENV_ERROR_MANAGER)),
                   {}};
  data.stack.reserve(10);
  Rbc_DfsFunctions_t funs{visit_again, nothing, nothing, on_leave};
  Rbc_Dfs_clean_exported(f, rbc_mgr);
  Rbc_Dfs_exported(f, &funs, reinterpret_cast<char*>(&data), rbc_mgr);
  return data.stack.back();
}
