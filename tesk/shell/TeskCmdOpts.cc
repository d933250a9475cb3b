/*
 * Turns a command's table of letter rows into an option set of its own, parses argv into it and
 * checks that the chosen values fit together. TeskCmdOpts_create registers the rows' options with
 * their defaults, TeskCmdOpts_get_opts overwrites them with what the user typed, and the
 * precondition functions read the result through small lookups by letter. The preconditions belong
 * after parsing, since many of them compare a value with its default. Problems go through
 * Tesk_warning_or_error_message, with 0 for errors and 1 for warnings. The usage text is built
 * from the same rows.
 */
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
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"

// The record owns its option set, which TeskCmdOpts_destroy destroys. The name, rows and usage
// pointers are borrowed and must outlive it.
struct TeskCmdOpts_TAG {
  KorvuEnv_ptr env;
  OptsHandler_ptr options;
  const char* name;
  const TeskLetter* rows;
  int count;
  std::string letters;  // the getopt string of the rows
  const char* usage;
};

namespace {

const Opts_EnumRec miter_algorithms[] = {{"mod_abs", 0}, {"auto", 3}};
// Fault trees in hybrid time have neither ic3 nor kzeno on their list.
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

// Takes the array by reference, so the compiler deduces the length and it stays right when a table
// gains an entry.
template <size_t N>
constexpr int count(const Opts_EnumRec (&)[N]) {
  return static_cast<int>(N);
}

std::string key(char letter) {
  return std::string(1, letter);
}

// The names of an enumeration letter as the option set registers them.
void values_of(TeskLetterValues values, KorvuEnv_ptr env, const Opts_EnumRec** names, int* n) {
  // The time domain is read when the row is registered, so the accepted names stay fixed for the
  // life of the option set. In the general table "ic3" yields TESK_ALGO_KZENO in hybrid time and
  // TESK_ALGO_IC3 otherwise, and "kzeno" is a valid name only outside hybrid time.
  const bool hybrid = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
  switch (values) {
    case TESK_VALUES_ALGORITHMS:
      *names = hybrid ? hybrid_algorithms : algorithms;
      *n = hybrid ? count(hybrid_algorithms) : count(algorithms);
      return;
    case TESK_VALUES_FAULT_TREE_ALGORITHMS:
      *names = hybrid ? fault_tree_hybrid_algorithms : fault_tree_algorithms;
      *n = hybrid ? count(fault_tree_hybrid_algorithms) : count(fault_tree_algorithms);
      return;
    case TESK_VALUES_MITER_ALGORITHMS:
      *names = miter_algorithms;
      *n = count(miter_algorithms);
      return;
    case TESK_VALUES_FORMATS:
      *names = formats;
      *n = count(formats);
      return;
    case TESK_VALUES_LEAF_CHECKS:
      *names = leaf_checks;
      *n = count(leaf_checks);
      return;
    case TESK_VALUES_NONE:
      // An enumeration row must name one of the tables above; TESK_VALUES_NONE ends in the
      // invalid-code trap.
      break;
  }
  UTIL_REACHED_INVALID_CODE();
}

// The result points into name, so the caller must keep that string alive and unchanged while using
// it. A row with an option name of its own is registered under that name and not under its letter,
// so the lookups by letter below do not reach it.
const char* option_of(const TeskLetter& row, std::string& name) {
  name = row.option != nullptr ? row.option : key(row.letter);
  return name.c_str();
}

// A second row naming the same option keeps the first registration.
void register_row(TeskCmdOpts_ptr self, const TeskLetter& row, OptsHandler_ptr core) {
  OptsHandler_ptr h = self->options;
  std::string name;
  const char* n = option_of(row, name);
  switch (row.kind) {
    case TESK_LETTER_FLAG:
      // Only the exact text "1" makes a flag start as true. The fallback must not be null, since
      // strcmp reads it.
      OptsHandler_register_bool_option(h, n, strcmp(row.fallback, "1") == 0, true);
      return;
    case TESK_LETTER_TEXT:
      OptsHandler_register_generic_option(
          h, n, row.from == TESK_DEFAULT_INPUT_FILE ? get_input_file(core) : row.fallback, true);
      return;
    case TESK_LETTER_INT: {
      // A row marked TESK_DEFAULT_BMC_LENGTH takes the core's bound at this moment as its default,
      // and given() later compares with that number. Any other int row needs a non-null numeric
      // fallback.
      const int fallback = row.from == TESK_DEFAULT_BMC_LENGTH
                               ? OptsHandler_get_int_option_value(core, BMC_PB_LENGTH)
                               : atoi(row.fallback);
      OptsHandler_register_int_option(h, n, fallback, true);
      return;
    }
    case TESK_LETTER_ENUM: {
      const Opts_EnumRec* names = nullptr;
      int count = 0;
      values_of(row.values, self->env, &names, &count);
      OptsHandler_register_enum_option(h, n, row.fallback, names, count, true);
      return;
    }
  }
}

const char* text_value(const TeskCmdOpts_ptr self, char letter) {
  return OptsHandler_get_string_option_value(self->options, key(letter).c_str());
}

bool flag_value(const TeskCmdOpts_ptr self, char letter) {
  return OptsHandler_get_bool_option_value(self->options, key(letter).c_str());
}

// An enumeration option yields the number paired with its name, so "-f text" reads as
// TESK_OUTPUT_TEXT; any other option is read as a plain int.
int int_value(const TeskCmdOpts_ptr self, char letter) {
  const std::string name = key(letter);
  if (OptsHandler_is_enum_option(self->options, name.c_str())) {
    return OptsHandler_get_enum_option_value(self->options, name.c_str());
  }
  return OptsHandler_get_int_option_value(self->options, name.c_str());
}

// Asks the option set, whereas TeskCmdOpts_has_letter asks the rows. The two can differ for a row
// that carries its own option name.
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
    // Typing the default counts as not given: with a default of 10, "-k 10" yields false and "-k
    // 12" yields true.
    return OptsHandler_get_int_option_value(h, name.c_str()) !=
           OptsHandler_get_int_option_default_value(h, name.c_str());
  }
  const char* value = OptsHandler_get_string_option_value(h, name.c_str());
  const char* fallback = OptsHandler_get_string_option_default_value(h, name.c_str());
  if (value == nullptr) return false;
  // Without a default to compare with, holding a value is enough.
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
// "-" is the standard output; an empty name names no file at all.
bool can_be_written(const char* path) {
  if (strcmp(path, "-") == 0) return true;
  if (*path == '\0') return false;
  struct stat st;
  // A directory is refused even when it is writable, since it cannot be opened as an output file.
  if (stat(path, &st) == 0) return !S_ISDIR(st.st_mode) && access(path, W_OK) == 0;
  std::string dir(path);
  const size_t slash = dir.find_last_of('/');
  // Finds the directory that would hold the new file: "out.xml" gives ".", "res/out.xml" gives
  // "res", and "/out.xml" keeps its one slash, because cutting at position 0 would leave an empty
  // path.
  if (slash == std::string::npos) {
    dir = ".";
  } else {
    dir.resize(slash == 0 ? 1 : slash);
  }
  // Creating an entry in a directory takes both write and search permission on it, hence W_OK
  // together with X_OK.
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
  char* printed = sprint_node(node_env_wff_printer(self->env), names);
  free_list(node_env_node_mgr(self->env), names);
  std::string list(printed);
  FREE(printed);
  Tesk_warning_or_error_message(self->env, 0,
                                "Error: option %s cannot be set to \"%s\". Valid values are\n%s\n",
                                name, value, list.c_str());
}

