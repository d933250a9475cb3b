// The commands over parametric architectures: instantiation with given
// assignments, automatic instantiation of every admissible configuration,
// and the listing of the parameters a system still needs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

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
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/teskInt.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileUtil.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/dumpers/CheckParamRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/param/ParamCheckRefinementResult.h"
#include "tesk/core/param/ParamRefinementChecker.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskAssignmentsCollector.h"
#include "tesk/core/param/TeskGetRequiredArchParams.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/shell/teskCmd.h"

namespace {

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

// The -b default of the option table.
constexpr int kDefaultAssignmentBound = 256;

// The -b bound: 0 stands for the default.
int assignment_bound(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  OptsHandler_ptr handler = TeskCmdOpts_get_handler(opts);
  const int bound = OptsHandler_get_int_option_value(handler, "b");
  if (bound < 0) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: The bound specified with -b must be a positive number\n");
  }
  return bound == 0 ? kDefaultAssignmentBound : bound;
}

// The assignments of -I or -p; none when neither is given.
TeskParamFileHandler_ptr given_assignments(TeskCmdOpts_ptr opts) {
  if (text_option(opts, "I") != nullptr) return tesk_cmd_parse_param_assignment_file(opts);
  if (text_option(opts, "p") != nullptr) return tesk_cmd_parse_param_assignment_from_string(opts);
  return TeskParamFileHandler_create(TeskCmdOpts_get_env(opts), nullptr);
}

// The files of one automatic instantiation are written into a directory of
// their own and take their names only once every configuration is written.
// A run that fails half-way then leaves the working directory as it was:
// no partial set of instances that a later reader would take for the whole,
// and no file of an earlier run overwritten by part of this one.
class StagedInstances {
 public:
  explicit StagedInstances(std::string base) : base_(std::move(base)) {
    std::string pattern = base_ + ".XXXXXX";
    // Without a directory of its own the run writes in place, and the
    // callback reports a file it cannot open as usual.
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  StagedInstances(const StagedInstances&) = delete;
  StagedInstances& operator=(const StagedInstances&) = delete;
  ~StagedInstances() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  std::string prefix() const { return dir_.empty() ? base_ : dir_ + "/" + base_; }

  // Gives every staged file its final name; one that cannot take it ends
  // the command.
  void publish(KorvuEnv_ptr env) const {
    if (dir_.empty()) return;
    for (int number = 0;; ++number) {
      bool staged = false;
      for (const char* kind : {".kyv", ".csv"}) {
        const std::string name = base_ + "_" + std::to_string(number) + kind;
        const std::string from = dir_ + "/" + name;
        std::error_code failed;
        if (!std::filesystem::exists(from, failed)) continue;
        staged = true;
        std::filesystem::rename(from, name, failed);
        if (failed) {
          Tesk_warning_or_error_message(env, 0, "Error: could not write in file %s\n",
                                        name.c_str());
        }
      }
      if (!staged) return;
    }
  }

 private:
  std::string base_;
  std::string dir_;
};

// Writes one instantiated contract model per admissible assignment, as
// instantiated_<n>.kyv with its assignments in instantiated_<n>.csv. The
// command state keeps the parametric specification, marked partial: a check
// needs one of the written instances, read back.
void automatic_instantiation(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const int bound = assignment_bound(opts);
  TeskParamFileHandler_ptr handler = given_assignments(opts);
  const TeskCmdSpecFileScope named(opts);
  node_ptr tree = nullptr;
  // The instances replace the built specification.
  if (!ErrorMgr_protect(errors, [&] { tree = tesk_cmd_parse_kyv_model(opts, true); })) {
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
  {
    const StagedInstances staged("instantiated");
    if (!ErrorMgr_protect(errors, [&] {
          TeskInstantiator_preprocess_arch_parameters(instantiator);
          TeskInstantiator_instantiate_all_configs(instantiator, staged.prefix().c_str(),
                                                   tesk_cmd_print_instantiation_func, bound);
          staged.publish(env);
        })) {
      TeskInstantiator_destroy(instantiator);
      Tesk_warning_or_error_message(env, 0, "Error: Automatic instantiation failed!\n");
    }
  }
  TeskInstantiator_set_tesk_spec(instantiator, nullptr);
  TeskInstantiator_destroy(instantiator);
  TeskSpec_normalize(spec);
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  TeskCmdState_replace_tesk(state, spec);
  TeskCmdState_set_is_tesk_built(state, true);
  TeskCmdState_set_is_tesk_partial(state, true);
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
          TeskSpec_ptr spec = TeskCmdState_get_tesk(TeskPkg_cmd_state(env));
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
        // The listing is gathered first and the file written only once it
        // is complete: a model that does not read leaves the file of an
        // earlier run as it was, and creates none.
        char* text = nullptr;
        size_t size = 0;
        FILE* listing = open_memstream(&text, &size);
        if (listing == nullptr) ErrorMgr_internal_error(node_env_error_mgr(env), "out of memory");
        TeskInstantiator_ptr instantiator = nullptr;
        const bool listed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
          instantiator = tesk_cmd_instantiate_tesk(opts);
          // The listing walks the instantiated contract model, which the
          // command state holds.
          TeskInstantiator_set_tesk_spec(instantiator,
                                         TeskCmdState_get_tesk(TeskPkg_cmd_state(env)));
          TeskGetRequiredArchParams_print_not_found_parameters(instantiator, listing, compact);
          fputc('\n', listing);
        });
        release_instantiator(instantiator);
        fclose(listing);
        const std::string parameters(text, size);
        free(text);
        if (!listed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
        FILE* file = open_output(env, output);
        if (output == "-") {
          StreamMgr_print_output(node_env_streams(env), "Printing parameters in stdout:\n");
          fflush(StreamMgr_get_output_stream(node_env_streams(env)));
        }
        fwrite(parameters.data(), 1, parameters.size(), file);
        fflush(file);
        close_output(file);
        StreamMgr_print_output(node_env_streams(env),
                               "Required architectural parameters were written to file '%s'\n",
                               output == "-" ? "stdout" : output.c_str());
      });
}

