// The safety commands: _tesk_generate_miter (the miter of a contract model
// with mapped leaf implementations, written beside the specification),
// tesk_check_ltlspec_on_trace (properties on a stored lasso trace) and
// tesk_debug_property (a failed property explained on its trace) and
// tesk_write_anonymized_models (a copy of the specification and of its leaf
// implementations with every identifier replaced).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerAtom.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/shell/cmd/cmdGetopt.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/time/TimedTrace.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/prop/TeskProp.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/safety/TeskAnonymize.h"
#include "tesk/core/safety/TeskMiter.h"
#include "tesk/core/utils/TeskEnvUtils.h"
#include "tesk/core/safety/teskDiagProperty.h"
#include "tesk/core/teskInt.h"
#include "tesk/shell/teskCmd.h"

namespace {

// Whether a loopback text holds a number (blanks, a sign, digits) rather
// than a marker. The empty text reads as loop 0, as the converter reads it.
bool loop_names_number(const char* text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '\0') return true;
  if (*text == '+' || *text == '-') ++text;
  return std::isdigit(static_cast<unsigned char>(*text)) != 0;
}

void refuse_other_times(KorvuEnv_ptr env) {
  if (!tesk_bool_option(env, TESK_DISCRETE_TIME) && !tesk_bool_option(env, TESK_TIMED))
    Tesk_warning_or_error_message(env, 0, "ERROR: continuous time is not supported yet.\n");
  if (tesk_bool_option(env, TESK_TIMED))
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
}

// The checks on traces read the bounded operators of a timed model as step
// counts. A trace stored by a timed check stays timed when "tesk_timed" is
// unset afterwards, so the trace is asked as well as the option.
void refuse_timed_trace(KorvuEnv_ptr env, bool timed_trace) {
  if (tesk_bool_option(env, TESK_TIMED) || timed_trace)
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
}

void generate_miter(TeskCmdOpts_ptr opts, int argc, char** argv, FILE** out) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const bool abstraction = OptsHandler_get_enum_option_value(h, "a") == 0;
  const char* input = OptsHandler_get_string_option_value(h, "i");
  const char* output = OptsHandler_get_string_option_value(h, "o");
  // "-", the default, names no file: the miter then writes no copy (it
  // wrote one into a file called "-").
  if (output != nullptr && strcmp(output, "-") == 0) output = nullptr;
  const char* map_file = OptsHandler_get_string_option_value(h, "m");
  if (map_file != nullptr) {
    ErrorMgr_refuse_directory(node_env_error_mgr(env), map_file);
    FILE* f = fopen(map_file, "r");
    if (f == nullptr)
      Tesk_warning_or_error_message(env, 0, "Mapping file %s could not be opened\n", map_file);
    fclose(f);
  }
  refuse_other_times(env);
  if (map_file == nullptr) Tesk_warning_or_error_message(env, 0, "ERROR: map file not provided.\n");
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  const char* kyv =
      input != nullptr
          ? input
          : TeskCmdState_get_kyv_model(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)));
  const std::string path = kyv != nullptr ? kyv : "";
  const size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // The kyv copy is opened last, so that no refusal above leaves it empty.
  if (output != nullptr) {
    *out = fopen(output, "w");
    if (*out == nullptr)
      Tesk_warning_or_error_message(env, 0, "Error: file %s cannot be written\n", output);
  }
  TeskMiter_generate_miter(spec, prefix.c_str(), abstraction, *out, map_file);
}

}  // namespace

int Tesk_Cmd_tesk_generate_miter(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "_tesk_generate_miter");
  FILE* out = nullptr;
  const bool done =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { generate_miter(opts, argc, argv, &out); });
  if (out != nullptr) {
    // A failed run leaves no half-written copy behind.
    fclose(out);
    if (!done) remove(OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), "o"));
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}

