// The front end of the model language: inputs (files, standard input,
// strings, preprocessor pipelines), the parse entry points, the
// syntax-error list and the state the scanners share.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/parser/formulaLeaves.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/parser/parserPreprocess.h"
#include "korvu/core/utils/utils_env.h"

// Turns model and PSL text into parse trees by driving two generated scanners and parsers, whose
// input stream, line counters and result trees are process-wide, so one parse runs at a time. The
// model readers open an input or build a string, reset the shared state, run the parser under
// error protection, store the tree in the environment, and release buffers and streams before any
// error is raised further. Syntax errors gather in a list held by the environment, which the next
// parse frees. When the input changes from one scanner to the other, unread characters pass
// through a pending-text buffer. Apart from reading, the code checks which temporal operators an
// expression may hold and answers which words are keywords.
extern char** environ;

// Process-wide: the one parse that runs at a time, around the generated
// parser's and scanner's own state (nested reads save and restore it).
FILE* parser_input_stream = nullptr;
// True while the PSL scanner reads the stream of a model parse, that is between
// Parser_switch_to_psl and Parser_switch_to_smv. Each new PSL parse and the end of a model parse
// lower it, since a parse that stops inside a PSL part never switches back.
bool parser_psl_inside_smv = false;

// Environment key of the syntax-error list. Errors are put at its front, so it is newest first
// until Parser_get_syntax_errors_list turns it round.
#define PARSER_ERRORS_KEY "parsUtilParsErr"
// The environment's last parsed tree (not owned: the node manager's).
#define PARSED_TREE "parser_parsed_tree"
// Environment flag: raised once the list under PARSER_ERRORS_KEY has been put in reading order, so
// that a second request does not reverse it back. Freeing the list lowers it again.
#define PARSER_ERRORS_REVERSED "parsUtilErrRev"

// Process-wide: installed once by the package that reads models.
static void (*read_model_hook)(KorvuEnv_ptr env) = nullptr;

// Process-wide, as the parse they feed: the scanner's buffer and the
// external preprocessors feeding the scanner of a model parse.
static YY_BUFFER_STATE current_buffer = nullptr;
// Its output is the same stream as parser_input_stream during a piped parse, so pp_close lets the
// chain close it and merely forgets the other pointer.
static ParserPreprocessors pp_chain;

// ---------------------------------------------------------------------------
// Scanner input

// Process-wide, as the parse it feeds.
static std::string pending_text;

// Puts text back in front of what is already pending, because text handed back was read before it:
// with "c" pending, setting "ab" leaves "abc".
void parser_pending_set(const char* text, size_t length) {
  pending_text.insert(0, text, length);
}

// Hands out up to max pending characters and removes them, so repeated calls go on where the last
// one stopped. With "abcde" pending and max 3 it gives "abc", then "de", then 0. The buffer gets
// no terminating null.
size_t parser_pending_take(char* buffer, size_t max) {
  const size_t n = std::min(max, pending_text.size());
  if (n == 0) return 0;
  memcpy(buffer, pending_text.data(), n);
  pending_text.erase(0, n);
  return n;
}

// Reads one word at a time, so the stream is never more than one word
// ahead of the scanner and the other scanner can continue on it. A stream
// that fails to read is a read error of the input: taken for its end, it
// would let the part read so far pass as the whole model.
size_t parser_interactive_read(FILE* in, char* buffer, size_t max, int* error) {
  // A return of 0 means the end of the input unless *error was set. *error is written on a failure
  // and left alone otherwise, so the caller has to clear it beforehand.
  if (in == nullptr) return 0;
  if (max > 8192) max = 8192;
  size_t n = 0;
  while (n < max) {
    errno = 0;
    const int c = getc_unlocked(in);
    // A failure is reported here when no character of the word has been read yet. If some have,
    // the word read so far is returned first, so those characters are not lost.
    if (c == EOF && n == 0 && ferror(in)) {
      // errno is saved before another library call can change it. Where it says nothing, EIO
      // stands in, so a failure never reports 0, which would look like success.
      const int reason = errno;
      clearerr(in);
      // An interrupted read is tried again. The error mark had to be cleared first: left set, a
      // true end of file on the next try would be taken for a failure.
      if (reason == EINTR) continue;
      *error = reason != 0 ? reason : EIO;
      return 0;
    }
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    // The blank or line end that closes the word is delivered with it: "VAR x" arrives as "VAR "
    // and then "x".
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') break;
  }
  return n;
}

// Fills the buffer with as much as the stream gives, for input that no other scanner has to
// continue on. Characters that did arrive are returned even when the stream failed after them.
// Errors follow the convention of parser_interactive_read: 0 with *error set is a failure, 0 with
// *error untouched is the end.
size_t parser_block_read(FILE* in, char* buffer, size_t max, int* error) {
  for (;;) {
    errno = 0;
    const size_t n = fread(buffer, 1, max, in);
    if (n > 0 || !ferror(in)) return n;
    const int reason = errno;
    clearerr(in);
    if (reason == EINTR) continue;
    *error = reason != 0 ? reason : EIO;
    return 0;
  }
}

// Consumes the rest of the line together with its newline, so a caller that counts lines has to
// count this one itself. Both 0 and EOF are taken as the end of the input, otherwise a comment on
// a last line without a newline would loop forever.
int Parser_skip_one_line_comment(int (*read_char)()) {
  int c;
  do {
    c = read_char();
  } while (c != '\n' && c != 0 && c != EOF);
  return 0;
}

// Stops at INT_MAX, because going past it would be signed overflow, which is undefined.
void Parser_count_line(int* line) {
  if (*line < INT_MAX) ++*line;
}

// Reads the line number of a directive, skipping its first character; strtol passes over the
// blanks that follow and stops at the first character that is no digit. `# 12 "m.smv"` gives 12, a
// number above INT_MAX gives INT_MAX, and a directive without a number gives 0.
int Parser_directive_line(const char* directive) {
  const long line = strtol(directive + 1, nullptr, 10);
  return line > INT_MAX ? INT_MAX : static_cast<int>(line);
}

