// The SMT-LIB 2 grammar. One call reads one command and returns as soon as
// its closing parenthesis is read, so input that arrives piece by piece is
// handled command by command. Every action calls the reader through its
// virtual operations. Values live in the parser's own stack, so an error
// thrown by an action frees them on the way out.
%require "3.8"
%language "c++"
%define api.namespace {brox::smtlib2}
%define api.parser.class {parser}
%define api.value.type variant
%define parse.error custom

%parse-param {yyscan_t scanner} {brox::SmtLib2AbstractParser* reader}
%lex-param {yyscan_t scanner}

%code requires {
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/opt/OptAttributes.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/smtlib/SmtLib2Scanner.h"

namespace brox::smtlib2 {
// A name as written, with its indices (when it had the (_ ...) form) and the
// sort of an (as ...) qualifier.
struct SymbolRecord {
  std::string name;
  std::vector<brox::QNumber> indices;
  bool indexed = false;
  const brox::DataType* sort = nullptr;
};
}  // namespace brox::smtlib2
}

%code {
#include <cstdlib>

int brox_smtlib2_parser_lex(brox::smtlib2::parser::semantic_type* yylval, yyscan_t scanner);
#define yylex brox_smtlib2_parser_lex

namespace {

// A quoted symbol names what is between its bars.
std::string strip(const std::string& text) {
  if (!text.empty() && text[0] == '|') return text.substr(1, text.size() - 2);
  return text;
}

// The counts of push, pop and declare-sort cost a scope or a sort parameter
// each, so a count above this limit is refused rather than carried out.
constexpr size_t max_count = 1000000;

int count(brox::SmtLib2AbstractParser* reader, const std::string& text) {
  size_t n = 0;
  for (char c : text) {
    n = n * 10 + static_cast<size_t>(c - '0');
    if (n > max_count) {
      reader->handle_error(
          ("count too large: " + text + " (at most " + std::to_string(max_count) + ")").c_str());
    }
  }
  return static_cast<int>(n);
}

brox::QNumber number(const std::string& text) {
  brox::QNumber q;
  q.from_str(text);
  return q;
}

}  // namespace
}

%token END 0 "$end"
%token <std::string> BINCONSTANT HEXCONSTANT RATCONSTANT NUMERAL STRING SYMBOL KEYWORD
%token TK_AS "as" TK_UNDERSCORE "_" TK_LET "let" TK_BANG "!" TK_FORALL "forall"
       TK_EXISTS "exists" TK_SET_LOGIC "set-logic" TK_DECLARE_SORT "declare-sort"
       TK_DEFINE_SORT "define-sort" TK_DECLARE_FUN "declare-fun"
       TK_DECLARE_CONST "declare-const" TK_DEFINE_FUN "define-fun"
       TK_DEFINE_CONST "define-const" TK_PUSH "push" TK_POP "pop" TK_ASSERT "assert"
       TK_CHECK_SAT "check-sat" TK_GET_ASSERTIONS "get-assertions"
       TK_GET_UNSAT_CORE "get-unsat-core" TK_GET_PROOF "get-proof"
       TK_SET_OPTION "set-option" TK_GET_INFO "get-info" TK_SET_INFO "set-info"
       TK_GET_ASSIGNMENT "get-assignment" TK_GET_MODEL "get-model" TK_GET_VALUE "get-value"
       TK_EXIT "exit" TK_CHECK_SAT_ASSUMPTIONS TK_CHECK_SAT_ASSUMING
       TK_GET_UNSAT_ASSUMPTIONS "get-unsat-assumptions"
       TK_RESET_ASSERTIONS "reset-assertions" TK_GET_INTERPOLANT "get-interpolant"
       TK_CHECK_ALLSAT "check-allsat" TK_INTERNAL_PARSE_TERMS ".internal-parse-terms"
       TK_MINIMIZE "minimize" TK_MAXIMIZE "maximize" TK_MINMAX "minmax" TK_MAXMIN "maxmin"
       TK_ASSERT_SOFT "assert-soft" TK_GET_OBJECTIVES "get-objectives"
       TK_LOAD_OBJECTIVE_MODEL "load-objective-model" TK_ID ":id" TK_SIGNED ":signed"
       TK_WEIGHT ":weight" TK_DWEIGHT ":dweight"

