// The tightening commands: tesk_tighten_contract_refinement (one refined
// contract, top-down or bottom-up), _tesk_generate_tighten_script (the
// scripts that tighten every refined contract and check the results) and
// _tesk_write_constraint_2_behaviour_model (the specification with the
// refined components' constraints as behaviour).
#include <cstdio>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/dumpers/TightenContractRefinemDumper.h"
#include "tesk/core/safety/TeskTightenContractRefinem.h"
#include "tesk/core/teskInt.h"
#include "tesk/shell/teskCmd.h"

namespace {

// The contract of -C in the component of -c (the system without); every
// refusal fails the command.
TeskContract_ptr chosen_contract(KorvuEnv_ptr env, TeskSpec_ptr spec, OptsHandler_ptr h,
                                 TeskComponent_ptr* component) {
  // The checks run in a fixed order: a contract name was given, the component exists, the contract
  // belongs to it, and the contract is refined there. Each refusal prints its reason and then
  // leaves through ErrorMgr_korvu_exit, so the lines after a check count on it having passed, as
  // the lookup in *component does.
  const char* contract_name = OptsHandler_get_string_option_value(h, "C");
  const char* component_name = OptsHandler_get_string_option_value(h, "c");
  StreamMgr_ptr streams = node_env_streams(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (contract_name == nullptr) {
    StreamMgr_print_error(streams, "Error: no contract was specified\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  TeskContract_ptr contract = nullptr;
  if (component_name != nullptr) {
    node_ptr name = sym_intern(env, component_name);
    *component = TeskSpec_get_component(spec, name);
    if (*component == nullptr) {
      StreamMgr_nprint_error(streams, node_env_wff_printer(env),
                             "\nThe component name '%N' does not exist in the input spec. \n",
                             name);
      ErrorMgr_korvu_exit(errors, 1);
    }
    contract = TeskComponent_get_contract(*component, sym_intern(env, contract_name));
    if (contract == nullptr) {
      StreamMgr_print_error(streams,
                            "Error: the specified contract '%s' does not belong to component "
                            "'%s'\n",
                            contract_name, component_name);
      ErrorMgr_korvu_exit(errors, 1);
    }
  } else {
    *component = TeskSpec_get_system_component(spec);
    contract = TeskComponent_get_contract(*component, sym_intern(env, contract_name));
    if (contract == nullptr) {
      StreamMgr_print_error(
          streams, "Error: the specified contract '%s' does not belong to the system component\n",
          contract_name);
      ErrorMgr_korvu_exit(errors, 1);
    }
  }
  // A contract that exists but has no refinement in this component gives the tightening nothing to
  // work on, so it is turned away before the caller creates any output. Without -c the component
  // name is null, and "system" takes its place because %s needs a real string.
  if (!TeskComponent_is_contract_refined(*component, contract)) {
    StreamMgr_print_error(streams,
                          "\nThe specified contract '%s' is not refined in component '%s'\n",
                          contract_name, component_name != nullptr ? component_name : "system");
    ErrorMgr_korvu_exit(errors, 1);
  }
  return contract;
}

}  // namespace

// Returns the status of the tightening, the option parser's 2, or 1 when an error left the
// protected block. The output manager and the writer are declared outside that block and start as
// null, so the release code at the end can tell how far the block came.
int tesk_cmd_tesk_tighten_contract_refinement(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_tighten_contract_refinement");
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  TeskOutputMgr_ptr out = nullptr;
  TightenContractRefinemDumper_ptr writer = nullptr;
  int status = 0;
  bool failed_inside = false;
  const bool done = ErrorMgr_protect(errors, [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    // No warning for -o with text output: -o names the tightened
    // specifications the command writes (NAME<n>.kyv) in every format, so
    // it is never ignored here.
    TeskCmdOpts_precondition_fileformat(opts);
    // Status 2 ends the block without an error, so the command returns 2 with nothing built or
    // written. Any other nonzero status is raised as an error and comes back as 1.
    if (status == 2) return;
    if (status != 0) ErrorMgr_korvu_exit(errors, 1);
    OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
    auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
    // This only logs. It has to come before tesk_cmd_get_or_build_tesk, which leaves a built
    // specification in the state itself: asked afterwards, the state would report "already built"
    // for a fresh build too.
    if (state != nullptr && TeskCmdState_is_tesk_built(state)) {
      Logger_vlog(tesk_logger(env), node_env_options(env), 3, "%s", "tesk already built\n");
    }
    TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
    const int domain = TeskTimeDomain_get_time_domain(env);
    if (domain == TESK_TIME_DOMAIN_HYBRID) {
      Tesk_warning_or_error_message(env, 0, "ERROR: continuous time is not supported yet.\n");
    } else if (domain == TESK_TIME_DOMAIN_TIMED) {
      Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
    }
    // Top-down is the default: no -g and "-g w" both leave this false, and "-g s" selects
    // bottom-up. The whole text is compared, so a value such as "sw" is refused instead of being
    // read by its first letter.
    bool bottom_up = false;
    if (const char* approach = OptsHandler_get_string_option_value(h, "g")) {
      if (strcmp(approach, "s") == 0) {
        bottom_up = true;
      } else if (strcmp(approach, "w") != 0) {
        StreamMgr_print_error(streams, "Error: the specified tighen approach '%s' is not valid\n",
                              approach);
        ErrorMgr_korvu_exit(errors, 1);
      }
    }
    TeskComponent_ptr component = nullptr;
    TeskContract_ptr contract = chosen_contract(env, spec, h, &component);
    // The writer works through the output manager, so the manager is begun first. Closing runs the
    // other way round: the writer is ended inside the block, the manager after it, and the writer
    // is destroyed before the manager.
    out = TeskOutputMgr_create(env, OptsHandler_get_enum_option_value(h, "f"));
    TeskOutputMgr_set_output_filename(out, OptsHandler_get_string_option_value(h, "o"));
    TeskOutputMgr_begin(out);
    writer = TightenContractRefinemDumper_create(spec, out);
    TightenContractRefinemDumper_begin(writer);
    // True only while the tightening runs. An error in the options, the specification or the
    // choice of contract gets just its own message, while one raised inside the tightening is
    // followed by the line naming the command.
    failed_inside = true;
    // The generated scripts check the tightened specification the -o name
    // leads to (the result document, in the XML formats, keeps the name
    // itself).
    const char* tightened = OptsHandler_get_string_option_value(h, "o");
    // "-" names no file that a generated script could read, so it is passed to the tightening as
    // null, like a missing -o. The output manager has already been given the option's own value.
    if (tightened != nullptr && strcmp(tightened, "-") == 0) tightened = nullptr;
    status = TeskTightenContractRefinem_tighten_contract(
        spec, contract, component, bottom_up ? TESK_TIGHTEN_BOTTOM_UP : TESK_TIGHTEN_TOP_DOWN,
        OptsHandler_get_bool_option_value(h, "s"), writer, tightened);
    failed_inside = false;
    TightenContractRefinemDumper_end(writer);
  });
  if (!done && failed_inside) {
    StreamMgr_print_error(streams, "Error: a problem occured during %s\n", argv[0]);
  }
  if (writer != nullptr) TightenContractRefinemDumper_destroy(writer);
  if (out != nullptr) {
    // The output is finished only when the block ran to its end. After an error the manager is
    // destroyed without TeskOutputMgr_end.
    if (done) TeskOutputMgr_end(out);
    TeskOutputMgr_destroy(out);
  }
  TeskCmdOpts_destroy(opts);
  return done ? status : 1;
}

int tesk_cmd_tesk_generate_tighten_script(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "_tesk_generate_tighten_script");
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (TeskCmdOpts_get_opts(opts, argc, argv) != 0)
      ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
    OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
    const bool shared = OptsHandler_get_bool_option_value(h, "s");
    // The specification is obtained before the file name is asked for, because reading it is what
    // records the name in the command state.
    TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
    // The scripts read the file the specification came from: -i is ignored
    // (or absent) when an earlier command built the specification, and a
    // script naming that -i, or no file, would check another model or none.
    const char* kyv = TeskCmdState_get_kyv_model(TeskPkg_cmd_state(env));
    if (kyv == nullptr) kyv = OptsHandler_get_string_option_value(h, "i");
    // A missing name becomes the empty string here, so the generator gets a valid pointer in
    // either case.
    const std::string prefix = kyv != nullptr ? kyv : "";
    TeskTightenContractRefinem_generate_script(spec, prefix.c_str(), shared);
  });
  TeskCmdOpts_destroy(opts);
  if (!done) TeskPkg_state_env_reset(env);
  return done ? 0 : 1;
}

