// The process-wide state shared by the kyv scanner, grammar and reader, the
// kinds of other layers the grammar builds, and the formula permission check.
#ifndef TESK_CORE_PARSER_TESK_PARSER_INT_H
#define TESK_CORE_PARSER_TESK_PARSER_INT_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

// Kinds of the hybrid layer that kyv formulas and types use; that layer
// gives them meaning.
enum TeskForeignKind {
  TESK_EVENT_TYPE = 7001,
  TESK_DER = 7004,
  TESK_TIME_UNTIL = 7012,
  TESK_TIME_SINCE = 7013,
};

// The operators a formula position permits.
enum TeskPermissionSet : unsigned {
  TESK_PERMIT_NONE = 0,
  TESK_PERMIT_NEXT = 1u << 0,
  TESK_PERMIT_DER = 1u << 1,
  TESK_PERMIT_AT = 1u << 2,
  TESK_PERMIT_PREDICATES = 1u << 3,
  TESK_PERMIT_BOOLEAN = 1u << 4,
  TESK_PERMIT_TEMPORAL = 1u << 5,
  TESK_PERMIT_ALL = (1u << 6) - 1,
  // The four formula positions of the grammar.
  TESK_FORMULA = TESK_PERMIT_ALL,
  TESK_UNTIMED_FORMULA = TESK_PERMIT_ALL & ~TESK_PERMIT_TEMPORAL,
  TESK_SIMPLE_FORMULA = TESK_UNTIMED_FORMULA & ~TESK_PERMIT_DER,
  TESK_STATE_FORMULA = TESK_SIMPLE_FORMULA & ~TESK_PERMIT_NEXT,
};

// True when every operator of expression is permitted by set; otherwise
// reports the first offending operator (at its line) and answers false.
bool isCorrectExp(node_ptr expression, TeskPermissionSet set);

// Reports a parse error at line: the error header, the message with "%N"
// printed by the expression printer, and in batch mode the end of the
// parse through the error manager.
void tesk_parse_report(int line, const char* fmt, node_ptr node);

extern KorvuEnv_ptr __tesk_parser_env__;
extern int tesk_start_token;
extern int tesk_yylineno;
extern char* tesk_yytext;
extern FILE* tesk_yyin;

// On success the tree read is in *parsed.
int tesk_yyparse(node_ptr* parsed);
int tesk_yylex();
void tesk_yyerror(node_ptr* parsed, const char* message);
extern "C" int tesk_yywrap();
void tesk_yyrestart(FILE* in);
YY_BUFFER_STATE tesk_yy_create_buffer(FILE* in, int size);
void tesk_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void tesk_yy_delete_buffer(YY_BUFFER_STATE buffer);
YY_BUFFER_STATE tesk_yy_scan_bytes(const char* bytes, int length);
int tesk_yylex_destroy();

#define TESK_PARSER_BUFFER_SIZE 16384

#endif