%type <const brox::Term_*> a_term annotated_term plain_term term_num_constant
%type <const brox::DataType*> a_sort a_sort_param
%type <brox::smtlib2::SymbolRecord> term_symbol term_unqualified_symbol
%type <brox::TermList> term_list define_fun_arg_list quantifier_bound_var_list
%type <brox::TypeList> sort_list sort_param_list
%type <std::vector<brox::QNumber>> num_list
%type <std::pair<std::string, std::string>> term_attribute
%type <std::pair<std::string, const brox::Term_*>> let_binding
%type <std::vector<std::pair<std::string, const brox::Term_*>>> let_bindings
%type <brox::SmtLib2AbstractParser::Attributes> term_attribute_list
%type <std::vector<std::string>> attribute_value_list verbatim_term_list
%type <std::string> info_argument attribute_value verbatim_term logic_name
%type <brox::opt::OptAttributes> opt_attributes

%start single_command

%%

single_command:
    command { YYACCEPT; }
  ;

command:
    cmd_set_logic | cmd_declare_sort | cmd_define_sort | cmd_declare_fun | cmd_define_fun
  | cmd_push | cmd_pop | cmd_assert | cmd_check_sat | cmd_minimize | cmd_maximize
  | cmd_minmax | cmd_maxmin | cmd_assert_soft | cmd_get_objectives | cmd_load_objective_model
  | cmd_get_assertions | cmd_get_unsat_core | cmd_get_proof | cmd_set_option | cmd_get_info
  | cmd_set_info | cmd_get_assignment | cmd_get_model | cmd_get_value | cmd_exit
  | cmd_get_interpolant | cmd_check_allsat | cmd_check_sat_assumptions
  | cmd_get_unsat_assumptions | cmd_reset_assertions | cmd_internal_parse_term | cmd_generic
  | cmd_error
  ;

/* Anything but '(' or ')' where a command starts is skipped without a
   message; a ')' there closes nothing and is an error. */
cmd_error:
    %empty { YYABORT; }
  | ')' { reader->handle_error("syntax error, unexpected ')'"); }
  ;

cmd_set_logic:
    '(' "set-logic" logic_name ')' { reader->set_logic($3); }
  ;

logic_name:
    SYMBOL { $$ = std::move($1); }
  ;

cmd_declare_sort:
    '(' "declare-sort" SYMBOL NUMERAL ')' { reader->declare_sort(strip($3), count(reader, $4)); }
  ;

cmd_define_sort:
    '(' "define-sort" SYMBOL '(' ')' a_sort ')' { reader->define_sort(strip($3), {}, $6); }
  | '(' "define-sort" SYMBOL '(' sort_param_list ')' a_sort ')' { reader->define_sort(strip($3), $5, $7); }
  ;

cmd_declare_fun:
    '(' "declare-fun" SYMBOL '(' ')' a_sort ')' { reader->declare_function(strip($3), $6); }
  | '(' "declare-const" SYMBOL a_sort ')' { reader->declare_function(strip($3), $4); }
  | '(' "declare-fun" SYMBOL '(' sort_list ')' a_sort ')'
    {
      $5.push_back($7);
      const brox::DataType* sort = reader->make_function_sort($5);
      reader->declare_function(strip($3), sort);
    }
  ;

cmd_define_fun:
    '(' "define-fun" SYMBOL '(' ')' a_sort a_term ')' { reader->define_function(strip($3), $6, $7); }
  | '(' "define-fun" SYMBOL '(' define_fun_arg_list ')' a_sort a_term ')'
    {
      reader->pop_let_namespace(true);
      reader->define_function(strip($3), $5, $7, $8);
    }
  | '(' "define-const" SYMBOL a_sort a_term ')' { reader->define_function(strip($3), $4, $5); }
  ;

/* Without a numeral, one level. */
cmd_push:
    '(' "push" NUMERAL ')' { reader->push(count(reader, $3)); }
  | '(' "push" ')' { reader->push(1); }
  ;

cmd_pop:
    '(' "pop" NUMERAL ')' { reader->pop(count(reader, $3)); }
  | '(' "pop" ')' { reader->pop(1); }
  ;

cmd_assert:
    '(' "assert" a_term ')' { reader->check_formula($3); reader->assert_formula($3); }
  ;

cmd_check_sat:
    '(' "check-sat" ')' { reader->check_sat(); }
  ;

