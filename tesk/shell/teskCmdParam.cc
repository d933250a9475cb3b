// The commands over parametric architectures: instantiation with given
// assignments, automatic instantiation of every admissible configuration,
// and the listing of the parameters a system still needs.
#include <cstdio>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskParamSyntacticCheck.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/TeskGetRequiredArchParams.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/shell/teskCmd.h"

namespace {

TeskCmdState_ptr cmd_state(KorvuEnv_ptr env) {
  return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
}

const char* text_option(TeskCmdOpts_ptr opts, const char* name) {
  return OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), name);
}

// The -o file ("-": the standard output); one that cannot be opened ends
// the command after the system's reason.
FILE* open_output(KorvuEnv_ptr env, const std::string& name) {
  FILE* file = Cmd_FileOpen(env, name.c_str(), "w", nullptr, 0);
  if (file == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Output file %s could not be opened\n", name.c_str());
  }
  return file;
}

void close_output(FILE* file) {
  if (file != nullptr && file != stdout) fclose(file);
}

// Keeps the contract model in the command state and ends the instantiator.
void release_instantiator(TeskInstantiator_ptr instantiator) {
  if (instantiator == nullptr) return;
  TeskInstantiator_set_tesk_spec(instantiator, nullptr);
  TeskInstantiator_destroy(instantiator);
}

// The common frame of the instantiation commands: options parsed, then
// work; an error (the usage included) drops the command state.
template <typename Work>
int instantiation_command(KorvuEnv_ptr env, int argc, char** argv, const char* name, Work&& work) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, name);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
    work(opts);
  });
  TeskCmdOpts_destroy(opts);
  if (done) return 0;
  TeskPkg_state_env_reset(env);
  return 1;
}

// The -b bound: 0 stands for the default.
int assignment_bound(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  OptsHandler_ptr handler = TeskCmdOpts_get_handler(opts);
  const int bound = OptsHandler_get_int_option_value(handler, "b");
  if (bound < 0) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: The bound specified with -b must be a positive number\n");
  }
  return bound == 0 ? 256 : bound;
}

// The assignments of -I or -p; none when neither is given.
TeskParamFileHandler_ptr given_assignments(TeskCmdOpts_ptr opts) {
  if (text_option(opts, "I") != nullptr) return tesk_cmd_parse_param_assignment_file(opts);
  if (text_option(opts, "p") != nullptr) return tesk_cmd_parse_param_assignment_from_string(opts);
  return TeskParamFileHandler_create(TeskCmdOpts_get_env(opts), nullptr);
}

// Writes one instantiated contract model per admissible assignment, as
// instantiated_<n>.kyv with its assignments in instantiated_<n>.csv; the
// last one instantiated stays in the command state.
void automatic_instantiation(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const int bound = assignment_bound(opts);
  TeskParamFileHandler_ptr handler = given_assignments(opts);
  const TeskCmdSpecFileScope named(opts);
  node_ptr tree = nullptr;
  if (!ErrorMgr_protect(errors, [&] { tree = tesk_cmd_parse_kyv_model(opts); })) {
    TeskParamFileHandler_destroy(handler);
    ErrorMgr_korvu_exit(errors, 1);
  }
  TeskSpec_ptr spec = TeskCompile_compile_partial(TeskSpec_create(env), tree);
  if (spec == nullptr) {
    TeskParamFileHandler_destroy(handler);
    ErrorMgr_korvu_exit(errors, 1);
  }
  if (!ErrorMgr_protect(errors, [&] {
        TeskSyntacticCheck_param_file_instantiation(spec, handler);
        TeskSyntacticCheck_param_connection_direction(spec);
      })) {
    TeskParamFileHandler_destroy(handler);
    TeskSpec_destroy(spec);
    ErrorMgr_korvu_exit(errors, 1);
  }
  TeskInstantiator_ptr instantiator = TeskInstantiator_create(spec, handler);
  if (!ErrorMgr_protect(errors, [&] {
        TeskInstantiator_preprocess_arch_parameters(instantiator);
        TeskInstantiator_instantiate_all_configs(instantiator, "instantiated",
                                                 tesk_cmd_print_instantiation_func, bound);
      })) {
    TeskInstantiator_destroy(instantiator);
    Tesk_warning_or_error_message(env, 0, "Error: Automatic instantiation failed!\n");
  }
  TeskInstantiator_set_tesk_spec(instantiator, nullptr);
  TeskInstantiator_destroy(instantiator);
  TeskSpec_normalize(spec);
  TeskCmdState_ptr state = cmd_state(env);
  TeskCmdState_set_tesk(state, spec);
  TeskCmdState_set_is_tesk_built(state, true);
}

}  // namespace

