// The steps the contract tool's commands share: reading and compiling the
// specification into the command state, and the usage of tesk_show_traces.
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/shell/cmd/cmd.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tabri/core/hasdel/hasdelCmd.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/prob/prop/Prop.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskParamSyntacticCheck.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/teskInt.h"
#include "tesk/shell/teskCmd.h"

namespace {

const char* text_option(TeskCmdOpts_ptr opts, const char* name) {
  return OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), name);
}

// partial: the model is instantiated and compiled partially only.
void store_built(KorvuEnv_ptr env, TeskSpec_ptr spec, bool partial) {
  // The specification and its two flags change together. A partial flag left over from an earlier
  // model would make tesk_cmd_built_tesk complete a finished model, or hand out a partial one as
  // finished.
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  TeskCmdState_replace_tesk(state, spec);
  TeskCmdState_set_is_tesk_built(state, true);
  TeskCmdState_set_is_tesk_partial(state, partial);
}

void warn_unused(KorvuEnv_ptr env, const char* source, Set_t unused) {
  // Returning on an empty set also keeps source out of the message when it is null, as it is when
  // the command was given no assignments.
  if (Set_IsEmpty(unused)) return;
  Tesk_warning_or_error_message(env, 1, "Warning: some parameters in file %s were not used:\n",
                                source);
  for (Set_Iterator_t it = Set_GetFirstIter(unused); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    Tesk_warning_or_error_message(env, 1, "parameter '%N' was not setted\n",
                                  static_cast<node_ptr>(Set_GetMember(unused, it)));
  }
}

}  // namespace

// Null is passed on when the command does not have the letter -i, and the scope then changes
// nothing.
TeskCmdSpecFileScope::TeskCmdSpecFileScope(TeskCmdOpts_ptr opts)
    : TeskCmdSpecFileScope(TeskCmdOpts_get_env(opts),
                           TeskCmdOpts_has_letter(opts, 'i') ? text_option(opts, "i") : nullptr) {}

TeskCmdSpecFileScope::TeskCmdSpecFileScope(KorvuEnv_ptr env, const char* file) {
  // options_ stays unset for a null file, and the destructor takes that as the sign that there is
  // nothing to put back.
  if (file == nullptr) return;
  options_ = node_env_options(env);
  const char* old = get_input_file(options_);
  // An option that was unset is told apart from one holding an empty name, since saved_ would be
  // the empty string for both.
  had_value_ = old != nullptr;
  if (had_value_) saved_ = old;
  // The option's copy is taken before the file's name replaces it.
  set_input_file(options_, std::string(file).c_str());
}

// Puts back exactly what the constructor found: the saved name, or the unset state through
// reset_input_file. Scopes can therefore be nested, as long as the inner one ends first.
TeskCmdSpecFileScope::~TeskCmdSpecFileScope() {
  if (options_ == nullptr) return;
  if (had_value_) {
    set_input_file(options_, saved_.c_str());
  } else {
    reset_input_file(options_);
  }
}

// The tree comes from the -p assertion where the command gives -p that meaning and it has a value,
// otherwise from the specification file. A parse failure on either way leaves through
// ErrorMgr_korvu_exit, so a caller that gets control back has a parsed tree.
node_ptr tesk_cmd_parse_kyv_model(TeskCmdOpts_ptr opts, bool read_anew) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  node_ptr tree = nullptr;
  // The rule is tested, not just the letter, because -p differs between commands: here its text is
  // an assertion, while instantiation_assignments reads it as parameter assignments.
  if (TeskCmdOpts_letter_has_rule(opts, 'p', TESK_RULE_ASSERTION)) {
    TeskCmdOpts_precondition_kyv_string(opts);
    const char* assertion = text_option(opts, "p");
    if (assertion != nullptr) {
      if (TeskParser_ReadKYVFromString(env, assertion, true, &tree) != 0) {
        ErrorMgr_korvu_exit(errors, 1);
      }
      Tesk_warning_or_error_message(env, 1,
                                    "warning: the assertion is checked only for compliance to the "
                                    "language, no type or identifiers checking is performed\n");
      return tree;
    }
  }
  const char* file = nullptr;
  if (TeskCmdOpts_has_letter(opts, 'i')) {
    // tesk_cmd_instantiate_tesk can ask for a fresh read, since it replaces a specification
    // already built. tesk_cmd_get_or_build_tesk leaves the argument out, as it comes here only
    // when nothing is built.
    if (read_anew) {
      TeskCmdOpts_precondition_kyv_read_anew(opts);
    } else {
      TeskCmdOpts_precondition_kyv(opts);
    }
    file = text_option(opts, "i");
  }
  if (TeskParser_ReadKYVFromFile(env, file, false, &tree) != 0) ErrorMgr_korvu_exit(errors, 1);
  // Recorded only after the file has parsed, so a failed read keeps the earlier name. The script
  // command names this file in its scripts, and tesk_cmd_built_tesk reports the deferred checks on
  // it. An assertion from -p returns above and records nothing.
  TeskCmdState_set_kyv_model(TeskPkg_cmd_state(env), file);
  return tree;
}

