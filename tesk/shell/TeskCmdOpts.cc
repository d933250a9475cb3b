#include "tesk/shell/TeskCmdOpts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/shell/cmd/cmd.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"

struct TeskCmdOpts_TAG {
  KorvuEnv_ptr env;
  OptsHandler_ptr options;
  const char* name;
  char* letters;
  const char* usage;
};

namespace {

const Opts_EnumRec miter_algorithms[] = {{"mod_abs", 0}, {"auto", 3}};
const Opts_EnumRec fault_tree_hybrid_algorithms[] = {
    {"auto", TESK_ALGO_AUTO}, {"bdd", TESK_ALGO_BDD}, {"bmc", TESK_ALGO_BMC}};
const Opts_EnumRec fault_tree_algorithms[] = {{"auto", TESK_ALGO_AUTO},
                                              {"bdd", TESK_ALGO_BDD},
                                              {"bmc", TESK_ALGO_BMC},
                                              {"ic3", TESK_ALGO_IC3}};
// In hybrid time "ic3" runs the engine that "kzeno" names elsewhere.
const Opts_EnumRec hybrid_algorithms[] = {{"auto", TESK_ALGO_AUTO},
                                          {"bdd", TESK_ALGO_BDD},
                                          {"bmc", TESK_ALGO_BMC},
                                          {"ic3", TESK_ALGO_KZENO}};
const Opts_EnumRec algorithms[] = {{"auto", TESK_ALGO_AUTO},
                                   {"bdd", TESK_ALGO_BDD},
                                   {"bmc", TESK_ALGO_BMC},
                                   {"ic3", TESK_ALGO_IC3},
                                   {"kzeno", TESK_ALGO_KZENO}};
const Opts_EnumRec formats[] = {
    {"xml", TESK_OUTPUT_XML}, {"text", TESK_OUTPUT_TEXT}, {"xml_no_text", TESK_OUTPUT_XML_NO_TEXT}};
const Opts_EnumRec leaf_checks[] = {{"full", TESK_LEAF_CHECK_FULL},
                                    {"implementation", TESK_LEAF_CHECK_IMPLEMENTATION},
                                    {"none", TESK_LEAF_CHECK_NONE},
                                    {"receptiveness", TESK_LEAF_CHECK_RECEPTIVENESS}};

template <size_t N>
constexpr int count(const Opts_EnumRec (&)[N]) {
  return static_cast<int>(N);
}

bool is(const TeskCmdOpts_ptr self, const char* command) {
  return strcmp(self->name, command) == 0;
}

// The commands whose letter s is a flag rather than a file.
bool s_is_flag(const TeskCmdOpts_ptr self) {
  static const char* const commands[] = {"tesk_show_property",
                                         "tesk_check_refinement",
                                         "tesk_tighten_contract_refinement",
                                         "_tesk_generate_tighten_script",
                                         "tesk_check_validation_prop",
                                         "tesk_debug_property",
                                         "tesk_check_param_refinement"};
  for (const char* command : commands) {
    if (is(self, command)) return true;
  }
  return false;
}

bool is_instantiation(const TeskCmdOpts_ptr self) {
  return is(self, "tesk_instantiate_parametric_arch") ||
         is(self, "tesk_instantiate_automatically_arch");
}

std::string key(char letter) {
  return std::string(1, letter);
}

void register_algorithm(TeskCmdOpts_ptr self) {
  OptsHandler_ptr h = self->options;
  const bool hybrid = TeskTimeDomain_get_time_domain(self->env) == TESK_TIME_DOMAIN_HYBRID;
  if (is(self, "tesk_show_property")) {
    OptsHandler_register_bool_option(h, "a", false, true);
  } else if (is(self, "tesk_print_system_implementation")) {
    // There -a is the deprecated spelling of -m.
    OptsHandler_register_generic_option(h, "m", nullptr, true);
  } else if (is(self, "_tesk_generate_miter")) {
    OptsHandler_register_enum_option(h, "a", "auto", miter_algorithms, count(miter_algorithms),
                                     true);
  } else if (is(self, "tesk_compute_fault_tree")) {
    if (hybrid) {
      OptsHandler_register_enum_option(h, "a", "auto", fault_tree_hybrid_algorithms,
                                       count(fault_tree_hybrid_algorithms), true);
    } else {
      OptsHandler_register_enum_option(h, "a", "auto", fault_tree_algorithms,
                                       count(fault_tree_algorithms), true);
    }
  } else if (hybrid) {
    OptsHandler_register_enum_option(h, "a", "auto", hybrid_algorithms, count(hybrid_algorithms),
                                     true);
  } else {
    OptsHandler_register_enum_option(h, "a", "auto", algorithms, count(algorithms), true);
  }
}

void register_letter(TeskCmdOpts_ptr self, char letter, OptsHandler_ptr core) {
  OptsHandler_ptr h = self->options;
  const std::string name = key(letter);
  auto flag = [&](bool value) { OptsHandler_register_bool_option(h, name.c_str(), value, true); };
  auto text = [&](const char* value) {
    OptsHandler_register_generic_option(h, name.c_str(), value, true);
  };
  auto integer = [&](int value) { OptsHandler_register_int_option(h, name.c_str(), value, true); };
  switch (letter) {
    case 'a':
      register_algorithm(self);
      break;
    case 'b':
      integer(256);
      break;
    case 'c':
      if (is(self, "tesk_check_syntax")) {
        OptsHandler_register_bool_option(h, "C", false, true);
      } else {
        text(nullptr);
      }
      break;
    case 'd':
      if (is(self, "tesk_write_anonymized_models")) {
        text(nullptr);
      } else {
        integer(0);
      }
      break;
    case 'f':
      if (is(self, "tesk_show_property")) {
        flag(false);
      } else {
        OptsHandler_register_enum_option(h, "f", "text", formats, count(formats), true);
      }
      break;
    case 'g':
      if (is(self, "tesk_tighten_contract_refinement")) {
        text(nullptr);
      } else {
        flag(false);
      }
      break;
    case 'h':
    case 'L':
      flag(true);
      break;
    case 'i':
      text(get_input_file(core));
      break;
    case 'k':
    case 'l':
      integer(OptsHandler_get_int_option_value(core, BMC_PB_LENGTH));
      break;
    case 'n':
      integer(-1);
      break;
    case 'o':
      text("-");
      break;
    case 'r':
      if (is(self, "tesk_check_validation_prop")) {
        text(nullptr);
      } else {
        flag(false);
      }
      break;
    case 's':
      if (s_is_flag(self)) {
        flag(false);
      } else {
        text(nullptr);
      }
      break;
    case 't':
      if (is(self, "tesk_show_property")) {
        flag(false);
      } else {
        text(nullptr);
      }
      break;
    case 'C':
      if (is(self, "tesk_check_syntax")) {
        flag(false);
      } else {
        text(nullptr);
      }
      break;
    case 'S':
      OptsHandler_register_enum_option(h, "S", "implementation", leaf_checks, count(leaf_checks),
                                       true);
      break;
    case 'm':
    case 'p':
    case 'x':
    case 'I':
    case 'P':
    case 'T':
      text(nullptr);
      break;
    case 'e':
    case 'j':
    case 'q':
    case 'u':
    case 'v':
    case 'w':
    case 'A':
    case 'F':
    case 'M':
    case 'O':
    case 'Q':
    case 'R':
    case 'X':
      flag(false);
      break;
    case ':':
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

const char* text_value(const TeskCmdOpts_ptr self, char letter) {
  return OptsHandler_get_string_option_value(self->options, key(letter).c_str());
}

bool flag_value(const TeskCmdOpts_ptr self, char letter) {
  return OptsHandler_get_bool_option_value(self->options, key(letter).c_str());
}

int int_value(const TeskCmdOpts_ptr self, char letter) {
  const std::string name = key(letter);
  if (OptsHandler_is_enum_option(self->options, name.c_str())) {
    return OptsHandler_get_enum_option_value(self->options, name.c_str());
  }
  return OptsHandler_get_int_option_value(self->options, name.c_str());
}

bool registered(const TeskCmdOpts_ptr self, char letter) {
  return OptsHandler_is_option_registered(self->options, key(letter).c_str());
}

// A text option holds a value.
bool text_set(const TeskCmdOpts_ptr self, char letter) {
  return text_value(self, letter) != nullptr;
}

// Set and different from the option's default.
bool given(const TeskCmdOpts_ptr self, char letter) {
  const std::string name = key(letter);
  OptsHandler_ptr h = self->options;
  if (OptsHandler_is_int_option(h, name.c_str())) {
    return OptsHandler_get_int_option_value(h, name.c_str()) !=
           OptsHandler_get_int_option_default_value(h, name.c_str());
  }
  const char* value = OptsHandler_get_string_option_value(h, name.c_str());
  const char* fallback = OptsHandler_get_string_option_default_value(h, name.c_str());
  if (value == nullptr) return false;
  return fallback == nullptr || strcmp(value, fallback) != 0;
}

// The two recurring precondition messages.
void ignored(const TeskCmdOpts_ptr self, char letter, const char* reason) {
  Tesk_warning_or_error_message(self->env, 1, "Warning: %c option ignored%s\n", letter, reason);
}
void mandatory(const TeskCmdOpts_ptr self, char letter, const char* condition) {
  Tesk_warning_or_error_message(self->env, 0, "Error: option -%c is mandatory%s\n", letter,
                                condition);
}

// Whether a file could be written without creating or truncating it now:
// an existing file must be writable, a new one needs a writable directory.
// "-" is the standard output.
bool can_be_written(const char* path) {
  if (strcmp(path, "-") == 0) return true;
  struct stat st;
  if (stat(path, &st) == 0) return !S_ISDIR(st.st_mode) && access(path, W_OK) == 0;
  std::string dir(path);
  const size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos) {
    dir = ".";
  } else {
    dir.resize(slash == 0 ? 1 : slash);
  }
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(dir.c_str(), W_OK | X_OK) == 0;
}

void check_exists(const TeskCmdOpts_ptr self, const char* path) {
  if (!Utils_file_exists(path)) {
    Tesk_warning_or_error_message(self->env, 0, "Error: file %s does not exist\n", path);
  }
}

void check_writable(const TeskCmdOpts_ptr self, const char* path) {
  if (!can_be_written(path)) {
    Tesk_warning_or_error_message(self->env, 0, "Error: file %s cannot be written\n", path);
  }
}

void bad_enum_value(const TeskCmdOpts_ptr self, const char* name, const char* value) {
  int n = 0;
  node_ptr names = OptsHandler_get_enum_option_values_as_node(self->options, self->env, name, &n);
  // The list is freed before the message ends the command.
  char* printed = sprint_node(tesk_printer(self->env), names);
  free_list(node_env_node_mgr(self->env), names);
  std::string list(printed);
  FREE(printed);
  Tesk_warning_or_error_message(self->env, 0,
                                "Error: option %s cannot be set to \"%s\". Valid values are\n%s\n",
                                name, value, list.c_str());
}

// The action of one parsed letter: the value goes to the option by the
// option's type, then the letter's own checks on files.
void apply_letter(TeskCmdOpts_ptr self, char letter, const char* arg) {
  OptsHandler_ptr h = self->options;
  if (letter == 'A') return;
  if (letter == 'a' && is(self, "tesk_print_system_implementation")) {
    OptsHandler_set_option_value(h, "m", arg);
    return;
  }
  const std::string name = key(letter);
  const char* n = name.c_str();
  if (OptsHandler_is_bool_option(h, n)) {
    OptsHandler_set_bool_option_value(h, n, letter != 'L');
    return;
  }
  if (OptsHandler_is_int_option(h, n)) {
    if (OptsHandler_set_option_value(h, n, arg)) return;
    // A number the int cannot hold is refused, never read modulo 2^32.
    int value;
    if (Opts_read_int(arg, &value) == OPTS_INT_OUT_OF_RANGE) {
      Tesk_warning_or_error_message(self->env, 0,
                                    "Error: int option %s cannot be set to \"%s\": out of range "
                                    "(%d to %d).\n",
                                    n, arg, INT_MIN, INT_MAX);
    } else {
      Tesk_warning_or_error_message(self->env, 0, "Error: int option %s cannot be set to \"%s\".\n",
                                    n, arg);
    }
    return;
  }
  if (OptsHandler_is_enum_option(h, n)) {
    if (OptsHandler_set_enum_option_value(h, n, arg)) return;
    // The fault tree keeps text output for a format it does not know.
    if (letter == 'f' && is(self, "tesk_compute_fault_tree")) return;
    bad_enum_value(self, n, arg);
  }
  OptsHandler_set_option_value(h, n, arg);
  switch (letter) {
    case 'i':
    case 'I':
      check_exists(self, arg);
      break;
    case 'o':
      if (!is(self, "tesk_print_proof_obligations")) check_writable(self, arg);
      break;
    case 'd':
      check_writable(self, arg);
      break;
    case 's':
      if (is(self, "_tesk_validate_xml")) {
        check_exists(self, arg);
      } else {
        check_writable(self, arg);
      }
      break;
    default:
      break;
  }
}

int usage_of(KorvuEnv_ptr, void* self) {
  return tesk_cmd_opts_usage(TESK_CMD_OPTS(self));
}

}  // namespace

TeskCmdOpts_ptr TeskCmdOpts_create(KorvuEnv_ptr env, const char* name, const char* letters,
                                   const char* usage) {
  TeskCmdOpts_ptr self = new TeskCmdOpts_TAG();
  self->env = env;
  self->name = name;
  self->letters = util_strsav(letters);
  self->usage = usage;
  self->options = OptsHandler_create();
  OptsHandler_ptr core = node_env_options(env);
  for (const char* l = self->letters; *l != '\0'; ++l) register_letter(self, *l, core);
  return self;
}

void TeskCmdOpts_destroy(TeskCmdOpts_ptr self) {
  OptsHandler_destroy(self->options);
  FREE(self->letters);
  delete self;
}

int TeskCmdOpts_get_opts(TeskCmdOpts_ptr self, int argc, char** argv) {
  UtilsGetopt state;
  Utils_getopt_init(&state);
  std::set<int> seen;
  for (int c; (c = Utils_getopt(&state, argc, argv, self->letters)) != -1;) {
    if (c == 'h' || c == '?') return tesk_cmd_opts_usage(self);
    apply_letter(self, static_cast<char>(c), state.optarg);
    if (!seen.insert(c).second) {
      Tesk_warning_or_error_message(self->env, 0, "Error: duplicated option %c\n", c);
    }
  }
  const int first = state.optind == 0 ? 1 : state.optind;
  return Utils_check_non_option_args(self->env, argc, 0, first, usage_of, self);
}

OptsHandler_ptr TeskCmdOpts_get_handler(const TeskCmdOpts_ptr self) {
  return self->options;
}
void TeskCmdOpts_set_handler(TeskCmdOpts_ptr self, OptsHandler_ptr handler) {
  self->options = handler;
}
KorvuEnv_ptr TeskCmdOpts_get_env(const TeskCmdOpts_ptr self) {
  return self->env;
}
void TeskCmdOpts_set_env(TeskCmdOpts_ptr self, KorvuEnv_ptr env) {
  self->env = env;
}
const char* TeskCmdOpts_get_name(const TeskCmdOpts_ptr self) {
  return self->name;
}
void TeskCmdOpts_set_name(TeskCmdOpts_ptr self, const char* name) {
  self->name = name;
}

bool TeskCmdOpts_has_letter(const TeskCmdOpts_ptr self, char letter) {
  return letter != ':' && strchr(self->letters, letter) != nullptr;
}

namespace {

// The allowed names of an enumeration after a usage line's text.
void print_values(const TeskCmdOpts_ptr self, const char* fmt, const char* name) {
  int n = 0;
  node_ptr names = OptsHandler_get_enum_option_values_as_node(self->options, self->env, name, &n);
  StreamMgr_nprint_error(node_env_streams(self->env), tesk_printer(self->env), fmt, names);
  free_list(node_env_node_mgr(self->env), names);
}

void print_letter_usage(const TeskCmdOpts_ptr self, char c) {
  StreamMgr_ptr streams = node_env_streams(self->env);
  auto err = [&](const char* text) { StreamMgr_print_error(streams, text, c); };
  switch (c) {
    case 'a':
      if (is(self, "tesk_show_property")) {
        err(" -a\t\tPrints contract assumptions.\n");
      } else if (!is(self, "tesk_print_system_implementation")) {
        err(" -%c <string>\tforce algorithm type [default=auto]\n"
            "\t\tWhere auto in discrete time interpretation is bdd when the model is finite "
            "state, ic3 otherwise.\n");
        print_values(self, " \t\tValid values are: %N\n", "a");
      }
      break;
    case 'b':
      err(" -b <int>\tBound on the number of assignments to consider during instantiation or "
          "parametrized verification [default=256]\n");
      break;
    case 'c':
      if (is(self, "tesk_check_syntax")) break;
      if (is(self, "tesk_show_property")) {
        err(" -%c <name>\tPrints properties of the component with the given name.\n");
      } else if (is(self, "tesk_check_validation_prop")) {
        err(" -%c <name>\tCheck the input validation property in the given component name "
            "[default=system]\n\t\tValid value 'ALL' to consider all components \n");
      } else {
        err(" -%c <name>\tConsider the specified component, rather than the whole "
            "specification\n");
      }
      break;
    case 'C':
      if (is(self, "tesk_tighten_contract_refinement")) {
        err(" -%c <string>\tTighten the specified contract refinement\n");
      } else {
        err(" -%c <string>\tCheck just the specified contract, rather than all of them\n"
            " \t\t[default=none]\n");
      }
      break;
    case 'd':
      if (is(self, "tesk_write_anonymized_models")) {
        err(" -%c <file>\tDump the anonymization map onto file [default= don't dump]\n");
      }
      break;
    case 'f':
      if (is(self, "tesk_show_property")) {
        err(" -f\t\tPrints only those properties found to be NOT OK.\n");
      } else {
        err(" -f <string>\tselect output format [default=text]\n");
        err(" \t\tValid values are: text, xml, xml_no_text\n");
      }
      break;
    case 'F':
      err(" -%c\t\tForce the overwriting of output files\n");
      break;
    case 'g':
      if (is(self, "tesk_tighten_contract_refinement")) {
        err(" -g <string>\tSelect approach to tighten contract refinement\n"
            "\t\tValid values: 'w' (top-down) and 's' (bottom-up), [default=w]\n");
      } else {
        err(" -g\t\tPrints contract guarantees.\n");
      }
      break;
    case 'h':
      err(" -h\t\tPrint the command usage\n");
      break;
    case 'i':
      err(" -i <file>\tRead the specification from the specified file [default=stdin]\n");
      break;
    case 'I':
      if (is_instantiation(self)) {
        err(" -I <file>\tSet the csv input file\n");
      } else {
        err(" -I <file>\tSet the smv input file\n");
      }
      break;
    case 'j':
      if (is(self, "tesk_check_refinement")) {
        err(" -j\t\tConsiders leaf component contracts as subcontracts during refinement "
            "verification.\n");
      } else {
        err(" -j\t\tFor each contract, checks consistency of the conjunction of its \n"
            "   \t\tassumption and guarantee and for each composite component C, \n"
            "   \t\tchecks consistency among assumption of C and assumptions and \n"
            "   \t\tguarantees of all subcomponents\n");
      }
      break;
    case 'k':
      err(" -k <int>\twith bmc: bound on length of path [default=10]\n"
          "\t\twith ic3 or kzeno: bound of underlying IC3 [default=10]\n");
      break;
    case 'l':
      err(" -l <int>\tbound of K-Liveness [default=10]\n");
      break;
    case 'L':
      err(" -%c\t\tDisable printing of the contracts [default=enabled]\n");
      break;
    case 'm':
      err(" -m <file>\tSet a file with the mapping KYV component -> SMV file.\n"
          "\t\tIts format is:\n\t\t(<KYV component name> <SMV filename>\\n)+\n"
          "\t\tEquivalent to deprecated -a\n");
      break;
    case 'M':
      err(" -M\t\tPerform a monolithic verification by building the system implementation "
          "[default=no]\n");
      break;
    case 'n':
      if (is(self, "tesk_debug_property")) {
        err(" -n index\tDebugs only the property numbered \"index\"\n");
      } else {
        err(" -n index\tPrints out the property numbered \"index\".\n");
      }
      break;
    case 'o':
      if (is(self, "tesk_print_proof_obligations")) {
        err(" -o <file>\tSet base output file name [default=<inputfile>]\n");
      } else {
        err(" -o <file>\tSet the output file [default=stdout]\n");
      }
      break;
    case 'O':
      err(" -O \tchecks only the local refinement ofthe selected component, disabling the "
          "recursive refinement check of the subcomponents\n");
      break;
    case 'p':
      if (is(self, "tesk_check_validation_prop")) {
        err(" -%c <expr>\tPossibility/Assertion given as formula 'expr'\n");
      } else if (is(self, "tesk_check_syntax")) {
        err(" -%c <string>\tRead the specification from a string as an assertion\n");
      } else if (is_instantiation(self)) {
        err(" -%c <string>\tRead the arch parameters assignment from a string\n");
      } else {
        err(" -%c <string>\tRead the specification from a string\n");
      }
      break;
    case 'P':
      if (is(self, "tesk_check_validation_prop")) {
        err(" -P \"name\"\tChecks only the validation property with the given name \n");
      } else if (is(self, "tesk_debug_property")) {
        err(" -P \"name\"\tDebugs only the property named \"name\"\n");
      } else {
        err(" -P \"name\"\tPrints out the property named \"name\".\n");
      }
      break;
    case 'q':
      err(" -q\t\tPrints validation properties. \n");
      break;
    case 'Q':
      err(" -Q \t\tSkip instantiation check [default=false]\n");
      break;
    case 'r':
      if (is(self, "tesk_check_validation_prop")) {
        err(" -r <string>\tSubset of properties given as formulas id separated by comma ','\n"
            "\t\tValid value 'ALL' to consider all contracts and all subcomponent contracts \n");
      } else {
        err(" -r\t\tPrints proof obligations. \n");
      }
      break;
    case 'R':
      err(" -%c\t\tSkip the refinement check\n");
      break;
    case 's':
      if (is(self, "tesk_tighten_contract_refinement")) {
        err(" -s\t\tTighten the given contract taking into account those contract refinements "
            "at same level\n \t\twhich have subcontracs in common \n");
      } else if (is(self, "_tesk_generate_tighten_script")) {
        err(" -s\t\tGenerate script to check the given contract taking into account those "
            "contract refinements at same level\n \t\twhich have subcontracs in common \n");
      } else if (is(self, "tesk_show_property")) {
        err(" -s\t\tPrints the number of stored properties.\n");
      } else if (s_is_flag(self)) {
        err(" -s\t\tPrints summary of the results\n");
      } else if (is(self, "_tesk_validate_xml")) {
        err(" -%c <file>\tRead the schema [no default]\n");
      } else {
        err(" -%c <file>\tSet the output file for the system component [default=None]\n");
      }
      break;
    case 'S': {
      err(" -%c <file>\tSelect which checks are performed on the leaves "
          "[default=implementation]\n");
      print_values(self, " \t\tValid values are %N\n", "S");
      break;
    }
    case 't':
      if (is(self, "tesk_show_property")) {
        err(" -t\t\tPrints only those properties found to be OK.\n");
      } else {
        err(" -%c <id>\tSpecify the time port for kzeno algorithm [default=none]\n");
      }
      break;
    case 'T':
      StreamMgr_print_output(streams,
                             " -T <string>\tSelect type of validation property to be "
                             "checked\n");
      StreamMgr_print_output(streams,
                             "\t\tValid values are consistency, possibility, "
                             "entailment\n");
      break;
    case 'u':
      err(" -%c\t\tCompute unsat cores\n");
      break;
    case 'v':
      err(" -v\t\tVerbosely prints formula contents.\n");
      break;
    case 'w':
      if (is(self, "tesk_check_refinement"))
        err(" -%c\t\tEnable cross level refinement verification");
      err(" -%c\t\tThe whole architecture is considered for the checks \n"
          " \t\t(in this case no property is added to the database)\n");
      break;
    case 'x':
      if (is(self, "_tesk_validate_xml")) {
        err(" -x <file>\tRead the xml doc [no defaults].\n");
      } else {
        err(" -x <file>\tXML file describing the fault extension.\n");
      }
      break;
    case 'X':
      err(" -X\t\tShow parameters to be instantiated in compact form.\n");
      break;
    case 'A':
    case ':':
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

int tesk_cmd_opts_usage(TeskCmdOpts_ptr self) {
  StreamMgr_print_error(node_env_streams(self->env), "usage: %s %s\n", self->name, self->usage);
  for (const char* l = self->letters; *l != '\0'; ++l) print_letter_usage(self, *l);
  return 2;
}

namespace {

TeskCmdState_ptr cmd_state(KorvuEnv_ptr env) {
  return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
}

bool tesk_is_built(KorvuEnv_ptr env) {
  TeskCmdState_ptr state = cmd_state(env);
  return state != nullptr && TeskCmdState_is_tesk_built(state);
}

}  // namespace

void TeskCmdOpts_precondition_output_fileformat(TeskCmdOpts_ptr self) {
  if (int_value(self, 'f') != TESK_OUTPUT_TEXT) return;
  if (!text_set(self, 'o') || given(self, 'o')) {
    ignored(self, 'o', " for text output. Did you forget -f xml?");
  }
}

void TeskCmdOpts_precondition_fileformat(TeskCmdOpts_ptr self) {
  if (int_value(self, 'f') == TESK_OUTPUT_XML &&
      (!text_set(self, 'o') || strcmp(text_value(self, 'o'), "-") == 0)) {
    mandatory(self, 'o', " with -f xml");
  }
  // A stored result keeps the format it was computed in. Without a stored
  // result the format is not ignored, so nothing is said then.
  if (is(self, "tesk_check_composite_impl") && !flag_value(self, 'R') &&
      OptsHandler_get_enum_option_value(self->options, "f") !=
          OptsHandler_get_enum_option_default_value(self->options, "f") &&
      cmd_state(self->env) != nullptr && TeskCmdState_is_refinement_checked(cmd_state(self->env))) {
    ignored(self, 'f',
            ". For changing the output format it is necessary to compute again the result. "
            "Issue \"reset\" and re-execute the command.");
  }
}

void TeskCmdOpts_precondition_bound(TeskCmdOpts_ptr self) {
  const bool has_algorithm =
      registered(self, 'a') && OptsHandler_is_enum_option(self->options, "a");
  const int algorithm = has_algorithm ? int_value(self, 'a') : -1;
  if (int_value(self, 'k') <= 0) {
    Tesk_warning_or_error_message(self->env, 0,
                                  "Error: The bound specified with -k must be greater than 0\n");
  }
  if (given(self, 'k') && algorithm == TESK_ALGO_BDD) ignored(self, 'k', " with bdd algorithm");
  if (!TeskCmdOpts_has_letter(self, 'l')) return;
  if (int_value(self, 'l') <= 0) {
    Tesk_warning_or_error_message(self->env, 0,
                                  "Error: The bound specified with -l must be greater than 0\n");
  }
  if (given(self, 'l') && algorithm != TESK_ALGO_IC3 && algorithm != TESK_ALGO_KZENO) {
    ignored(self, 'l', " with bdd and bmc algorithms");
  }
}

void TeskCmdOpts_precondition_impl_file(TeskCmdOpts_ptr self) {
  if (!text_set(self, 'I')) mandatory(self, 'I', "");
}

void TeskCmdOpts_precondition_map_file(TeskCmdOpts_ptr self) {
  if (!text_set(self, 'm')) mandatory(self, 'm', "");
}

void TeskCmdOpts_precondition_component2impl_file(TeskCmdOpts_ptr self) {
  if (is(self, "tesk_print_implementation_template")) {
    if (given(self, 'm') && text_set(self, 'c')) {
      ignored(self, 'm', " when -c option is specified");
    }
    return;
  }
  if (!given(self, 'm')) {
    Tesk_warning_or_error_message(self->env, 0, "error: m option is mandatory\n");
  }
  if (registered(self, 'S') && int_value(self, 'S') == TESK_LEAF_CHECK_NONE) {
    ignored(self, 'm', " with -S none");
  }
}

void TeskCmdOpts_precondition_system_file(TeskCmdOpts_ptr self) {
  if (flag_value(self, 'M') && !text_set(self, 's')) mandatory(self, 's', " with -M option");
  if (given(self, 's') && !flag_value(self, 'M')) ignored(self, 's', " without -M");
}

void TeskCmdOpts_precondition_kyv(TeskCmdOpts_ptr self) {
  const bool built = tesk_is_built(self->env);
  if (!text_set(self, 'i') && !built) {
    Tesk_warning_or_error_message(self->env, 1,
                                  "warning: waiting the kyv specification from standard input\n");
  }
  if (given(self, 'i') && built) {
    ignored(self, 'i', ". An kyv model has already been read: issue reset to read a new model");
  }
  if (is(self, "tesk_check_syntax") && built) {
    Tesk_warning_or_error_message(
        self->env, 0, "An kyv model has already been read: issue reset to read a new model\n");
  }
}

void TeskCmdOpts_precondition_kyv_string(TeskCmdOpts_ptr self) {
  if (given(self, 'i') && text_set(self, 'p')) {
    Tesk_warning_or_error_message(self->env, 0,
                                  "error: it is not possible to specificy both -p and -i\n");
  }
  // A file given with -i is what is read then, not a constraint.
  if (!text_set(self, 'p') && !text_set(self, 'i')) {
    Tesk_warning_or_error_message(self->env, 1,
                                  "warning: waiting an kyv constraint from standard input\n");
  }
}

void TeskCmdOpts_precondition_S_opt(TeskCmdOpts_ptr self) {
  // Receptiveness needs what the full mode needs.
  const int mode = int_value(self, 'S') & ~TESK_LEAF_CHECK_RECEPTIVENESS;
  if (mode != TESK_LEAF_CHECK_FULL) return;
  if (TeskTimeDomain_get_time_domain(self->env) == TESK_TIME_DOMAIN_HYBRID) {
    Tesk_warning_or_error_message(
        self->env, 0, "Error: full and receptiveness mode are not supported with hybrid time\n");
  }
  if (registered(self, 'a') && int_value(self, 'a') == TESK_ALGO_KZENO) {
    Tesk_warning_or_error_message(
        self->env, 0, "Error: full and receptiveness mode are not supported by kzeno algorithm\n");
  }
}

void TeskCmdOpts_precondition_instantiation(TeskCmdOpts_ptr self) {
  const bool text = text_set(self, 'p');
  const bool file = text_set(self, 'I');
  if (!text && !file) {
    Tesk_warning_or_error_message(
        self->env, 1, "Warning: no parameter assignment input was given to the specification.\n");
  }
  if (text && file) {
    Tesk_warning_or_error_message(
        self->env, 0, "Error: user can specify only -p option or -I, not both options\n");
  }
}

int TeskCmdOpts_precondition_algorithm(TeskCmdOpts_ptr self, TeskSpec_ptr spec, SexpFsm_ptr fsm) {
  const int domain = TeskTimeDomain_get_time_domain(self->env);
  int algorithm = int_value(self, 'a');
  if (domain == TESK_TIME_DOMAIN_TIMED) {
    switch (algorithm) {
      case TESK_ALGO_BMC:
      case TESK_ALGO_AUTO:
        return algorithm;
      case TESK_ALGO_IC3:
      case TESK_ALGO_KZENO:
        return TESK_ALGO_IC3;
      default:
        Tesk_warning_or_error_message(self->env, 0,
                                      "Error: choosed algorithm not supported in timed domain.\n");
        return algorithm;
    }
  }
  const bool has_time_port = TeskCmdOpts_has_letter(self, 't') && text_set(self, 't');
  if (algorithm == TESK_ALGO_KZENO && domain == TESK_TIME_DOMAIN_DISCRETE && !has_time_port) {
    mandatory(self, 't', " with kzeno algorithm in discrete time");
  }
  // The implementation check refuses the SMT engines before it builds a
  // machine: a machine never meets code 5 here.
  if (algorithm == TESK_ALGO_IC3 && fsm != nullptr) UTIL_REACHED_INVALID_CODE();
  if (algorithm == TESK_ALGO_IC3 && spec != nullptr &&
      !TeskSpec_is_language_supported_by_ic3_smt(spec)) {
    Tesk_warning_or_error_message(self->env, 0,
                                  "Error: impossible to use the ic3 engine since the tesk "
                                  "specification contains\n unsupported types\n");
  }
  if (algorithm == TESK_ALGO_BDD && spec != nullptr && !TeskSpec_is_bdd_algo_supported(spec)) {
    Tesk_warning_or_error_message(self->env, 1,
                                  "Warning: infinite precision and BDD algorithm are not "
                                  "compatible, switching to default algorithm.\n");
    algorithm = TESK_ALGO_AUTO;
  }
  if (algorithm == TESK_ALGO_BDD && fsm != nullptr &&
      Tabri_compile_check_theory_fsm_language_report(self->env, fsm,
                                                     TABRI_THEORY_BOOLEAN | TABRI_THEORY_BV) != 0) {
    Tesk_warning_or_error_message(self->env, 0, "");
  }
  if (has_time_port) {
    if (algorithm != TESK_ALGO_KZENO) ignored(self, 't', " with any algorithm other than kzeno");
    if (domain == TESK_TIME_DOMAIN_HYBRID) ignored(self, 't', " with hybrid time");
  }
  return algorithm;
}

void TeskCmdOpts_default_component(TeskCmdOpts_ptr self) {
  if (text_set(self, 'c')) return;
  char* base = remove_ext(text_value(self, 'I'), '.', '/');
  OptsHandler_set_option_value(self->options, "c", base);
  FREE(base);
}

char* remove_ext(const char* path, char ext, char dir) {
  if (path == nullptr) return nullptr;
  std::string copy(path);
  const size_t dot = copy.find_last_of(ext);
  const size_t slash = dir != 0 ? copy.find_last_of(dir) : std::string::npos;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) copy.resize(dot);
  if (slash != std::string::npos) copy.erase(0, slash + 1);
  return util_strsav(copy.c_str());
}