cmd_get_assertions:
    '(' "get-assertions" ')' { reader->get_assertions(); }
  ;

cmd_get_unsat_core:
    '(' "get-unsat-core" ')' { reader->get_unsat_core(); }
  ;

cmd_get_proof:
    '(' "get-proof" ')' { reader->get_proof(); }
  ;

cmd_get_assignment:
    '(' "get-assignment" ')' { reader->get_assignment(); }
  ;

cmd_get_model:
    '(' "get-model" ')' { reader->get_model(); }
  ;

cmd_get_unsat_assumptions:
    '(' "get-unsat-assumptions" ')' { reader->get_unsat_assumptions(); }
  ;

cmd_reset_assertions:
    '(' "reset-assertions" ')' { reader->reset_assertions(); }
  ;

cmd_get_objectives:
    '(' "get-objectives" ')' { reader->get_objectives(); }
  ;

cmd_exit:
    '(' "exit" ')' { reader->exit(); }
  ;

cmd_set_option:
    '(' "set-option" KEYWORD NUMERAL ')' { reader->set_option($3, std::atoi($4.c_str())); }
  | '(' "set-option" KEYWORD RATCONSTANT ')' { reader->set_option($3, std::atof($4.c_str())); }
  | '(' "set-option" KEYWORD SYMBOL ')'
    {
      if ($4 == "true") {
        reader->set_option($3, 1);
      } else if ($4 == "false") {
        reader->set_option($3, 0);
      } else if ($4 == "none") {
        reader->set_option($3, 0.0);
      } else {
        reader->set_option($3, $4);
      }
    }
  | '(' "set-option" KEYWORD STRING ')' { reader->set_option($3, $4); }
  ;

cmd_get_info:
    '(' "get-info" KEYWORD ')' { reader->get_info($3); }
  ;

cmd_set_info:
    '(' "set-info" KEYWORD info_argument ')' { reader->set_info($3, $4); }
  ;

info_argument:
    NUMERAL { $$ = std::move($1); }
  | RATCONSTANT { $$ = std::move($1); }
  | SYMBOL { $$ = std::move($1); }
  | STRING { $$ = std::move($1); }
  ;

cmd_get_value:
    '(' "get-value" '(' verbatim_term_list ')' ')' { reader->get_value($4); }
  ;

cmd_get_interpolant:
    '(' "get-interpolant" '(' ')' ')' { reader->get_interpolant({}); }
  | '(' "get-interpolant" '(' verbatim_term_list ')' ')' { reader->get_interpolant($4); }
  ;

cmd_check_allsat:
    '(' "check-allsat" '(' ')' ')' { reader->check_allsat({}); }
  | '(' "check-allsat" '(' term_list ')' ')' { reader->check_allsat($4); }
  ;

/* The standard's check-sat-assuming may assume nothing, as the API tracer
   writes a check without assumptions; the older spelling needs one. */
cmd_check_sat_assumptions:
    '(' TK_CHECK_SAT_ASSUMPTIONS '(' term_list ')' ')' { reader->check_sat_assumptions($4); }
  | '(' TK_CHECK_SAT_ASSUMING '(' term_list ')' ')' { reader->check_sat_assumptions($4); }
  | '(' TK_CHECK_SAT_ASSUMING '(' ')' ')' { reader->check_sat_assumptions({}); }
  ;

cmd_generic:
    '(' SYMBOL ')' { reader->generic_command($2); }
  | '(' SYMBOL verbatim_term_list ')' { reader->generic_command($2, $3); }
  ;

cmd_internal_parse_term:
    '(' ".internal-parse-terms" '(' term_list ')' ')' { reader->internal_set_parsed_terms($4); }
  | '(' ".internal-parse-terms" '(' ')' ')' { reader->internal_set_parsed_terms({}); }
  ;

cmd_minimize:
    '(' "minimize" a_term ')' { reader->push_minimize($3, brox::opt::OptAttributes()); }
  | '(' "minimize" a_term opt_attributes ')' { reader->push_minimize($3, $4); }
  ;

cmd_maximize:
    '(' "maximize" a_term ')' { reader->push_maximize($3, brox::opt::OptAttributes()); }
  | '(' "maximize" a_term opt_attributes ')' { reader->push_maximize($3, $4); }
  ;

