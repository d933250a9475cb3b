// What the SMT-LIB 1 reader, its scanner and its grammar share: the entry
// points of the generated code.
#ifndef SMTSOLVER_SMTLIB_SMTLIB1SCANNER_H
#define SMTSOLVER_SMTLIB_SMTLIB1SCANNER_H

#include <istream>

typedef void* yyscan_t;

int brox_smtlib1_parser_lex_init(yyscan_t* scanner);
void brox_smtlib1_parser_set_extra(std::istream* in, yyscan_t scanner);
int brox_smtlib1_parser_lex_destroy(yyscan_t scanner);
int brox_smtlib1_parser_get_lineno(yyscan_t scanner);

#endif
