/*
 * Feeds the zemo scanner and grammar from a file or a command string and returns the tree they
 * leave in senvil_parsed_tree. Both readers set the process-wide parse state with start_parse,
 * attach their input to the scanner and finish in run_parser, which closes that input and turns
 * the outcome into 0 or 1. The input, the string buffer and the parse state are single variables,
 * so one parse has to end before the next begins. Apart from reading, a sorted table answers
 * whether a word is reserved.
 */
#include "senvil/core/parser/SenvilParser.h"

#include <iterator>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/parser/SenvilReaderInput.h"
#include "senvil/core/parser/zemoInt.h"

namespace {

// The order follows the fields of SenvilScannerOps: create, switch, restart, delete. Switch and
// delete have the same signature, so swapping them would still compile and would free the buffer
// where it should be selected.
constexpr SenvilScannerOps kScanner = {senvil_yy_create_buffer, senvil_yy_switch_to_buffer,
                                       senvil_yyrestart, senvil_yy_delete_buffer};

// The input of the parse in progress; process-wide, as the parse it feeds.
SenvilReaderInput input{&kScanner};

// Takes no argument, since both the cleanup of the open and the close of run_parser are plain
// function pointers; it reaches the input through the file-level variable.
void close_input() {
  SenvilReaderInput_close(&input);
}

void open_input(KorvuEnv_ptr env, const char* path) {
  SenvilReaderInput_open(&input, env, path, "cannot open input file %s", close_input);
}

void start_parse(KorvuEnv_ptr env, int mode) {
  senvil_parser_env = env;
  senvil_parsed_tree = nullptr;
  senvil_parse_mode = mode;
  senvil_yylineno = 1;
}

// Runs the parser; a fatal error inside it closes the input and is reported
// as "Parser error" to the caller's recovery point.
int run_parser(KorvuEnv_ptr env, node_ptr* out, void (*close)()) {
  // Starts as failed: a fatal error leaves the protected block before status is assigned, and the
  // parse must then not count as a success.
  int status = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = senvil_yyparse() == 0 ? 0 : 1;
    // After a success the line goes back to 0, so that a later message does not name a line of
    // this finished input. After a syntax error it stays where the parser stopped.
    if (status == 0) senvil_yylineno = 0;
  });
  // Has to come before the report below, which leaves this function through the error manager;
  // placed after it, the input would stay open after a fatal error.
  close();
  if (!completed) ErrorMgr_rpterr(node_env_error_mgr(env), "Parser error");
  // After a syntax error the caller gets null, even if the grammar has already stored a tree.
  if (out != nullptr) *out = status == 0 ? senvil_parsed_tree : nullptr;
  return status;
}

// Process-wide, as the parse it feeds.
YY_BUFFER_STATE string_buffer = nullptr;

// Resetting the pointer makes a second call do nothing. Deleting a buffer made by yy_scan_buffer
// frees the scanner's record but not the text, which belongs to the reader that set it up.
void close_string() {
  if (string_buffer != nullptr) senvil_yy_delete_buffer(string_buffer);
  string_buffer = nullptr;
}

}  // namespace

int SenvilParser_ReadZemoFromFile(KorvuEnv_ptr env, const char* path, node_ptr* out) {
  // Cleared first because opening the input can raise an error; the caller's recovery point then
  // finds null and not an old value.
  if (out != nullptr) *out = nullptr;
  // start_parse sets this again, but opening the input already runs the scanner's buffer
  // functions, so the environment is in place before that.
  senvil_parser_env = env;
  open_input(env, path);
  start_parse(env, ZEMO_MODE_MODEL);
  return run_parser(env, out, close_input);
}

