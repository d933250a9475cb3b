// The commands that check leaf implementations and write implementation
// models: tesk_check_implementation, tesk_check_composite_impl,
// tesk_print_system_implementation and tesk_print_implementation_template,
// with the leaf checks they share. Each leaf is checked in an environment
// of its own that holds its implementation beside a copy of the contract
// model; its traces come back to the command's environment.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/shell/cmd/cmd.h"
#include "senvil/core/compile/SenvilCompiler.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/senvil.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/RefinementChecker.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/dumpers/CheckImplementationDumper.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/recept/recept.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/utils/TeskEnvUtils.h"
#include "tesk/core/utils/TeskKeywordNames.h"
#include "tesk/shell/teskCmd.h"

namespace {

// Runs work under a recovery point of env; false when it failed.
template <typename Work>
bool protect(KorvuEnv_ptr env, Work&& work) {
  return ErrorMgr_protect(node_env_error_mgr(env), work);
}

// A written model that did not reach its file (a full disk) fails the
// command, as a file that cannot be opened does.
void unwritten(KorvuEnv_ptr env, const char* file) {
  Tesk_warning_or_error_message(env, 0, "Error: file %s cannot be written\n", file);
}

// A sub-environment, its copy of the contract model and the writer of one
// leaf check, released on every path.
struct LeafRun {
  KorvuEnv_ptr env;
  TeskSpec_ptr spec;
  KorvuEnv_ptr sub = nullptr;
  TeskSpec_ptr sub_spec = nullptr;
  CheckImplementationDumper_ptr dumper = nullptr;

  LeafRun(TeskSpec_ptr s) : env(node_env_of(s)), spec(s) {}
  ~LeafRun() {
    if (dumper != nullptr) CheckImplementationDumper_destroy(dumper);
    if (sub_spec != nullptr) TeskSpec_destroy(sub_spec);
    if (sub != nullptr) TeskEnvUtils_destroy_env_for_impl(sub);
  }

  // Reads and compiles the implementation in a new sub-environment, then
  // copies the contract model there; either failure ends the command. The
  // copy comes second: a model that does not compile resets the
  // sub-environment, which frees every node a copy made before would hold.
  // With names_file, a hybrid model's file is the one the hybrid layer
  // names in its messages. The component's name places an old-format
  // file's "main" as the instance the checks name.
  void start(const char* file, bool names_file, node_ptr component_name) {
    sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
    if (names_file && TeskTimeDomain_get_time_domain(sub) == TESK_TIME_DOMAIN_HYBRID)
      set_input_file(node_env_options(sub), file);
    in_sub([&] {
      if (TeskImplementation_compile_flatten_input_model(
              sub, file, E2E_port_node(env, sub, component_name)) != 0)
        ErrorMgr_korvu_exit(node_env_error_mgr(sub), 1);
    });
    sub_spec = TeskEnvUtils_create_and_setup_tesk_for_impl(env, sub, spec);
  }

  TeskComponent_ptr component(node_ptr name) {
    return TeskSpec_get_component(sub_spec, E2E_port_node(env, sub, name));
  }

  // A contract with a constant such as 0.5, in discrete time: the constant
  // has no Boolean encoding, so over a finite-state implementation too the
  // BDD engine and the SAT encoding cannot read it (they stopped with an
  // internal error).
  bool real_constant() const {
    return TeskTimeDomain_get_time_domain(sub) == TESK_TIME_DOMAIN_DISCRETE &&
           TeskSpec_has_real_constant(sub_spec);
  }

  // Builds the machine of the implementation start() read (with a real
  // constant its SMT encoding, for IC3 and bounded model checking), and
  // gives the algorithm of opts that checks it: one the machine's language
  // does not suit ends the command, whichever leaf check reads the file.
  int build(const char* file, int algorithm, TeskCmdOpts_ptr opts) {
    if (real_constant() && algorithm == TESK_ALGO_BDD) {
      Tesk_warning_or_error_message(sub, 1,
                                    "Warning: infinite precision and BDD algorithm are not "
                                    "compatible, switching to default algorithm.\n");
    }
    if (TeskImplementation_build_input_model(sub, file,
                                             real_constant() ? TESK_ALGO_IC3 : algorithm) != 0)
      ErrorMgr_korvu_exit(node_env_error_mgr(sub), 1);
    return TeskCmdOpts_precondition_algorithm(opts, nullptr, TeskImplementation_get_sexp_fsm(sub));
  }

