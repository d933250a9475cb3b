// tesk_check_refinement and tesk_print_proof_obligations: the refinement
// checker in the user's hands. A whole-tree result is kept in the command
// state until reset, and later runs without -C print it again.
#include <cstring>
#include <unordered_set>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/RefinementChecker.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/shell/teskCmd.h"

namespace {

// What one run of tesk_check_refinement holds: the run makes the writer
// and the result of every check and releases whatever is left, however the
// run ends; a writer released before its end gives the trace plugins back.
struct RefinementRun {
  KorvuEnv_ptr env;
  TeskOutputMgr_ptr manager = nullptr;
  CheckRefinementDumper_ptr dumper = nullptr;
  CheckRefinementResult_ptr owned_result = nullptr;
  RefinementChecker_ptr checker = nullptr;

  explicit RefinementRun(KorvuEnv_ptr e) : env(e) {}
  RefinementRun(const RefinementRun&) = delete;
  RefinementRun& operator=(const RefinementRun&) = delete;

  ~RefinementRun() {
    if (checker != nullptr) RefinementChecker_destroy(checker);
    if (dumper != nullptr) CheckRefinementDumper_destroy(dumper);
    if (owned_result != nullptr) CheckRefinementResult_destroy(owned_result);
    if (manager != nullptr) TeskOutputMgr_destroy(manager);
  }
};

struct Settings {
  int format;
  int bound;
  const char* output;
  const char* component;
  const char* contract;
  bool summarize;
  bool crosslevel;
  bool leaf;
  bool single;
  int algorithm;
};

// A component's own problem declares only its direct subcomponents, so
// leaf contracts further down cannot be checked there: without -w the check
// goes on with the direct subcontracts (the same ones when the refinement
// has one level). Said before any writer begins, since it can end the
// command.
void warn_leaf_without_crosslevel(KorvuEnv_ptr env, const Settings& s) {
  if (!s.leaf || s.crosslevel) return;
  Tesk_warning_or_error_message(env, 1, "Warning: option -j requires option -w to be effective.\n");
}

// Leaf subcontracts carry the stuttering of the refined component only: below
// a synchronous component they would be read without that of an
// asynchronous composite on the way, and the check could pass a refinement
// that does not hold. Such a check ends the command, before any writer
// begins.
void refuse_leaves_below_async(KorvuEnv_ptr env, TeskSpec_ptr spec, TeskComponent_ptr component,
                               TeskContract_ptr contract) {
  node_ptr async = TeskRefinement_async_composite_above_leaves(spec, component, contract);
  if (async == nullptr) return;
  Tesk_warning_or_error_message(
      env, 0,
      "Error: option -j cannot check contract %N of the synchronous component %N: its leaf "
      "contracts lie below the asynchronous component %N (instance %N).\n",
      TeskContract_get_id(contract), TeskComponent_get_name(component),
      TeskComponent_get_name(TeskSpec_get_subsubcomponent_by_symbol(spec, component, async)),
      async);
}

// A contract and, as the check goes on to them, the refined contracts of its
// refinement.
void refuse_contract_closure(KorvuEnv_ptr env, TeskSpec_ptr spec, TeskComponent_ptr component,
                             TeskContract_ptr contract) {
  refuse_leaves_below_async(env, spec, component, contract);
  Set_t references = TeskComponent_get_contract_refinement(component, contract);
  if (references == nullptr) return;
  for (node_ptr reference : tesk_set_members(references)) {
    TeskComponent_ptr type = TeskSpec_get_subsubcomponent_by_symbol(
        spec, component, TeskNode_pop_context(env, reference));
    if (type == nullptr) continue;
    TeskContract_ptr sub =
        TeskComponent_get_contract(type, TeskNode_uncontextualize_symbol(env, reference));
    if (sub != nullptr && TeskComponent_is_contract_refined(type, sub)) {
      refuse_contract_closure(env, spec, type, sub);
    }
  }
}

// Every contract of the component and, for the whole tree, of the
// components below it.
void refuse_component(KorvuEnv_ptr env, TeskSpec_ptr spec, TeskComponent_ptr component,
                      bool recursive, std::unordered_set<TeskComponent_ptr>& seen) {
  if (!seen.insert(component).second) return;
  for (TeskContract_ptr contract :
       tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
    refuse_leaves_below_async(env, spec, component, contract);
  }
  if (!recursive) return;
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskComponent_ptr type =
        TeskSpec_get_component(spec, TeskComponent_get_sub_type_name(component, instance));
    if (type != nullptr) refuse_component(env, spec, type, recursive, seen);
  }
}

void refuse_leaf_check_below_async(KorvuEnv_ptr env, TeskSpec_ptr spec, TeskComponent_ptr component,
                                   TeskContract_ptr contract, const Settings& s) {
  if (!s.leaf || !s.crosslevel) return;
  if (contract != nullptr) {
    refuse_contract_closure(env, spec, component, contract);
    return;
  }
  std::unordered_set<TeskComponent_ptr> seen;
  refuse_component(env, spec, component, !s.single, seen);
}

