// The option set of one run of a contract tool command: one typed option per
// letter of the command, in an options handler of its own, named by the
// letter. What a letter is in a command (its kind, default, values, the
// check of its file, its usage text and the rules the preconditions read)
// is one row of the command's letter table (teskCmd.cc); the parser, the
// usage printer and the help all read those rows. Commands read the values
// back from TeskCmdOpts_get_handler with the handler's getters.
//
// Errors found while parsing and in the preconditions are reported through
// Tesk_warning_or_error_message: an error ends the command through the error
// manager (status 1 at the newest recovery point), a warning lets it go on.
#ifndef TESK_SHELL_TESK_CMD_OPTS_H
#define TESK_SHELL_TESK_CMD_OPTS_H

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "tesk/core/TeskSpec.h"

typedef struct TeskCmdOpts_TAG* TeskCmdOpts_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

#define TESK_CMD_OPTS(x) (reinterpret_cast<TeskCmdOpts_ptr>(x))

// Leaf check modes of the letter S.
enum {
  TESK_LEAF_CHECK_FULL = 0,
  TESK_LEAF_CHECK_IMPLEMENTATION = 1,
  TESK_LEAF_CHECK_RECEPTIVENESS = 2,
  TESK_LEAF_CHECK_NONE = 3,
};

// Output formats of the letter f.
enum {
  TESK_OUTPUT_TEXT = 1,
  TESK_OUTPUT_XML = 2,
  TESK_OUTPUT_XML_NO_TEXT = 3,
};

// The kind of value a letter sets.
enum TeskLetterKind {
  TESK_LETTER_FLAG,  // the letter sets the opposite of the default
  TESK_LETTER_TEXT,  // the argument as text
  TESK_LETTER_INT,   // the argument as a number within the range of int
  TESK_LETTER_ENUM,  // the argument as one name of the letter's values
};

// Where a default comes from when it is not the row's text.
enum TeskLetterDefault {
  TESK_DEFAULT_ROW,
  TESK_DEFAULT_INPUT_FILE,  // the core option "input_file"
  TESK_DEFAULT_BMC_LENGTH,  // the core option "bmc_length"
};

// The names an enumeration letter takes; the algorithms depend on the time
// domain when the option set is created.
enum TeskLetterValues {
  TESK_VALUES_NONE,
  TESK_VALUES_ALGORITHMS,
  TESK_VALUES_FAULT_TREE_ALGORITHMS,
  TESK_VALUES_MITER_ALGORITHMS,
  TESK_VALUES_FORMATS,
  TESK_VALUES_LEAF_CHECKS,
};

// The check of the file a letter names, right after it is parsed.
enum TeskLetterFile {
  TESK_FILE_ANY,
  TESK_FILE_EXISTS,    // "Error: file %s does not exist\n"
  TESK_FILE_WRITABLE,  // "Error: file %s cannot be written\n"
};

// Rules of a letter in a command that the preconditions and the shared
// steps read, as bits.
enum TeskLetterRule {
  TESK_RULE_NONE = 0,
  TESK_RULE_REQUIRED = 1,       // m: "error: m option is mandatory"
  TESK_RULE_FRESH_MODEL = 2,    // i: a model read before is an error
  TESK_RULE_KEEPS_RESULT = 4,   // f: a stored result keeps its format
  TESK_RULE_ASSERTION = 8,      // p: the text is an assertion to parse
  TESK_RULE_ASSIGNMENTS = 16,   // I, p: the parameter assignments used
  TESK_RULE_KEEP_DEFAULT = 32,  // an unknown name keeps the default silently
};

// One row per (command, letter).
struct TeskLetter {
  char letter;
  TeskLetterKind kind;
  const char* fallback;  // the default as the handler's text; null: none
  TeskLetterDefault from;
  TeskLetterValues values;
  TeskLetterFile file;
  int rules;
  const char* usage;         // the usage block, "%c" the letter; null: none
  const char* values_usage;  // printed after, "%N" the names of the values
  bool usage_on_output;      // the block goes to the output stream
  const char* option;        // the handler's name when not the letter
  // The option as the command's help page shows it, label and text; null
  // when the page does not show it.
  const char* help_label;
  const char* help_text;
};

// The row with the help page's label and text.
constexpr TeskLetter TeskLetter_helped(TeskLetter row, const char* label, const char* text) {
  row.help_label = label;
  row.help_text = text;
  return row;
}

// The rows, name and usage are not copied and must outlive the set.
TeskCmdOpts_ptr TeskCmdOpts_create(KorvuEnv_ptr env, const char* name, const TeskLetter* rows,
                                   int count, const char* usage);
void TeskCmdOpts_destroy(TeskCmdOpts_ptr self);

// 0 when the words were parsed, 2 after the usage was printed (-h, an
// unknown letter, a missing argument, words left after the options).
int TeskCmdOpts_get_opts(TeskCmdOpts_ptr self, int argc, char** argv);
// Prints the usage of the command; returns 2.
int tesk_cmd_opts_usage(TeskCmdOpts_ptr self);

OptsHandler_ptr TeskCmdOpts_get_handler(const TeskCmdOpts_ptr self);
void TeskCmdOpts_set_handler(TeskCmdOpts_ptr self, OptsHandler_ptr handler);
KorvuEnv_ptr TeskCmdOpts_get_env(const TeskCmdOpts_ptr self);
void TeskCmdOpts_set_env(TeskCmdOpts_ptr self, KorvuEnv_ptr env);
const char* TeskCmdOpts_get_name(const TeskCmdOpts_ptr self);
void TeskCmdOpts_set_name(TeskCmdOpts_ptr self, const char* name);

// Whether the command's letters hold the letter.
bool TeskCmdOpts_has_letter(const TeskCmdOpts_ptr self, char letter);
// Whether the letter is the command's and its row has the rule.
bool TeskCmdOpts_letter_has_rule(const TeskCmdOpts_ptr self, char letter, TeskLetterRule rule);
// The getopt string of the rows: each letter, ":" after one that takes an
// argument.
std::string TeskCmdOpts_letters_of(const TeskLetter* rows, int count);

// The rules between options, the time domain, the algorithm and the
// command state.
void TeskCmdOpts_precondition_output_fileformat(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_fileformat(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_bound(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_impl_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_map_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_component2impl_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_system_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_kyv(TeskCmdOpts_ptr self);
// The same for a command that reads and compiles the -i file (or the
// standard input) whatever specification is built, as the instantiations
// do: the warnings say what is read.
void TeskCmdOpts_precondition_kyv_read_anew(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_kyv_string(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_S_opt(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_instantiation(TeskCmdOpts_ptr self);
// The algorithm code to use. spec or fsm (or neither) is what the algorithm
// will run on: bdd on a machine beyond the finite fragment is an error.
int TeskCmdOpts_precondition_algorithm(TeskCmdOpts_ptr self, TeskSpec_ptr spec, SexpFsm_ptr fsm);

// When c is not set, c becomes the base name of the -I file.
void TeskCmdOpts_default_component(TeskCmdOpts_ptr self);

// A new copy of path without its extension (from the last ext character)
// and, when dir is not 0, without its directory part; null for null.
char* remove_ext(const char* path, char ext, char dir);

#endif