  // The implementation built, checked against its component (in the
  // sub-environment): an incompatible one ends the command.
  void check_compatibility(TeskComponent_ptr component) {
    if (TeskTimeDomain_get_time_domain(sub) == TESK_TIME_DOMAIN_HYBRID) {
      TeskImplementation_check_zemo_compatibility(sub, component);
    } else {
      TeskComponent_check_implementation_compatibility(component, hrc_env_hierarchy(sub));
    }
  }

  void check(TeskComponent_ptr component, TeskContract_ptr contract, int mode, int algorithm, int k,
             int l, bool system_model) {
    if (mode == TESK_LEAF_CHECK_FULL || mode == TESK_LEAF_CHECK_IMPLEMENTATION) {
      TeskImplementation_check_contract(sub_spec, component, contract, dumper, algorithm, k, l,
                                        system_model);
    }
    // Receptiveness is checked only in discrete time: a timed implementation
    // is built for the untimed engines, with no Boolean encoding to declare
    // the sink in. The command has said so once; the other contracts and
    // leaves are still checked.
    const bool timed = TeskTimeDomain_get_time_domain(sub) == TESK_TIME_DOMAIN_TIMED;
    if (!timed && (mode == TESK_LEAF_CHECK_FULL || mode == TESK_LEAF_CHECK_RECEPTIVENESS)) {
      TeskReceptiveness_check_contract(component, contract);
    }
  }

  // Copies the sub-environment's traces back to the command's. A timed
  // trace stays where it was built: its clocks have no type in the
  // contract environment to be carried over as.
  void port_back() {
    if (TeskTimeDomain_get_time_domain(sub) == TESK_TIME_DOMAIN_TIMED) return;
    TeskEnvUtils_port_result(sub, env, sub_spec, spec);
  }

  // Work in the sub-environment runs under its own recovery point: its
  // failure becomes the command's.
  template <typename Work>
  void in_sub(Work&& work) {
    if (!protect(sub, work)) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
};

}  // namespace

void tesk_cmd_check_contract_leaves(TeskSpec_ptr spec, TeskComponent_ptr component,
                                    TeskContract_ptr contract, hash_ptr impl_map, int algorithm,
                                    int k, int l, int mode, TeskOutputMgr_ptr out,
                                    TeskCmdOpts_ptr opts) {
  for (const TeskRefinementGroup& group :
       TeskRefinement_get_contract_refinement_grouped_by_comp_type(spec, component, contract)) {
    node_ptr type_name = group.type_name;
    TeskComponent_ptr type = TeskSpec_get_component(spec, type_name);
    for (node_ptr contract_name : group.contracts) {
      TeskContract_ptr refiner = TeskComponent_get_contract(type, contract_name);
      if (!TeskComponent_is_leaf(type)) {
        tesk_cmd_check_contract_leaves(spec, type, refiner, impl_map, algorithm, k, l, mode, out,
                                       opts);
        continue;
      }
      LeafRun run(spec);
      const char* file =
          UStringMgr_get_string_text(static_cast<string_ptr>(find_assoc(impl_map, type_name)));
      run.start(file, true, type_name);
      run.in_sub([&] {
        TeskComponent_ptr leaf = run.component(type_name);
        TeskContract_ptr leaf_contract =
            TeskComponent_get_contract(leaf, E2E_port_node(run.env, run.sub, contract_name));
        const int used = run.build(file, algorithm, opts);
        run.check_compatibility(leaf);
        run.dumper = CheckImplementationDumper_create(run.sub, out);
        CheckImplementationDumper_begin(run.dumper, TeskComponent_get_name(leaf));
        run.check(leaf, leaf_contract, mode, used, k, l, false);
        run.port_back();
        CheckImplementationDumper_end(run.dumper);
      });
    }
  }
}

void tesk_cmd_check_leaf(TeskSpec_ptr spec, node_ptr component_name, node_ptr contract_name,
                         int algorithm, int k, int l, int mode, TeskOutputMgr_ptr out,
                         TeskCmdOpts_ptr opts, const char* impl_file, bool system_model) {
  LeafRun run(spec);
  run.start(impl_file, true, component_name);
  run.in_sub([&] {
    TeskComponent_ptr component = run.component(component_name);
    const int used = run.build(impl_file, algorithm, opts);
    run.check_compatibility(component);
    const bool writes = mode != TESK_LEAF_CHECK_RECEPTIVENESS;
    if (writes) {
      run.dumper = CheckImplementationDumper_create(run.sub, out);
      CheckImplementationDumper_begin(run.dumper, TeskComponent_get_name(component));
    }
    if (contract_name != nullptr) {
      run.check(
          component,
          TeskComponent_get_contract(component, E2E_port_node(run.env, run.sub, contract_name)),
          mode, used, k, l, system_model);
    } else {
      OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
        run.check(component, static_cast<TeskContract_ptr>(Oiter_element(it)), mode, used, k, l,
                  system_model);
      }
    }
    run.port_back();
    if (writes) CheckImplementationDumper_end(run.dumper);
  });
}

