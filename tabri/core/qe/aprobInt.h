// The abstraction-problem reader's scanner and grammar state, shared by the
// generated scanner, the generated grammar and the reader.
#ifndef TABRI_CORE_QE_APROB_INT_H
#define TABRI_CORE_QE_APROB_INT_H

#include <cstddef>
#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

// One parse at a time: the environment, the result slot and the line.
extern KorvuEnv_ptr aprob_parser_env;
extern node_ptr* aprob_parser_result;
extern int aprob_yylineno;
extern char* aprob_yytext;

int aprob_yyparse();
int aprob_yylex();
void aprob_yyerror(const char* message);
void aprob_yyerror_lined(const char* message, int line);
extern "C" int aprob_yywrap();
void aprob_yyrestart(FILE* in);
YY_BUFFER_STATE aprob_yy_create_buffer(FILE* in, int size);
void aprob_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void aprob_yy_delete_buffer(YY_BUFFER_STATE buffer);
YY_BUFFER_STATE aprob_yy_scan_buffer(char* base, size_t size);

#define APROB_BUFFER_SIZE 16384

#endif