// Looks for the closing "--/" with a window over the last two characters. The window moves by one
// each time, so extra dashes do no harm: in "---/" it holds the second and third dash when the
// slash comes. An unterminated comment gives a warning, and the result is 0 as for a closed one.
int Parser_skip_multiline_comment(int (*read_char)()) {
  int last2 = 0;
  int last1 = 0;
  for (;;) {
    const int c = read_char();
    if (c == 0 || c == EOF) {
      printf("\n Warning: There is no terminator for multiline comment!\n");
      return 0;
    }
    if (last2 == '-' && last1 == '-' && c == '/') return 0;
    last2 = last1;
    last1 = c;
  }
}

// ---------------------------------------------------------------------------
// Package

void Parser_Init(KorvuEnv_ptr env) {
  // Drops errors left in the environment, so this may run again on one already in use; for the
  // same reason the option is registered just when it is not there yet.
  parser_free_parsed_syntax_errors(env);
  OptsHandler_ptr opts = node_env_options(env);
  if (!OptsHandler_is_option_registered(opts, OPT_PARSER_IS_LAX)) {
    OptsHandler_register_bool_option(opts, OPT_PARSER_IS_LAX, false, true);
  }
}

// Undoes the parser's part of an environment. The error list goes first, as freeing it needs the
// environment's node manager. The two environment pointers are cleared just when they point to
// this environment, while the trees and scanners, being process-wide, are reset whichever
// environment ends.
void Parser_Quit(KorvuEnv_ptr env) {
  parser_free_parsed_syntax_errors(env);
  if (korvu_parser_env == env) korvu_parser_env = nullptr;
  if (psl_parser_env == env) psl_parser_env = nullptr;
  KorvuEnv_remove_value(env, PARSED_TREE);
  korvu_parsed_tree = nullptr;
  psl_parsed_tree = nullptr;
  psl_property_name = nullptr;
  korvu_yylex_destroy();
  psl_yylex_destroy();
  // The scanners' line counters outlive their buffers, and a message that
  // names no line of its own prints them: the next environment starts
  // them where a new process does, not at the count of this one's input.
  korvu_yylineno = 1;
  psl_yylineno = 1;
}

// The tree stays owned by the node manager. It is reset to null when a model-language parse starts
// and replaced when that parse ends, even by a failed one.
node_ptr Parser_get_parsed_tree(KorvuEnv_ptr env) {
  return static_cast<node_ptr>(KorvuEnv_get_value(env, PARSED_TREE));
}

void Parser_reset_parsed_tree(KorvuEnv_ptr env) {
  KorvuEnv_remove_value(env, PARSED_TREE);
}

void Parser_set_parsed_tree(KorvuEnv_ptr env, node_ptr tree) {
  KorvuEnv_set_or_replace_value(env, PARSED_TREE, tree);
}

// There is one slot: a later hook replaces the earlier one, and null turns the call in
// Parser_read_model off.
void Parser_set_read_model_hook(void (*hook)(KorvuEnv_ptr env)) {
  read_model_hook = hook;
}

// ---------------------------------------------------------------------------
// Syntax errors

void parser_add_syntax_error(KorvuEnv_ptr env, const char* filename, int lineno, const char* token,
                             const char* message) {
  // Builds the record that Parser_get_syntax_error takes apart: SYNTAX_ERROR((file : line), (token
  // : message)). The file name is a string of the string manager, while token and message are
  // private copies stored as if they were nodes. parser_free_parsed_syntax_errors must therefore
  // free these two and leave the file name alone.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  node_ptr file = filename != nullptr
                      ? reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, filename))
                      : nullptr;
  node_ptr where = NodeMgr_new_node(nodes, COLON, file, NODE_FROM_INT(lineno));
  node_ptr what =
      NodeMgr_new_node(nodes, COLON, token != nullptr ? NODE_PTR(util_strsav(token)) : nullptr,
                       NODE_PTR(util_strsav(message)));
  node_ptr record = NodeMgr_new_node(nodes, SYNTAX_ERROR, where, what);
  // The new record goes to the front of the list, which saves walking it for each error. Putting
  // the errors in reading order is left to Parser_get_syntax_errors_list.
  node_ptr list = KorvuEnv_has_value(env, PARSER_ERRORS_KEY)
                      ? static_cast<node_ptr>(KorvuEnv_get_value(env, PARSER_ERRORS_KEY))
                      : nullptr;
  KorvuEnv_set_or_replace_value(env, PARSER_ERRORS_KEY, NodeMgr_cons(nodes, record, list));
}

// Returns the errors oldest first, or null when there are none. Errors added as e1, e2, e3 are
// stored as e3, e2, e1; the first call reverses them and stores the result, and later calls return
// that list as it is. The environment keeps ownership, so the list is valid until the errors are
// freed, which the next parse does.
node_ptr Parser_get_syntax_errors_list(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, PARSER_ERRORS_KEY)) return nullptr;
  node_ptr list = static_cast<node_ptr>(KorvuEnv_get_value(env, PARSER_ERRORS_KEY));
  // The flag does not exist before it is first raised, so its presence is asked before its value.
  if (!KorvuEnv_has_flag(env, PARSER_ERRORS_REVERSED) ||
      !KorvuEnv_get_flag(env, PARSER_ERRORS_REVERSED)) {
    list = reverse(list);
    KorvuEnv_set_or_replace_value(env, PARSER_ERRORS_KEY, list);
    KorvuEnv_set_flag(env, PARSER_ERRORS_REVERSED, true);
  }
  return list;
}

// Unpacks a record made by parser_add_syntax_error; an output given as null is skipped. The
// strings still belong to the record or the string manager, so they must not be freed and do not
// outlive the error list. File name and token may come back null.
void Parser_get_syntax_error(node_ptr error, const char** out_filename, int* out_lineno,
                             const char** out_token, const char** out_message) {
  node_ptr where = car(error);
  node_ptr what = cdr(error);
  if (out_filename != nullptr) {
    *out_filename = car(where) != nullptr
                        ? UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(where)))
                        : nullptr;
  }
  if (out_lineno != nullptr) *out_lineno = NODE_TO_INT(cdr(where));
  if (out_token != nullptr) *out_token = reinterpret_cast<const char*>(car(what));
  if (out_message != nullptr) *out_message = reinterpret_cast<const char*>(cdr(what));
}

