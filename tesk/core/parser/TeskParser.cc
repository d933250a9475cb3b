// The kyv reader: points the scanner at a file, standard input, a chain of
// preprocessors or a string, selects the grammar's entry point and runs the
// parser.

#include "tesk/core/parser/TeskParser.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserPreprocess.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/parser/kyv_grammar.tab.hh"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/teskInt.h"

namespace {

// The error manager prints the line of the scanner that runs: while a kyv
// read is under way that is the kyv line counter.
class KyvLineInErrors {
 public:
  KyvLineInErrors() : saved_(ErrorMgr_hooks()->scanner_line) {
    ErrorMgr_hooks()->scanner_line = &tesk_yylineno;
  }
  ~KyvLineInErrors() { ErrorMgr_hooks()->scanner_line = saved_; }
  KyvLineInErrors(const KyvLineInErrors&) = delete;
  KyvLineInErrors& operator=(const KyvLineInErrors&) = delete;

 private:
  int* saved_;
};

void start_parse(KorvuEnv_ptr env, int start_token, node_ptr* tree) {
  __tesk_parser_env__ = env;
  *tree = nullptr;
  tesk_yylineno = 1;
  tesk_start_token = start_token;
}

// ---------------------------------------------------------------------------
// Preprocessors: a chain of processes joined by pipes (no shell, no
// intermediate file).

// Process-wide, as the parse it feeds.
ParserPreprocessors pipeline;

void pipeline_close() {
  Parser_close_preprocessors(&pipeline);
}

// Starts the stages of names on path (null: standard input); the stream of
// the last stage is pipeline.output.
void pipeline_open(KorvuEnv_ptr env, const char* path, const std::vector<std::string>& names) {
  if (path != nullptr && access(path, R_OK) != 0) {
    ErrorMgr_rpterr(node_env_error_mgr(env), "cannot open %s for input", path);
  }
  Parser_open_preprocessors(env, tesk_logger(env), path, names, false, &tesk_yylineno, &pipeline,
                            pipeline_close);
}

// ---------------------------------------------------------------------------
// Readers

int read_from_file(KorvuEnv_ptr env, const char* path, int start_token, node_ptr* tree) {
  KyvLineInErrors lines;
  tesk_yylineno = 0;  // failures to open the input name no line
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  char* expanded = path != nullptr ? util_tilde_expand(path) : nullptr;
  std::string file = expanded != nullptr ? expanded : "";
  if (expanded != nullptr) MMfree(expanded);
  const char* file_path = path != nullptr ? file.c_str() : nullptr;

  const char* pp_list = get_pp_list(node_env_options(env));
  const std::vector<std::string> names = Parser_split_blanks(pp_list != nullptr ? pp_list : "");
  const bool piped = !names.empty();
  ErrorMgr_refuse_directory(errors, file_path);
  FILE* stream = stdin;
  if (piped) {
    pipeline_open(env, file_path, names);
    stream = pipeline.output;
  } else if (file_path != nullptr) {
    stream = fopen(file_path, "r");
    if (stream == nullptr) ErrorMgr_rpterr(errors, "cannot open input file %s", file_path);
  }
  YY_BUFFER_STATE buffer = tesk_yy_create_buffer(stream, TESK_PARSER_BUFFER_SIZE);
  tesk_yy_switch_to_buffer(buffer);
  start_parse(env, start_token, tree);
  tesk_yyrestart(stream);

  int result = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(errors, [&] {
    result = tesk_yyparse(tree) == 0 ? 0 : 1;
    if (result == 0) tesk_yylineno = 0;
  });
  tesk_yy_delete_buffer(buffer);
  if (piped) {
    pipeline_close();
  } else if (stream != stdin) {
    fclose(stream);
  }
  if (!completed) ErrorMgr_rpterr(errors, "Parser error");
  return result;
}

// The string readers name their input "<command-line>" while they parse;
// the option is restored however the parse ends.
int read_from_string(KorvuEnv_ptr env, const char* text, int start_token, node_ptr* tree) {
  KyvLineInErrors lines;
  OptsHandler_ptr opts = node_env_options(env);
  const char* old = get_input_file(opts);
  const bool had_input_file = old != nullptr;
  const std::string saved = had_input_file ? old : "";
  set_input_file(opts, "<command-line>");
  start_parse(env, start_token, tree);
  YY_BUFFER_STATE buffer = tesk_yy_scan_bytes(text, static_cast<int>(strlen(text)));
  const auto finish = [&] {
    tesk_yy_delete_buffer(buffer);
    if (had_input_file) {
      set_input_file(opts, saved.c_str());
    } else {
      reset_input_file(opts);
    }
  };
  int status = 1;
  ParserStackScope stacks;
  try {
    status = tesk_yyparse(tree);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return status == 0 ? 0 : 1;
}

}  // namespace

int TeskParser_ReadKYVFromFile(KorvuEnv_ptr env, const char* path, bool one_formula,
                               node_ptr* tree) {
  return read_from_file(env, path, one_formula ? TOK_START_ASSERTION : 0, tree);
}

int TeskParser_ReadKYVFromString(KorvuEnv_ptr env, const char* text, bool one_formula,
                                 node_ptr* tree) {
  return read_from_string(env, text, one_formula ? TOK_START_ASSERTION : 0, tree);
}

int TeskParser_ReadPropIdsFromString(KorvuEnv_ptr env, const char* text, node_ptr* tree) {
  return read_from_string(env, text, TOK_START_PROP_IDS, tree);
}

int TeskParser_ReadParamAssignmentsFromString(KorvuEnv_ptr env, const char* text, node_ptr* tree) {
  return read_from_string(env, text, TOK_START_PARAM_ASSIGNMENTS, tree);
}

int TeskParser_ReadParamAssignmentFromFile(KorvuEnv_ptr env, const char* path, node_ptr* tree) {
  return read_from_file(env, path, TOK_START_PARAM_ASSIGNMENTS, tree);
}
