// The state the HRELTL scanner, grammar and reader share. One HRELTL parse
// at a time: the reader sets the environment and clears the result before
// each parse.
#ifndef SENVIL_CORE_HRELTL_PARSER_HRELTL_INT_H
#define SENVIL_CORE_HRELTL_PARSER_HRELTL_INT_H

#include <cstddef>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

extern KorvuEnv_ptr __hreltl_parser_env__;
// The sections read, the last one first; null until a parse succeeds.
extern node_ptr hreltl_parsed;
extern int hreltl_yylineno;
extern char* hreltl_yytext;

// 0 on success, 1 on a syntax or grammar-action error, 2 when the parser's
// stacks would exceed 10000 entries.
int hreltl_yyparse();
int hreltl_yylex();
extern "C" int hreltl_yywrap();
// Print the message after the current line and token; in batch mode the
// report ends through the error manager (exit 1 or the recovery point).
void hreltl_yyerror(const char* message);
void hreltl_yyerror_lined(const char* message, int line);
YY_BUFFER_STATE hreltl_yy_scan_string(const char* text);
void hreltl_yy_delete_buffer(YY_BUFFER_STATE buffer);
int hreltl_yylex_destroy();

#endif