int Parser_print_syntax_error(node_ptr error, FILE* out) {
  const char* file = nullptr;
  const char* token = nullptr;
  const char* message = nullptr;
  int line = 0;
  Parser_get_syntax_error(error, &file, &line, &token, &message);
  if (file != nullptr) {
    fprintf(out, "file %s: ", file);
  } else {
    fprintf(out, "file stdin: ");
  }
  fprintf(out, "line %d: ", line);
  if (token != nullptr) fprintf(out, "at token \"%s\"", token);
  return fprintf(out, ": %s\n", message);
}

// Frees what parser_add_syntax_error allocated. The flag is lowered before the early return, so
// that it cannot stay raised for a list that is gone and keep the next one in the wrong order.
void parser_free_parsed_syntax_errors(KorvuEnv_ptr env) {
  if (KorvuEnv_has_flag(env, PARSER_ERRORS_REVERSED))
    KorvuEnv_set_flag(env, PARSER_ERRORS_REVERSED, false);
  if (!KorvuEnv_has_value(env, PARSER_ERRORS_KEY)) return;
  node_ptr list = static_cast<node_ptr>(KorvuEnv_remove_value(env, PARSER_ERRORS_KEY));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // For each record the two copied strings go first, then the three nodes that held them. The
  // list's own cells are freed after the loop, because the loop still steps through them.
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    node_ptr record = car(l);
    node_ptr what = cdr(record);
    MMfree(car(what));
    MMfree(cdr(what));
    NodeMgr_free_node(nodes, car(record));
    NodeMgr_free_node(nodes, what);
    NodeMgr_free_node(nodes, record);
  }
  free_list(nodes, list);
}

// ---------------------------------------------------------------------------
// Inputs

static void set_parser_env(KorvuEnv_ptr env) {
  // Both parsers get the environment, since a model may switch to the PSL parser partway through.
  korvu_parser_env = env;
  psl_parser_env = env;
}

// What the grammar left becomes the environment's last parsed tree.
static void keep_parsed_tree(KorvuEnv_ptr env) {
  KorvuEnv_set_or_replace_value(env, PARSED_TREE, korvu_parsed_tree);
}

// Clears what an earlier parse left: tree, errors and pending text. Storing the null tree at once
// means that a parse that fails early cannot leave the previous input's tree to be taken for its
// own. Scanner buffer and line counters are untouched, which is why callers may open their input
// before this call.
static void start_parse(KorvuEnv_ptr env, int mode) {
  set_parser_env(env);
  korvu_parsed_tree = nullptr;
  keep_parsed_tree(env);
  parser_free_parsed_syntax_errors(env);
  korvu_parse_mode = mode;
  pending_text.clear();
}

// Points both scanners at the stream and gives the model scanner a fresh buffer. current_buffer is
// overwritten without being freed, so an earlier input must have been closed with close_stream or
// pp_close.
static void use_stream(FILE* stream) {
  parser_input_stream = stream;
  korvu_yyin = stream;
  psl_yyin = stream;
  pending_text.clear();
  current_buffer = korvu_yy_create_buffer(stream, PARSER_BUFFER_SIZE);
  korvu_yy_switch_to_buffer(current_buffer);
  korvu_yyrestart(stream);
}

// Opens a file, or takes standard input for null, and makes it the scanner's input. The line
// counter starts at 1 for a file and at 0 for standard input. A failure is raised before
// use_stream, so no buffer is left to release.
void Parser_OpenInput(KorvuEnv_ptr env, const char* filename) {
  FILE* stream = stdin;
  // A file that cannot be opened names no line: the counter still holds
  // where an earlier input stopped (an error's line, for one).
  korvu_yylineno = 0;
  if (filename != nullptr) {
    // This comes before fopen, because opening a directory for reading can succeed and would then
    // fail just at the first read.
    ErrorMgr_refuse_directory(node_env_error_mgr(env), filename);
    stream = fopen(filename, "r");
    if (stream == nullptr)
      ErrorMgr_rpterr(node_env_error_mgr(env), "cannot open input file %s", filename);
    korvu_yylineno = 1;
  } else {
    korvu_yylineno = 0;
  }
  use_stream(stream);
}

// Releases the scanner buffer and then the stream, leaving both pointers null so that a second
// call does nothing. Standard input stays open for later reads.
static void close_stream() {
  if (current_buffer != nullptr) {
    korvu_yy_delete_buffer(current_buffer);
    current_buffer = nullptr;
  }
  if (parser_input_stream != nullptr && parser_input_stream != stdin) fclose(parser_input_stream);
  parser_input_stream = nullptr;
}

void Parser_CloseInput() {
  close_stream();
}

// The SMV scanner hands the stream to the PSL scanner at PSLSPEC, with the
// text it had already buffered.
void Parser_switch_to_psl() {
  // Raised first, so that Parser_switch_to_smv knows there is a switch to undo.
  parser_psl_inside_smv = true;
  psl_yyrestart(parser_input_stream);
}

// Hands the stream back to the model scanner, and does nothing when the PSL scanner was not in
// charge. The order matters: the unread characters are saved to the pending text before the buffer
// holding them is released, and the model scanner is restarted after that.
void Parser_switch_to_smv() {
  if (!parser_psl_inside_smv) return;
  parser_psl_inside_smv = false;
  psl_yy_take_unread();
  // The next PSLSPEC restarts the PSL scanner on a fresh buffer; a string
  // read in between would otherwise replace this one and lose it.
  psl_yy_release_buffer();
  korvu_yyrestart(parser_input_stream);
}

// ---------------------------------------------------------------------------
// Preprocessors. Each runs with its arguments passed directly (no shell
// reads the file name) and the stages are joined by pipes, so no
// intermediate file is ever written.