// The first row with the letter wins; null means the command has no such letter.
const TeskLetter* row_of(const TeskCmdOpts_ptr self, char letter) {
  for (int i = 0; i < self->count; ++i) {
    if (self->rows[i].letter == letter) return &self->rows[i];
  }
  return nullptr;
}

// The action of one parsed letter: the value goes to the option by the
// row's kind, then the row's check of the file.
void apply_letter(TeskCmdOpts_ptr self, const TeskLetter& row, const char* arg) {
  OptsHandler_ptr h = self->options;
  std::string name;
  const char* n = option_of(row, name);
  switch (row.kind) {
    case TESK_LETTER_FLAG:
      // Sets the opposite of the default, not of the current value, so repeating the letter does
      // not switch the flag back.
      OptsHandler_set_bool_option_value(h, n, !OptsHandler_get_bool_option_default_value(h, n));
      return;
    case TESK_LETTER_INT: {
      // The option set decides whether the number is accepted, and Opts_read_int is used only to
      // find the reason for a refusal. With a 32-bit int, 3000000000 is above 2147483647 and gets
      // the out-of-range message, while "abc" gets the plain one.
      if (OptsHandler_set_option_value(h, n, arg)) return;
      // A number the int cannot hold is refused, never read modulo 2^32.
      int value;
      if (Opts_read_int(arg, &value) == OPTS_INT_OUT_OF_RANGE) {
        Tesk_warning_or_error_message(self->env, 0,
                                      "Error: int option %s cannot be set to \"%s\": out of "
                                      "range (%d to %d).\n",
                                      n, arg, INT_MIN, INT_MAX);
      } else {
        Tesk_warning_or_error_message(self->env, 0,
                                      "Error: int option %s cannot be set to \"%s\".\n", n, arg);
      }
      return;
    }
    case TESK_LETTER_ENUM:
      if (OptsHandler_set_enum_option_value(h, n, arg)) return;
      // With TESK_RULE_KEEP_DEFAULT an unknown name is passed over without a message; for other
      // rows the user is shown the valid names.
      if ((row.rules & TESK_RULE_KEEP_DEFAULT) != 0) return;
      bad_enum_value(self, n, arg);
      return;
    case TESK_LETTER_TEXT:
      break;
  }
  // Only text rows get this far, so the file rule of a row of another kind has no effect. The path
  // is stored before it is checked.
  OptsHandler_set_option_value(h, n, arg);
  if (row.file == TESK_FILE_EXISTS) check_exists(self, arg);
  if (row.file == TESK_FILE_WRITABLE) check_writable(self, arg);
}