int SenvilParser_ReadCmdFromString(KorvuEnv_ptr env, const char* text, const char* prefix,
                                   const char* suffix, node_ptr* out) {
  if (out != nullptr) *out = nullptr;
  OptsHandler_ptr opts = node_env_options(env);
  const char* old = get_input_file(opts);
  // Tells an unset option from an empty one: null is put back with reset_input_file, while an
  // empty name is set again as such.
  const bool had = old != nullptr;
  // Copied before the option changes, because the pointer from get_input_file need not outlive the
  // next set_input_file.
  const std::string saved = had ? old : "";
  set_input_file(opts, "<command-line>");
  std::string whole = std::string(prefix != nullptr ? prefix : "") + (text != nullptr ? text : "") +
                      (suffix != nullptr ? suffix : "");
  // The scanner wants two NUL bytes at the end of a buffer it reads in place, and the size must
  // count them. For "LTLWFF ", "p" and ";" that is 7 + 1 + 1 characters plus 2, so 11.
  whole.push_back('\0');
  whole.push_back('\0');
  start_parse(env, ZEMO_MODE_COMMAND);
  // The scanner works inside the memory of whole and writes to it while matching, so whole must be
  // neither changed nor destroyed until run_parser has called close_string.
  string_buffer = senvil_yy_scan_buffer(whole.data(), whole.size());
  auto restore = [&] {
    if (had) {
      set_input_file(opts, saved.c_str());
    } else {
      reset_input_file(opts);
    }
  };
  // A fatal error leaves run_parser as an exception, so the option is restored on both ways out.
  // The buffer needs no care here, as run_parser has already closed it.
  try {
    const int status = run_parser(env, out, close_string);
    restore();
    return status;
  } catch (...) {
    restore();
    throw;
  }
}

void SenvilParser_init(KorvuEnv_ptr) {}

void SenvilParser_quit(KorvuEnv_ptr env) {
  // Another environment may have parsed since; its pointer is then left alone.
  if (senvil_parser_env == env) senvil_parser_env = nullptr;
  // The nodes belong to the node manager, so the tree is dropped and not freed.
  senvil_parsed_tree = nullptr;
}

// The words of zemo_input.l that yield a token of their own (a unit test
// keeps the two alike), sorted for the search.
bool SenvilParser_is_zemo_keyword(const char* word) {
  // The order is that of the character codes, with capitals before small letters: "IVAR" stands
  // before "Integer" because 'V' is 86 and 'n' is 110. A new word must go in its place in this
  // order, or the search can miss it and others. Spellings that differ in case need entries of
  // their own, as "Integer" and "integer" have.
  static constexpr const char* kKeywords[] = {"ASSIGN",
                                              "CAN_DO",
                                              "COMPASSION",
                                              "CONDITION",
                                              "CONSTANTS",
                                              "CONSTARRAY",
                                              "CONSTRAINT",
                                              "Continuous",
                                              "DEFINE",
                                              "DELTA",
                                              "EVENT",
                                              "EVENTS",
                                              "EXPLICIT_FLOW",
                                              "F",
                                              "FAIRNESS",
                                              "FALSE",
                                              "FLOW",
                                              "FROZENVAR",
                                              "FUN",
                                              "G",
                                              "GLOBAL_TIME_EVENT",
                                              "H",
                                              "HRELTLSPEC",
                                              "HRELTLWFF",
                                              "IN",
                                              "INIT",
                                              "INVAR",
                                              "INVARSPEC",
                                              "IVAR",
                                              "Integer",
                                              "JUSTICE",
                                              "LTLSPEC",
                                              "LTLWFF",
                                              "MDEFINE",
                                              "MIRROR",
                                              "MODULE",
                                              "NAME",
                                              "O",
                                              "PRED",
                                              "PREDICATES",
                                              "READ",
                                              "Real",
                                              "S",
                                              "SIMPWFF",
                                              "STEP",
                                              "SYNC",
                                              "T",
                                              "TRANS",
                                              "TRUE",
                                              "U",
                                              "URGENT",
                                              "V",
                                              "VAR",
                                              "W",
                                              "WEAK",
                                              "WRITE",
                                              "Word",
                                              "X",
                                              "Y",
                                              "Z",
                                              "abs",
                                              "array",
                                              "bool",
                                              "boolean",
                                              "case",
                                              "change",
                                              "continuous",
                                              "cos",
                                              "der",
                                              "esac",
                                              "exp",
                                              "extend",
                                              "fall",
                                              "floor",
                                              "in",
                                              "init",
                                              "integer",
                                              "ln",
                                              "max",
                                              "min",
                                              "mod",
                                              "next",
                                              "of",
                                              "pi",
                                              "pow",
                                              "process",
                                              "real",
                                              "resize",
                                              "rise",
                                              "self",
                                              "signed",
                                              "sin",
                                              "sizeof",
                                              "swconst",
                                              "tan",
                                              "time_since",
                                              "time_until",
                                              "toint",
                                              "typeof",
                                              "union",
                                              "unsigned",
                                              "uwconst",
                                              "word",
                                              "word1",
                                              "xnor",
                                              "xor"};
  return util_is_sorted_word(kKeywords, std::size(kKeywords), word);
}