namespace {

TeskSpec_ptr built_spec(KorvuEnv_ptr env) {
  auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  return TeskCmdState_is_tesk_built(state) ? TeskCmdState_get_tesk(state) : nullptr;
}

enum class IntText { ok, not_number, out_of_range };

// A whole decimal int, read as int options are (digits an int cannot hold
// are out of range, never cut to their low 32 bits), except that an empty
// argument names no property or trace.
IntText read_int(const char* text, int* value) {
  if (*text == '\0') return IntText::not_number;
  switch (Opts_read_int(text, value)) {
    case OPTS_INT_READ:
      return IntText::ok;
    case OPTS_INT_OUT_OF_RANGE:
      return IntText::out_of_range;
    default:
      return IntText::not_number;
  }
}

int ltlspec_usage(StreamMgr_ptr streams) {
  for (const char* line :
       {"usage: tesk_check_ltlspec_on_trace [-h] [-i] [-n <number> | -P <name> | [[-c <name>] -p "
        "\"expr\"]]]\n",
        "                                   [-l loopback] trace_number\n",
        " -h \t\tPrints the command usage\n", " -i \t\tForces the use of SMT solver\n",
        " -n <number>\tChecks only the property with the given index number\n",
        " -P <name>\tChecks only the property with the given name\n",
        " -c <name>\tComponent name to be assigned to the input formula\n",
        " -p \"expr\"\tChecks only the given formula \"expr\"\n",
        " -l <loopback>\tChecks the formula on the trace using <loopback> value\n",
        " trace_number\tThe number of the trace to performs the check\n"}) {
    StreamMgr_print_output(streams, "%s", line);
  }
  return 1;
}

int check_ltlspec_on_trace(KorvuEnv_ptr env, int argc, char** argv) {
  StreamMgr_ptr streams = node_env_streams(env);
  TeskSpec_ptr spec = built_spec(env);
  CmdGetopt opt;
  int index = -1;
  bool selected = false;
  bool use_smt = false;
  const char* formula = nullptr;
  const char* loop_text = nullptr;
  TeskComponent_ptr component = nullptr;
  for (int c = opt.next(argc, argv, "hin:P:c:p:l:"); c != EOF;
       c = opt.next(argc, argv, "hin:P:c:p:l:")) {
    switch (c) {
      case 'P':
        if (selected) return ltlspec_usage(streams);
        index = TeskPropDbAccessor_prop_parse_name(TeskPropDbAccessor_of(env), opt.arg());
        // An environment obligation's name has the subcontract's dotted name
        // inside its last atom, which no identifier reads back as: look it up
        // by its printed name, as the property list and the debugger do.
        if (index == -1 && spec != nullptr) index = tesk_cmd_get_prop_index(env, spec, opt.arg());
        if (index == -1) {
          StreamMgr_print_output(streams, "No property named \"%s\"\n", opt.arg());
          return 1;
        }
        selected = true;
        break;
      case 'n': {
        if (selected) return ltlspec_usage(streams);
        const IntText read = read_int(opt.arg(), &index);
        if (read == IntText::not_number) {
          StreamMgr_print_error(
              streams, "Error: property index \"%s\" is not a valid value (must be integer).\n",
              opt.arg());
          return 1;
        }
        // -1 is how the selection says "no property": as a number given by
        // the user it is an index like any other outside the database.
        if (read == IntText::out_of_range || index == -1) {
          int first = -1;
          int last = -1;
          ProblemDbAccessor_get_indices_range(PROBLEM_DB_ACCESSOR(TeskPropDbAccessor_of(env)),
                                              &first, &last);
          StreamMgr_print_error(
              streams,
              "Error: property index \"%s\" is not valid (must be in the range [%d,%d]).\n",
              opt.arg(), first, last);
          return 1;
        }
        if (!tesk_cmd_select_prop(env, spec, &index, nullptr, nullptr)) return 1;
        selected = true;
        break;
      }
      case 'p':
        if (selected) return ltlspec_usage(streams);
        formula = opt.arg();
        break;
      case 'c':
        if (spec == nullptr) {
          StreamMgr_print_error(streams, "A model must be read before. \n");
          return 1;
        }
        component = TeskSpec_get_component(spec, sym_intern(env, opt.arg()));
        if (component == nullptr) {
          StreamMgr_print_error(
              streams,
              "Error: The specified component '%s' does not belong to the tesk specification\n",
              opt.arg());
          return 1;
        }
        break;
      case 'i':
        use_smt = true;
        break;
      case 'l':
        loop_text = opt.arg();
        break;
      default:
        return ltlspec_usage(streams);
    }
  }
  if (spec == nullptr) {
    StreamMgr_print_error(streams, "A model must be read before. \n");
    return 1;
  }
  use_smt = use_smt || TeskSpec_is_quendle_required(spec);
  auto* traces = trace_env_trace_mgr(env);
  const int count = TraceMgr_get_size(traces);
  if (count == 0) {
    StreamMgr_print_error(streams, "There are no traces currently available.\n");
    return 1;
  }
  if (opt.index() >= argc) {
    StreamMgr_print_error(streams, "No trace number was provided. \n");
    return 1;
  }
  const char* word = argv[opt.index()];
  int number = 0;
  const IntText read = read_int(word, &number);
  if (read == IntText::not_number) {
    StreamMgr_print_error(
        streams,
        "Error: \"%s\" is not a valid value for trace number (must be a positive integer).\n",
        word);
    return 1;
  }
  if (read == IntText::out_of_range || number < 1 || number > count) {
    StreamMgr_print_error(streams,
                          "Error: \"%s\" is not a valid trace number. Acceptable range is 1..%d.\n",
                          word, count);
    return 1;
  }
  Trace_ptr trace = TraceMgr_get_trace_at_index(traces, number - 1);
  if (!Trace_has_loopback(trace)) {
    StreamMgr_print_error(
        streams, "Error: The trace \"%d\" is finite and cannot satisfy any LTL formula.\n", number);
    return 1;
  }
  int loopback = 0;
  if (loop_text != nullptr) {
    int outcome = 0;
    loopback = Bmc_Utils_ConvertLoopFromString(loop_text, &outcome);
    // The check runs on one loop of the trace: the markers for every loop
    // and for no loop name none (their values are no loop numbers to show).
    if (outcome != BMC_OUTCOME_SUCCESS || !loop_names_number(loop_text)) {
      ErrorMgr_error_invalid_number(node_env_error_mgr(env), loop_text);
      return 1;
    }
    // A negative value is a loopback no trace has, not one counted from
    // the trace's end.
    if (!Trace_validate_loopback(trace, loopback)) {
      StreamMgr_print_error(streams, "Error: loopback \"%d\" is not valid on trace \"%d\".\n",
                            loopback, number);
      Trace_print_loopbacks(trace, StreamMgr_get_error_ostream(streams));
      return 1;
    }
  } else {
    loopback = Trace_get_first_loopback_from(trace, nullptr);
    StreamMgr_print_output(streams,
                           "Warning: no loopback was selected for the check on trace \"%d\". \nBy "
                           "default, the first loopback found on trace \"%d\" is selected, "
                           "loopback = \"%d\". \n",
                           number, number, loopback);
  }
  if (formula != nullptr) {
    // The text was read from the option, not from a line of a file.
    const ErrorMgrSubjectScope subject("in the formula given with -p");
    index = TeskSpec_add_trace_property(spec, formula, component);
    if (index == -1) return 1;
    selected = true;
  }
  refuse_timed_trace(env, TimedTrace_is_timed(trace));
  tesk_cmd_refuse_other_time_domain(env, false);
  if (!selected) {
    StreamMgr_print_error(streams,
                          "No formula was provided. \nBy default, all contracts in the kyv file "
                          "will be checked on the trace. \n");
    return teskDiagProperty_check_spec_on_trace(spec, trace, loopback, use_smt);
  }
  TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(TeskPropDbAccessor_of(env), index);
  if (p == nullptr || Prop_get_type(TeskProp_get_prop(p)) != Prop_Ltl) {
    StreamMgr_print_output(streams, "Specified spec is not LTL\n");
    return 1;
  }
  return teskDiagProperty_check_formula_on_trace(spec, index, trace, loopback, use_smt);
}

}  // namespace

