#include "senvil/core/scenario/SenvilScenarioParser.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserPreprocess.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/scenario/parser/scenarioInt.h"

namespace {

constexpr int kBufferSize = 16384;

// The input of the read in progress.
struct ScenarioInput {
  FILE* file = nullptr;  // owned unless standard input
  YY_BUFFER_STATE buffer = nullptr;
  ParserPreprocessors chain;
};

// Process-wide, as the parse it feeds.
ScenarioInput input;

void delete_buffer() {
  if (input.buffer != nullptr) senvil_scenario_yy_delete_buffer(input.buffer);
  input.buffer = nullptr;
}

void close_input() {
  delete_buffer();
  if (input.file != nullptr && input.file != stdin) fclose(input.file);
  input.file = nullptr;
  Parser_close_preprocessors(&input.chain);
}

void read_from(FILE* stream) {
  input.buffer = senvil_scenario_yy_create_buffer(stream, kBufferSize);
  senvil_scenario_yy_switch_to_buffer(input.buffer);
  senvil_scenario_yyrestart(stream);
}

// The preprocessors run as a chain of processes joined by pipes, each given
// its input path as an argument: the path never goes through a shell and
// no intermediate file is written, so nothing is left behind.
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
    ErrorMgr_rpterr(errors, "cannot open %s for input", path);
  }
  int lineno = 1;
  Parser_open_preprocessors(env, node_env_logger(env), path, names, false, &lineno, &input.chain,
                            close_input);
  read_from(input.chain.output);
}

void start_parse(KorvuEnv_ptr env) {
  __senvil_scenario_parser_env__ = env;
  parsed_scenario_ast = nullptr;
  senvil_scenario_parse_mode_flag = 0;
  senvil_scenario_yylineno = 1;
}

// Runs the parser; a fatal error inside it closes the input and is reported
// as "Parser error" to the caller's recovery point.
int run_parser(KorvuEnv_ptr env, void (*close)()) {
  int status = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = senvil_scenario_yyparse() == 0 ? 0 : 1;
    if (status == 0) senvil_scenario_yylineno = 0;
  });
  close();
  if (!completed) ErrorMgr_rpterr(node_env_error_mgr(env), "Parser error");
  if (status != 0) parsed_scenario_ast = nullptr;
  return status;
}

}  // namespace

int senvil_scenario_parser_read_from_file(KorvuEnv_ptr env, const char* file) {
  __senvil_scenario_parser_env__ = env;
  open_input(env, file);
  start_parse(env);
  return run_parser(env, close_input);
}

int SenvilScenarioParser_ReadScenarioFromFile(KorvuEnv_ptr env, const char* file) {
  return senvil_scenario_parser_read_from_file(env, file);
}

int SenvilScenarioParser_ReadScenarioFromString(KorvuEnv_ptr env, const char* text) {
  OptsHandler_ptr opts = node_env_options(env);
  const char* old = get_input_file(opts);
  const bool had = old != nullptr;
  const std::string saved = had ? old : "";
  set_input_file(opts, "<command-line>");
  auto restore = [&] {
    if (had) {
      set_input_file(opts, saved.c_str());
    } else {
      reset_input_file(opts);
    }
  };
  start_parse(env);
  input.buffer = senvil_scenario_yy_scan_string(text != nullptr ? text : "");
  try {
    const int status = run_parser(env, delete_buffer);
    restore();
    return status;
  } catch (...) {
    restore();
    throw;
  }
}

void senvil_scenario_parser_close_input_pp(KorvuEnv_ptr) {
  close_input();
}

node_ptr SenvilScenarioParser_get_parsed_tree() {
  return parsed_scenario_ast;
}
