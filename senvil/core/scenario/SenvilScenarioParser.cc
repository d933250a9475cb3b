/*
 * Feeds a scenario file or string to the generated scanner and parser, whose state is global, so
 * one read must end before the next begins. A read sets up the scanner's input, resets the
 * parser's globals, parses under the error manager's protection and closes the input on success
 * and failure alike. The result stays in parsed_scenario_ast until the next read resets it.
 */
#include "senvil/core/scenario/SenvilScenarioParser.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/parser/SenvilReaderInput.h"
#include "senvil/core/scenario/parser/scenarioInt.h"

namespace {

constexpr SenvilScannerOps kScanner = {senvil_scenario_yy_create_buffer,
                                       senvil_scenario_yy_switch_to_buffer,
                                       senvil_scenario_yyrestart, senvil_scenario_yy_delete_buffer};

// The input of the read in progress; process-wide, as the parse it feeds.
SenvilReaderInput input{&kScanner};

// The close step for text read from a string, which has no file behind it. The pointer is cleared
// so that a later close does not delete the buffer again.
void delete_buffer() {
  if (input.buffer != nullptr) senvil_scenario_yy_delete_buffer(input.buffer);
  input.buffer = nullptr;
}

void close_input() {
  SenvilReaderInput_close(&input);
}

void open_input(KorvuEnv_ptr env, const char* path) {
  SenvilReaderInput_open(&input, env, path, "cannot open %s for input", close_input);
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
  // Stays 1 unless the parser returns 0, so a parse cut short counts as failed.
  int status = 1;
  ParserStackScope stacks;
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = senvil_scenario_yyparse() == 0 ? 0 : 1;
    if (status == 0) senvil_scenario_yylineno = 0;
  });
  // Has to come before the error is raised again, since that call does not return here.
  close();
  if (!completed) ErrorMgr_rpterr(node_env_error_mgr(env), "Parser error");
  // A text that does not read leaves no partial tree for the getter.
  if (status != 0) parsed_scenario_ast = nullptr;
  return status;
}

}  // namespace

int senvil_scenario_parser_read_from_file(KorvuEnv_ptr env, const char* file) {
  __senvil_scenario_parser_env__ = env;
  // A file that cannot be opened raises here, before the reset below, so the previous tree is
  // kept.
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
  // Copied, since the option's string may not outlive the change below; had tells an unset option
  // from an empty one.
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
  // The scan function makes the new buffer current itself, so no switch is needed.
  input.buffer = senvil_scenario_yy_scan_string(text != nullptr ? text : "");
  try {
    const int status = run_parser(env, delete_buffer);
    restore();
    return status;
  } catch (...) {
    // Errors leave run_parser as exceptions, and the option must be put back on that way too.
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