int tesk_cmd_tesk_check_ltlspec_on_trace(KorvuEnv_ptr env, int argc, char** argv) {
  const int status = check_ltlspec_on_trace(env, argc, argv);
  StreamMgr_flush_streams(node_env_streams(env));
  return status;
}

int tesk_cmd_tesk_debug_property(KorvuEnv_ptr env, int argc, char** argv) {
  return tesk_cmd_run_on_properties(
      env, argc, argv, "tesk_debug_property", [&](OptsHandler_ptr h, TeskSpec_ptr spec) {
        StreamMgr_ptr streams = node_env_streams(env);
        const char* name = OptsHandler_get_string_option_value(h, "P");
        int index = OptsHandler_get_int_option_value(h, "n");
        const bool quiet = OptsHandler_get_bool_option_value(h, "s");
        TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(env);
        if (!tesk_cmd_select_prop(env, spec, &index, name, "Error: no property named '%s'\n"))
          return 1;
        if (index != -1) {
          TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, index);
          const unsigned category = TeskProp_get_category_prop(p);
          const bool needs_not_ok =
              category == TESK_PROP_ENTAILMENT || category == TESK_PROP_PROOF_OBLIGATION;
          const bool needs_ok = category == TESK_PROP_CONSISTENCY ||
                                category == TESK_PROP_POSSIBILITY ||
                                category == TESK_PROP_ASSUMPTION || category == TESK_PROP_GUARANTEE;
          const unsigned wanted = needs_not_ok ? TESK_PROP_NOT_OK : TESK_PROP_OK;
          if ((!needs_not_ok && !needs_ok) || TeskProp_get_status(p) != wanted) {
            const char* what = needs_not_ok ? "NOT OK" : "OK";
            if (name != nullptr) {
              StreamMgr_print_error(
                  streams, "Error: the status of property named '%s' is different to %s. \n", name,
                  what);
            } else {
              StreamMgr_print_error(streams,
                                    "Error: the status of property '%d' is different to %s. \n",
                                    index, what);
            }
            return 1;
          }
        }
        // Timed traces cannot be checked yet; with nothing to debug the
        // command has nothing to refuse.
        if (teskDiagProperty_debugs_any(spec, index)) {
          refuse_timed_trace(env, teskDiagProperty_debug_reads_timed_trace(spec, index));
        }
        tesk_cmd_refuse_other_time_domain(env, false);
        return teskDiagProperty_debug_prop(spec, index, quiet);
      });
}

