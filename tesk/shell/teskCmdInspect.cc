// The commands that read a specification without checking contracts:
// tesk_check_syntax, go_tesk, _tesk_print_info and _tesk_validate_xml.
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/utils/TeskXmlValidation.h"
#include "tesk/shell/teskCmd.h"

namespace {

TeskCmdState_ptr cmd_state(KorvuEnv_ptr env) {
  return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
}

// A built specification makes reading commands return at once.
bool already_built(KorvuEnv_ptr env) {
  if (!TeskCmdState_is_tesk_built(cmd_state(env))) return false;
  if (opt_verbose_level_ge(node_env_options(env), 1)) {
    StreamMgr_print_error(node_env_streams(env),
                          "warning: the tesk model has already been built\n");
  }
  return true;
}

}  // namespace

int tesk_cmd_tesk_check_syntax(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_check_syntax");
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
    OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
    const bool skip_instantiation = OptsHandler_get_bool_option_value(h, "Q");
    const bool assertion = OptsHandler_get_string_option_value(h, "p") != nullptr;
    // The instantiation reads the specification itself: reading it here
    // too would take the standard input twice.
    if (skip_instantiation && !assertion) {
      tesk_cmd_instantiate_tesk(opts);
      return;
    }
    tesk_cmd_parse_kyv_model(opts);
    if (!assertion) tesk_cmd_compile_tesk(opts);
  });
  TeskCmdOpts_destroy(opts);
  if (!done) return 1;
  StreamMgr_print_output(node_env_streams(env),
                         "Success: the kyv specification is syntactically correct\n");
  return 0;
}

int tesk_cmd_go_tesk(KorvuEnv_ptr env, int argc, char** argv) {
  if (already_built(env)) return 0;
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "go_tesk");
  int status = 0;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    if (status != 0) return;
    TeskCmdOpts_precondition_kyv(opts);
    const char* file = OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), "i");
    status = TeskParser_ReadKYVFromFile(env, file, false);
    if (status != 0) return;
    TeskCmdState_set_kyv_model(cmd_state(env), file);
    tesk_cmd_compile_tesk(opts);
  });
  TeskCmdOpts_destroy(opts);
  return done ? status : 1;
}

int tesk_cmd_tesk_validate_xml(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "_tesk_validate_xml");
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
    OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
    const char* document = OptsHandler_get_string_option_value(h, "x");
    const char* schema = OptsHandler_get_string_option_value(h, "s");
    // Both files are needed; say which one is missing.
    if (document == nullptr || schema == nullptr) {
      Tesk_warning_or_error_message(env, 0, "Error: option -%c is mandatory\n",
                                    document == nullptr ? 'x' : 's');
    }
    CheckRefinementResult_validate_xml(env, document, schema);
  });
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}
