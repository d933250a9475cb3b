// Reading SMV models, commands, expressions and PSL properties: the entry
// points of the model-language front end, its syntax-error list and the
// comment skipping the scanners share.
//
// The scanners and grammars keep process-wide state: one parse at a time,
// and no reader may be called from inside a parse.
#ifndef KORVU_CORE_PARSER_PARSER_H
#define KORVU_CORE_PARSER_PARSER_H

#include <cstdio>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

#define OPT_PARSER_IS_LAX "parser_is_lax"

void Parser_Init(KorvuEnv_ptr env);
void Parser_Quit(KorvuEnv_ptr env);

void Parser_OpenInput(KorvuEnv_ptr env, const char* filename);
void Parser_CloseInput();
void Parser_switch_to_psl();
void Parser_switch_to_smv();

int Parser_ReadSMVFromFile(KorvuEnv_ptr env, const char* filename);
// The text's first line is first_line: the line its nodes and syntax errors
// carry. A string read from a file's element passes that element's line.
int Parser_ReadCmdFromString(KorvuEnv_ptr env, int argc, const char** argv, const char* head,
                             const char* tail, node_ptr* pc, int first_line = 1);
int Parser_ReadCmdFromFile(KorvuEnv_ptr env, const char* filename, node_ptr* res);
int Parser_ReadNextExprFromFile(KorvuEnv_ptr env, const char* filename, node_ptr* res);
int Parser_ReadSimpExprFromString(KorvuEnv_ptr env, const char* str_expr, node_ptr* res);
int Parser_ReadSimpExprFromStringAt(KorvuEnv_ptr env, const char* str_expr, int first_line,
                                    node_ptr* res);
int Parser_ReadNextExprFromString(KorvuEnv_ptr env, const char* str_expr, node_ptr* res);
int Parser_ReadTypeFromString(KorvuEnv_ptr env, const char* str_type, node_ptr* res);
int Parser_ReadIdentifierExprFromString(KorvuEnv_ptr env, const char* str_expr, node_ptr* res);
int Parser_ReadLtlExprFromFile(KorvuEnv_ptr env, const char* filename);
int Parser_read_psl_from_string(KorvuEnv_ptr env, int argc, const char** argv, node_ptr* res);
int Parser_read_psl_from_file(KorvuEnv_ptr env, const char* filename, node_ptr* res);
int Parser_read_model(KorvuEnv_ptr env, const char* ifile);

// Whether the scanner reads word as a keyword, so that no name spelled so
// can be declared or read back. "time", "clock" and "Clock" are keywords
// only in a timed model (after a time-domain directive).
bool Parser_is_smv_keyword(const char* word, bool timed);

// The tree of env's last successful parse (the module list of a model).
node_ptr Parser_get_parsed_tree(KorvuEnv_ptr env);
// Forgets that tree, so that a later flattener starts with no modules.
void Parser_reset_parsed_tree(KorvuEnv_ptr env);
// Puts back a tree taken earlier with Parser_get_parsed_tree (after a
// parse of something else).
void Parser_set_parsed_tree(KorvuEnv_ptr env, node_ptr tree);

// Syntax errors of the last parse of env.
void parser_add_syntax_error(KorvuEnv_ptr env, const char* filename, int lineno, const char* token,
                             const char* message);
node_ptr Parser_get_syntax_errors_list(KorvuEnv_ptr env);
void Parser_get_syntax_error(node_ptr error, const char** out_filename, int* out_lineno,
                             const char** out_token, const char** out_message);
int Parser_print_syntax_error(node_ptr error, FILE* out);
void parser_free_parsed_syntax_errors(KorvuEnv_ptr env);

// Comment skipping over a one-character reader; both return 0.
int Parser_skip_one_line_comment(int (*read_char)());
int Parser_skip_multiline_comment(int (*read_char)());

// Line counting of the scanners. A line directive may name any line up to
// the largest int, so the count stays there instead of overflowing on the
// lines that follow; the directive's number ("# n ...", n in decimal) is
// held to the same bound.
void Parser_count_line(int* line);
int Parser_directive_line(const char* directive);

// Called once the model is read, by the model compiler when it exists.
void Parser_set_read_model_hook(void (*hook)(KorvuEnv_ptr env));

#endif