cmd_minmax:
    '(' "minmax" term_list ')' { reader->push_minmax($3, brox::opt::OptAttributes()); }
  | '(' "minmax" term_list opt_attributes ')' { reader->push_minmax($3, $4); }
  ;

cmd_maxmin:
    '(' "maxmin" term_list ')' { reader->push_maxmin($3, brox::opt::OptAttributes()); }
  | '(' "maxmin" term_list opt_attributes ')' { reader->push_maxmin($3, $4); }
  ;

cmd_assert_soft:
    '(' "assert-soft" a_term ')' { reader->assert_soft_formula($3, brox::opt::OptAttributes()); }
  | '(' "assert-soft" a_term opt_attributes ')' { reader->assert_soft_formula($3, $4); }
  ;

cmd_load_objective_model:
    '(' "load-objective-model" info_argument ')' { reader->load_objective_model($3); }
  ;

opt_attributes:
    ":id" SYMBOL { $$.set_id($2); }
  | ":signed" { $$.set_signed(true); }
  | ":weight" plain_term { $$.set_weight($2); }
  | ":dweight" plain_term { $$.set_weight($2); }
  | opt_attributes ":id" SYMBOL { $$ = std::move($1); $$.set_id($3); }
  | opt_attributes ":signed" { $$ = std::move($1); $$.set_signed(true); }
  | opt_attributes ":weight" plain_term { $$ = std::move($1); $$.set_weight($3); }
  | opt_attributes ":dweight" plain_term { $$ = std::move($1); $$.set_weight($3); }
  ;

a_term:
    annotated_term { $$ = $1; }
  | plain_term { $$ = $1; }
  ;

annotated_term:
    '(' "!" a_term term_attribute_list ')' { reader->annotate_term($3, $4); $$ = $3; }
  ;

plain_term:
    '(' begin_define_namespace let_binding_block a_term ')'
    {
      $$ = $4;
      reader->pop_let_namespace(false);
    }
  | '(' "forall" '(' quantifier_bound_var_list ')' a_term ')'
    { $$ = reader->make_forall_term($4, $6); }
  | '(' "exists" '(' quantifier_bound_var_list ')' a_term ')'
    { $$ = reader->make_exists_term($4, $6); }
  | term_num_constant { $$ = $1; }
  | term_symbol
    {
      $$ = $1.indexed ? reader->make_term($1.name, $1.sort, $1.indices)
                      : reader->make_term($1.name, $1.sort);
    }
  | '(' term_symbol term_list ')'
    {
      $$ = $2.indexed ? reader->make_term($2.name, $2.sort, $2.indices, $3)
                      : reader->make_term($2.name, $2.sort, $3);
    }
  ;

begin_define_namespace:
    "let" { reader->push_let_namespace(false); }
  ;

/* The bindings of one let are parallel: every bound term is read before any
   of the names is defined, so (let ((x y) (y x)) ...) swaps x and y. */
let_binding_block:
    '(' let_bindings ')'
    {
      for (const auto& binding : $2) reader->define_let_binding(binding.first, binding.second, false);
    }
  ;

let_bindings:
    let_binding { $$.push_back(std::move($1)); }
  | let_bindings let_binding { $$ = std::move($1); $$.push_back(std::move($2)); }
  ;

let_binding:
    '(' SYMBOL a_term ')' { $$ = {strip($2), $3}; }
  ;

quantifier_bound_var_list:
    '(' SYMBOL a_sort ')'
    {
      const brox::Term_* v = reader->make_named_variable(strip($2), $3);
      reader->push_bound_variable(strip($2), v);
      $$.push_back(v);
    }
  | quantifier_bound_var_list '(' SYMBOL a_sort ')'
    {
      $$ = std::move($1);
      const brox::Term_* v = reader->make_named_variable(strip($3), $4);
      reader->push_bound_variable(strip($3), v);
      $$.push_back(v);
    }
  ;

term_symbol:
    term_unqualified_symbol { $$ = std::move($1); }
  | '(' "as" term_unqualified_symbol a_sort ')' { $$ = std::move($3); $$.sort = $4; }
  ;

term_unqualified_symbol:
    SYMBOL { $$.name = strip($1); }
  | '(' "_" SYMBOL num_list ')'
    {
      $$.name = strip($3);
      $$.indices = std::move($4);
      $$.indexed = true;
    }
  ;

