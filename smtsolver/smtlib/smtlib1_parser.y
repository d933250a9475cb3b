// The SMT-LIB 1 benchmark grammar. Each attribute is handed to the reader
// as soon as it is read, so declarations take effect in text order. Values
// live in the parser's own stack, so an error thrown by an action frees
// them on the way out.
%require "3.8"
%language "c++"
%define api.namespace {brox::smtlib1}
%define api.parser.class {parser}
%define api.value.type variant
%define parse.error simple

%parse-param {yyscan_t scanner} {brox::SmtLib1Parser* reader}
%lex-param {yyscan_t scanner}

// A function declared with one sort is a constant: the parser shifts the
// closing parenthesis instead of making a one-sort list.
%expect 1

%code requires {
#include <string>
#include <vector>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/smtlib/SmtLib1Parser.h"
#include "smtsolver/smtlib/SmtLib1Scanner.h"
}

%code {
#include <cstdlib>

int brox_smtlib1_parser_lex(brox::smtlib1::parser::semantic_type* yylval, yyscan_t scanner);
#define yylex brox_smtlib1_parser_lex

namespace {

brox::QNumber number(const std::string& text) {
  brox::QNumber q;
  q.from_str(text);
  return q;
}

// A width too large for any sort saturates, and the term manager refuses it.
uint64_t width(const std::string& text) {
  return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace
}

%token END 0 "$end"
%token <std::string> VAR FVAR IDENTIFIER BVDECCONSTANT BVBINCONSTANT BVHEXCONSTANT NUMERAL
       STRING USER_VALUE SYMBOL ATTRIBUTE
%token TK_EOF
%token TK_LET "let" TK_FLET "flet" TK_ASSUMPTION ":assumption" TK_FORMULA ":formula"
       TK_EXTRAFUNS ":extrafuns" TK_EXTRAPREDS ":extrapreds" TK_EXTRASORTS ":extrasorts"
       TK_LOGIC ":logic" TK_STATUS ":status"

%type <const brox::Term_*> an_term
%type <brox::TermList> an_term_list
%type <const brox::DataType*> sort_symb
%type <brox::TypeList> sort_list
%type <std::string> logic_name status_name term_symbol term_var

%%

benchmark:
    '(' IDENTIFIER bench_name bench_attribute_list ')'
      { if ($2 != "benchmark") reader->handle_error("syntax error"); }
  ;

bench_name:
    IDENTIFIER
  | SYMBOL
  ;

bench_attribute_list:
    bench_attribute
  | bench_attribute_list bench_attribute
  ;

bench_attribute:
    ":logic" logic_name                  { reader->handle_logic($2); }
  | ":status" status_name                { reader->handle_status($2); }
  | ":assumption" an_term                { reader->handle_assumption($2); }
  | ":formula" an_term                   { reader->handle_formula($2); }
  | ":extrasorts" '(' extra_sort_list ')'
  | ":extrafuns" '(' func_decl_list ')'
  | ":extrapreds" '(' pred_decl_list ')'
  | ATTRIBUTE STRING                     { reader->handle_attribute($1, $2); }
  | ATTRIBUTE USER_VALUE                 { reader->handle_attribute($1, $2); }
  ;

logic_name:
    IDENTIFIER                           { $$ = $1; }
  | IDENTIFIER '[' NUMERAL ']'           { $$ = $1 + "[" + $3 + "]"; }
  ;

status_name:
    IDENTIFIER                           { $$ = $1; }
  ;

an_term:
    '(' begin_define_namespace define_decl an_term ')'
      { $$ = $4; reader->pop_define_namespace(); }
  | term_var                             { $$ = reader->make_term($1); }
  | NUMERAL                              { $$ = reader->make_number_term($1); }
  | BVDECCONSTANT '[' NUMERAL ']'
      { $$ = reader->make_number_term($1.substr(2), width($3), 10); }
  | BVBINCONSTANT
      { $$ = reader->make_number_term($1.substr(5), $1.size() - 5, 2); }
  | BVHEXCONSTANT
      { $$ = reader->make_number_term($1.substr(5), 4 * ($1.size() - 5), 16); }
  | '(' term_symbol an_term_list ')'     { $$ = reader->make_term($2, $3); }
  | '(' term_symbol '[' NUMERAL ']' an_term_list ')'
      { $$ = reader->make_term($2, number($4), $6); }
  | '(' term_symbol '[' NUMERAL ':' NUMERAL ']' an_term_list ')'
      { $$ = reader->make_term($2, number($4), number($6), $8); }
  | '(' an_term ')'                      { $$ = $2; }
  ;

term_symbol:
    IDENTIFIER                           { $$ = $1; }
  | VAR                                  { $$ = $1; }
  | FVAR                                 { $$ = $1; }
  | SYMBOL                               { $$ = $1; }
  ;

term_var:
    IDENTIFIER                           { $$ = $1; }
  | VAR                                  { $$ = $1; }
  | FVAR                                 { $$ = $1; }
  ;

an_term_list:
    an_term                              { $$.push_back($1); }
  | an_term_list an_term                 { $$ = std::move($1); $$.push_back($2); }
  ;

begin_define_namespace:
    "let"                                { reader->push_define_namespace(); }
  | "flet"                               { reader->push_define_namespace(); }
  ;

define_decl:
    '(' VAR an_term ')'                  { reader->define_symbol($2, $3); }
  | '(' FVAR an_term ')'                 { reader->define_symbol($2, $3); }
  ;

extra_sort_list:
    IDENTIFIER                           { reader->handle_extrasort($1); }
  | extra_sort_list IDENTIFIER           { reader->handle_extrasort($2); }
  ;

func_decl_list:
    func_decl
  | func_decl_list func_decl
  ;

func_decl:
    '(' IDENTIFIER sort_symb ')'         { reader->handle_declaration($2, $3); }
  | '(' IDENTIFIER sort_list ')'         { reader->handle_declaration($2, reader->make_sort($3)); }
  ;

sort_list:
    sort_symb                            { $$.push_back($1); }
  | sort_list sort_symb                  { $$ = std::move($1); $$.push_back($2); }
  ;

sort_symb:
    IDENTIFIER                           { $$ = reader->make_sort($1); }
  | IDENTIFIER '[' NUMERAL ']'           { $$ = reader->make_sort($1, $3); }
  | IDENTIFIER '[' NUMERAL ':' NUMERAL ']'
      { $$ = reader->make_sort($1, $3, $5); }
  ;

pred_decl_list:
    pred_decl
  | pred_decl_list pred_decl
  ;

pred_decl:
    '(' IDENTIFIER sort_list ')'
      {
        $3.push_back(reader->make_bool_sort());
        reader->handle_declaration($2, reader->make_sort($3));
      }
  | '(' IDENTIFIER ')'                   { reader->handle_declaration($2, reader->make_bool_sort()); }
  ;

%%

void brox::smtlib1::parser::error(const std::string& msg) {
  reader->handle_error(msg);
}