int tesk_cmd_write_constraint2behaviour_model(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "_tesk_write_constraint_2_behaviour_model");
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const bool done = ErrorMgr_protect(errors, [&] {
    if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
    auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
    // This command reads no specification itself: it takes the one already built, and a missing
    // state counts the same as a state with nothing built.
    TeskSpec_ptr spec = state != nullptr && TeskCmdState_is_tesk_built(state)
                            ? TeskCmdState_get_tesk(state)
                            : nullptr;
    if (spec == nullptr) {
      Tesk_warning_or_error_message(env, 0, "tesk model must be read before\n");
    }
    tesk_cmd_refuse_other_time_domain(env, false);
    const char* name = OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), "o");
    // The result goes to a file in every case: without -o, or with "-", that file is tmp.kyv, and
    // an existing one is overwritten.
    if (name == nullptr || strcmp(name, "-") == 0) name = "tmp.kyv";
    // Rewritten first, so that a specification it refuses leaves the file
    // as it was.
    TeskSpec_ptr rewritten = TeskSpec_constraint2behaviour(spec);
    // The rewritten specification belongs to this command, so it is destroyed both when the file
    // cannot be opened and after printing. The one it was made from stays with the command state.
    FILE* file = Cmd_FileOpen(env, name, "w", nullptr, 0);
    if (file == nullptr) {
      TeskSpec_destroy(rewritten);
      ErrorMgr_korvu_exit(errors, 1);
    }
    TeskSpec_print(rewritten, file);
    TeskSpec_destroy(rewritten);
    // Output is buffered, so a full disk may show only when fclose writes the rest. Checking its
    // result makes such a late failure the command's error.
    if (fclose(file) != 0) {
      Tesk_warning_or_error_message(env, 0, "Error: the file %s could not be written\n", name);
    }
  });
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}