// The checker writes through the run's writer.
void configured_checker(RefinementRun& run, TeskSpec_ptr spec, const Settings& s) {
  RefinementChecker_ptr checker = run.checker = RefinementChecker_create(spec);
  RefinementChecker_set_algorithm(checker, s.algorithm);
  RefinementChecker_set_bound(checker, s.bound);
  RefinementChecker_set_manager(checker, run.manager);
  RefinementChecker_set_dumper(checker, run.dumper);
  if (s.crosslevel) RefinementChecker_set_crosslevel(checker);
  if (s.leaf && s.crosslevel) RefinementChecker_set_leaf_subcontracts(checker);
  if (s.summarize) RefinementChecker_set_summarize(checker);
}

// A stored result is started already: starting it again would turn its
// summary into a failure.
void start_summary(CheckRefinementResult_ptr result) {
  if (CheckRefinementResult_get_res_summary(result) == CRR_SUMMARY_NOT_STARTED) {
    CheckRefinementResult_set_res_summary(result, CRR_VALUE_NOT_OK);
  }
}

// The run's writer over the result the check records into, begun, and the
// checker that writes through it.
void start_check(RefinementRun& run, TeskSpec_ptr spec, const Settings& s,
                 CheckRefinementResult_ptr result) {
  run.dumper = CheckRefinementDumper_create(run.env, run.manager, result);
  start_summary(result);
  CheckRefinementDumper_begin(run.dumper);
  configured_checker(run, spec, s);
}

// A new result, released with the run unless the run keeps it.
CheckRefinementResult_ptr new_result(RefinementRun& run, TeskSpec_ptr spec) {
  return run.owned_result = CheckRefinementResult_create(spec);
}

// The command state keeps the run's whole-tree result until reset; a result
// that did not cover every refinement is replaced.
void keep_result(RefinementRun& run, TeskCmdState_ptr state) {
  CheckRefinementResult_ptr old = TeskCmdState_get_refinement(state);
  if (old != nullptr && old != run.owned_result) CheckRefinementResult_destroy(old);
  TeskCmdState_set_refinement(state, run.owned_result);
  run.owned_result = nullptr;
}

// The stored result is shown as it is: say so when options that would have
// changed the check were given.
void warn_reprint(KorvuEnv_ptr env, OptsHandler_ptr h, const Settings& s) {
  const bool changed = OptsHandler_get_enum_option_value(h, "a") != TESK_ALGO_AUTO ||
                       s.bound != get_bmc_pb_length(node_env_options(env)) ||
                       s.component != nullptr || s.single || s.crosslevel || s.leaf || s.summarize;
  tesk_cmd_warn_stored_result(env, changed, "refinement check", "-a, -k, -c, -O, -w, -j and -s");
}

// The letters' values, once their preconditions hold.
Settings read_settings(TeskCmdOpts_ptr opts, int argc, char** argv) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  TeskCmdOpts_precondition_output_fileformat(opts);
  TeskCmdOpts_precondition_bound(opts);
  TeskCmdOpts_precondition_fileformat(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  Settings s{};
  s.format = OptsHandler_get_enum_option_value(h, "f");
  s.bound = OptsHandler_get_int_option_value(h, "k");
  s.output = OptsHandler_get_string_option_value(h, "o");
  s.component = OptsHandler_get_string_option_value(h, "c");
  s.summarize = OptsHandler_get_bool_option_value(h, "s");
  s.contract = OptsHandler_get_string_option_value(h, "C");
  s.crosslevel = OptsHandler_get_bool_option_value(h, "w");
  s.leaf = OptsHandler_get_bool_option_value(h, "j");
  s.single = OptsHandler_get_bool_option_value(h, "O");
  return s;
}

