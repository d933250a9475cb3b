// The state the zemo scanner, grammar and reader share, and the hybrid
// layer's node kinds. One zemo parse at a time.
#ifndef SENVIL_CORE_PARSER_ZEMO_INT_H
#define SENVIL_CORE_PARSER_ZEMO_INT_H

#include <cstddef>
#include <cstdio>

#include "korvu/core/node/node.h"
#include "senvil/core/parser/SenvilNodeKinds.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

enum ZemoParseMode { ZEMO_MODE_MODEL = 0, ZEMO_MODE_COMMAND = 1, ZEMO_MODE_EXPR = 2 };

// The operator classes an expression context allows (isCorrectExp).
enum ZemoClassSet : unsigned {
  ZEMO_ARITHMETIC = 1,
  ZEMO_PREDICATE = 2,
  ZEMO_BOOLEAN = 4,
  ZEMO_DER = 8,
  ZEMO_NEXT = 16,
  ZEMO_TIMED = 32,
  ZEMO_TEMPORAL = 64,
};

extern KorvuEnv_ptr senvil_parser_env;
extern int senvil_parse_mode;
extern node_ptr senvil_parsed_tree;
extern int senvil_yylineno;
extern char* senvil_yytext;

int senvil_yyparse();
int senvil_yylex();
void senvil_yyerror(const char* message);
void senvil_yyerror_lined(const char* message);
extern "C" int senvil_yywrap();
void senvil_yyrestart(FILE* in);
YY_BUFFER_STATE senvil_yy_create_buffer(FILE* in, int size);
void senvil_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void senvil_yy_delete_buffer(YY_BUFFER_STATE buffer);
YY_BUFFER_STATE senvil_yy_scan_buffer(char* base, size_t size);
int senvil_yylex_destroy();

// Whether the expression uses only operators of the classes, reporting the
// first one that is not (isCorrectExp of the zemo grammar).
bool isCorrectExp(node_ptr expression, ZemoClassSet classes);

#define ZEMO_BUFFER_SIZE 16384

#endif
