// Commands whose checks are not in this version yet. Each parses its
// options like the finished command will (so -h prints its usage), then
// fails with a message naming the command. Each handler is replaced by the
// real one when its checks land.
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/shell/teskCmd.h"

namespace {

int not_available(KorvuEnv_ptr env, int argc, char** argv, const char* name) {
  if (tesk_cmd_find(name)->rows != nullptr) {
    TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, name);
    int status = 1;
    const bool parsed = ErrorMgr_protect(node_env_error_mgr(env),
                                         [&] { status = TeskCmdOpts_get_opts(opts, argc, argv); });
    TeskCmdOpts_destroy(opts);
    if (!parsed) return 1;
    if (status != 0) return status;
  }
  StreamMgr_print_error(node_env_streams(env), "Error: the command %s is not available yet\n",
                        name);
  return 1;
}

}  // namespace

#define TESK_CMD_NOT_AVAILABLE(handler, name)            \
  int handler(KorvuEnv_ptr env, int argc, char** argv) { \
    return not_available(env, argc, argv, name);         \
  }

TESK_CMD_NOT_AVAILABLE(tesk_cmd_tesk_tighten_contract_refinement,
                       "tesk_tighten_contract_refinement")
TESK_CMD_NOT_AVAILABLE(tesk_cmd_tesk_generate_tighten_script, "_tesk_generate_tighten_script")
TESK_CMD_NOT_AVAILABLE(tesk_cmd_write_constraint2behaviour_model,
                       "_tesk_write_constraint_2_behaviour_model")