static void pp_close() {
  // Also serves as the cleanup of a chain that failed to start. At that point use_stream has not
  // run yet, so there may be no buffer to delete.
  if (current_buffer != nullptr) {
    korvu_yy_delete_buffer(current_buffer);
    current_buffer = nullptr;
  }
  Parser_close_preprocessors(&pp_chain);
  parser_input_stream = nullptr;
}

// Starts the chain on path (null: standard input) and returns the stream
// of the last stage.
static FILE* pp_start(KorvuEnv_ptr env, const char* path, const std::vector<std::string>& names) {
  ErrorMgr_refuse_directory(node_env_error_mgr(env), path);
  korvu_yylineno = 0;  // no line of an earlier input in the failure below
  // The first stage opens the file in its own process, where a failure would be hard to tell from
  // the preprocessor's own. Checking here gives the same message as a direct read, before any
  // process has started.
  if (path != nullptr && access(path, R_OK) != 0) {
    ErrorMgr_rpterr(node_env_error_mgr(env), "cannot open input file %s", path);
  }
  Parser_open_preprocessors(env, node_env_logger(env), path, names, true, &korvu_yylineno,
                            &pp_chain, pp_close);
  return pp_chain.output;
}

// ---------------------------------------------------------------------------
// Readers

int Parser_ReadSMVFromFile(KorvuEnv_ptr env, const char* filename) {
  // Set ahead of start_parse, which sets it again, because opening the input comes first.
  set_parser_env(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const char* pp_list = get_pp_list(node_env_options(env));
  // An unset or blank list gives no names, and the file is then read directly.
  std::vector<std::string> names = Parser_split_blanks(pp_list != nullptr ? pp_list : "");
  const bool piped = !names.empty();
  if (piped) {
    use_stream(pp_start(env, filename, names));
  } else {
    Parser_OpenInput(env, filename);
  }
  start_parse(env, PARSER_MODE_MODEL);
  int result = 1;
  ParserStackScope stacks;
  // Errors raised by the parser are held back here, so that the buffer, the stream and the
  // preprocessors are released on both paths; the error is raised again at the end.
  const bool completed = ErrorMgr_protect(errors, [&] {
    result = korvu_yyparse() == 0 ? 0 : 1;
    // After a complete parse the counter is set to 0, so that later messages do not name the
    // model's last line.
    if (result == 0) korvu_yylineno = 0;
  });
  keep_parsed_tree(env);
  parser_psl_inside_smv = false;
  // The two closings are not interchangeable: a piped stream belongs to the chain, which also has
  // to wait for its processes, while close_stream would close just the stream.
  if (piped) {
    pp_close();
  } else {
    close_stream();
  }
  if (!completed) ErrorMgr_rpterr(errors, "Parser error");
  return result;
}

// Parses text from a string buffer in the given mode.
static int parse_string(KorvuEnv_ptr env, std::string text, int mode, node_ptr* out) {
  start_parse(env, mode);
  // The flex function for scanning in place wants two null characters at the end, counted in the
  // size. It also writes into the buffer, so text is taken by value and must live until the buffer
  // is deleted.
  text.push_back('\0');
  text.push_back('\0');
  YY_BUFFER_STATE buffer = korvu_yy_scan_buffer(text.data(), text.size());
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  int status = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(errors, [&] { status = korvu_yyparse(); });
  keep_parsed_tree(env);
  korvu_yy_delete_buffer(buffer);
  if (!completed) ErrorMgr_korvu_exit(errors, 1);
  // After a syntax error the caller gets null here, although the environment keeps whatever tree
  // the grammar left.
  if (out != nullptr) *out = status == 0 ? korvu_parsed_tree : nullptr;
  return status;
}

// Runs work with the option "input_file" set to name (unset for null),
// restoring it after.
template <typename Work>
static auto with_input_file(KorvuEnv_ptr env, const char* name, Work&& work) {
  OptsHandler_ptr opts = node_env_options(env);
  const char* old = get_input_file(opts);
  // The name is copied because setting the option may end the life of the string old points to.
  // The separate flag keeps an unset option apart from one set to an empty name, so each is
  // restored as it was.
  std::string saved = old != nullptr ? old : "";
  const bool had = old != nullptr;
  if (name != nullptr) {
    set_input_file(opts, name);
  } else {
    reset_input_file(opts);
  }
  auto restore = [&] {
    if (had) {
      set_input_file(opts, saved.c_str());
    } else {
      reset_input_file(opts);
    }
  };
  // The option is restored on both ways out, since the readers run in here leave by raising an
  // error when a parse breaks off. work must return a value, which is passed on.
  try {
    auto result = work();
    restore();
    return result;
  } catch (...) {
    restore();
    throw;
  }
}

// Joins head, the words from argv[1] on, each followed by a blank, and tail, then parses the
// result as a command. argv[0] is skipped as the command's name. Any failing parser status becomes
// 1, and *pc is then null.
int Parser_ReadCmdFromString(KorvuEnv_ptr env, int argc, const char** argv, const char* head,
                             const char* tail, node_ptr* pc, int first_line) {
  std::string text = head != nullptr ? head : "";
  for (int i = 1; i < argc; ++i) {
    text += argv[i];
    text += " ";
  }
  text += tail != nullptr ? tail : "";
  set_parser_env(env);
  if (opt_verbose_level_gt(node_env_options(env), 3)) {
    StreamMgr_print_error(node_env_streams(env), "%s\n", text.c_str());
  }
  node_ptr tree = nullptr;
  // The scanner's line counter is shared by every parse: a string must not
  // continue the count of the text read before it.
  korvu_yylineno = first_line;
  // A text that a subject scope names (a section of a library, a value of
  // a check) is reported there, not at an invented "<command-line>" line.
  const char* name = ErrorMgr_has_subject(node_env_error_mgr(env)) ? nullptr : "<command-line>";
  // The tree goes to a local first, so *pc is written after the option has been restored, and not
  // at all when an error is raised.
  const int status = with_input_file(
      env, name, [&] { return parse_string(env, text, PARSER_MODE_COMMAND, &tree); });
  if (pc != nullptr) *pc = tree;
  return status != 0 ? 1 : 0;
}

// Shared reader for commands and expressions in a file or, for null, on standard input, shown in
// messages as "<stdin>". Unlike parse_string it hands out the tree the grammar left whatever the
// status, so callers must look at the status first.
static int read_from_file(KorvuEnv_ptr env, const char* filename, int mode, node_ptr* out) {
  return with_input_file(env, filename != nullptr ? filename : "<stdin>", [&] {
    set_parser_env(env);
    Parser_OpenInput(env, filename);
    start_parse(env, mode);
    ErrorMgr_ptr errors = node_env_error_mgr(env);
    int status = 1;
    ParserStackScope stacks;
    const bool completed = ErrorMgr_protect(errors, [&] { status = korvu_yyparse(); });
    keep_parsed_tree(env);
    // Closing comes before the error is raised again, otherwise each broken parse would leave a
    // file and a buffer open.
    close_stream();
    if (!completed) ErrorMgr_korvu_exit(errors, 1);
    if (out != nullptr) *out = korvu_parsed_tree;
    return status;
  });
}

int Parser_ReadCmdFromFile(KorvuEnv_ptr env, const char* filename, node_ptr* res) {
  return read_from_file(env, filename, PARSER_MODE_COMMAND, res);
}

int Parser_ReadNextExprFromFile(KorvuEnv_ptr env, const char* filename, node_ptr* res) {
  return read_from_file(env, filename, PARSER_MODE_COMMAND, res);
}

// Hands out no tree; the caller fetches it with Parser_get_parsed_tree, where the reader has
// stored it.
int Parser_ReadLtlExprFromFile(KorvuEnv_ptr env, const char* filename) {
  return read_from_file(env, filename, PARSER_MODE_EXPR, nullptr);
}

static int read_prefixed(KorvuEnv_ptr env, const char* prefix, const char* text, node_ptr* res,
                         int first_line = 1) {
  // Cleared up front, because an error raised in the parse skips the later assignment and would
  // leave the caller's old pointer in place.
  if (res != nullptr) *res = nullptr;
  // The empty first word fills the place of the command name, which the reader skips. For the
  // prefix "SIMPWFF " and the text "a & b" the parser sees "SIMPWFF a & b  ;" and a newline.
  const char* argv[2] = {"", text};
  return Parser_ReadCmdFromString(env, 2, argv, prefix, " ;\n", res, first_line);
}

// The prefix is a keyword of the model language that tells the one grammar what kind of text
// follows. The readers below differ in this word alone, apart from the one that also takes a first
// line.
int Parser_ReadSimpExprFromString(KorvuEnv_ptr env, const char* str_expr, node_ptr* res) {
  return read_prefixed(env, "SIMPWFF ", str_expr, res);
}

// For text cut out of a larger input: counting starts at first_line, so errors name the line in
// that input. With first_line 40, an error on the text's second line is reported at 41.
int Parser_ReadSimpExprFromStringAt(KorvuEnv_ptr env, const char* str_expr, int first_line,
                                    node_ptr* res) {
  return read_prefixed(env, "SIMPWFF ", str_expr, res, first_line);
}

int Parser_ReadNextExprFromString(KorvuEnv_ptr env, const char* str_expr, node_ptr* res) {
  return read_prefixed(env, "NEXTWFF ", str_expr, res);
}

int Parser_ReadTypeFromString(KorvuEnv_ptr env, const char* str_type, node_ptr* res) {
  return read_prefixed(env, "ITYPE ", str_type, res);
}

int Parser_ReadIdentifierExprFromString(KorvuEnv_ptr env, const char* str_expr, node_ptr* res) {
  return read_prefixed(env, "COMPID ", str_expr, res);
}

// The PSL counterpart of start_parse. It leaves the environment's stored tree alone, so
// Parser_get_parsed_tree goes on returning the last model-language tree; PSL results come back
// through res.
static void start_psl_parse(KorvuEnv_ptr env) {
  set_parser_env(env);
  psl_parsed_tree = nullptr;
  parser_free_parsed_syntax_errors(env);
  psl_property_name = nullptr;
  parser_psl_inside_smv = false;
  pending_text.clear();
}

// Joins the words from argv[0] on, unlike the command reader, which skips the first; null words
// are passed over. The words "always", "p" become "always p ;", followed by the two null
// characters flex needs for scanning in place.
int Parser_read_psl_from_string(KorvuEnv_ptr env, int argc, const char** argv, node_ptr* res) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    text += argv[i];
    text += " ";
  }
  text += ";";
  text.push_back('\0');
  text.push_back('\0');
  start_psl_parse(env);
  // As for a command string: line 1, not the count of the text read before.
  korvu_yylineno = 1;
  psl_yylineno = 1;
  YY_BUFFER_STATE buffer = psl_yy_scan_buffer(text.data(), text.size());
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  int status = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(errors, [&] { status = psl_yyparse(); });
  psl_yy_delete_buffer(buffer);
  // A broken-off parse is raised as an error once the buffer is gone, whereas an ordinary syntax
  // error comes back as 1.
  if (!completed) ErrorMgr_korvu_exit(errors, 1);
  if (res != nullptr) *res = psl_parsed_tree;
  return status != 0 ? 1 : 0;
}

