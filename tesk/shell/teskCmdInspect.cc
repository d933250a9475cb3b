// The commands that read a specification without checking contracts:
// tesk_check_syntax, go_tesk, _tesk_print_info and _tesk_validate_xml, and
// the writer of a specification whose system contracts are split.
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

// A built specification makes reading commands return at once.
bool already_built(KorvuEnv_ptr env) {
  if (!TeskCmdState_is_tesk_built(TeskPkg_cmd_state(env))) return false;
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
    const TeskCmdSpecFileScope named(opts);
    // The instantiation reads the specification itself: reading it here
    // too would take the standard input twice.
    if (skip_instantiation && !assertion) {
      TeskInstantiator_destroy(tesk_cmd_instantiate_tesk(opts));
      return;
    }
    node_ptr tree = tesk_cmd_parse_kyv_model(opts);
    if (!assertion) tesk_cmd_compile_tesk(opts, tree);
  });
  TeskCmdOpts_destroy(opts);
  if (!done) return 1;
  StreamMgr_print_output(node_env_streams(env),
                         "Success: the kyv specification is syntactically correct\n");
  return 0;
}

namespace {

// What go_tesk and _tesk_split_contracts share: unless a specification is
// built, read the -i file (or the standard input) and compile it; the
// reader's failure is the command's status. then runs on the compiled
// specification.
template <typename Then>
int read_and_compile(KorvuEnv_ptr env, int argc, char** argv, const char* name, bool record,
                     Then&& then) {
  if (already_built(env)) return 0;
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, name);
  int status = 0;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    if (status != 0) return;
    TeskCmdOpts_precondition_kyv(opts);
    const TeskCmdSpecFileScope named(opts);
    const char* file = OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), "i");
    node_ptr tree = nullptr;
    status = TeskParser_ReadKYVFromFile(env, file, false, &tree);
    if (status != 0) return;
    if (record) TeskCmdState_set_kyv_model(TeskPkg_cmd_state(env), file);
    then(tesk_cmd_compile_tesk(opts, tree));
  });
  TeskCmdOpts_destroy(opts);
  return done ? status : 1;
}

}  // namespace

int tesk_cmd_go_tesk(KorvuEnv_ptr env, int argc, char** argv) {
  return read_and_compile(env, argc, argv, "go_tesk", true, [](TeskSpec_ptr) {});
}

int tesk_cmd_tesk_split_contracts(KorvuEnv_ptr env, int argc, char** argv) {
  return read_and_compile(env, argc, argv, "_tesk_split_contracts", false, [](TeskSpec_ptr spec) {
    TeskSpec_print_model_tl_contracts_guarantee_conjucts_splitted(spec);
  });
}

int tesk_cmd_tesk_print_info(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "_tesk_print_info");
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
    TeskSpec_print_info(tesk_cmd_get_or_build_tesk(opts));
  });
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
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
