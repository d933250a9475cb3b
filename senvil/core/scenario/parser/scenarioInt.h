// The state the scenario scanner, grammar and reader share. One scenario
// parse at a time: the reader sets the environment and clears the result
// before each parse.
#ifndef SENVIL_CORE_SCENARIO_PARSER_SCENARIO_INT_H
#define SENVIL_CORE_SCENARIO_PARSER_SCENARIO_INT_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

extern KorvuEnv_ptr __senvil_scenario_parser_env__;
// The declarations read, the last one first; null until a parse succeeds.
extern node_ptr parsed_scenario_ast;
// 0 reads scenario files, 1 would read commands.
extern int senvil_scenario_parse_mode_flag;
extern int senvil_scenario_yylineno;
extern char* senvil_scenario_yytext;

// 0 on success, 1 on a syntax or grammar-action error, 2 when the parser's
// stacks would exceed 10000 entries.
int senvil_scenario_yyparse();
int senvil_scenario_yylex();
extern "C" int senvil_scenario_yywrap();
// Report the message at the current token (or at the line); in batch mode
// the report ends through the error manager (exit 1 or the recovery point).
void senvil_scenario_yyerror(const char* message);
void senvil_scenario_yyerror_lined(const char* message, int line);
// Whether the expression may stand where a plain (kind 0) or a
// next-bearing (kind 1, next not nested) expression is expected; a next
// where none may stand is reported at its line.
bool isCorrectExp(node_ptr expression, int kind);

YY_BUFFER_STATE senvil_scenario_yy_create_buffer(FILE* file, int size);
void senvil_scenario_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void senvil_scenario_yyrestart(FILE* file);
YY_BUFFER_STATE senvil_scenario_yy_scan_string(const char* text);
void senvil_scenario_yy_delete_buffer(YY_BUFFER_STATE buffer);

#endif