int tesk_cmd_tesk_instantiate_automatically_arch(KorvuEnv_ptr env, int argc, char** argv) {
  return instantiation_command(
      env, argc, argv, "tesk_instantiate_automatically_arch", [&](TeskCmdOpts_ptr opts) {
        TeskCmdOpts_precondition_instantiation(opts);
        automatic_instantiation(opts);
        StreamMgr_print_output(node_env_streams(env),
                               "Specifications were successfully instantiated.\n");
      });
}

int tesk_cmd_tesk_instantiate_parametric_arch(KorvuEnv_ptr env, int argc, char** argv) {
  return instantiation_command(
      env, argc, argv, "tesk_instantiate_parametric_arch", [&](TeskCmdOpts_ptr opts) {
        const std::string output = text_option(opts, "o");
        TeskCmdOpts_precondition_instantiation(opts);
        TeskInstantiator_ptr instantiator = tesk_cmd_instantiate_tesk(opts);
        FILE* file = nullptr;
        const bool written = ErrorMgr_protect(node_env_error_mgr(env), [&] {
          TeskSpec_ptr spec = TeskCmdState_get_tesk(cmd_state(env));
          if (spec == nullptr) {
            Tesk_warning_or_error_message(env, 0,
                                          "Error: unable to instantiate tesk specification\n");
          }
          file = open_output(env, output);
          if (output == "-") {
            StreamMgr_print_output(node_env_streams(env),
                                   "Printing instantiated tesk specification in stdout\n");
            fflush(StreamMgr_get_output_stream(node_env_streams(env)));
          }
          TeskSpec_print(spec, file);
          close_output(file);
          file = nullptr;
        });
        close_output(file);
        release_instantiator(instantiator);
        if (!written) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
        StreamMgr_print_output(node_env_streams(env),
                               "Success: tesk specification successfull instantiated.\n");
      });
}

int tesk_cmd_tesk_get_required_arch_params(KorvuEnv_ptr env, int argc, char** argv) {
  return instantiation_command(
      env, argc, argv, "tesk_get_required_arch_params", [&](TeskCmdOpts_ptr opts) {
        const std::string output = text_option(opts, "o");
        const bool compact = OptsHandler_get_bool_option_value(TeskCmdOpts_get_handler(opts), "X");
        FILE* file = open_output(env, output);
        TeskInstantiator_ptr instantiator = nullptr;
        const bool listed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
          instantiator = tesk_cmd_instantiate_tesk(opts);
          // The listing walks the instantiated contract model, which the
          // command state holds.
          TeskInstantiator_set_tesk_spec(instantiator, TeskCmdState_get_tesk(cmd_state(env)));
          if (output == "-") {
            StreamMgr_print_output(node_env_streams(env), "Printing parameters in stdout:\n");
            fflush(StreamMgr_get_output_stream(node_env_streams(env)));
          }
          TeskGetRequiredArchParams_print_not_found_parameters(instantiator, file, compact);
          fputc('\n', file);
          fflush(file);
        });
        release_instantiator(instantiator);
        close_output(file);
        if (!listed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
        StreamMgr_print_output(node_env_streams(env),
                               "Required architectural parameters were written to file '%s'\n",
                               output == "-" ? "stdout" : output.c_str());
      });
}