// Builds the complete model in one go. It is normalized before it is stored, so later commands
// find the normalized form, and it is marked as not partial, so tesk_cmd_built_tesk returns it as
// it stands. The command state owns it from then on; the caller must not destroy it.
TeskSpec_ptr tesk_cmd_compile_tesk(TeskCmdOpts_ptr opts, node_ptr tree) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  TeskSpec_ptr spec = TeskCompile_compile(TeskSpec_create(env), tree);
  if (spec == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  TeskSpec_normalize(spec);
  store_built(env, spec, false);
  return spec;
}

namespace {

// The assignments the command instantiates with: the -I file or the -p
// text where those letters name the assignments used, none elsewhere.
TeskParamFileHandler_ptr instantiation_assignments(TeskCmdOpts_ptr opts, const char** source) {
  *source = nullptr;
  // The file is asked for first, so with both -I and -p set the text of -p is not read. The file
  // name or the text stays in *source for the warning about unused parameters.
  if (TeskCmdOpts_letter_has_rule(opts, 'I', TESK_RULE_ASSIGNMENTS)) {
    if ((*source = text_option(opts, "I")) != nullptr) {
      return tesk_cmd_parse_param_assignment_file(opts);
    }
    if ((*source = text_option(opts, "p")) != nullptr) {
      return tesk_cmd_parse_param_assignment_from_string(opts);
    }
  }
  return TeskParamFileHandler_create(TeskCmdOpts_get_env(opts), nullptr);
}

// Runs work; when it ends the command, cleanup runs first.
template <typename Work, typename Cleanup>
void or_cleanup(ErrorMgr_ptr errors, Work&& work, Cleanup&& cleanup) {
  // Protecting the work stops the error here long enough for the cleanup to run; the exit below
  // then passes the failure on to the command's own protected block. When the work succeeds the
  // cleanup is skipped and everything stays with the caller.
  if (ErrorMgr_protect(errors, work)) return;
  cleanup();
  ErrorMgr_korvu_exit(errors, 1);
}

}  // namespace

