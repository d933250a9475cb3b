// tesk_check_validation_prop: the declared validation properties, one of
// them (-P), one built from the command line (-T, -r, -p), or the
// consistency of every component's contracts and assertions (-c ALL -r ALL
// -T consistency), with their verdicts as text or in the result document.
#include <cstring>
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TypeCheckerTesk.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/teskCheckValidationProp.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskUtils.h"
#include "tesk/shell/teskCmd.h"

namespace {

const char* const kName = "tesk_check_validation_prop";

struct Run {
  KorvuEnv_ptr env;
  OptsHandler_ptr h;
  TeskSpec_ptr spec;
  int algorithm;
  bool summary;
  CheckValidationPropDumper_ptr writer;
  bool whole = false;
  HrcNode_ptr arch = nullptr;  // the system hierarchy, built once

  const char* text(const char* letter) const {
    return OptsHandler_get_string_option_value(h, letter);
  }
  bool flag(const char* letter) const { return OptsHandler_get_bool_option_value(h, letter); }
  // A listed error: said on the error stream; the command checks nothing.
  int refuse(const char* fmt, const char* arg = nullptr) const {
    StreamMgr_print_error(node_env_streams(env), fmt, arg);
    return 1;
  }
  node_ptr name(const char* text) const { return tesk_normalize(env, sym_intern(env, text)); }
};

// A question about symbols two levels down needs the whole architecture.
bool needs_whole_arch(const Run& r, TeskValidationProp_ptr prop) {
  return TeskValidationProp_prop_requires_check_whole_arch(r.env, prop);
}

// The system hierarchy the checks work on: null in the component context.
// Without -w a property that needs the whole architecture switches to it,
// with a warning.
HrcNode_ptr arch_for(Run& r, bool needed) {
  if (needed && !r.whole) {
    Tesk_warning_or_error_message(
        r.env, 1,
        "Warning: tesk_check_validation_prop requires option -w.\n -w option has been enabled "
        "automatically.\n");
    CheckValidationPropDumper_set_check_whole_arch(r.writer);
    r.whole = true;
  }
  if (!r.whole || r.arch != nullptr) return r.arch;
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(r.spec, TESK2HRC_SYSTEM_COMPONENT);
  Tesk2Hrc_set_process_contracts(translator);
  const bool built = ErrorMgr_protect(node_env_error_mgr(r.env),
                                      [&] { r.arch = Tesk2Hrc_get_hrc_node(translator); });
  Tesk2Hrc_destroy(translator);
  if (!built) ErrorMgr_korvu_exit(node_env_error_mgr(r.env), 1);
  return r.arch;
}

// For -c ALL: some contract formula or assertion of the component speaks
// of symbols two levels down.
bool speaks_two_levels_down(TeskComponent_ptr component) {
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    auto* contract = static_cast<TeskContract_ptr>(Oiter_element(it));
    if (TeskSyntacticCheck_contains_subsubcomponent_symbols(
            component, TeskContract_get_assumption(contract)) ||
        TeskSyntacticCheck_contains_subsubcomponent_symbols(component,
                                                            TeskContract_get_guarantee(contract))) {
      return true;
    }
  }
  hash_ptr assertions = TeskComponent_get_ltlspec_assoc(component);
  for (node_ptr key : tesk_assoc_keys(assertions)) {
    if (TeskSyntacticCheck_contains_subsubcomponent_symbols(
            component, static_cast<node_ptr>(find_assoc(assertions, key)))) {
      return true;
    }
  }
  return false;
}

// A declared property checked before is reported from its record: the
// engine and the unsat cores asked for now are not used, so the verdict may
// be another engine's. Said as for a stored refinement result.
void warn_recorded(const Run& r) {
  const bool changed = OptsHandler_get_enum_option_value(r.h, "a") != TESK_ALGO_AUTO || r.flag("u");
  tesk_cmd_warn_stored_result(r.env, changed, "validation property check", "-a and -u");
}

