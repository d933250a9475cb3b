// The scanner and grammar shared by the order-file and identifier-list
// readers: one parse at a time, the kind of file chosen per parse.
#ifndef KORVU_CORE_PARSER_PARSER_NAMES_INT_H
#define KORVU_CORE_PARSER_PARSER_NAMES_INT_H

#include <cstdio>
#include <vector>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

enum ParserNamesKind { PARSER_NAMES_ORDER, PARSER_NAMES_ID_LIST };

struct ParserNamesState {
  KorvuEnv_ptr env;
  ParserNamesKind kind;
  std::vector<node_ptr> names;  // in file order
};

// The parse in progress (null outside a parse).
extern ParserNamesState* parser_names_state;
// The line counters of the two kinds of file; each keeps counting across
// parses of its kind.
extern int parser_ord_lineno;
extern int parser_idlist_lineno;

int parser_names_yyparse();
int parser_names_yylex();
extern char* parser_names_yytext;
YY_BUFFER_STATE parser_names_yy_create_buffer(FILE* in, int size);
YY_BUFFER_STATE parser_names_yy_scan_string(const char* text);
void parser_names_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void parser_names_yy_delete_buffer(YY_BUFFER_STATE buffer);
int parser_names_yylex_destroy();

void parser_names_yyerror(const char* message);
int* parser_names_line();

#endif