namespace {

const char* text_of(OptsHandler_ptr h, const char* letter) {
  return OptsHandler_get_string_option_value(h, letter);
}

// An SMV model read into the command's environment hides the contract
// model's names: the contract commands wait for a reset.
void refuse_after_smv_model(KorvuEnv_ptr env) {
  if (!cmp_struct_get_read_model(Compile_get_state(env))) return;
  StreamMgr_print_error(node_env_streams(env),
                        "Error: an SMV model has been read.\nIssue reset in order to use the tesk "
                        "features\n");
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

TeskComponent_ptr named_component(KorvuEnv_ptr env, TeskSpec_ptr spec, const char* name) {
  TeskComponent_ptr component = TeskSpec_get_component(spec, sym_intern(env, name));
  if (component == nullptr) {
    StreamMgr_print_error(
        node_env_streams(env),
        "Error: The specified component %s does not belong to the tesk specification\n", name);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  return component;
}

void require_contract(KorvuEnv_ptr env, TeskComponent_ptr component, const char* contract,
                      const char* component_name) {
  if (contract == nullptr ||
      TeskComponent_get_contract(component, sym_intern(env, contract)) != nullptr) {
    return;
  }
  StreamMgr_print_error(node_env_streams(env),
                        "Error: the specified contract %s does not belong to component %s\n",
                        contract, component_name);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The output manager of a check, destroyed on every path.
struct OutputRun {
  TeskOutputMgr_ptr manager = nullptr;
  ~OutputRun() {
    if (manager != nullptr) TeskOutputMgr_destroy(manager);
  }
};

void check_implementation(TeskCmdOpts_ptr opts, int argc, char** argv, OutputRun& run) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  refuse_after_smv_model(env);
  TeskCmdOpts_precondition_impl_file(opts);
  TeskCmdOpts_default_component(opts);
  TeskCmdOpts_precondition_output_fileformat(opts);
  TeskCmdOpts_precondition_fileformat(opts);
  TeskCmdOpts_precondition_bound(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const char* impl_file = text_of(h, "I");
  const char* component_name = text_of(h, "c");
  const int format = OptsHandler_get_enum_option_value(h, "f");
  const char* output = text_of(h, "o");
  const int algorithm = OptsHandler_get_enum_option_value(h, "a");
  const int k = OptsHandler_get_int_option_value(h, "k");
  const int l = OptsHandler_get_int_option_value(h, "l");
  const char* contract = text_of(h, "C");
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  TeskComponent_ptr component = named_component(env, spec, component_name);
  require_contract(env, component, contract, component_name);

  run.manager = TeskOutputMgr_create(env, format);
  TeskOutputMgr_set_output_filename(run.manager, output);
  if (tesk_cmd_parse_and_set_time_port(env, spec, h) != 0)
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  TeskOutputMgr_begin(run.manager);
  tesk_cmd_check_leaf(spec, TeskComponent_get_name(component),
                      contract != nullptr ? sym_intern(env, contract) : nullptr, algorithm, k, l,
                      TESK_LEAF_CHECK_IMPLEMENTATION, run.manager, opts, impl_file, false);
  TeskOutputMgr_end(run.manager);
}

}  // namespace

int tesk_cmd_tesk_check_implementation(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_check_implementation");
  bool done = false;
  {
    OutputRun run;
    done = protect(env, [&] { check_implementation(opts, argc, argv, run); });
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}

namespace {

bool file_exists(const char* name) {
  struct stat info;
  return stat(name, &info) == 0;
}

// Opens a file the command reads; a directory is refused as by every reader,
// and a file that cannot be opened fails the command with failure (over path).
FILE* open_input(KorvuEnv_ptr env, const char* path, const char* failure) {
  ErrorMgr_refuse_directory(node_env_error_mgr(env), path);
  FILE* file = fopen(path, "r");
  if (file == nullptr) Tesk_warning_or_error_message(env, 0, failure, path);
  return file;
}

// Writes the product of the translator for the component into file.
void write_product(TeskSpec_ptr spec, node_ptr component_name, hash_ptr map, bool norm_guarantee,
                   bool overwrite, const char* file, const char* open_failure) {
  KorvuEnv_ptr env = node_env_of(spec);
  Tesk_refuse_keyword_names(spec, TeskSpec_get_component(spec, component_name),
                            Tesk_written_language(env, TeskModelLanguage::ZEMO));
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, component_name);
  FILE* out = nullptr;
  const bool done = protect(env, [&] {
    // The map is shared by every translator of the command.
    if (map != nullptr) Tesk2Hrc_set_component2impl_file(translator, copy_assoc(map));
    if (norm_guarantee) Tesk2Hrc_set_process_norm_guarantee(translator);
    HrcNode_destroy_recur(Tesk2Hrc_do(translator));
    if (!overwrite && file_exists(file))
      ErrorMgr_error_file_clobbering(node_env_error_mgr(env), file);
    out = fopen(file, "w");
    if (out == nullptr) Tesk_warning_or_error_message(env, 0, open_failure, file);
    // The writer closes the file it wrote, also when writing fails; only a
    // translator without a product leaves it open.
    FILE* handed = out;
    out = nullptr;
    const int dumped = Tesk2Hrc_dump(translator, handed);
    if (dumped == 1) out = handed;
    if (dumped == 2) unwritten(env, file);
  });
  if (out != nullptr) fclose(out);
  Tesk2Hrc_destroy(translator);
  if (!done) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  StreamMgr_print_error(node_env_streams(env), "Written file %s\n", file);
}

struct TemplateRun {
  hash_ptr map = nullptr;
  FILE* mapping = nullptr;
  ~TemplateRun() {
    if (map != nullptr) free_assoc(map);
    if (mapping != nullptr) fclose(mapping);
  }
};

void print_templates(TeskCmdOpts_ptr opts, int argc, char** argv, TemplateRun& run) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const bool overwrite = OptsHandler_get_bool_option_value(h, "F");
  const char* mapping = text_of(h, "m");
  const bool norm_guarantee = OptsHandler_get_bool_option_value(h, "L");
  const char* component_name = text_of(h, "c");
  TeskCmdOpts_precondition_component2impl_file(opts);
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  const char* extension =
      tesk_bool_option(env, TESK_DISCRETE_TIME) || tesk_bool_option(env, TESK_TIMED) ? ".smv"
                                                                                     : ".zemo";
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  if (component_name != nullptr) {
    TeskComponent_ptr component = TeskSpec_get_component(spec, sym_intern(env, component_name));
    if (component == nullptr) {
      Tesk_warning_or_error_message(
          env, 0, "Error: component %s does not belong to the kyv model\n", component_name);
    }
    if (!TeskComponent_is_leaf(component)) {
      Tesk_warning_or_error_message(env, 0, "Error: component %s is not a leaf as it should be\n",
                                    component_name);
    }
    run.map = new_assoc();
    insert_assoc(
        run.map, TeskComponent_get_name(component),
        UStringMgr_find_string(strings, (std::string(component_name) + extension).c_str()));
  } else if (mapping != nullptr) {
    run.mapping = open_input(env, mapping, "Mapping file %s could not be opened\n");
    run.map = Tesk_read_component_impl_file(spec, run.mapping, true);
  }
  // The templates come in component-list order, whatever the map's order.
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    auto* component = static_cast<TeskComponent_ptr>(Oiter_element(it));
    node_ptr name = TeskComponent_get_name(component);
    if (run.map != nullptr) {
      auto* file = static_cast<string_ptr>(find_assoc(run.map, name));
      if (file == nullptr) continue;
      write_product(spec, name, run.map, norm_guarantee, overwrite,
                    UStringMgr_get_string_text(file),
                    "Output SMV file %s specified in the map file could not be opened\n");
    } else if (TeskComponent_is_leaf(component)) {
      char* text = TeskComponent_get_name_as_string(component);
      const std::string file = std::string(text) + extension;
      FREE(text);
      write_product(spec, name, nullptr, norm_guarantee, overwrite, file.c_str(),
                    "Output file %s could not be opened\n");
    }
  }
}

}  // namespace

int tesk_cmd_tesk_print_implementation_template(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_print_implementation_template");
  bool done = false;
  {
    TemplateRun run;
    done = protect(env, [&] { print_templates(opts, argc, argv, run); });
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}

namespace {

void check_receptiveness(TeskCmdOpts_ptr opts, int argc, char** argv) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  auto refuse_other_times = [&] {
    if (!tesk_bool_option(env, TESK_DISCRETE_TIME) && !tesk_bool_option(env, TESK_TIMED)) {
      Tesk_warning_or_error_message(env, 0, "ERROR: continuous time is not supported yet.\n");
    }
  };
  refuse_other_times();
  refuse_after_smv_model(env);
  TeskCmdOpts_precondition_impl_file(opts);
  TeskCmdOpts_default_component(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  refuse_other_times();
  if (tesk_bool_option(env, TESK_TIMED)) {
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
  }
  const char* component_name = text_of(h, "c");
  const char* contract = text_of(h, "C");
  TeskComponent_ptr component = named_component(env, spec, component_name);
  require_contract(env, component, contract, component_name);
  // The leaf check asks the option set for its algorithm: only auto here.
  static const Opts_EnumRec kAuto[] = {{"auto", TESK_ALGO_AUTO}};
  OptsHandler_register_enum_option(h, "a", "auto", kAuto, 1, false);
  tesk_cmd_check_leaf(spec, TeskComponent_get_name(component),
                      contract != nullptr ? sym_intern(env, contract) : nullptr, TESK_ALGO_AUTO, -1,
                      -1, TESK_LEAF_CHECK_RECEPTIVENESS, nullptr, opts, text_of(h, "I"), false);
}

}  // namespace

int tesk_cmd_tesk_check_receptiveness(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_check_receptiveness");
  const bool done = protect(env, [&] { check_receptiveness(opts, argc, argv); });
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}

namespace {

// What one run of tesk_check_composite_impl holds: the run makes the writer
// and the result of its refinement check.
struct CompositeRun {
  TeskOutputMgr_ptr manager = nullptr;
  RefinementChecker_ptr checker = nullptr;
  CheckRefinementDumper_ptr dumper = nullptr;
  CheckRefinementResult_ptr owned_result = nullptr;
  FILE* mapping = nullptr;
  hash_ptr map = nullptr;
  ~CompositeRun() {
    if (checker != nullptr) RefinementChecker_destroy(checker);
    if (dumper != nullptr) CheckRefinementDumper_destroy(dumper);
    if (owned_result != nullptr) CheckRefinementResult_destroy(owned_result);
    if (map != nullptr) free_assoc(map);
    if (mapping != nullptr) fclose(mapping);
    if (manager != nullptr) TeskOutputMgr_destroy(manager);
  }
};

struct CompositeSettings {
  int algorithm;
  int k;
  int l;
  int mode;
  const char* contract;
  bool norm_guarantee;
};

// A checker that records into result through the run's writer, begun here.
void start_check(TeskSpec_ptr spec, CompositeRun& run, const CompositeSettings& s,
                 CheckRefinementResult_ptr result) {
  run.dumper = CheckRefinementDumper_create(node_env_of(spec), run.manager, result);
  CheckRefinementDumper_begin(run.dumper);
  RefinementChecker_ptr checker = run.checker = RefinementChecker_create(spec);
  RefinementChecker_set_algorithm(checker, s.algorithm);
  RefinementChecker_set_bound(checker, s.k);
  RefinementChecker_set_manager(checker, run.manager);
  RefinementChecker_set_dumper(checker, run.dumper);
}

// The refinement half: the stored result again for a contract, else a new
// check whose result the command state keeps.
void check_refinement(TeskSpec_ptr spec, CompositeRun& run, const CompositeSettings& s) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  node_ptr system_name = TeskComponent_get_name(system);
  if (TeskCmdState_is_refinement_checked(state) && s.contract != nullptr) {
    run.dumper = CheckRefinementDumper_create(env, run.manager, TeskCmdState_get_refinement(state));
    run.checker = RefinementChecker_create(spec);
    RefinementChecker_set_dumper(run.checker, run.dumper);
    RefinementChecker_dump_refinement_result(run.checker);
    return;
  }
  CheckRefinementResult_ptr result = nullptr;
  if (s.contract != nullptr) {
    TeskContract_ptr contract = TeskComponent_get_contract(system, sym_intern(env, s.contract));
    if (!TeskComponent_is_contract_refined(system, contract)) {
      Tesk_warning_or_error_message(env, 1, "The specified contract '%s' is not refined \n",
                                    s.contract);
    } else {
      result = TeskCmdState_get_refinement(state);
      if (result == nullptr) result = run.owned_result = CheckRefinementResult_create(spec);
      start_check(spec, run, s, result);
      // Unstarted, the summary would take the first verdict, a failure
      // included, for the start of a correct run.
      if (CheckRefinementResult_get_res_summary(result) == CRR_SUMMARY_NOT_STARTED) {
        CheckRefinementResult_set_res_summary(result, CRR_VALUE_NOT_OK);
      }
      RefinementChecker_check_contract(run.checker, TeskContract_get_id(contract), system_name);
      CheckRefinementDumper_end(run.dumper);
    }
  } else if (!TeskSpec_any_component_has_contract_refinement(spec)) {
    Tesk_warning_or_error_message(env, 1,
                                  "The input model does not contain any contract refinement \n");
  } else {
    result = run.owned_result = CheckRefinementResult_create(spec);
    start_check(spec, run, s, result);
    CheckRefinementResult_set_res_summary(result, CRR_VALUE_NOT_OK);
    RefinementChecker_check_specification(run.checker);
    CheckRefinementDumper_end(run.dumper);
  }
  CheckRefinementResult_ptr old = TeskCmdState_get_refinement(state);
  if (old != nullptr && old != result) CheckRefinementResult_destroy(old);
  if (result == run.owned_result) run.owned_result = nullptr;
  TeskCmdState_set_refinement(state, result);
}

// Leaves, in component-list order, whatever the map's order.
std::vector<std::pair<node_ptr, const char*>> mapped_leaves(TeskSpec_ptr spec, hash_ptr map) {
  std::vector<std::pair<node_ptr, const char*>> leaves;
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    node_ptr name = TeskComponent_get_name(static_cast<TeskComponent_ptr>(Oiter_element(it)));
    auto* file = static_cast<string_ptr>(find_assoc(map, name));
    if (file != nullptr) leaves.emplace_back(name, UStringMgr_get_string_text(file));
  }
  return leaves;
}

// Whether the two paths name one existing file.
bool same_file(const char* path, const char* other) {
  struct stat a;
  struct stat b;
  return path != nullptr && other != nullptr && stat(path, &a) == 0 && stat(other, &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refuses an output file that is one of the files the command reads: it is
// truncated before they are read, so the user's file would be lost and the
// command would read an empty or half-written one.
void refuse_writing_over_inputs(TeskSpec_ptr spec, const char* output, const char* mapping,
                                hash_ptr map) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (same_file(output, mapping)) {
    Tesk_warning_or_error_message(env, 0, "Error: the output file %s is the mapping file\n",
                                  output);
  }
  if (map == nullptr) return;
  for (const auto& [leaf, file] : mapped_leaves(spec, map)) {
    if (same_file(output, file)) {
      Tesk_warning_or_error_message(
          env, 0, "Error: the output file %s is the implementation file %s of the mapping file\n",
          output, file);
    }
  }
}

// Refuses, before anything is opened, a system whose names the writer's
// language takes for keywords.
void refuse_system_keywords(TeskSpec_ptr spec) {
  Tesk_refuse_keyword_names(spec, TeskSpec_get_system_component(spec),
                            Tesk_written_language(node_env_of(spec), TeskModelLanguage::ZEMO));
}

// Writes the system hierarchy, with the map's implementations embedded, to
// out, which it closes unless it is the standard output; NAME names out in
// the message when it does not take all of it.
void write_system(TeskSpec_ptr spec, hash_ptr map, bool norm_guarantee, FILE* out,
                  const char* name) {
  KorvuEnv_ptr env = node_env_of(spec);
  // Reading the leaves' files sets the environment's time domain to theirs,
  // which the writer needs; later commands check the specification in the
  // domain it had before (a discrete leaf would leave it discrete).
  const bool had_domain = KorvuEnv_has_value(env, ENV_TIME_DOMAIN_TYPE);
  void* domain = had_domain ? KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE) : nullptr;
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TESK2HRC_SYSTEM_COMPONENT);
  // The dump closes the file it writes; a hierarchy that fails to build
  // never reaches it.
  int dumped = 1;
  const bool done = protect(env, [&] {
    if (map != nullptr) Tesk2Hrc_set_component2impl_file(translator, copy_assoc(map));
    if (norm_guarantee) Tesk2Hrc_set_process_norm_guarantee(translator);
    HrcNode_destroy_recur(Tesk2Hrc_do(translator));
    dumped = Tesk2Hrc_dump(translator, out);
    if (dumped == 2) unwritten(env, name);
  });
  Tesk2Hrc_destroy(translator);
  if (had_domain) KorvuEnv_set_or_replace_value(env, ENV_TIME_DOMAIN_TYPE, domain);
  if (dumped == 1 && out != stdout) fclose(out);
  if (!done) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

const char* mapped_file(hash_ptr map, node_ptr component_name) {
  auto* file = static_cast<string_ptr>(find_assoc(map, component_name));
  return file != nullptr ? UStringMgr_get_string_text(file) : nullptr;
}

// Copies the implementation file into out (named target in the message);
// *in receives the opened file, which the caller closes.
void copy_file_into(KorvuEnv_ptr env, const char* file, FILE* out, const char* target, FILE** in) {
  *in = open_input(env, file, "Implementation file %s could not be opened\n");
  if (!Utils_fcopy(*in, out)) {
    Tesk_warning_or_error_message(env, 0, "An error occurred while copying %s to %s\n", file,
                                  target);
  }
}

// Copies the implementation file into out, which it closes.
void copy_implementation(KorvuEnv_ptr env, const char* file, FILE* out, const char* name) {
  FILE* in = nullptr;
  const bool done = protect(env, [&] { copy_file_into(env, file, out, name, &in); });
  if (in != nullptr) fclose(in);
  fclose(out);
  if (!done) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The leaf checks skip receptiveness in timed time (see LeafRun::check);
// the user learns it once, before any verdict.
void warn_timed_receptiveness(KorvuEnv_ptr env, int mode) {
  if (mode != TESK_LEAF_CHECK_FULL && mode != TESK_LEAF_CHECK_RECEPTIVENESS) return;
  if (TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_TIMED) return;
  Tesk_warning_or_error_message(
      env, 1, "Warning: receptiveness is checked only in discrete time: it is not checked here\n");
}

void check_composite(TeskCmdOpts_ptr opts, int argc, char** argv, CompositeRun& run) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  refuse_after_smv_model(env);
  TeskCmdOpts_precondition_output_fileformat(opts);
  TeskCmdOpts_precondition_bound(opts);
  TeskCmdOpts_precondition_kyv(opts);
  TeskCmdOpts_precondition_system_file(opts);
  TeskCmdOpts_precondition_fileformat(opts);
  TeskCmdOpts_precondition_S_opt(opts);
  TeskCmdOpts_precondition_map_file(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  warn_timed_receptiveness(env, OptsHandler_get_enum_option_value(h, "S"));
  CompositeSettings s{};
  const int format = OptsHandler_get_enum_option_value(h, "f");
  s.k = OptsHandler_get_int_option_value(h, "k");
  s.l = OptsHandler_get_int_option_value(h, "l");
  const char* output = text_of(h, "o");
  const char* system_file = text_of(h, "s");
  const char* mapping = text_of(h, "m");
  const bool monolithic = OptsHandler_get_bool_option_value(h, "M");
  s.mode = OptsHandler_get_enum_option_value(h, "S");
  const bool no_refinement = OptsHandler_get_bool_option_value(h, "R");
  s.norm_guarantee = OptsHandler_get_bool_option_value(h, "L");
  s.contract = text_of(h, "C");
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  if (s.contract != nullptr &&
      TeskComponent_get_contract(system, sym_intern(env, s.contract)) == nullptr) {
    Tesk_warning_or_error_message(
        env, 0, "Error: the specified contract %s does not belong to the system component\n",
        s.contract);
  }
  s.algorithm = TeskCmdOpts_precondition_algorithm(opts, spec, nullptr);
  if (tesk_cmd_parse_and_set_time_port(env, spec, h) != 0)
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  run.manager = TeskOutputMgr_create(env, format);
  TeskOutputMgr_set_output_filename(run.manager, output);
  TeskOutputMgr_begin(run.manager);
  if (!no_refinement) check_refinement(spec, run, s);
  // The refinement report is out before a reader of the leaf checks
  // reports an error on the other stream.
  StreamMgr_flush_streams(node_env_streams(env));

  run.mapping = open_input(env, mapping, "Map file %s could not be opened\n");
  node_ptr system_name = TeskComponent_get_name(system);
  if (monolithic) {
    refuse_system_keywords(spec);
    // The system file is complete before it is checked. It is emptied only
    // once the map is read and known not to name it.
    const bool existed = file_exists(system_file);
    FILE* probe = fopen(system_file, "a");
    if (probe == nullptr) {
      Tesk_warning_or_error_message(env, 0, "System file %s could not be opened\n", system_file);
    }
    fclose(probe);
    run.map = Tesk_read_component_impl_file(spec, run.mapping, true);
    refuse_writing_over_inputs(spec, system_file, mapping, run.map);
    FILE* out = fopen(system_file, "w");
    if (out == nullptr) {
      Tesk_warning_or_error_message(env, 0, "System file %s could not be opened\n", system_file);
    }
    // A system that is itself a leaf is its implementation: the hierarchy
    // built for a leaf is only its interface, which would leave the
    // outputs free and check nothing of the file.
    const char* own = TeskComponent_is_leaf(system) ? mapped_file(run.map, system_name) : nullptr;
    const bool written = protect(env, [&] {
      if (own != nullptr) {
        copy_implementation(env, own, out, system_file);
      } else {
        write_system(spec, run.map, s.norm_guarantee, out, system_file);
      }
    });
    // A system that failed to build leaves no empty or partial file of its
    // own behind, as tesk_print_system_implementation does: a later command
    // would read it as the system.
    if (!written) {
      if (!existed) remove(system_file);
      ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
    }
    tesk_cmd_check_leaf(spec, system_name, nullptr, s.algorithm, s.k, s.l, s.mode, run.manager,
                        opts, system_file, true);
  } else {
    run.map = Tesk_read_component_impl_file(spec, run.mapping, false);
    if (s.contract != nullptr) {
      tesk_cmd_check_contract_leaves(
          spec, system, TeskComponent_get_contract(system, sym_intern(env, s.contract)), run.map,
          s.algorithm, s.k, s.l, s.mode, run.manager, opts);
    } else {
      for (const auto& [leaf, file] : mapped_leaves(spec, run.map)) {
        tesk_cmd_check_leaf(spec, leaf, nullptr, s.algorithm, s.k, s.l, s.mode, run.manager, opts,
                            file, false);
      }
    }
  }
  TeskOutputMgr_end(run.manager);
}

struct SystemRun {
  FILE* mapping = nullptr;
  FILE* implementation = nullptr;
  FILE* out = nullptr;
  hash_ptr map = nullptr;
  std::string created;  // the output file, when the command created it
  ~SystemRun() {
    if (map != nullptr) free_assoc(map);
    if (mapping != nullptr) fclose(mapping);
    if (implementation != nullptr) fclose(implementation);
    if (out != nullptr && out != stdout) fclose(out);
  }
};

void print_system(TeskCmdOpts_ptr opts, int argc, char** argv, SystemRun& run) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const char* mapping = text_of(h, "m");
  const char* output = text_of(h, "o");
  const bool norm_guarantee = OptsHandler_get_bool_option_value(h, "L");
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  if (mapping != nullptr) {
    run.mapping = open_input(env, mapping, "Mapping file %s could not be opened\n");
    run.map = Tesk_read_component_impl_file(spec, run.mapping, true);
  }
  const std::vector<std::pair<node_ptr, const char*>> leaves =
      run.map != nullptr ? mapped_leaves(spec, run.map)
                         : std::vector<std::pair<node_ptr, const char*>>{};
  // A lone implementation is copied as it is.
  const bool copy = leaves.size() == 1 && TeskSpec_get_size(spec) == 1;
  if (!copy) refuse_system_keywords(spec);
  const bool to_stdout = output == nullptr || strcmp(output, "-") == 0;
  if (!to_stdout) refuse_writing_over_inputs(spec, output, mapping, run.map);
  const bool existed = !to_stdout && file_exists(output);
  run.out = to_stdout ? stdout : fopen(output, "w");
  if (run.out == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Output file %s could not be opened\n", output);
  }
  if (!to_stdout && !existed) run.created = output;
  if (copy) {
    const char* file = leaves.front().second;
    const char* target = to_stdout ? "-" : output;
    Tesk_warning_or_error_message(env, 1,
                                  "No need to compute the system implementation:\nThe kyv model "
                                  "has only one component and you provided its implementation:\n"
                                  "just copying %s to %s",
                                  file, target);
    copy_file_into(env, file, run.out, target, &run.implementation);
    return;
  }
  FILE* out = run.out;
  // The writer closes a file it wrote.
  if (!to_stdout) run.out = nullptr;
  write_system(spec, run.map, norm_guarantee, out, to_stdout ? "-" : output);
}

}  // namespace

int tesk_cmd_tesk_compositional_check(KorvuEnv_ptr env, int argc, char** argv) {
  // The PSL translation starts with empty memo tables for this work.
  SugarKorvu_Quit(env);
  SugarKorvu_Init(env);
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_check_composite_impl");
  bool done = false;
  {
    CompositeRun run;
    done = protect(env, [&] { check_composite(opts, argc, argv, run); });
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}

int tesk_cmd_tesk_print_system_implementation(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_print_system_implementation");
  bool done = false;
  std::string created;
  {
    SystemRun run;
    done = protect(env, [&] { print_system(opts, argc, argv, run); });
    created = run.created;
  }
  // A failed run leaves no empty or partial file of its own behind: a
  // later command would read it as the system.
  if (!done && !created.empty()) remove(created.c_str());
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}