int check_declared(Run& r) {
  if (!TeskSpec_contain_validation_props(r.spec)) {
    StreamMgr_print_output(node_env_streams(r.env),
                           "There are not validation properties declared in the input "
                           "specification \n");
    return 0;
  }
  bool needed = false;
  bool recorded = false;
  OLIST_FOREACH(TeskSpec_get_component_list(r.spec), it) {
    hash_ptr table =
        TeskComponent_get_validation_props_assoc(static_cast<TeskComponent_ptr>(Oiter_element(it)));
    for (node_ptr key : tesk_assoc_keys(table)) {
      auto* prop = static_cast<TeskValidationProp_ptr>(find_assoc(table, key));
      needed = needed || needs_whole_arch(r, prop);
      recorded = recorded || (!TeskValidationProp_is_arch_check(prop) &&
                              Tesk_CheckValidationProp_is_recorded(r.spec, prop));
    }
  }
  HrcNode_ptr arch = arch_for(r, needed);
  if (recorded) warn_recorded(r);
  CheckValidationPropDumper_begin(r.writer);
  Tesk_CheckValidationProp_check_all_validation_prop(r.spec, arch, r.algorithm, r.summary,
                                                     r.writer);
  return 0;
}

int check_named(Run& r) {
  const char* c = r.text("c");
  TeskComponent_ptr component = c != nullptr ? TeskSpec_get_component(r.spec, r.name(c))
                                             : TeskSpec_get_system_component(r.spec);
  if (component == nullptr) {
    return r.refuse("Error: the specified component %s does not belong to tesk specification.\n",
                    c != nullptr ? c : "system");
  }
  const char* p = r.text("P");
  TeskValidationProp_ptr prop = TeskComponent_get_validation_prop(component, p);
  if (prop == nullptr) {
    char* comp = sprint_node(node_env_wff_printer(r.env), TeskComponent_get_name(component));
    const std::string message =
        std::string("Error: %s is not a validation property in the component ") + comp + ".\n";
    FREE(comp);
    return r.refuse(message.c_str(), p);
  }
  HrcNode_ptr arch = arch_for(r, needs_whole_arch(r, prop));
  if (Tesk_CheckValidationProp_is_recorded(r.spec, prop)) warn_recorded(r);
  CheckValidationPropDumper_begin(r.writer);
  Tesk_CheckValidationProp_check_validation_prop(r.spec, arch, r.algorithm, prop, r.summary,
                                                 r.writer);
  return 0;
}

unsigned kind_of(const char* word) {
  if (strcmp(word, "consistency") == 0) return TESK_VALIDATION_CONSISTENCY;
  if (strcmp(word, "possibility") == 0) return TESK_VALIDATION_POSSIBILITY;
  if (strcmp(word, "entailment") == 0) return TESK_VALIDATION_ENTAILMENT;
  return 0;
}

// Appends the -r entry to names: a plain name as it is, an iterated name
// (CONS(name, list of index ranges)) as one name per index, so that a
// contract family can be named at once.
void expand_name(KorvuEnv_ptr env, node_ptr entry, Olist_ptr names) {
  if (node_get_type(entry) != CONS) {
    Olist_append(names, entry);
    return;
  }
  Olist_ptr ranges = Olist_create();
  for (node_ptr l = cdr(entry); l != nullptr; l = cdr(l)) Olist_append(ranges, car(l));
  Olist_ptr instances = Olist_create();
  try {
    TeskUtils_expand_iteration_bounds_expression(env, car(entry), ranges, instances);
  } catch (...) {
    Olist_destroy(instances);
    Olist_destroy(ranges);
    throw;
  }
  // The expansion gives the highest index first; the names are checked in
  // index order.
  Olist_reverse(instances);
  Olist_concat(names, instances);
  Olist_destroy(instances);
  Olist_destroy(ranges);
}

// The -r names, each checked; the error ends the command when they do not
// read.
Olist_ptr read_names(Run& r, TeskComponent_ptr component, const char* text) {
  node_ptr tree = nullptr;
  if (TeskParser_ReadPropIdsFromString(r.env, text, &tree) != 0) {
    Tesk_warning_or_error_message(r.env, 0, "Error: input properties not wellformed.\n");
  }
  Olist_ptr names = Olist_create();
  try {
    for (node_ptr l = tesk_normalize(r.env, tree); l != nullptr; l = cdr(l)) {
      expand_name(r.env, car(l), names);
    }
    OLIST_FOREACH(names, it) {
      node_ptr name = static_cast<node_ptr>(Oiter_element(it));
      char* printed = sprint_node(node_env_wff_printer(r.env), name);
      const std::string label =
          std::string("'Input_validation_prop' (Subset props input ") + printed + ")";
      FREE(printed);
      TeskSyntacticCheck_check_property(r.spec, component, name, sym_intern(r.env, label.c_str()),
                                        false);
    }
  } catch (...) {
    Olist_destroy(names);
    throw;
  }
  return names;
}

