// The scenario reader: message sequences, charts, an extended chart and
// abstractions, read from a file (through the configured preprocessors) or
// a string into the parse tree the scenario compilation takes.
//
// Ownership: the tree's nodes belong to the node manager. Errors are
// reported through the error manager: a reader error in batch mode, a file
// that cannot be opened or a failing preprocessor raise to the caller's
// recovery point.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_PARSER_H
#define SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_PARSER_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// 0 on success, the declarations (the last one first) then in
// parsed_scenario_ast; 1 when the text does not read. A null file reads
// standard input.
int senvil_scenario_parser_read_from_file(KorvuEnv_ptr env, const char* file);
int SenvilScenarioParser_ReadScenarioFromFile(KorvuEnv_ptr env, const char* file);
// Errors name the file "<command-line>"; the input-file option is restored.
int SenvilScenarioParser_ReadScenarioFromString(KorvuEnv_ptr env, const char* text);
// Ends a read through preprocessors: the chain is closed.
void senvil_scenario_parser_close_input_pp(KorvuEnv_ptr env);

// The declarations of the last successful read, or null.
node_ptr SenvilScenarioParser_get_parsed_tree();

#endif