// Parses a file that must hold one PSL text and nothing but blanks after it. Failing to open the
// file raises an error, while errors during the parse end in a result of 1, and *res is written on
// success alone.
int Parser_read_psl_from_file(KorvuEnv_ptr env, const char* filename, node_ptr* res) {
  start_psl_parse(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  ErrorMgr_refuse_directory(errors, filename);
  korvu_yylineno = 0;  // no line of an earlier input in the failure below
  FILE* stream = fopen(filename, "r");
  if (stream == nullptr) ErrorMgr_rpterr(errors, "cannot open input file %s", filename);
  korvu_yylineno = 1;
  psl_yylineno = 1;
  const int status = with_input_file(env, filename, [&] {
    YY_BUFFER_STATE buffer = psl_yy_create_buffer(stream, PARSER_BUFFER_SIZE);
    psl_yy_switch_to_buffer(buffer);
    psl_yyin = stream;
    int result = 1;
    ParserStackScope stacks;
    const bool completed = ErrorMgr_protect(errors, [&] {
      result = psl_yyparse();
      // After a failed parse the leftover check is skipped, as unread text is then to be expected
      // and a second error would hide the first.
      if (result != 0) return;
      // What the scanner holds unread plus the rest of the file.
      psl_yy_take_unread();
      char rest[50];
      // Collects at most 49 characters for the message, leaving one place for the terminating
      // null. With 10 characters unread in the scanner and 100 more in the file, the message shows
      // those 10 and the next 39.
      size_t n = parser_pending_take(rest, 49);
      while (n < 49) {
        const int c = getc(stream);
        if (c == EOF) break;
        rest[n++] = static_cast<char>(c);
      }
      rest[n] = '\0';
      size_t skip = 0;
      while (skip < n && strchr(" \t\n\r\f", rest[skip]) != nullptr) ++skip;
      if (skip == n && feof(stream) != 0) return;
      if (skip == n) return;
      // The error below takes its line from the model scanner's counter, which did not move during
      // a PSL parse, so the PSL scanner's line is copied there.
      korvu_yylineno = psl_yylineno;
      ErrorMgr_rpterr(errors, "unexpected text left after parsing done : \"%s\".", rest);
    });
    psl_yy_delete_buffer(buffer);
    // Pending text is process-wide; what the check did not take would otherwise be left over from
    // this file.
    pending_text.clear();
    return completed && result == 0 ? 0 : 1;
  });
  // Closed outside the protected part, which holds back errors raised by the parse and the
  // leftover check, so the stream is closed on those paths too.
  fclose(stream);
  if (status == 0 && res != nullptr) *res = psl_parsed_tree;
  return status;
}

// Reads the model named by ifile or, for null, by the option "input_file"; with neither set it
// reads standard input. A given ifile stays in the option afterwards. A failed parse raises an
// error and does not return.
int Parser_read_model(KorvuEnv_ptr env, const char* ifile) {
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (ifile != nullptr) set_input_file(opts, ifile);
  const char* input = get_input_file(opts);
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(node_env_logger(env), "Parsing file \"%s\" ..... ",
               input != nullptr ? input : "stdin");
  }
  if (Parser_ReadSMVFromFile(env, input) != 0) ErrorMgr_korvu_exit(errors, 1);
  // The parser can succeed and still have recorded errors. They are printed here, but the read
  // goes on, the hook runs and the result is 0.
  node_ptr errs = Parser_get_syntax_errors_list(env);
  if (errs != nullptr) {
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_error(streams, "\n");
    // The errors are written straight to the stream with fprintf, so everything buffered is
    // flushed first to keep the output in order.
    StreamMgr_flush_streams(streams);
    fflush(nullptr);
    for (node_ptr l = errs; l != nullptr; l = cdr(l)) {
      Parser_print_syntax_error(car(l), StreamMgr_get_error_stream(streams));
    }
  }
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(node_env_logger(env), "done.\n");
    fflush(StreamMgr_get_error_stream(node_env_streams(env)));
  }
  if (read_model_hook != nullptr) read_model_hook(env);
  return 0;
}