namespace {

// Files opened by the command, closed whatever way it ends; a map nobody
// asked for is removed.
struct AnonymizationFiles {
  FILE* map = nullptr;
  FILE* kyv = nullptr;
  std::string temporary;
  ~AnonymizationFiles() {
    if (map != nullptr) fclose(map);
    if (kyv != nullptr) fclose(kyv);
    if (!temporary.empty()) remove(temporary.c_str());
  }
};

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// One implementation written with its identifiers mapped, in a second
// environment whose anonymizer reads the map file first and writes it back
// grown by the implementation's own identifiers.
void anonymize_implementation(KorvuEnv_ptr env, const std::string& file, const std::string& out,
                              FILE* map) {
  KorvuEnv_ptr sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
  NodeAnonymizerBase_ptr anonymizer = nullptr;
  FILE* target = nullptr;
  bool opened = true;
  const bool done = ErrorMgr_protect(node_env_error_mgr(sub), [&] {
    if (TeskImplementation_compile_flatten_input_model(sub, file.c_str(), nullptr) != 0 ||
        TeskImplementation_build_smv_model(sub, nullptr, TESK_ALGO_AUTO) != 0) {
      ErrorMgr_korvu_exit(node_env_error_mgr(sub), 1);
    }
    auto* st = compile_env_symb_table(sub);
    auto* fh = compile_env_flat_hierarchy(sub);
    target = fopen(out.c_str(), "w");
    if (target == nullptr) {
      opened = false;
      return;
    }
    anonymizer = NODE_ANONYMIZER_BASE(NodeAnonymizerAtom_create(sub, "y", 1000));
    rewind(map);
    NodeAnonymizerBase_read_map_from_stream(anonymizer, map);
    array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
    Compile_WriteObfuscatedFlattenModel(sub, target, st, layers, "MODULE main", fh, false, true,
                                        anonymizer);
    rewind(map);
    NodeAnonymizerBase_print_map(anonymizer, map);
    fflush(map);
  });
  if (target != nullptr) fclose(target);
  if (anonymizer != nullptr) NodeAnonymizerBase_destroy(anonymizer);
  TeskEnvUtils_destroy_env_for_impl(sub);
  if (!opened)
    Tesk_warning_or_error_message(env, 0, "SMV file %s could not be opened\n", out.c_str());
  if (!done) {
    remove(out.c_str());
    Tesk_warning_or_error_message(env, 0, "Error: unable to read smv file %s\n", file.c_str());
  }
}

void write_anonymized_models(TeskCmdOpts_ptr opts, int argc, char** argv) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
  if (cmp_struct_get_read_model(Compile_get_state(env)) != 0) {
    StreamMgr_print_error(
        streams,
        "Error: an SMV model has been read.\nIssue reset in order to use the tesk "
        "features\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const char* input = OptsHandler_get_string_option_value(h, "i");
  const char* impl_map = OptsHandler_get_string_option_value(h, "m");
  const char* dump = OptsHandler_get_string_option_value(h, "d");
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  if (tesk_bool_option(env, TESK_TIMED))
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
  const std::string map_name = dump != nullptr ? dump : "__tmp__.csv";
  AnonymizationFiles files;
  files.map = fopen(map_name.c_str(), "w+");
  if (dump == nullptr && files.map != nullptr) files.temporary = map_name;
  if (files.map == nullptr)
    Tesk_warning_or_error_message(env, 0, "Error: file %s cannot be written\n", map_name.c_str());
  auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  const char* kyv =
      TeskCmdState_is_tesk_built(state) && TeskCmdState_get_kyv_model(state) != nullptr
          ? TeskCmdState_get_kyv_model(state)
          : input;
  const std::string anonymous = base_name(kyv != nullptr ? kyv : "stdin") + "_anonymous.kyv";
  files.kyv = fopen(anonymous.c_str(), "w");
  if (files.kyv == nullptr) {
    Tesk_warning_or_error_message(env, 0, "Anonymization KYV file %s could not be opened\n",
                                  anonymous.c_str());
  }
  auto* anonymizer = NODE_ANONYMIZER_BASE(NodeAnonymizerAtom_create(env, nullptr, 1000));
  std::vector<std::pair<std::string, std::string>> written;
  try {
    TeskSpec_ptr copy = Tesk_Anonymize_spec(spec, anonymizer);
    TeskSpec_print(copy, files.kyv);
    TeskSpec_destroy(copy);
    NodeAnonymizerBase_print_map(anonymizer, files.map);
    fflush(files.map);
    if (impl_map != nullptr) {
      hash_ptr map =
          Tesk_read_component_impl_file_named(spec, impl_map, "Map file %s could not be opened\n");
      try {
        // The implementation files are named by the anonymized names of
        // their components. The system component keeps its name in the
        // specification, so that its anonymized name is made only here:
        // the map written must hold it too. (Hybrid time refuses the
        // implementations below, and writes none.)
        const uint64_t known = NodeAnonymizerBase_get_map_size(anonymizer);
        if (TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_HYBRID) {
          for (node_ptr component : Tesk_component_impl_map_keys(spec, map))
            NodeAnonymizerBase_map_expr(anonymizer, component);
        }
        if (NodeAnonymizerBase_get_map_size(anonymizer) != known) {
          rewind(files.map);
          NodeAnonymizerBase_print_map(anonymizer, files.map);
        }
        for (node_ptr component : Tesk_component_impl_map_keys(spec, map)) {
          const std::string file =
              UStringMgr_get_string_text(reinterpret_cast<string_ptr>(find_assoc(map, component)));
          char* name = sprint_node(node_env_wff_printer(env),
                                   NodeAnonymizerBase_map_expr(anonymizer, component));
          const std::string out = std::string(name) + ".smv";
          FREE(name);
          // In hybrid time the implementation is read by the hybrid layer,
          // which makes no flat model for the writer to anonymize.
          if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID)
            Tesk_warning_or_error_message(env, 0, "ERROR: continuous time is not supported yet.\n");
          anonymize_implementation(env, file, out, files.map);
          written.emplace_back(file, out);
        }
      } catch (...) {
        free_assoc(map);
        throw;
      }
      free_assoc(map);
    }
  } catch (...) {
    NodeAnonymizerBase_destroy(anonymizer);
    throw;
  }
  NodeAnonymizerBase_destroy(anonymizer);
  StreamMgr_print_output(streams, "As requested, the following files have been printed:\n");
  StreamMgr_print_output(streams, "The anonymized kyv model has been printed to: %s\n",
                         anonymous.c_str());
  if (impl_map != nullptr) {
    StreamMgr_print_output(streams, "The anonymized smv model(s) has (have) been printed to:\n");
    for (const auto& [file, out] : written) {
      StreamMgr_print_output(streams, "Original model: %s\n", file.c_str());
      StreamMgr_print_output(streams, "Anonymous model: %s\n", out.c_str());
    }
  }
  if (dump != nullptr) {
    StreamMgr_print_output(streams, "The anonymization map has been printed to: %s\n", dump);
  }
}

}  // namespace

int tesk_cmd_tesk_write_anononymized_models(KorvuEnv_ptr env, int argc, char** argv) {
  // The PSL translation starts with empty memo tables for this work.
  SugarKorvu_Quit(env);
  SugarKorvu_Init(env);
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_write_anonymized_models");
  const bool done =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { write_anonymized_models(opts, argc, argv); });
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}