int usage_of(KorvuEnv_ptr, void* self) {
  return tesk_cmd_opts_usage(TESK_CMD_OPTS(self));
}

}  // namespace

// Every kind but a flag takes an argument, which getopt marks with a colon: a flag M, an int k and
// a text i, in that order, give "Mk:i:".
std::string TeskCmdOpts_letters_of(const TeskLetter* rows, int count) {
  std::string letters;
  for (int i = 0; i < count; ++i) {
    letters += rows[i].letter;
    const TeskLetterKind kind = rows[i].kind;
    if (kind == TESK_LETTER_TEXT || kind == TESK_LETTER_INT || kind == TESK_LETTER_ENUM) {
      letters += ':';
    }
  }
  return letters;
}

TeskCmdOpts_ptr TeskCmdOpts_create(KorvuEnv_ptr env, const char* name, const TeskLetter* rows,
                                   int count, const char* usage) {
  TeskCmdOpts_ptr self = new TeskCmdOpts_TAG();
  self->env = env;
  self->name = name;
  self->rows = rows;
  self->count = count;
  self->letters = TeskCmdOpts_letters_of(rows, count);
  self->usage = usage;
  self->options = OptsHandler_create();
  OptsHandler_ptr core = node_env_options(env);
  // register_row reads env and options from the record, so both must be in place before this loop.
  for (int i = 0; i < count; ++i) register_row(self, rows[i], core);
  return self;
}

void TeskCmdOpts_destroy(TeskCmdOpts_ptr self) {
  OptsHandler_destroy(self->options);
  delete self;
}