// ---------------------------------------------------------------------------
// Time domain and operator contexts

void set_time_domain(node_ptr atom) {
  // The grammar calls this with no environment at hand, so it relies on a reader having set the
  // parser's environment.
  KorvuEnv_ptr env = korvu_parser_env;
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const char* text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(atom)));
  // None of the three codes is 0, so the value stored in the environment as a pointer is never
  // null for a known domain. An unknown name is expected to leave through
  // ErrorMgr_finish_parsing_err.
  intptr_t code = 0;
  if (strcmp(text, "none") == 0) {
    code = 1;
  } else if (strcmp(text, "discrete") == 0) {
    code = 2;
  } else if (strcmp(text, "continuous") == 0) {
    code = 3;
  } else {
    // The message names the annotation that was not understood.
    const std::string message =
        std::string("Unknown time domain (valid values are: none, discrete, continuous): ") + text;
    korvu_yyerror_lined(message.c_str(), node_get_lineno(atom));
    ErrorMgr_start_parsing_err(errors);
    ErrorMgr_finish_parsing_err(errors);
  }
  // Stored before the checks against the command line, so the domain is set even when one of them
  // raises an error.
  KorvuEnv_set_or_replace_value(env, ENV_TIME_DOMAIN_TYPE, reinterpret_cast<void*>(code));
  OptsHandler_ptr opts = node_env_options(env);
  // The option may not be registered at all, which counts as untimed. The accepted pairs are timed
  // with discrete or continuous, and untimed with none; the two blocks below refuse the rest.
  const bool timed = OptsHandler_is_option_registered(opts, "timed_enabled") &&
                     OptsHandler_get_bool_option_value(opts, "timed_enabled");
  StreamMgr_ptr streams = node_env_streams(env);
  if (timed && code == 1) {
    ErrorMgr_start_parsing_err(errors);
    StreamMgr_print_error(streams,
                          "\nThe current model is untimed but command line option -time has been "
                          "specified.\n");
    StreamMgr_print_error(
        streams, "To use -time, either @TIME_DOMAIN continuous or @TIME_DOMAIN discrete\n");
    StreamMgr_print_error(streams, "shall be specified at the beginning of the input file.");
    ErrorMgr_finish_parsing_err(errors);
  }
  if (!timed && code != 1) {
    ErrorMgr_start_parsing_err(errors);
    StreamMgr_print_error(streams,
                          "\nThe current model is untimed since no command line option -time has "
                          "been specified.\n");
    StreamMgr_print_error(
        streams,
        "Either remove @TIME_DOMAIN or change the @TIME_DOMAIN to none or specify "
        "the -time command line option.");
    ErrorMgr_finish_parsing_err(errors);
  }
}