// The -p formula, checked; null after the message when it is wrong.
node_ptr read_formula(Run& r, TeskComponent_ptr component, unsigned kind, const char* text) {
  node_ptr tree = nullptr;
  if (TeskParser_ReadKYVFromString(r.env, text, true, &tree) != 0 || tree == nullptr) {
    r.refuse("Error: the input value for -p option is wrong\n");
    return nullptr;
  }
  node_ptr formula = tesk_normalize(r.env, tree);
  TeskSyntacticCheck_check_property(
      r.spec, component, formula,
      sym_intern(r.env, kind == TESK_VALIDATION_POSSIBILITY
                            ? "'Input_validation_prop' (Possibility input)"
                            : "'Input_validation_prop' (Entailment input)"),
      true);
  // The formula goes to the encoders as it is: one that is not well typed
  // and Boolean stopped there with an internal error. It is typed as the
  // component's own formulas are; a formula over the ports of deeper
  // components is left to the whole architecture's build, which declares
  // them.
  if (!TeskSyntacticCheck_contains_subsubcomponent_symbols(component, formula)) {
    // The text was read from the option, not from a line of a file.
    const ErrorMgrSubjectScope subject("in the formula given with -p");
    TypeCheckerTesk_ptr types = TypeCheckerTesk_create(r.spec);
    try {
      tco_check_assertion(types,
                          SymbTable_get_type_checker(TeskComponent_get_symb_table(component)),
                          formula, nullptr);
      TypeCheckerTesk_leave_if_failed(types);
    } catch (...) {
      TypeCheckerTesk_destroy(types);
      throw;
    }
    TypeCheckerTesk_destroy(types);
  }
  return formula;
}

int check_input(Run& r) {
  const char* t = r.text("T");
  if (t == nullptr) return r.refuse("Error: No validation type was given\n");
  const unsigned kind = kind_of(t);
  if (kind == 0) return r.refuse("Error: The specified validation type '%s' is incorrect \n", t);
  const char* rtext = r.text("r");
  const bool all = rtext != nullptr && strcmp(rtext, "ALL") == 0;
  const char* c = r.text("c");
  if (c != nullptr && strcmp(c, "ALL") == 0) {
    if (!all) {
      return r.refuse(
          "Error: option -c ALL is valid only for consistency check and option -r ALL\n");
    }
    if (kind != TESK_VALIDATION_CONSISTENCY) {
      return r.refuse("Error: option -c ALL -r ALL is valid only for consistency check \n");
    }
    bool needed = false;
    OLIST_FOREACH(TeskSpec_get_component_list(r.spec), it) {
      needed = needed || speaks_two_levels_down(static_cast<TeskComponent_ptr>(Oiter_element(it)));
    }
    HrcNode_ptr arch = arch_for(r, needed);
    CheckValidationPropDumper_set_comp_consistency_check(r.writer);
    CheckValidationPropDumper_begin(r.writer);
    Tesk_CheckValidationProp_check_all_comps_consistency(r.spec, arch, r.algorithm, r.summary,
                                                         r.writer);
    return 0;
  }
  TeskComponent_ptr component = c != nullptr ? TeskSpec_get_component(r.spec, r.name(c))
                                             : TeskSpec_get_system_component(r.spec);
  if (component == nullptr) {
    return r.refuse(
        "Error: The specified component '%s' does not belong to the tesk specification\n",
        c != nullptr ? c : "system");
  }
  const char* p = r.text("p");
  if (kind == TESK_VALIDATION_CONSISTENCY && p != nullptr) {
    return r.refuse(
        "Error: assertion/possibility input '%s' was given for checking type of validation "
        "'consistency'\n",
        p);
  }
  if (kind != TESK_VALIDATION_CONSISTENCY && p == nullptr) {
    return r.refuse(
        "Error: No assertion/possibility was given for checking type of validation '%s'\n",
        ValidationType_to_str(kind));
  }
  if (rtext == nullptr) {
    return r.refuse(
        "Error: No subset of properties was given for checking type of validation '%s'\n",
        ValidationType_to_str(kind));
  }
  char* all_ids = all ? TeskComponent_get_contract_and_ltlspec_ids_as_string(component) : nullptr;
  const std::string ids = all ? all_ids : rtext;
  FREE(all_ids);
  Olist_ptr names = read_names(r, component, ids.c_str());
  node_ptr formula = nullptr;
  if (p != nullptr) {
    // A formula that does not read or check ends the command past here.
    try {
      formula = read_formula(r, component, kind, p);
    } catch (...) {
      Olist_destroy(names);
      throw;
    }
    if (formula == nullptr) {
      Olist_destroy(names);
      return 1;
    }
  }
  node_ptr comp_name = TeskComponent_get_name(component);
  std::string label = "Input_validation_prop";
  if (p != nullptr && r.summary) label += std::string(" ") + p;
  node_ptr prop_name =
      all ? NodeMgr_find_node(node_env_node_mgr(r.env), DOT, comp_name, sym_intern(r.env, "all"))
          : sym_intern(r.env, label.c_str());
  TeskValidationProp_ptr prop =
      TeskValidationProp_create(r.env, prop_name, comp_name, names, formula, kind);
  TeskComponent_add_validation_prop(component, prop);
  node_ptr recorded = sym_intern(r.env, ids.c_str());
  if (p != nullptr) {
    recorded = NodeMgr_find_node(node_env_node_mgr(r.env), CONS, sym_intern(r.env, p), recorded);
  }
  TeskSpec_add_validation_property(r.spec, prop, recorded, component, kind);
  HrcNode_ptr arch = arch_for(r, needs_whole_arch(r, prop));
  if (all) CheckValidationPropDumper_set_comp_consistency_check(r.writer);
  CheckValidationPropDumper_begin(r.writer);
  Tesk_CheckValidationProp_check_input_validation_prop(r.spec, arch, r.algorithm, prop, component,
                                                       r.summary, r.writer);
  return 0;
}

}  // namespace