term_num_constant:
    NUMERAL { $$ = reader->make_number_term($1); }
  | RATCONSTANT { $$ = reader->make_number_term($1); }
  | BINCONSTANT { $$ = reader->make_number_term($1.substr(2), $1.size() - 2, 2); }
  | HEXCONSTANT { $$ = reader->make_number_term($1.substr(2), 4 * ($1.size() - 2), 16); }
  ;

term_list:
    a_term { $$.push_back($1); }
  | term_list a_term { $$ = std::move($1); $$.push_back($2); }
  ;

define_fun_arg_list:
    '(' SYMBOL a_sort ')'
    {
      reader->push_let_namespace(true);
      const brox::Term_* v = reader->make_fresh_variable($3);
      reader->define_let_binding(strip($2), v, true);
      $$.push_back(v);
    }
  | define_fun_arg_list '(' SYMBOL a_sort ')'
    {
      $$ = std::move($1);
      const brox::Term_* v = reader->make_fresh_variable($4);
      reader->define_let_binding(strip($3), v, true);
      $$.push_back(v);
    }
  ;

term_attribute_list:
    term_attribute { $$.push_back(std::move($1)); }
  | term_attribute_list term_attribute { $$ = std::move($1); $$.push_back(std::move($2)); }
  ;

term_attribute:
    KEYWORD attribute_value { $$ = {std::move($1), std::move($2)}; }
  ;

attribute_value:
    info_argument { $$ = std::move($1); }
  | BINCONSTANT { $$ = std::move($1); }
  | HEXCONSTANT { $$ = std::move($1); }
  | "let" { $$ = "let"; }
  | "as" { $$ = "as"; }
  | '(' ')' { $$ = "()"; }
  | '(' "_" SYMBOL num_list ')'
    {
      $$ = "(_ " + $3;
      for (const brox::QNumber& n : $4) $$ += " " + n.to_str();
      $$ += ")";
    }
  | '(' attribute_value_list ')'
    {
      $$ = "(";
      for (size_t i = 0; i < $2.size(); ++i) $$ += (i == 0 ? "" : " ") + $2[i];
      $$ += ")";
    }
  ;

attribute_value_list:
    attribute_value { $$.push_back(std::move($1)); }
  | attribute_value_list attribute_value { $$ = std::move($1); $$.push_back(std::move($2)); }
  ;

verbatim_term_list:
    verbatim_term { $$.push_back(std::move($1)); }
  | verbatim_term_list verbatim_term { $$ = std::move($1); $$.push_back(std::move($2)); }
  ;

verbatim_term:
    attribute_value { $$ = std::move($1); }
  | KEYWORD { $$ = std::move($1); }
  ;

a_sort:
    SYMBOL { $$ = reader->make_sort(strip($1)); }
  | '(' "_" SYMBOL num_list ')' { $$ = reader->make_sort(strip($3), $4); }
  | '(' SYMBOL sort_list ')' { $$ = reader->make_parametric_sort(strip($2), $3); }
  ;

sort_list:
    a_sort { $$.push_back($1); }
  | sort_list a_sort { $$ = std::move($1); $$.push_back($2); }
  ;

sort_param_list:
    a_sort_param { $$.push_back($1); }
  | sort_param_list a_sort_param { $$ = std::move($1); $$.push_back($2); }
  ;

a_sort_param:
    SYMBOL
    {
      reader->declare_sort(strip($1), 0);
      $$ = reader->make_sort(strip($1));
    }
  ;

num_list:
    NUMERAL { $$.push_back(number($1)); }
  | num_list NUMERAL { $$ = std::move($1); $$.push_back(number($2)); }
  ;

%%

void brox::smtlib2::parser::error(const std::string& msg) {
  reader->handle_error(msg.c_str());
}

// "syntax error, unexpected X", and ", expecting A or B ..." when at most four
// tokens could follow.
void brox::smtlib2::parser::report_syntax_error(const context& ctx) const {
  auto name = [](symbol_kind_type k) -> std::string {
    return k == symbol_kind::S_YYUNDEF ? "$undefined" : symbol_name(k);
  };
  std::string msg = "syntax error, unexpected " + name(ctx.token());
  symbol_kind_type expected[4];
  const int n = ctx.expected_tokens(expected, 4);
  for (int i = 0; i < n; ++i) msg += (i == 0 ? ", expecting " : " or ") + name(expected[i]);
  reader->handle_error(msg.c_str());
}