namespace {

// What one run of tesk_check_param_refinement holds, released whatever
// happens.
struct ParamRefinementRun {
  KorvuEnv_ptr env;
  TeskInstantiator_ptr instantiator = nullptr;
  ParamRefinementChecker_ptr checker = nullptr;
  ParamCheckRefinementResult_ptr owned_result = nullptr;
  CheckParamRefinementDumper_ptr dumper = nullptr;
  TeskOutputMgr_ptr manager = nullptr;
  // The copy of a built contract model that this run checks.
  TeskSpec_ptr checked_copy = nullptr;

  ~ParamRefinementRun() {
    if (dumper != nullptr) CheckParamRefinementDumper_destroy(dumper);
    if (manager != nullptr) TeskOutputMgr_destroy(manager);
    if (owned_result != nullptr) {
      CheckRefinementResult_destroy(CHECK_REFINEMENT_RESULT(owned_result));
    }
    ParamRefinementChecker_destroy(checker);
    // The contract model stays in the command state.
    release_instantiator(instantiator);
    if (checked_copy != nullptr) leave_copy();
  }

  // The stored result and the counterexamples found on the copy are the
  // built model's again: the components are found by name.
  void leave_copy() {
    TeskSpec_ptr built = TeskCmdState_get_tesk(TeskPkg_cmd_state(env));
    auto* stored =
        PARAM_CHECK_REFINEMENT_RESULT(TeskCmdState_get_param_refinement(TeskPkg_cmd_state(env)));
    if (stored != nullptr &&
        CheckRefinementResult_get_tesk(CHECK_REFINEMENT_RESULT(stored)) == checked_copy) {
      ParamCheckRefinementResult_set_tesk(stored, built);
    }
    if (built != nullptr) {
      hash_ptr traces = TeskSpec_get_trace_registry(checked_copy);
      for (node_ptr key : tesk_assoc_keys(traces)) {
        const int trace = node_get_int(key);
        TeskComponent_ptr component = TeskSpec_get_comp_info_from_trace(checked_copy, trace);
        TeskComponent_ptr own =
            component != nullptr ? TeskSpec_get_component(built, TeskComponent_get_name(component))
                                 : nullptr;
        if (own != nullptr) {
          TeskSpec_add_rel_trace_comp(built, trace, own,
                                      TeskSpec_get_categ_check_from_trace(checked_copy, trace));
        }
      }
    }
    TeskSpec_destroy(checked_copy);
    checked_copy = nullptr;
  }
};

// The contract model: the built one of the command state, or the -i file
// compiled partially now (kept in the command state, not as built, so that
// later commands build it again).
TeskSpec_ptr param_refinement_spec(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  // Before the model is compiled again: the stored result stays.
  tesk_cmd_refuse_other_time_domain(env, true);
  if (TeskCmdState_is_tesk_built(state)) {
    TeskCmdOpts_precondition_kyv(opts);
    return TeskCmdState_get_tesk(state);
  }
  // Without -i the file read last is read again: the model kept is the one
  // a previous check prepared.
  const char* previous = TeskCmdState_get_kyv_model(state);
  if (text_option(opts, "i") == nullptr && previous != nullptr) {
    const std::string file = previous;
    OptsHandler_set_option_value(TeskCmdOpts_get_handler(opts), "i", file.c_str());
  }
  const TeskCmdSpecFileScope named(opts);
  node_ptr tree = tesk_cmd_parse_kyv_model(opts);
  TeskSpec_ptr spec = TeskCompile_compile_partial(TeskSpec_create(env), tree);
  if (spec == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  // The check never completes the compilation, whose declaration check
  // refuses a contract naming what is not its component's interface and
  // a formula naming what is not defined.
  if (!ErrorMgr_protect(node_env_error_mgr(env),
                        [&] { TeskSyntacticCheck_check_param_formula_names(spec); })) {
    TeskSpec_destroy(spec);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  TeskSpec_normalize(spec);
  TeskSpec_ptr old = TeskCmdState_get_tesk(state);
  TeskCmdState_set_tesk(state, spec);
  TeskCmdState_set_is_tesk_built(state, false);
  auto* stored = PARAM_CHECK_REFINEMENT_RESULT(TeskCmdState_get_param_refinement(state));
  if (stored != nullptr) ParamCheckRefinementResult_set_tesk(stored, spec);
  if (old != nullptr && old != spec) TeskSpec_destroy(old);
  return spec;
}

void check_param_refinement(TeskCmdOpts_ptr opts, ParamRefinementRun& run) {
  KorvuEnv_ptr env = run.env;
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  TeskCmdOpts_precondition_output_fileformat(opts);
  TeskCmdOpts_precondition_bound(opts);
  TeskCmdOpts_precondition_fileformat(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const int format = OptsHandler_get_enum_option_value(h, "f");
  const int bound = OptsHandler_get_int_option_value(h, "k");
  const int assignments = assignment_bound(opts);
  const char* output = OptsHandler_get_string_option_value(h, "o");
  const bool single = OptsHandler_get_bool_option_value(h, "O");
  const char* component_text = OptsHandler_get_string_option_value(h, "c");
  const bool summarize = OptsHandler_get_bool_option_value(h, "s");
  const char* contract_text = OptsHandler_get_string_option_value(h, "C");

  TeskSpec_ptr spec = param_refinement_spec(opts);
  if (TeskCmdState_is_tesk_built(TeskPkg_cmd_state(env))) {
    // The check declares in the model it checks what its preparation needs
    // (widened port arrays, subcomponents, fresh index names): a built
    // model, which later commands use as it was built, is checked on a
    // copy, so that a second check meets it as the first did.
    spec = run.checked_copy = TeskSpec_copy(spec);
  }
  TeskComponent_ptr component = TeskSpec_get_system_component(spec);
  if (component_text != nullptr) {
    component = TeskSpec_get_component(spec, sym_intern(env, component_text));
    if (component == nullptr) {
      StreamMgr_print_error(
          streams, "Error: the specified component %s does not belong to the tesk specification.\n",
          component_text);
      ErrorMgr_korvu_exit(errors, 1);
    }
  }
  TeskContract_ptr contract = nullptr;
  ParamTeskContract_ptr param_contract = nullptr;
  if (contract_text != nullptr) {
    node_ptr name = sym_intern(env, contract_text);
    contract = TeskComponent_get_contract(component, name);
    if (contract == nullptr) param_contract = TeskComponent_get_param_contract(component, name);
    if (contract == nullptr && param_contract == nullptr) {
      StreamMgr_print_error(streams,
                            "Error: the specified contract %s does not belong to component '%s'\n",
                            contract_text, component_text != nullptr ? component_text : "system");
      ErrorMgr_korvu_exit(errors, 1);
    }
  }
  const int algorithm = TeskCmdOpts_precondition_algorithm(opts, spec, nullptr);
  if (tesk_cmd_parse_and_set_time_port(env, spec, h) != 0) ErrorMgr_korvu_exit(errors, 1);

  run.instantiator = TeskInstantiator_create(spec, TeskParamFileHandler_create(env, nullptr));
  run.checker = ParamRefinementChecker_create(
      run.instantiator, TeskAssignmentsCollector_create(run.instantiator, env));
  ParamRefinementChecker_set_algorithm(run.checker, algorithm);
  ParamRefinementChecker_set_alg_bound(run.checker, bound);
  ParamRefinementChecker_set_assign_bound(run.checker, assignments);
  if (summarize) ParamRefinementChecker_set_summarize(run.checker);
  // The checker's own store is replaced by the run's.
  CheckRefinementResult_destroy(
      CHECK_REFINEMENT_RESULT(ParamRefinementChecker_get_result(run.checker)));
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  const bool stored = TeskCmdState_is_param_refinement_checked(state);
  ParamCheckRefinementResult_ptr result =
      PARAM_CHECK_REFINEMENT_RESULT(TeskCmdState_get_param_refinement(state));
  if (result == nullptr) {
    result = run.owned_result = ParamCheckRefinementResult_create(run.instantiator);
  } else {
    ParamCheckRefinementResult_set_instantiator(result, run.instantiator);
  }
  ParamRefinementChecker_set_result(run.checker, result);
  run.manager = TeskOutputMgr_create(env, format);
  TeskOutputMgr_set_output_filename(run.manager, output);
  run.dumper = CheckParamRefinementDumper_create(env, run.manager, result);
  ParamRefinementChecker_set_dumper(run.checker, run.dumper);
  TeskOutputMgr_begin(run.manager);
  TeskInstantiator_preprocess_arch_parameters(run.instantiator);

  CheckRefinementResult_ptr as_result = CHECK_REFINEMENT_RESULT(result);
  // A stored result is started already: starting it again would turn its
  // summary into a failure.
  if (CheckRefinementResult_get_res_summary(as_result) == CRR_SUMMARY_NOT_STARTED) {
    CheckRefinementResult_set_res_summary(as_result, CRR_VALUE_NOT_OK);
  }
  auto checked = [&](auto&& check) {
    CheckParamRefinementDumper_begin(run.dumper);
    check();
    CheckParamRefinementDumper_end(run.dumper);
  };
  node_ptr component_name = TeskComponent_get_name(component);
  if (stored && contract_text == nullptr) {
    const bool changed = OptsHandler_get_enum_option_value(h, "a") != TESK_ALGO_AUTO ||
                         bound != get_bmc_pb_length(node_env_options(env)) ||
                         assignments != kDefaultAssignmentBound || component_text != nullptr ||
                         single;
    tesk_cmd_warn_stored_result(env, changed, "parametric refinement check",
                                "-a, -k, -b, -c and -O");
    CheckParamRefinementDumper_begin(run.dumper);
    ParamRefinementChecker_dump_result(run.checker);
    CheckParamRefinementDumper_end(run.dumper);
  } else {
    if (contract != nullptr && !TeskComponent_is_contract_refined(component, contract)) {
      Tesk_warning_or_error_message(env, 0, "Error: the specified contract '%s' is not refined \n",
                                    contract_text);
    }
    if (param_contract != nullptr &&
        !TeskComponent_is_param_contract_refined(
            component, ParamTeskContract_get_header_node(param_contract))) {
      Tesk_warning_or_error_message(
          env, 0, "Error: the specified parametrized contract '%s' is not refined \n",
          contract_text);
    }
    if (contract_text == nullptr && !single &&
        !TeskSpec_any_component_has_contract_refinement(spec)) {
      Tesk_warning_or_error_message(
          env, 0, "Error: the input model does not contain any contract refinement\n");
    }
    {
      // Type errors found while the model is prepared name its file, as
      // those of its compilation do.
      const TeskCmdSpecFileScope named(env, TeskCmdState_get_kyv_model(state));
      ParamRefinementChecker_prepare(run.checker);
    }
    if (single) {
      checked([&] { ParamRefinementChecker_check_component_single(run.checker, component_name); });
    } else if (contract != nullptr) {
      checked([&] {
        ParamRefinementChecker_check_contract(run.checker, TeskContract_get_id(contract),
                                              component_name);
      });
    } else if (param_contract != nullptr) {
      checked([&] {
        ParamRefinementChecker_check_param_contract(
            run.checker, ParamTeskContract_get_id(param_contract), component_name);
      });
    } else {
      CheckParamRefinementDumper_begin(run.dumper);
      ParamRefinementChecker_check_specification(run.checker);
      CheckParamRefinementDumper_end(run.dumper);
    }
  }
  TeskCmdState_set_param_refinement(state, as_result);
  run.owned_result = nullptr;
  ParamCheckRefinementResult_set_instantiator(result, nullptr);
  TeskOutputMgr_end(run.manager);
}

}  // namespace

int tesk_cmd_tesk_check_param_refinement(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_check_param_refinement");
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  bool done = false;
  {
    ParamRefinementRun run{env};
    done = ErrorMgr_protect(errors, [&] {
      if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
      check_param_refinement(opts, run);
    });
    if (!done && run.owned_result == nullptr) {
      ParamCheckRefinementResult_ptr stored =
          PARAM_CHECK_REFINEMENT_RESULT(TeskCmdState_get_param_refinement(TeskPkg_cmd_state(env)));
      if (stored != nullptr) ParamCheckRefinementResult_set_instantiator(stored, nullptr);
    }
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}