int TeskCmdOpts_get_opts(TeskCmdOpts_ptr self, int argc, char** argv) {
  UtilsGetopt state;
  Utils_getopt_init(&state);
  std::set<int> seen;
  for (int c; (c = Utils_getopt(&state, argc, argv, self->letters.c_str())) != -1;) {
    // A help request and a letter getopt rejects both print the usage and return its result, 2.
    // After this test the letter is expected to be one from the string built out of the rows,
    // which is why the result of row_of is dereferenced without a null test.
    if (c == 'h' || c == '?') return tesk_cmd_opts_usage(self);
    apply_letter(self, *row_of(self, static_cast<char>(c)), state.optarg);
    // The repeat is noticed only after the value is applied: for "-k 3 -k 5" the 5 is stored and
    // then the duplicate is reported, and a malformed second value is reported as malformed first.
    if (!seen.insert(c).second) {
      Tesk_warning_or_error_message(self->env, 0, "Error: duplicated option %c\n", c);
    }
  }
  // An optind of 0 is read as 1, so that argv[0], the command name, is not taken for a leftover
  // argument.
  const int first = state.optind == 0 ? 1 : state.optind;
  return Utils_check_non_option_args(self->env, argc, 0, first, usage_of, self);
}

OptsHandler_ptr TeskCmdOpts_get_handler(const TeskCmdOpts_ptr self) {
  return self->options;
}
// The new handler becomes the one TeskCmdOpts_destroy will destroy; the replaced one is left to
// the caller.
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
  return row_of(self, letter) != nullptr;
}

bool TeskCmdOpts_letter_has_rule(const TeskCmdOpts_ptr self, char letter, TeskLetterRule rule) {
  const TeskLetter* row = row_of(self, letter);
  // A letter outside the table has no rules, so callers can ask about it without testing for it
  // first.
  return row != nullptr && (row->rules & rule) != 0;
}

namespace {

// The allowed names of an enumeration after a usage line's text.
void print_values(const TeskCmdOpts_ptr self, const char* fmt, const char* name) {
  int n = 0;
  node_ptr names = OptsHandler_get_enum_option_values_as_node(self->options, self->env, name, &n);
  // fmt must hold the conversion that prints a node, since the list of names is its one argument.
  StreamMgr_nprint_error(node_env_streams(self->env), node_env_wff_printer(self->env), fmt, names);
  free_list(node_env_node_mgr(self->env), names);
}

// The row's usage block with "%c" standing for the letter, then the names
// of its values.
void print_letter_usage(const TeskCmdOpts_ptr self, const TeskLetter& row) {
  // A row without a usage block prints nothing, not even the names of its values.
  if (row.usage == nullptr) return;
  StreamMgr_ptr streams = node_env_streams(self->env);
  std::string text(row.usage);
  // In the row for o, "-%c file" becomes "-o file". The finished text is printed through "%s", so
  // other percent signs in it stay literal.
  for (size_t at; (at = text.find("%c")) != std::string::npos;) text.replace(at, 2, 1, row.letter);
  if (row.usage_on_output) {
    StreamMgr_print_output(streams, "%s", text.c_str());
  } else {
    StreamMgr_print_error(streams, "%s", text.c_str());
  }
  std::string name;
  // The value names go to the error stream even when the block itself went to the output.
  if (row.values_usage != nullptr) print_values(self, row.values_usage, option_of(row, name));
}

}  // namespace

int tesk_cmd_opts_usage(TeskCmdOpts_ptr self) {
  StreamMgr_print_error(node_env_streams(self->env), "usage: %s %s\n", self->name, self->usage);
  for (int i = 0; i < self->count; ++i) print_letter_usage(self, self->rows[i]);
  return 2;
}

