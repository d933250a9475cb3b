#include "tesk/core/utils/TeskEnvUtils.h"

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/trace/TraceMgr.h"
#include "tesk/core/TeskPkg.h"

// The packages of a sub-environment, started in this order. The extended
// checker, hybrid and safety layers take their places ahead of the contract
// package as their start-ups are linked in.
static FP_V_E tesk_impl_env_funs[][2] = {
    {TeskPkg_Init, TeskPkg_Quit},
};

KorvuEnv_ptr TeskEnvUtils_create_and_setup_env_for_impl(KorvuEnv_ptr env) {
  KorvuEnv_ptr sub = KorvuEnv_create();
  KorvuCore_init(sub, tesk_impl_env_funs,
                 static_cast<int>(sizeof(tesk_impl_env_funs) / sizeof(tesk_impl_env_funs[0])));
  OptsHandler_copy(node_env_options(env), node_env_options(sub));
  TraceMgr_ptr from = TRACE_MGR(KorvuEnv_get_value(env, ENV_TRACE_MGR));
  TraceMgr_ptr to = TRACE_MGR(KorvuEnv_get_value(sub, ENV_TRACE_MGR));
  TraceMgr_set_default_plugin(to, TraceMgr_get_default_plugin(from));
  return sub;
}