// The component named with -c, the system component without it.
TeskComponent_ptr checked_component(KorvuEnv_ptr env, TeskSpec_ptr spec, const Settings& s) {
  if (s.component == nullptr) return TeskSpec_get_system_component(spec);
  TeskComponent_ptr component = TeskSpec_get_component(spec, sym_intern(env, s.component));
  if (component != nullptr) return component;
  StreamMgr_print_error(node_env_streams(env),
                        "Error: the specified component %s does not belong to the tesk "
                        "specification.\n",
                        s.component);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The component's contract named with -C, null without it.
TeskContract_ptr checked_contract(KorvuEnv_ptr env, TeskComponent_ptr component,
                                  const Settings& s) {
  if (s.contract == nullptr) return nullptr;
  TeskContract_ptr contract = TeskComponent_get_contract(component, sym_intern(env, s.contract));
  if (contract != nullptr) return contract;
  StreamMgr_print_error(node_env_streams(env),
                        "Error: the specified contract %s does not belong to component '%s'\n",
                        s.contract, s.component != nullptr ? s.component : "system");
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void check_refinement(TeskCmdOpts_ptr opts, int argc, char** argv, RefinementRun& run) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  Settings s = read_settings(opts, argc, argv);
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  TeskComponent_ptr component = checked_component(env, spec, s);
  TeskContract_ptr contract = checked_contract(env, component, s);
  s.algorithm = TeskCmdOpts_precondition_algorithm(opts, spec, nullptr);
  if (tesk_cmd_parse_and_set_time_port(env, spec, h) != 0) ErrorMgr_korvu_exit(errors, 1);

  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  const bool stored = TeskCmdState_is_refinement_checked(state);
  run.manager = TeskOutputMgr_create(env, s.format);
  TeskOutputMgr_set_output_filename(run.manager, s.output);
  TeskOutputMgr_begin(run.manager);
  node_ptr component_name = TeskComponent_get_name(component);

  if (stored && contract == nullptr) {
    warn_reprint(env, h, s);
    run.dumper = CheckRefinementDumper_create(env, run.manager, TeskCmdState_get_refinement(state));
    run.checker = RefinementChecker_create(spec);
    RefinementChecker_set_dumper(run.checker, run.dumper);
    RefinementChecker_dump_refinement_result(run.checker);
    TeskOutputMgr_end(run.manager);
    return;
  }
  try {
    if (contract != nullptr && !TeskComponent_is_contract_refined(component, contract)) {
      Tesk_warning_or_error_message(env, 0, "Error: the specified contract '%s' is not refined \n",
                                    s.contract);
    }
    if (contract == nullptr && !TeskSpec_any_component_has_contract_refinement(spec)) {
      Tesk_warning_or_error_message(
          env, 0, "Error: the input model does not contain any contract refinement\n");
    }
    warn_leaf_without_crosslevel(env, s);
    refuse_leaf_check_below_async(env, spec, component, contract, s);
  } catch (...) {
    // A refused check has written nothing: the document is ended, whole and
    // empty, as after any error the command reports itself.
    TeskOutputMgr_end(run.manager);
    throw;
  }
  if (contract != nullptr) {
    // A contract's check records into a result of its own, so that its
    // summary speaks of the verdicts it shows, as the same command's in a
    // fresh session does. Its verdicts then go into the stored result when
    // there is one, also those of a check cut short, each in place of the
    // one an earlier check recorded there for the same obligation. The
    // other verdicts stay: a cross-level check records under the instances'
    // names and leaves the component's own verdicts, which keep the stored
    // result whole.
    CheckRefinementResult_ptr own = new_result(run, spec);
    auto keep_verdicts = [&] {
      if (stored) CheckRefinementResult_take_verdicts(TeskCmdState_get_refinement(state), own);
    };
    try {
      start_check(run, spec, s, own);
      RefinementChecker_check_contract(run.checker, TeskContract_get_id(contract), component_name);
      CheckRefinementDumper_end(run.dumper);
    } catch (...) {
      keep_verdicts();
      throw;
    }
    keep_verdicts();
    TeskOutputMgr_end(run.manager);
    return;
  }
  if (s.single) {
    start_check(run, spec, s, new_result(run, spec));
    RefinementChecker_check_component_single(run.checker, component_name);
  } else {
    start_check(run, spec, s, new_result(run, spec));
    RefinementChecker_check_component_tree(run.checker, component_name);
    keep_result(run, state);
  }
  CheckRefinementDumper_end(run.dumper);
  TeskOutputMgr_end(run.manager);
}

}  // namespace

int Tesk_Cmd_tesk_check_refinement(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_check_refinement");
  bool done = false;
  {
    RefinementRun run(env);
    done =
        ErrorMgr_protect(node_env_error_mgr(env), [&] { check_refinement(opts, argc, argv, run); });
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}

int Tesk_Cmd_tesk_dump_proof_obligations(KorvuEnv_ptr env, int argc, char** argv) {
  static const char* const kName = "tesk_print_proof_obligations";
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, kName);
  RefinementChecker_ptr checker = nullptr;
  int status = 0;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    if (status == 2) return;
    if (status != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
    TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
    const char* kyv = TeskCmdState_get_kyv_model(TeskPkg_cmd_state(env));
    const char* output = OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), "o");
    const char* base = output != nullptr && strcmp(output, "-") != 0 ? output : kyv;
    checker = RefinementChecker_create(spec);
    RefinementChecker_set_output(checker, base);
    RefinementChecker_set_kyv(checker, kyv);
    // The obligation files' headers name the specification's file.
    const TeskCmdSpecFileScope named(env, kyv);
    RefinementChecker_dump_specification(checker);
  });
  if (checker != nullptr) RefinementChecker_destroy(checker);
  TeskCmdOpts_destroy(opts);
  if (done) return status;
  StreamMgr_print_error(node_env_streams(env), "Error during execution of %s\n", kName);
  return 1;
}