namespace {

bool tesk_is_built(KorvuEnv_ptr env) {
  TeskCmdState_ptr state = TeskPkg_cmd_state(env);
  // A missing command state counts as no model built.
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
  // An output name of "-" is treated like a missing one, so "-f xml" needs a real file name.
  if (int_value(self, 'f') == TESK_OUTPUT_XML &&
      (!text_set(self, 'o') || strcmp(text_value(self, 'o'), "-") == 0)) {
    mandatory(self, 'o', " with -f xml");
  }
  // The refinement part may print a stored result again in the format it
  // was computed in: whenever that part runs (no -R), the user is told
  // that a new format needs a new result.
  if (TeskCmdOpts_letter_has_rule(self, 'f', TESK_RULE_KEEPS_RESULT) && !flag_value(self, 'R')) {
    // The rule is tested before -R is read, so a command without the rule need not register an R
    // option.
    ignored(self, 'f',
            ". For changing the output format it is necessary to compute again the result. "
            "Issue \"reset\" and re-execute the command.");
  }
}

void TeskCmdOpts_precondition_bound(TeskCmdOpts_ptr self) {
  const bool has_algorithm =
      registered(self, 'a') && OptsHandler_is_enum_option(self->options, "a");
  // The -1 marks a command whose -a is absent or not an enumeration. Asking registered() first
  // avoids looking up an option the command does not have.
  const int algorithm = has_algorithm ? int_value(self, 'a') : -1;
  if (int_value(self, 'k') <= 0) {
    Tesk_warning_or_error_message(self->env, 0,
                                  "Error: The bound specified with -k must be greater than 0\n");
  }
  // Because given() is used, a -k equal to the default draws no warning under bdd.
  if (given(self, 'k') && algorithm == TESK_ALGO_BDD) ignored(self, 'k', " with bdd algorithm");
  // The lookups below need -l among the rows, so commands without it stop here.
  if (!TeskCmdOpts_has_letter(self, 'l')) return;
  if (int_value(self, 'l') <= 0) {
    Tesk_warning_or_error_message(self->env, 0,
                                  "Error: The bound specified with -l must be greater than 0\n");
  }
  // In hybrid time k-zeno takes -k as its k-liveness bound too: a larger
  // -l would be taken for a deeper search than the one run.
  if (!given(self, 'l')) return;
  if (TeskTimeDomain_get_time_domain(self->env) == TESK_TIME_DOMAIN_HYBRID) {
    ignored(self, 'l', " with hybrid time: -k bounds k-liveness too");
  } else if (algorithm != TESK_ALGO_IC3 && algorithm != TESK_ALGO_KZENO) {
    // Outside hybrid time only ic3 and kzeno let a changed -l pass without this warning.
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
  // The rule separates two uses of -m. Where it is not required, the only concern is a clash with
  // -c. Where it is required, the value must differ from the default, so a default name alone does
  // not satisfy it.
  if (!TeskCmdOpts_letter_has_rule(self, 'm', TESK_RULE_REQUIRED)) {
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
  // This test uses text_set, so a default -s is enough for -M. The next one uses given, so the
  // same default draws no warning when -M is absent.
  if (flag_value(self, 'M') && !text_set(self, 's')) mandatory(self, 's', " with -M option");
  if (given(self, 's') && !flag_value(self, 'M')) ignored(self, 's', " without -M");
}

namespace {

void precondition_kyv(TeskCmdOpts_ptr self, bool read_anew) {
  const bool built = tesk_is_built(self->env);
  // A default name for -i counts as set but not as given: it silences this warning and is not
  // reported as ignored below. Once a model is built, a plain command warns about an explicit -i,
  // while with read_anew the built model does not matter and the warning depends on -i alone.
  if (!text_set(self, 'i') && (!built || read_anew)) {
    Tesk_warning_or_error_message(self->env, 1,
                                  "warning: waiting the kyv specification from standard input\n");
  }
  if (given(self, 'i') && built && !read_anew) {
    ignored(self, 'i', ". An kyv model has already been read: issue reset to read a new model");
  }
  // TESK_RULE_FRESH_MODEL makes an existing model an error whatever -i holds.
  if (TeskCmdOpts_letter_has_rule(self, 'i', TESK_RULE_FRESH_MODEL) && built) {
    Tesk_warning_or_error_message(
        self->env, 0, "An kyv model has already been read: issue reset to read a new model\n");
  }
}

}  // namespace

void TeskCmdOpts_precondition_kyv(TeskCmdOpts_ptr self) {
  precondition_kyv(self, false);
}

void TeskCmdOpts_precondition_kyv_read_anew(TeskCmdOpts_ptr self) {
  precondition_kyv(self, true);
}

void TeskCmdOpts_precondition_kyv_string(TeskCmdOpts_ptr self) {
  // Only an -i that differs from its default clashes with -p.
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
  // With the receptiveness bits cleared, full mode combined with them meets the same test as full
  // mode alone.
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
  // Exactly one of -p and -I passes in silence; neither draws a warning, and both together are an
  // error.
  if (!text && !file) {
    Tesk_warning_or_error_message(
        self->env, 1, "Warning: no parameter assignment input was given to the specification.\n");
  }
  if (text && file) {
    Tesk_warning_or_error_message(
        self->env, 0, "Error: user can specify only -p option or -I, not both options\n");
  }
}

// Returns the algorithm to run, which can differ from the one typed, so callers must use the
// result instead of reading -a again. Either of spec and fsm may be null, and the checks that need
// it are then skipped.
int TeskCmdOpts_precondition_algorithm(TeskCmdOpts_ptr self, TeskSpec_ptr spec, SexpFsm_ptr fsm) {
  const int domain = TeskTimeDomain_get_time_domain(self->env);
  int algorithm = int_value(self, 'a');
  // Timed time is settled here, before any of the later checks: bmc and auto are kept, ic3 and
  // kzeno both become ic3, and bdd is reported as an error.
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
  // The letter is tested first, since a command without -t has no such option to look up.
  const bool has_time_port = TeskCmdOpts_has_letter(self, 't') && text_set(self, 't');
  // A command without the letter cannot be given a time port: its k-zeno
  // checks run with the specification's time port, or with none, which in
  // discrete time counts every run.
  if (algorithm == TESK_ALGO_KZENO && domain == TESK_TIME_DOMAIN_DISCRETE &&
      TeskCmdOpts_has_letter(self, 't') && !has_time_port) {
    mandatory(self, 't', " with kzeno algorithm in discrete time");
  }
  if (algorithm == TESK_ALGO_IC3 && fsm != nullptr) {
    Ic3BroxOpts ic3;
    Ic3_broxic3_opts_init_ltl(&ic3, self->env);
    // The check has printed why the machine does not fit.
    if (!Ic3_smt_check_theory_fsm_constraints(self->env, fsm, &ic3, true)) {
      Tesk_warning_or_error_message(self->env, 0, "");
    }
  }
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
    // This switch must come before the bdd check of the machine below. Once the algorithm is auto,
    // that check no longer applies, and a machine unfit for bdd is not turned down for an engine
    // that will not run.
    algorithm = TESK_ALGO_AUTO;
  }
  if (algorithm == TESK_ALGO_BDD && fsm != nullptr &&
      Tabri_compile_check_theory_fsm_language_report(self->env, fsm,
                                                     TABRI_THEORY_BOOLEAN | TABRI_THEORY_BV) != 0) {
    Tesk_warning_or_error_message(self->env, 0, "");
  }
  if (has_time_port) {
    // One -t can draw both warnings: in hybrid time with bmc it is ignored on each count.
    if (algorithm != TESK_ALGO_KZENO) ignored(self, 't', " with any algorithm other than kzeno");
    if (domain == TESK_TIME_DOMAIN_HYBRID) ignored(self, 't', " with hybrid time");
  }
  return algorithm;
}

void TeskCmdOpts_default_component(TeskCmdOpts_ptr self) {
  if (text_set(self, 'c')) return;
  // The component is named after the implementation file: "models/pump.impl" gives "pump". -I
  // should be set by now, as TeskCmdOpts_precondition_impl_file demands; without it remove_ext
  // returns null.
  char* base = remove_ext(text_value(self, 'I'), '.', '/');
  OptsHandler_set_option_value(self->options, "c", base);
  FREE(base);
}

// Strips the directory and the last extension, so "a/b.tar.gz" gives "b.tar". The result is a new
// string the caller releases with FREE, or null for a null path. A dir of 0 keeps the directory
// part.
char* remove_ext(const char* path, char ext, char dir) {
  if (path == nullptr) return nullptr;
  std::string copy(path);
  const size_t dot = copy.find_last_of(ext);
  const size_t slash = dir != 0 ? copy.find_last_of(dir) : std::string::npos;
  // A dot before the last slash belongs to a directory name: in "v1.2/pump" the dot at 2 lies
  // below the slash at 4, so nothing is cut and the result is "pump". The tail is cut first
  // because erasing the front would shift the dot's position.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) copy.resize(dot);
  if (slash != std::string::npos) copy.erase(0, slash + 1);
  return util_strsav(copy.c_str());
}
