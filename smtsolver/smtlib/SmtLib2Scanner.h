// What the SMT-LIB 2 reader, its scanner and its grammar share: the
// scanner's per-parse data and the entry points of the generated code.
#ifndef SMTSOLVER_SMTLIB_SMTLIB2SCANNER_H
#define SMTSOLVER_SMTLIB_SMTLIB2SCANNER_H

#include <istream>
#include <string>

namespace brox::smtlib2 {

struct ScanExtra {
  std::istream* in = nullptr;
  bool eof = false;
  std::string text;  // the string or quoted symbol being read
};

}  // namespace brox::smtlib2

typedef void* yyscan_t;

int brox_smtlib2_parser_lex_init_extra(brox::smtlib2::ScanExtra* extra, yyscan_t* scanner);
int brox_smtlib2_parser_lex_destroy(yyscan_t scanner);
int brox_smtlib2_parser_get_lineno(yyscan_t scanner);

#endif
