// tesk_check_consistency: the assumptions, guarantees and constraints of
// every component must be satisfiable.
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskConsistency.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/teskInt.h"
#include "tesk/shell/teskCmd.h"

// Parses the options, takes the built specification from the command state or builds it, and
// validates its contracts, all inside one protected block. An error exit from a step there ends
// the block early, and the handler then returns 1.
int tesk_cmd_tesk_validate_contracts(KorvuEnv_ptr env, int argc, char** argv) {
  static const char* const kName = "tesk_check_consistency";
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, kName);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  int status = 0;
  const bool done = ErrorMgr_protect(errors, [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    // Leaving the block normally makes done true, so the usage status 2 reaches the caller without
    // the error line below.
    if (status == 2) return;
    if (status != 0) ErrorMgr_korvu_exit(errors, 1);
    auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
    if (TeskCmdState_is_tesk_built(state)) {
      Logger_vlog(tesk_logger(env), node_env_options(env), 3, "%s", "tesk already built\n");
    }
    TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
    const bool complete = OptsHandler_get_bool_option_value(TeskCmdOpts_get_handler(opts), "j");
    TeskConsistency_validate_contracts(
        spec, complete ? TESK_CONSISTENCY_COMPLETE : TESK_CONSISTENCY_BASIC);
  });
  // Stands after the block because an error exit skips the rest of it: here the option set is
  // released on success, usage and failure alike.
  TeskCmdOpts_destroy(opts);
  if (done) return status;
  StreamMgr_print_error(node_env_streams(env), "Error: a problem occured during %s\n", kName);
  return 1;
}