// Leaves a partial specification in the command state; tesk_cmd_built_tesk completes it when a
// later command asks for it. The instantiator returned is the caller's to destroy and no longer
// holds the specification, which has to be taken from the command state.
TeskInstantiator_ptr tesk_cmd_instantiate_tesk(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const char* source = nullptr;
  TeskParamFileHandler_ptr handler = instantiation_assignments(opts, &source);
  // Opened after the assignments were read, which use a scope of their own, and kept until the
  // function returns, so that errors from the parse, the checks and the instantiation are reported
  // on the -i file.
  const TeskCmdSpecFileScope named(opts);
  // An instantiation replaces the built specification by the one it reads
  // (tesk_check_syntax refuses a built one on its own).
  const bool read_anew = !TeskCmdOpts_letter_has_rule(opts, 'i', TESK_RULE_FRESH_MODEL);
  node_ptr tree = nullptr;
  // Each cleanup in this function frees what is owned at its step: the handler alone during the
  // parse, the handler and the specification during the checks, the specification alone during the
  // instantiation, and the instantiator once it exists.
  or_cleanup(
      errors, [&] { tree = tesk_cmd_parse_kyv_model(opts, read_anew); },
      [&] { TeskParamFileHandler_destroy(handler); });
  TeskSpec_ptr spec = TeskCompile_compile_partial(TeskSpec_create(env), tree);
  if (spec == nullptr) {
    TeskParamFileHandler_destroy(handler);
    ErrorMgr_korvu_exit(errors, 1);
  }
  or_cleanup(
      errors,
      [&] {
        TeskSyntacticCheck_param_file_instantiation(spec, handler);
        TeskSyntacticCheck_param_connection_direction(spec);
      },
      [&] {
        TeskParamFileHandler_destroy(handler);
        TeskSpec_destroy(spec);
      });
  // On an error the instantiator has gone with the handler; the contract
  // model is left here.
  TeskInstantiator_ptr instantiator = nullptr;
  or_cleanup(
      errors, [&] { instantiator = Tesk_Instantiate(spec, handler); },
      [&] { TeskSpec_destroy(spec); });
  // The model kept, and the one written, must read back. A type that the
  // configuration leaves unused and without values is no part of the
  // instance. Only the instances show which component types a parametric
  // array puts under an asynchronous refinement; the compilation of the
  // written model would refuse a type under both kinds.
  or_cleanup(
      errors,
      [&] {
        TeskInstantiator_remove_unreached_types(instantiator);
        TeskSyntacticCheck_check_sync_async_refinement(spec);
      },
      [&] { TeskInstantiator_destroy(instantiator); });
  // The command state owns the contract model from now on.
  spec = TeskInstantiator_get_tesk_spec(instantiator);
  // Clearing the pointer completes the hand-over: destroying the instantiator, as the last cleanup
  // does, then leaves the stored model alone. The specification must be fetched before this line,
  // or it could no longer be reached.
  TeskInstantiator_set_tesk_spec(instantiator, nullptr);
  TeskSpec_normalize(spec);
  store_built(env, spec, true);
  // The set is released on both ways out. The model is already stored at this point, so an error
  // while warning does not take it back.
  Set_t unused = TeskParamFileHandler_get_unused_params(handler);
  or_cleanup(
      errors, [&] { warn_unused(env, source, unused); },
      [&] {
        Set_ReleaseSet(unused);
        TeskInstantiator_destroy(instantiator);
      });
  Set_ReleaseSet(unused);
  return instantiator;
}

int tesk_cmd_parse_and_set_time_port(KorvuEnv_ptr env, TeskSpec_ptr spec, OptsHandler_ptr options) {
  // The registration test stands first so that -a is not read in a command that has no such
  // option. The time port matters only for this algorithm with the discrete time option on;
  // otherwise 0 is returned and nothing is set.
  if (!OptsHandler_is_option_registered(options, "a") ||
      OptsHandler_get_enum_option_value(options, "a") != TESK_ALGO_KZENO ||
      !tesk_bool_option(env, TESK_DISCRETE_TIME)) {
    return 0;
  }
  const char* text = OptsHandler_get_string_option_value(options, "t");
  // Without -t there is nothing to parse; the algorithm's precondition
  // reports the missing option.
  if (text == nullptr) return 0;
  node_ptr name = HasdelCmd_parse_time_var(env, text);
  if (name == nullptr) return 1;
  node_ptr resolved = nullptr;
  // The name has to pass the check against the symbol table of each component. The first refusal
  // returns 1 before the specification is touched.
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    SymbTable_ptr st = TeskComponent_get_symb_table(TESK_COMPONENT(Oiter_element(it)));
    resolved = TeskSymbTable_resolve_symbol(st, name, nullptr);
    if (!hasdel_check_time_var(env, st, resolved)) return 1;
  }
  TeskSpec_set_time_port(spec, resolved);
  return 0;
}