// Records the message at the expression's line and returns false, so that a check can refuse and
// leave in one statement.
static bool reject(node_ptr expression, const char* message) {
  korvu_yyerror_lined(message, node_get_lineno(expression));
  return false;
}

// Comparisons, arithmetic and word operators take the CTL right away, or
// else the LTL right.
static unsigned reduce_flags(unsigned flags) {
  // Takes away one right per call: 0x18 becomes 0x08, and a further operator below makes that
  // 0x00. Without either bit the flags come back unchanged.
  if ((flags & 0x10) != 0) return flags & ~0x10u;
  if ((flags & 0x08) != 0) return flags & ~0x08u;
  return flags;
}

// Walks with an explicit stack, left operands first, so that long operator
// chains (left-deep trees) need no deep recursion. A node met again under
// the same flags is checked once: min, max and abs name their operands
// twice, so nested calls are a shared graph whose walk as a tree doubles
// with each level.
static bool check_one(node_ptr expression, unsigned flags,
                      std::vector<std::pair<node_ptr, unsigned>>& pending);

// Tells whether each operator in the expression is allowed where it stands. The flags say what is
// allowed: for instance 0x10 admits CTL operators, 0x20 or 0x08 LTL ones, and 0x02 or 0x08 'next'.
// Operators change the flags passed to their operands, so the same node may be refused in one
// place and accepted in another. The walk stops at the first refusal.
bool isCorrectExp(node_ptr expression, unsigned flags) {
  struct Hash {
    size_t operator()(const std::pair<node_ptr, unsigned>& p) const {
      return std::hash<node_ptr>()(p.first) ^ (static_cast<size_t>(p.second) << 1);
    }
  };
  // The key is node and flags together: a shared node reached under other flags has to be checked
  // again, as its operators may not be allowed there.
  std::unordered_set<std::pair<node_ptr, unsigned>, Hash> checked;
  std::vector<std::pair<node_ptr, unsigned>> pending;
  pending.emplace_back(expression, flags);
  while (!pending.empty()) {
    const auto next = pending.back();
    pending.pop_back();
    if (!checked.insert(next).second) continue;
    if (!check_one(next.first, next.second, pending)) return false;
  }
  return true;
}

// Checks one node; its operands still to visit go on pending, the one to
// visit first last.
static bool check_one(node_ptr expression, unsigned flags,
                      std::vector<std::pair<node_ptr, unsigned>>& pending) {
  // The right operand is pushed first, so the left one is popped first and its whole subtree is
  // done before the right one starts. The error reported is thus the leftmost. Null operands are
  // skipped, so check_one never gets one from here.
  const auto both = [&](node_ptr left, node_ptr right, unsigned lf, unsigned rf) {
    if (right != nullptr) pending.emplace_back(right, rf);
    if (left != nullptr) pending.emplace_back(left, lf);
  };
  const int kind = node_get_type(expression);
  if (parser_is_formula_leaf(kind)) return true;
  switch (kind) {
    // Accepted without looking at operands, so what hangs below such a node is not checked.
    case UWCONST:
    case SWCONST:
    case NFUNCTION:
    case ITYPE:
    case TIME:
    case PI_CONST:
      return true;
    case NOT:
    case UMINUS:
    case FLOOR:
    case SIN_FUN:
    case COS_FUN:
    case TAN_FUN:
    case LN_FUN:
    case EXP_FUN:
    case ASIN_FUN:
    case ACOS_FUN:
    case ATAN_FUN:
    case SQRT_FUN:
      both(car(expression), nullptr, flags, flags);
      return true;
    // The operands are values rather than formulas, so one right is dropped. Under 0x10 a CTL
    // operator inside a case is refused; under 0x18 it is refused as well, while an LTL operator
    // still passes through 0x08.
    case CASE:
    case COLON:
    case IFTHENELSE:
    case UNION:
    case SETIN:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
    case CONST_ARRAY:
    case CAST_TO_UNSIGNED_WORD:
      flags = reduce_flags(flags);
      both(car(expression), cdr(expression), flags, flags);
      return true;
    case EU:
    case AU:
      if ((flags & 0x10) == 0) return reject(expression, "unexpected CTL operator");
      both(car(expression), cdr(expression), flags, flags);
      return true;
    case U:
    case S:
      if ((flags & 0x28) == 0) return reject(expression, "unexpected LTL operator (2)");
      both(car(expression), cdr(expression), flags, flags);
      return true;
    // The two operands sit together in the node's left part. Its right part is not walked.
    case BOUNDED_U:
    case BOUNDED_S:
      if ((flags & 0x28) == 0) return reject(expression, "unexpected LTL operator (2)");
      both(car(car(expression)), cdr(car(expression)), flags, flags);
      return true;
    case NEXT:
      if ((flags & 0x0A) == 0) return reject(expression, "unexpected 'next' operator");
      // Removes both bits that admit 'next', so a 'next' within a 'next' is refused: 0x0A becomes
      // 0. Bit 0x08 also admits LTL operators, so below 'next' these need 0x20.
      flags &= ~0x0Au;
      both(car(expression), nullptr, flags, flags);
      return true;
    case TIME_UNTIL:
    case TIME_SINCE:
      if ((flags & 0x04) == 0) {
        return reject(expression, kind == TIME_UNTIL ? "unexpected 'time_until' operator"
                                                     : "unexpected 'time_since' operator");
      }
      // The operand gets a fixed set, whatever was allowed outside: 0x0E admits 'next', LTL
      // operators and the timed operators again, but neither CTL nor KLTL.
      flags = 0x0E;
      both(car(expression), nullptr, flags, flags);
      return true;
    case AT_NEXT:
    case AT_LAST:
      if ((flags & 0x04) == 0) {
        return reject(expression, kind == AT_NEXT ? "unexpected 'at next' operator"
                                                  : "unexpected 'at last' operator");
      }
      // The sides differ in bit 0x08: an LTL operator is refused on the left, as 0x06 & 0x28 is 0,
      // and accepted on the right. 'next' passes on both through 0x02.
      both(car(expression), cdr(expression), 0x06, 0x0E);
      return true;
    case KLTL_K:
      if ((flags & 0x20) == 0) return reject(expression, "unexpected KLTL operator");
      both(car(expression), nullptr, flags, flags);
      return true;
    case POW_FUN:
      // The exponent keeps bit 0x01 alone, which no case here tests, so 'next' and all temporal
      // operators are refused in it. The base keeps the full flags: 0x1B stays 0x1B for the base
      // and becomes 0x01 for the exponent.
      both(car(expression), cdr(expression), flags, flags & 0x01u);
      return true;
    default:
      // Boolean connectives pass the flags on whole, since their operands are formulas themselves;
      // the comparisons, arithmetic and shifts tested next work on values and lose one right.
      if (node_kind_is_binary_boolean(kind)) {
        both(car(expression), cdr(expression), flags, flags);
        return true;
      }
      if (node_kind_is_relational(kind) || node_kind_is_arithmetic(kind) ||
          node_kind_is_word_shift(kind)) {
        flags = reduce_flags(flags);
        both(car(expression), cdr(expression), flags, flags);
        return true;
      }
      if (node_kind_is_word_cast(kind) || kind == WSIZEOF || kind == CAST_TOINT || kind == TYPEOF) {
        flags = reduce_flags(flags);
        both(car(expression), nullptr, flags, flags);
        return true;
      }
      if (node_kind_is_ctl_unary(kind)) {
        if ((flags & 0x10) == 0) return reject(expression, "unexpected CTL operator");
        both(car(expression), nullptr, flags, flags);
        return true;
      }
      if (node_kind_is_ltl_unary(kind) || kind == X_TILDE || kind == Y_TILDE) {
        if ((flags & 0x28) == 0) return reject(expression, "unexpected LTL operator (1)");
        both(car(expression), nullptr, flags, flags);
        return true;
      }
      // A kind that no case knows is refused without a message, unlike the refusals made through
      // reject. A new node kind therefore needs a case here or a place in one of the class tests
      // above.
      return false;
  }
}

