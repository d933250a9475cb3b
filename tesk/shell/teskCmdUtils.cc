// The steps the contract tool's commands share: reading and compiling the
// specification into the command state, and the usage of tesk_show_traces.
#include <cstring>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/shell/teskCmd.h"

namespace {

TeskCmdState_ptr cmd_state(KorvuEnv_ptr env) {
  return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
}

const char* text_option(TeskCmdOpts_ptr opts, const char* name) {
  return OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), name);
}

}  // namespace

void tesk_cmd_parse_kyv_model(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (strcmp(TeskCmdOpts_get_name(opts), "tesk_check_syntax") == 0 &&
      TeskCmdOpts_has_letter(opts, 'p')) {
    TeskCmdOpts_precondition_kyv_string(opts);
    const char* assertion = text_option(opts, "p");
    if (assertion != nullptr) {
      if (TeskParser_ReadKYVFromString(env, assertion, true) != 0) ErrorMgr_korvu_exit(errors, 1);
      Tesk_warning_or_error_message(env, 1,
                                    "warning: the assertion is checked only for compliance to the "
                                    "language, no type or identifiers checking is performed\n");
      return;
    }
  }
  const char* file = nullptr;
  if (TeskCmdOpts_has_letter(opts, 'i')) {
    TeskCmdOpts_precondition_kyv(opts);
    file = text_option(opts, "i");
  }
  if (TeskParser_ReadKYVFromFile(env, file, false) != 0) ErrorMgr_korvu_exit(errors, 1);
  TeskCmdState_set_kyv_model(cmd_state(env), file);
}

// Stand-in until the compilation of kyv specifications lands: it reports
// that the step is missing and fails the command.
TeskSpec_ptr tesk_cmd_compile_tesk(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  TeskSpec_ptr spec = TeskCompile_compile(TeskSpec_create(env), tesk_parsed);
  // The compiler has said why.
  if (spec == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  TeskSpec_normalize(spec);
  TeskCmdState_ptr state = cmd_state(env);
  TeskCmdState_set_tesk(state, spec);
  TeskCmdState_set_is_tesk_built(state, true);
  return spec;
}

// Stand-in until the instantiation of parametric architectures lands.
void tesk_cmd_instantiate_tesk(TeskCmdOpts_ptr opts) {
  tesk_cmd_parse_kyv_model(opts);
  tesk_cmd_compile_tesk(opts);
}

namespace {

// The handler over what the reader left, or the error naming the source.
TeskParamFileHandler_ptr assignments_handler(TeskCmdOpts_ptr opts, int failed, const char* source) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  TeskParamFileHandler_ptr handler =
      failed != 0 ? nullptr
                  : TeskParamFileHandler_create_from_cons(env, tesk_normalize(env, tesk_parsed));
  if (handler == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: unable to read properly %s file.\n", source);
  }
  return handler;
}

}  // namespace

TeskParamFileHandler_ptr tesk_cmd_parse_param_assignment_file(TeskCmdOpts_ptr opts) {
  const char* file = text_option(opts, "I");
  return assignments_handler(
      opts, TeskParser_ReadParamAssignmentFromFile(TeskCmdOpts_get_env(opts), file), file);
}

TeskParamFileHandler_ptr tesk_cmd_parse_param_assignment_from_string(TeskCmdOpts_ptr opts) {
  const char* text = text_option(opts, "p");
  return assignments_handler(
      opts, TeskParser_ReadParamAssignmentsFromString(TeskCmdOpts_get_env(opts), text), text);
}

TeskSpec_ptr tesk_cmd_get_or_build_tesk(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  TeskCmdState_ptr state = cmd_state(env);
  if (TeskCmdState_is_tesk_built(state)) {
    TeskCmdOpts_precondition_kyv(opts);
    return TeskCmdState_get_tesk(state);
  }
  tesk_cmd_parse_kyv_model(opts);
  return tesk_cmd_compile_tesk(opts);
}

void tesk_cmd_usage_tesk_show_traces(KorvuEnv_ptr env) {
  static const char* const lines[] = {
      "usage: tesk_show_traces [-h] [-v] [-t] [-A] [-m | -o file] [-a | "
      "trace_number[.from_state[:[to_state]]]\n",
      " -h \t\tPrints the command usage.\n",
      " -v \t\tVerbosely prints traces content (unchanged vars also).\n",
      " -a \t\tPrints all the currently stored traces.\n",
      " -t \t\tPrints only the total number of currently stored traces.\n",
      " -A \t\tPrints the trace in anonimized form.\n",
      " -m \t\tPipes output through the program specified by the \"PAGER\"\n"
      "\t\tenvironment variable if defined, else through the UNIX command \"more\".\n",
      " -o file\tWrites the generated output to \"file\".\n",
      " trace_number\tThe number of the trace to be printed.\n",
      " from_state\tLeft end of the trace slice to be printed.\n",
      " to_state\tRight end of the trace slice to printed.\n"
      "\t\t(if omitted, last step is assumed by default).\n",
  };
  StreamMgr_ptr streams = node_env_streams(env);
  for (const char* line : lines) StreamMgr_print_output(streams, "%s", line);
}