void tesk_cmd_print_instantiation_func(TeskInstantiator_ptr instantiator, const char* prefix,
                                       int number) {
  // The instantiator must still hold its specification here, unlike the one
  // tesk_cmd_instantiate_tesk returns.
  KorvuEnv_ptr env = node_env_of(instantiator);
  // As for one instantiation: no instance is written that its compilation
  // would refuse.
  TeskSyntacticCheck_check_sync_async_refinement(TeskInstantiator_get_tesk_spec(instantiator));
  char kyv[1024];
  char csv[1024];
  // The instance and the assignments that made it share their number: prefix "inst" and number 2
  // give inst_2.kyv and inst_2.csv.
  snprintf(kyv, sizeof(kyv), "%s_%d.kyv", prefix, number);
  snprintf(csv, sizeof(csv), "%s_%d.csv", prefix, number);
  // Both files are opened before anything is written to either. The lines below use the handles
  // without another test, so they rely on the error message ending the command; that is also why
  // the first file is closed before the second error is reported.
  FILE* kyv_file = Cmd_FileOpen(env, kyv, "w", nullptr, 1);
  if (kyv_file == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: could not write in file %s\n", kyv);
  }
  FILE* csv_file = Cmd_FileOpen(env, csv, "w", nullptr, 1);
  if (csv_file == nullptr) {
    fclose(kyv_file);
    Tesk_warning_or_error_message(env, 0, "Error: could not write in file %s\n", csv);
  }
  TeskSpec_print(TeskInstantiator_get_tesk_spec(instantiator), kyv_file);
  TeskParamFileHandler_print_assignments(TeskInstantiator_get_param_file_handler(instantiator),
                                         csv_file);
  fclose(kyv_file);
  fclose(csv_file);
}

namespace {

// The handler over the assignments read, or the error naming the source.
TeskParamFileHandler_ptr assignments_handler(TeskCmdOpts_ptr opts, int failed, node_ptr tree,
                                             const char* source) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  // The tree is used only after a successful read. A failed read and a tree that yields no handler
  // end in the same error, which shows the file name for -I and the assignment text itself for -p.
  TeskParamFileHandler_ptr handler =
      failed != 0 ? nullptr : TeskParamFileHandler_create_from_cons(env, tesk_normalize(env, tree));
  if (handler == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error: unable to read properly %s file.\n", source);
  }
  return handler;
}

}  // namespace

TeskParamFileHandler_ptr tesk_cmd_parse_param_assignment_file(TeskCmdOpts_ptr opts) {
  const char* file = text_option(opts, "I");
  node_ptr tree = nullptr;
  int failed = 1;
  {
    // The scanner's errors name the file they read: the assignments, not
    // the specification read after them (nor standard input).
    const TeskCmdSpecFileScope named(TeskCmdOpts_get_env(opts), file);
    failed = TeskParser_ReadParamAssignmentFromFile(TeskCmdOpts_get_env(opts), file, &tree);
  }
  // The scope has ended by now and the input file option has its earlier value again, so the
  // file's name is passed along for the error message.
  return assignments_handler(opts, failed, tree, file);
}

TeskParamFileHandler_ptr tesk_cmd_parse_param_assignment_from_string(TeskCmdOpts_ptr opts) {
  const char* text = text_option(opts, "p");
  node_ptr tree = nullptr;
  const int failed =
      TeskParser_ReadParamAssignmentsFromString(TeskCmdOpts_get_env(opts), text, &tree);
  return assignments_handler(opts, failed, tree, text);
}

// Ends the command when something kept was built over another time domain than the one now set,
// and otherwise returns silently. With param the result of the parametric refinement counts as
// well.
void tesk_cmd_refuse_other_time_domain(KorvuEnv_ptr env, bool param) {
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  // Reading the model refuses the two time options set together; set after
  // the read, they refuse what it left as well.
  if ((TeskCmdState_is_tesk_built(state) && TeskCmdState_get_tesk(state) != nullptr) ||
      TeskCmdState_get_refinement(state) != nullptr ||
      (param && TeskCmdState_get_param_refinement(state) != nullptr)) {
    TeskSyntacticCheck_check_time_options(env);
  }
  // -1 means that nothing kept conflicts with the time now set. Any other value is the domain it
  // was built over, named in the message beside the current one.
  const int built = TeskCmdState_other_time_domain(state, param);
  if (built == -1) return;
  Tesk_warning_or_error_message(env, 0,
                                "Error: the tesk specification was built over %s time, but %s "
                                "time is now set.\nIssue reset in order to build it again over "
                                "the time now set\n",
                                TeskTimeDomain_name(built),
                                TeskTimeDomain_name(TeskTimeDomain_get_time_domain(env)));
}