// The words of smv_input.l that yield a token of their own (a unit test
// keeps the two alike), sorted for the search.
bool Parser_is_smv_keyword(const char* word, bool timed) {
  // Sorted by character code, where capitals come before small letters: "IVAR" stands before
  // "Integer" because 'V' is below 'n'. A word put in the wrong place could be missed by the
  // search, or hide others.
  static constexpr const char* kKeywords[] = {"A",
                                              "ABF",
                                              "ABG",
                                              "AF",
                                              "AG",
                                              "AGENT",
                                              "ALWAYS_HOLDS_AFTER",
                                              "ALWAYS_OCCURS_AFTER",
                                              "ASSIGN",
                                              "AX",
                                              "BU",
                                              "COMPASSION",
                                              "COMPID",
                                              "COMPUTE",
                                              "COMPWFF",
                                              "CONSTANTS",
                                              "CONSTARRAY",
                                              "CONSTRAINT",
                                              "CTLSPEC",
                                              "CTLWFF",
                                              "DEFINE",
                                              "DEFINE_PROPERTY",
                                              "DELAY_EVENT",
                                              "E",
                                              "EBF",
                                              "EBG",
                                              "EF",
                                              "EG",
                                              "EX",
                                              "F",
                                              "FAIRNESS",
                                              "FALSE",
                                              "FROZENVAR",
                                              "FUN",
                                              "G",
                                              "H",
                                              "IN",
                                              "INIT",
                                              "INITIALLY_HOLDS",
                                              "INITIALLY_HOLDS_AFTER",
                                              "INITIALLY_OCCURS",
                                              "INITIALLY_OCCURS_AFTER",
                                              "INVAR",
                                              "INVARSPEC",
                                              "ISA",
                                              "ITYPE",
                                              "IVAR",
                                              "Integer",
                                              "JUSTICE",
                                              "K",
                                              "KLTLPROBLEM",
                                              "LTLSPEC",
                                              "LTLWFF",
                                              "MAX",
                                              "MDEFINE",
                                              "MIN",
                                              "MIRROR",
                                              "MODULE",
                                              "MONONEG",
                                              "MONOPOS",
                                              "NAME",
                                              "NEXTWFF",
                                              "O",
                                              "PARSYNTH",
                                              "PI",
                                              "PRED",
                                              "PREDICATES",
                                              "PSLSPEC",
                                              "Pi",
                                              "READ",
                                              "RECALL",
                                              "Real",
                                              "S",
                                              "SAT",
                                              "SIMPWFF",
                                              "SPEC",
                                              "T",
                                              "TRANS",
                                              "TRUE",
                                              "U",
                                              "URGENT",
                                              "V",
                                              "VALID",
                                              "VAR",
                                              "WRITE",
                                              "Word",
                                              "X",
                                              "Y",
                                              "Z",
                                              "abs",
                                              "acos",
                                              "array",
                                              "asin",
                                              "atan",
                                              "bool",
                                              "boolean",
                                              "case",
                                              "cos",
                                              "count",
                                              "esac",
                                              "exp",
                                              "extend",
                                              "floor",
                                              "in",
                                              "init",
                                              "integer",
                                              "ln",
                                              "max",
                                              "min",
                                              "mod",
                                              "next",
                                              "noncontinuous",
                                              "of",
                                              "pi",
                                              "pow",
                                              "process",
                                              "real",
                                              "resize",
                                              "self",
                                              "signed",
                                              "sin",
                                              "sizeof",
                                              "sqrt",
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
  // These three are keywords of timed models alone, so they are kept out of the table and stay
  // usable as plain names when timed is false.
  if (timed &&
      (strcmp(word, "time") == 0 || strcmp(word, "clock") == 0 || strcmp(word, "Clock") == 0)) {
    return true;
  }
  return util_is_sorted_word(kKeywords, std::size(kKeywords), word);
}
