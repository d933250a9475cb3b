// The process-wide state the SMV scanner and grammar, the PSL scanner and
// grammar and the front end share. One parse at a time.
#ifndef KORVU_CORE_PARSER_PARSER_INT_H
#define KORVU_CORE_PARSER_PARSER_INT_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

// Kinds of other layers that the grammar builds; their layers give them
// meaning.
enum ParserForeignKind {
  PSYNTH_PROB_BODY = 3601,
  PSYNTH_PROB_VALID = 3602,
  PSYNTH_PROB_SAT = 3603,
  MONOPOS = 3605,
  MONONEG = 3606,
  KLTL_PROB_BODY = 3701,
  KLTL_AGENT = 3702,
  KLTL_K = 3703,
  SIN_FUN = 5241,
  COS_FUN = 5242,
  TAN_FUN = 5243,
  LN_FUN = 5244,
  EXP_FUN = 5245,
  POW_FUN = 5246,
  ASIN_FUN = 5247,
  ACOS_FUN = 5248,
  ATAN_FUN = 5249,
  SQRT_FUN = 5250,
  PI_CONST = 5251,
  INITIALLY_HOLDS = 10001,
  INITIALLY_HOLDS_AFTER = 10002,
  INITIALLY_OCCURS = 10003,
  INITIALLY_OCCURS_AFTER = 10004,
  ALWAYS_HOLDS_AFTER = 10005,
  ALWAYS_OCCURS_AFTER = 10006,
  DELAY_EVENT = 10007,
};

// The transcendental functions of one argument: sin, cos, tan, ln, exp,
// asin, acos, atan and sqrt (pow takes two, pi none).
constexpr bool parser_kind_is_unary_transcendental(int kind) {
  return kind >= SIN_FUN && kind <= SQRT_FUN && kind != POW_FUN;
}
static_assert(COS_FUN == SIN_FUN + 1 && TAN_FUN == COS_FUN + 1 && LN_FUN == TAN_FUN + 1 &&
              EXP_FUN == LN_FUN + 1 && POW_FUN == EXP_FUN + 1 && ASIN_FUN == POW_FUN + 1 &&
              ACOS_FUN == ASIN_FUN + 1 && ATAN_FUN == ACOS_FUN + 1 && SQRT_FUN == ATAN_FUN + 1);

enum ParserMode { PARSER_MODE_MODEL = 0, PARSER_MODE_COMMAND = 1, PARSER_MODE_EXPR = 2 };

// SMV parser state.
extern KorvuEnv_ptr korvu_parser_env;
extern int korvu_parse_mode;
extern node_ptr korvu_parsed_tree;
extern int korvu_yylineno;
extern FILE* korvu_yyin;
extern char* korvu_yytext;

int korvu_yyparse();
int korvu_yylex();
void korvu_yyerror(const char* message);
void korvu_yyerror_lined(const char* message, int line);
extern "C" int korvu_yywrap();
void korvu_yyrestart(FILE* in);
YY_BUFFER_STATE korvu_yy_create_buffer(FILE* in, int size);
void korvu_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void korvu_yy_delete_buffer(YY_BUFFER_STATE buffer);
YY_BUFFER_STATE korvu_yy_scan_buffer(char* base, size_t size);
int korvu_yylex_destroy();

// PSL parser state.
extern KorvuEnv_ptr psl_parser_env;
extern node_ptr psl_parsed_tree;
extern node_ptr psl_property_name;
extern int psl_yylineno;
extern FILE* psl_yyin;
extern char* psl_yytext;

int psl_yyparse();
int psl_yylex();
void psl_yyrestart(FILE* in);
YY_BUFFER_STATE psl_yy_create_buffer(FILE* in, int size);
void psl_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void psl_yy_delete_buffer(YY_BUFFER_STATE buffer);
YY_BUFFER_STATE psl_yy_scan_buffer(char* base, size_t size);
int psl_yylex_destroy();

// The input stream both scanners read during a model parse.
extern FILE* parser_input_stream;
// Set while the SMV grammar runs the PSL grammar on the same stream.
extern bool parser_psl_inside_smv;

// Text a scanner had read ahead from the stream when the other scanner
// took over: the next scanner reads it before the stream.
void parser_pending_set(const char* text, size_t length);
size_t parser_pending_take(char* buffer, size_t max);
// The SMV and PSL scanners' unread buffered text (for the hand-over).
void korvu_yy_take_unread();
void psl_yy_take_unread();
// Frees the PSL scanner's current buffer (it gets a fresh one on restart).
void psl_yy_release_buffer();

// A scanner's refills. A stream that fails to read answers 0 and sets
// *error to the reason (an errno value), for the scanner to report as a
// read error of its input; *error is left alone otherwise.
// One interactive refill: up to and including the first blank, or max.
size_t parser_interactive_read(FILE* in, char* buffer, size_t max, int* error);
// One refill from a file: up to max bytes, 0 at the end of the input.
size_t parser_block_read(FILE* in, char* buffer, size_t max, int* error);

// Environment services of the parse in progress.
bool parser_is_lax(KorvuEnv_ptr env);

void set_time_domain(node_ptr atom);
bool isCorrectExp(node_ptr expression, unsigned flags);

#define PARSER_BUFFER_SIZE 16384

#endif
