#include "senvil/core/parser/SenvilParser.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/parser/parserPreprocess.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/parser/zemoInt.h"

namespace {

// The input of the parse in progress.
struct ZemoInput {
  FILE* file = nullptr;  // owned unless standard input
  YY_BUFFER_STATE buffer = nullptr;
  ParserPreprocessors chain;
};

// Process-wide, as the parse it feeds.
ZemoInput input;

void close_input() {
  if (input.buffer != nullptr) senvil_yy_delete_buffer(input.buffer);
  input.buffer = nullptr;
  if (input.file != nullptr && input.file != stdin) fclose(input.file);
  input.file = nullptr;
  Parser_close_preprocessors(&input.chain);
}

void read_from(FILE* stream) {
  input.buffer = senvil_yy_create_buffer(stream, ZEMO_BUFFER_SIZE);
  senvil_yy_switch_to_buffer(input.buffer);
  senvil_yyrestart(stream);
}

// With preprocessors the stages run as a chain of processes joined by
// pipes, each with its arguments passed directly: the path never goes
// through a shell and no intermediate file is written.
void open_input(KorvuEnv_ptr env, const char* path) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  ErrorMgr_refuse_directory(errors, path);
  const char* pp_list = get_pp_list(node_env_options(env));
  const std::vector<std::string> names = Parser_split_blanks(pp_list != nullptr ? pp_list : "");
  if (names.empty()) {
    input.file = path != nullptr ? fopen(path, "r") : stdin;
    if (input.file == nullptr) ErrorMgr_rpterr(errors, "cannot open input file %s", path);
    read_from(input.file);
    return;
  }
  if (path != nullptr && access(path, R_OK) != 0) {
    ErrorMgr_rpterr(errors, "cannot open input file %s", path);
  }
  int lineno = 1;
  Parser_open_preprocessors(env, node_env_logger(env), path, names, false, &lineno, &input.chain,
                            close_input);
  read_from(input.chain.output);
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
  int status = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = senvil_yyparse() == 0 ? 0 : 1;
    if (status == 0) senvil_yylineno = 0;
  });
  close();
  if (!completed) ErrorMgr_rpterr(node_env_error_mgr(env), "Parser error");
  if (out != nullptr) *out = status == 0 ? senvil_parsed_tree : nullptr;
  return status;
}

// Process-wide, as the parse it feeds.
YY_BUFFER_STATE string_buffer = nullptr;

void close_string() {
  if (string_buffer != nullptr) senvil_yy_delete_buffer(string_buffer);
  string_buffer = nullptr;
}

}  // namespace

int SenvilParser_ReadZemoFromFile(KorvuEnv_ptr env, const char* path, node_ptr* out) {
  if (out != nullptr) *out = nullptr;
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
  const bool had = old != nullptr;
  const std::string saved = had ? old : "";
  set_input_file(opts, "<command-line>");
  std::string whole = std::string(prefix != nullptr ? prefix : "") + (text != nullptr ? text : "") +
                      (suffix != nullptr ? suffix : "");
  whole.push_back('\0');
  whole.push_back('\0');
  start_parse(env, ZEMO_MODE_COMMAND);
  string_buffer = senvil_yy_scan_buffer(whole.data(), whole.size());
  auto restore = [&] {
    if (had) {
      set_input_file(opts, saved.c_str());
    } else {
      reset_input_file(opts);
    }
  };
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
  if (senvil_parser_env == env) senvil_parser_env = nullptr;
  senvil_parsed_tree = nullptr;
}