int tesk_cmd_tesk_check_validation_prop(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, kName);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  TeskOutputMgr_ptr out = nullptr;
  CheckValidationPropDumper_ptr writer = nullptr;
  HrcNode_ptr arch = nullptr;
  int status = 0;
  const bool done = ErrorMgr_protect(errors, [&] {
    status = TeskCmdOpts_get_opts(opts, argc, argv);
    if (status == 2) return;
    if (status != 0) ErrorMgr_korvu_exit(errors, 1);
    OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
    TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
    Run r{env,
          h,
          spec,
          TeskCmdOpts_precondition_algorithm(opts, spec, nullptr),
          OptsHandler_get_bool_option_value(h, "s"),
          nullptr};
    r.whole = r.flag("w");
    TeskCmdOpts_precondition_output_fileformat(opts);
    out = TeskOutputMgr_create(env, OptsHandler_get_enum_option_value(h, "f"));
    TeskOutputMgr_set_output_filename(out, r.text("o"));
    TeskOutputMgr_begin(out);
    writer = CheckValidationPropDumper_create(env, out, OptsHandler_get_bool_option_value(h, "u"),
                                              r.whole);
    r.writer = writer;
    // The hierarchy goes when the command ends, however it ends.
    struct KeepArch {
      Run& r;
      HrcNode_ptr& arch;
      ~KeepArch() { arch = r.arch; }
    } keep{r, arch};
    if (r.text("P") != nullptr) {
      status = check_named(r);
    } else if (r.text("T") == nullptr && r.text("c") == nullptr && r.text("r") == nullptr &&
               r.text("p") == nullptr) {
      status = check_declared(r);
    } else {
      status = check_input(r);
    }
  });
  if (arch != nullptr) HrcNode_destroy_recur(arch);
  // Released before its end, the writer gives the trace plugins back.
  if (writer != nullptr) CheckValidationPropDumper_destroy(writer);
  if (out != nullptr) {
    if (done) TeskOutputMgr_end(out);
    TeskOutputMgr_destroy(out);
  }
  TeskCmdOpts_destroy(opts);
  return done ? status : 1;
}