void tesk_cmd_warn_stored_result(KorvuEnv_ptr env, bool changed, const char* check,
                                 const char* options) {
  // The caller decides whether the options differ from those of the stored check. This is a
  // warning, so the command goes on and shows the stored result.
  if (!changed) return;
  Tesk_warning_or_error_message(
      env, 1,
      "Warning: showing the stored result of the %s; the options %s are not applied (reset to "
      "check again).\n",
      check, options);
}

TeskSpec_ptr tesk_cmd_built_tesk(KorvuEnv_ptr env) {
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  // Null tells the caller that nothing is built; it is not an error here. The time domain is
  // compared before a partial model is completed, so that no model is completed under a domain
  // other than its own.
  if (!TeskCmdState_is_tesk_built(state)) return nullptr;
  tesk_cmd_refuse_other_time_domain(env, false);
  TeskSpec_ptr spec = TeskCmdState_get_tesk(state);
  if (!TeskCmdState_is_tesk_partial(state)) return spec;
  // The checks deferred to here report on the specification's file.
  const TeskCmdSpecFileScope named(env, TeskCmdState_get_kyv_model(state));
  if (!TeskCompile_complete_instantiated(spec)) {
    // A model completed halfway cannot be completed again: the next
    // command reads its specification afresh.
    TeskPkg_state_env_reset(env);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // Cleared only after the completion succeeded, so the work is done once: the next call returns
  // at the test of this flag.
  TeskCmdState_set_is_tesk_partial(state, false);
  return spec;
}

TeskSpec_ptr tesk_cmd_get_or_build_tesk(TeskCmdOpts_ptr opts) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  // A result kept beside a model not yet built counts too.
  tesk_cmd_refuse_other_time_domain(env, false);
  if (TeskCmdState_is_tesk_built(state)) {
    // With a model already built -i is not read again: the options are checked and the stored
    // specification is returned, completed first if it was partial.
    TeskCmdOpts_precondition_kyv(opts);
    return tesk_cmd_built_tesk(env);
  }
  // The scope lasts through the compilation as well as the parse, so errors from both are reported
  // on the -i file.
  const TeskCmdSpecFileScope named(opts);
  return tesk_cmd_compile_tesk(opts, tesk_cmd_parse_kyv_model(opts));
}

// Returns the index of the property with this name, or -1. Names are compared as printed text, so
// the caller's spelling must match what the printer writes, and of two properties with equal names
// the lower index wins.
int tesk_cmd_get_prop_index(KorvuEnv_ptr env, TeskSpec_ptr spec, const char* name) {
  std::string sought = name;
  // A name that belongs to a validation property is replaced by that property's printed global
  // identifier, and the search below looks for this instead.
  TeskValidationProp_ptr validation = TeskSpec_get_first_validation_prop(spec, name);
  if (validation != nullptr) {
    char* global =
        sprint_node(node_env_wff_printer(env), TeskValidationProp_get_global_id(validation, env));
    sought = global;
    FREE(global);
  }
  ProblemDbAccessor_ptr properties = PROBLEM_DB_ACCESSOR(TeskPropDbAccessor_of(env));
  int first = -1;
  int last = -1;
  ProblemDbAccessor_get_indices_range(properties, &first, &last);
  // Both bounds start at -1, so if the range is left unset the test index >= 0 fails at once and
  // the result is -1. With a range from 0 to 2 the indices 0, 1 and 2 are tried, and those no
  // longer valid are skipped.
  for (int index = first; index >= 0 && index <= last; ++index) {
    if (!ProblemDbAccessor_is_index_valid(properties, index)) continue;
    TeskProp_ptr prop = TESK_PROP(ProblemDbAccessor_get_problem_at_index(properties, index));
    node_ptr prop_name = Prop_get_name(TeskProp_get_prop(prop));
    if (prop_name == nullptr) continue;
    char* printed = sprint_node(node_env_wff_printer(env), prop_name);
    // The result is kept in a variable so that the printed text can be freed before returning, on
    // a match as well as on a miss.
    const bool found = sought == printed;
    FREE(printed);
    if (found) return index;
  }
  return -1;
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
  // The text is passed as an argument of "%s" and not as the format, so a percent sign in a help
  // line would be printed as it stands.
  for (const char* line : lines) StreamMgr_print_output(streams, "%s", line);
}
