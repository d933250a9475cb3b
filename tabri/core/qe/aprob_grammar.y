%code top {
// The abstraction-problem grammar. Generated code: quiet the generator's own
// constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include "korvu/core/node/node.h"
}

%{
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/qe/ParserAprob.h"
#include "tabri/core/qe/aprobInt.h"
#include "tabri/core/qe/qeKinds.h"

#define YYMAXDEPTH 10000
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, as the scanner's state.
KorvuEnv_ptr aprob_parser_env = nullptr;
node_ptr* aprob_parser_result = nullptr;

static NodeMgr_ptr nmgr() { return NODE_MGR(KorvuEnv_get_value(aprob_parser_env, ENV_NODE_MGR)); }
static node_ptr NEW(int kind, node_ptr l, node_ptr r) { return NodeMgr_new_node(nmgr(), kind, l, r); }
static node_ptr NEWL(int kind, node_ptr l, node_ptr r, int line) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
}
static node_ptr FIND(int kind, node_ptr l, node_ptr r) { return NodeMgr_find_node(nmgr(), kind, l, r); }
static node_ptr cons_cell(node_ptr e, node_ptr rest) { return NodeMgr_cons(nmgr(), e, rest); }

static node_ptr negate_number(node_ptr number);
static node_ptr make_cases(node_ptr items);
static node_ptr union_of(node_ptr reversed);
static bool is_name(node_ptr n);

#define CHECK_NAME(p, message, line)          \
  if (!is_name(p)) {                          \
    aprob_yyerror_lined(message, line);       \
    YYABORT;                                  \
  }
%}

%define api.prefix {aprob_yy}
%define api.token.prefix {TOK_}
// A "-" or "!" before a primary takes the whole selection after it: -a[i]
// is -(a[i]); the default shift does that.
%expect 4

%union {
  node_ptr node;
  int lineno;
}

%token <lineno> ABSTRACT VAR PRED MIRROR ARRAY BOOL OF BOOLEAN INTEGER REAL WORD1 WORD SIGNED UNSIGNED
%token <lineno> EXTEND EXISTS CASE ESAC MOD NEXT SELF UNION SETIN XOR XNOR WAREAD WAWRITE FLOOR
%token <lineno> LP RP LB RB LCB RCB EQDEF PLUS MINUS TIMES DIVIDE LSHIFT RSHIFT LROTATE RROTATE
%token <lineno> EQUAL NOTEQUAL LE GE LT GT TWODOTS DOT IMPLIES IFF OR AND NOT COMMA COLON SEMI
%token <lineno> CONCATENATION
%token <node> ATOM NUMBER NUMBER_WORD NUMBER_FRAC NUMBER_REAL NUMBER_EXP FALSEEXP TRUEEXP

%type <node> var_sections var_section decls decl pred_decls pred_decl mirror_decls mirror_decl
%type <node> decl_id pred_id type range enum_values enum_value integer
%type <node> expr iff_expr or_expr and_expr quant_expr exists_form exists_vars exists_var
%type <node> comparison in_expr union_expr set_expr set_list shift_expr add_expr mul_expr
%type <node> concat_expr primary case_items case_item

%%

problem
  : var_sections pred_decls mirror_decls ABSTRACT expr SEMI
      {
        *aprob_parser_result = aprob_make_abstraction_problem(nmgr(), $1, $2, $3, $5);
      }
  ;

/* Lists are built newest first: the last section and declaration lead. */
var_sections
  : %empty                    { $$ = nullptr; }
  | var_sections var_section  { $$ = cons_cell($2, $1); }
  ;

var_section
  : VAR decls  { $$ = NEWL(VAR, $2, nullptr, $1); }
  ;

decls
  : %empty      { $$ = nullptr; }
  | decls decl  { $$ = cons_cell($2, $1); }
  ;

decl
  : decl_id COLON type SEMI  { $$ = NEWL(COLON, $1, $3, $2); }
  ;

decl_id
  : ATOM                        { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | decl_id DOT ATOM            { $$ = FIND(DOT, $1, NodeMgr_find_atom(nmgr(), $3)); }
  | decl_id DOT NUMBER          { $$ = FIND(DOT, $1, NodeMgr_find_atom(nmgr(), $3)); }
  | decl_id LB integer RB       { $$ = FIND(ARRAY, $1, NodeMgr_find_atom(nmgr(), $3)); }
  ;

pred_decls
  : %empty                { $$ = nullptr; }
  | pred_decls pred_decl  { $$ = cons_cell($2, $1); }
  ;

pred_decl
  : PRED expr SEMI                         { $$ = korvu_make_pred($2, nullptr, $1); }
  | PRED LT pred_id GT EQDEF expr SEMI     { $$ = korvu_make_pred($6, $3, $1); }
  ;

pred_id
  : ATOM                   { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | SELF                   { $$ = FIND(SELF, nullptr, nullptr); }
  | pred_id DOT ATOM       { $$ = FIND(DOT, $1, NodeMgr_find_atom(nmgr(), $3)); }
  | pred_id DOT NUMBER     { $$ = FIND(DOT, $1, NodeMgr_find_atom(nmgr(), $3)); }
  | pred_id LB expr RB     { $$ = FIND(ARRAY, $1, $3); }
  ;

mirror_decls
  : %empty                    { $$ = nullptr; }
  | mirror_decls mirror_decl  { $$ = cons_cell($2, $1); }
  ;

mirror_decl
  : MIRROR decl_id SEMI  { $$ = NEWL(MIRROR, $2, nullptr, $1); }
  ;

/* Types */
type
  : BOOLEAN   { $$ = NEW(BOOLEAN, nullptr, nullptr); }
  | INTEGER   { $$ = NEW(INT, nullptr, nullptr); }
  | REAL      { $$ = NEW(REAL, nullptr, nullptr); }
  | range
  | LCB enum_values RCB                          { $$ = NEWL(SCALAR, $2, nullptr, $1); }
  | WORD LB expr RB                              { $$ = NEWL(UNSIGNED_WORD, $3, nullptr, $1); }
  | UNSIGNED WORD LB expr RB                     { $$ = NEWL(UNSIGNED_WORD, $4, nullptr, $1); }
  | SIGNED WORD LB expr RB                       { $$ = NEWL(SIGNED_WORD, $4, nullptr, $1); }
  | ARRAY WORD LB expr RB OF WORD LB expr RB     { $$ = NEWL(WORDARRAY, $4, $9, $1); }
  | ARRAY range OF type                          { $$ = NEWL(ARRAY, $2, $4, $1); }
  ;

range
  : integer TWODOTS integer  { $$ = NEWL(TWODOTS, $1, $3, $2); }
  ;

integer
  : NUMBER
  | PLUS NUMBER   { $$ = $2; }
  | MINUS NUMBER  { $$ = negate_number($2); }
  ;

enum_values
  : enum_value                    { $$ = cons_cell($1, nullptr); }
  | enum_values COMMA enum_value  { $$ = cons_cell($3, $1); }
  ;

enum_value
  : decl_id  { $$ = $1; }
  | integer  { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | FALSEEXP { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | TRUEEXP  { $$ = NodeMgr_find_atom(nmgr(), $1); }
  ;

/* Expressions, loosest first */
expr
  : iff_expr
  | iff_expr IMPLIES expr  { $$ = NEWL(IMPLIES, $1, $3, $2); }
  ;

iff_expr
  : or_expr
  | iff_expr IFF or_expr  { $$ = NEWL(IFF, $1, $3, $2); }
  ;

or_expr
  : and_expr
  | or_expr OR and_expr    { $$ = NEWL(OR, $1, $3, $2); }
  | or_expr XOR and_expr   { $$ = NEWL(XOR, $1, $3, $2); }
  | or_expr XNOR and_expr  { $$ = NEWL(XNOR, $1, $3, $2); }
  ;

and_expr
  : quant_expr
  | and_expr AND quant_expr  { $$ = NEWL(AND, $1, $3, $2); }
  ;

quant_expr
  : comparison
  | exists_form
  ;

exists_form
  : EXISTS exists_vars COLON quant_expr  { $$ = NEWL(QE_EXISTS, reverse($2), $4, $1); }
  | NOT exists_form                      { $$ = NEWL(NOT, $2, nullptr, $1); }
  ;

exists_vars
  : exists_var                    { $$ = cons_cell($1, nullptr); }
  | exists_vars COMMA exists_var  { $$ = cons_cell($3, $1); }
  ;

exists_var
  : decl_id
  | NEXT LP decl_id RP  { $$ = NEWL(NEXT, $3, nullptr, $1); }
  ;

comparison
  : in_expr
  | comparison EQUAL in_expr     { $$ = NEWL(EQUAL, $1, $3, $2); }
  | comparison NOTEQUAL in_expr  { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | comparison LT in_expr        { $$ = NEWL(LT, $1, $3, $2); }
  | comparison GT in_expr        { $$ = NEWL(GT, $1, $3, $2); }
  | comparison LE in_expr        { $$ = NEWL(LE, $1, $3, $2); }
  | comparison GE in_expr        { $$ = NEWL(GE, $1, $3, $2); }
  ;

in_expr
  : union_expr
  | in_expr SETIN union_expr  { $$ = NEWL(SETIN, $1, $3, $2); }
  ;

union_expr
  : set_expr
  | union_expr UNION set_expr  { $$ = NEWL(UNION, $1, $3, $2); }
  ;

set_expr
  : shift_expr
  | range
  | LCB set_list RCB  { $$ = union_of($2); }
  ;

set_list
  : expr                 { $$ = cons_cell($1, nullptr); }
  | set_list COMMA expr  { $$ = cons_cell($3, cons_cell(NODE_FROM_INT($2), $1)); }
  ;

shift_expr
  : add_expr
  | shift_expr LSHIFT add_expr  { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | shift_expr RSHIFT add_expr  { $$ = NEWL(RSHIFT, $1, $3, $2); }
  ;

add_expr
  : mul_expr
  | add_expr PLUS mul_expr   { $$ = NEWL(PLUS, $1, $3, $2); }
  | add_expr MINUS mul_expr  { $$ = NEWL(MINUS, $1, $3, $2); }
  ;

mul_expr
  : concat_expr
  | mul_expr TIMES concat_expr   { $$ = NEWL(TIMES, $1, $3, $2); }
  | mul_expr DIVIDE concat_expr  { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | mul_expr MOD concat_expr     { $$ = NEWL(MOD, $1, $3, $2); }
  ;

concat_expr
  : primary
  | concat_expr CONCATENATION primary  { $$ = NEWL(CONCATENATION, $1, $3, $2); }
  ;

primary
  : FALSEEXP
  | TRUEEXP
  | NUMBER
  | PLUS NUMBER  { $$ = $2; }
  | NUMBER_WORD
  | NUMBER_FRAC
  | NUMBER_REAL
  | NUMBER_EXP
  | MINUS primary  { $$ = NEWL(UMINUS, $2, nullptr, $1); }
  | ATOM
  | SELF           { $$ = NEW(SELF, nullptr, nullptr); }
  | primary DOT ATOM
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, $3, $2); }
  | primary DOT NUMBER
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, $3, $2); }
  | primary LB expr RB
      { CHECK_NAME($1, "incorrect ARRAY expression", $2); $$ = NEWL(ARRAY, $1, $3, $2); }
  | primary LB expr COLON expr RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  | LP expr RP       { $$ = $2; }
  | NOT primary      { $$ = NEWL(NOT, $2, nullptr, $1); }
  | BOOL LP expr RP      { $$ = NEWL(CAST_BOOL, $3, nullptr, $1); }
  | WORD1 LP expr RP     { $$ = NEWL(CAST_WORD1, $3, nullptr, $1); }
  | NEXT LP expr RP      { $$ = NEWL(NEXT, $3, nullptr, $1); }
  | SIGNED LP expr RP    { $$ = NEWL(CAST_SIGNED, $3, nullptr, $1); }
  | UNSIGNED LP expr RP  { $$ = NEWL(CAST_UNSIGNED, $3, nullptr, $1); }
  | FLOOR LP expr RP     { $$ = NEWL(FLOOR, $3, nullptr, $1); }
  | EXTEND LP expr COMMA expr RP  { $$ = NEWL(EXTEND, $3, $5, $1); }
  | WAREAD LP expr COMMA expr RP  { $$ = NEWL(WAREAD, $3, $5, $1); }
  | WAWRITE LP expr COMMA expr COMMA expr RP
      { $$ = NEWL(WAWRITE, $3, NEW(WAWRITE, $5, $7), $1); }
  | CASE case_items ESAC  { $$ = make_cases($2); }
  ;

case_items
  : case_item             { $$ = cons_cell($1, nullptr); }
  | case_items case_item  { $$ = cons_cell($2, $1); }
  ;

case_item
  : expr COLON expr SEMI  { $$ = NEWL(COLON, $1, $3, $2); }
  ;

%%

static OptsHandler_ptr parser_opts() {
  return node_env_options(aprob_parser_env);
}
static ErrorMgr_ptr parser_errors() {
  return node_env_error_mgr(aprob_parser_env);
}
static StreamMgr_ptr parser_streams() {
  return node_env_streams(aprob_parser_env);
}

void aprob_yyerror(const char* message) {
  StreamMgr_ptr streams = parser_streams();
  StreamMgr_print_error(streams, "\n");
  StreamMgr_print_error(streams, "file stdin: ");
  if (aprob_yylineno != 0) StreamMgr_print_error(streams, "line %d: ", aprob_yylineno);
  StreamMgr_print_error(streams, "at token \"%s\": %s\n",
                        aprob_yytext != nullptr ? aprob_yytext : "", message);
  if (opt_batch(parser_opts())) {
    StreamMgr_print_error(streams, "\n");
    ErrorMgr_print_io_atom_stack(parser_errors());
    ErrorMgr_korvu_exit(parser_errors(), 1);
  }
}

void aprob_yyerror_lined(const char* message, int line) {
  ErrorMgr_ptr errors = parser_errors();
  korvu_yylineno = line;
  ErrorMgr_start_parsing_err(errors);
  StreamMgr_print_error(parser_streams(), ": %s\n", message);
  if (opt_batch(parser_opts())) ErrorMgr_finish_parsing_err(errors);
}

static bool is_name(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == ATOM || kind == DOT || kind == ARRAY || kind == SELF;
}

static node_ptr negate_number(node_ptr number) {
  setcar(number, NODE_FROM_INT(-node_get_int(number)));
  return number;
}

// The items newest first; the chain ends in the failure of no match.
static node_ptr make_cases(node_ptr items) {
  node_ptr result = ErrorMgr_failure_make(parser_errors(), "case conditions are not exhaustive",
                                          FAILURE_CASE_NOT_EXHAUSTIVE, aprob_yylineno);
  for (node_ptr l = items; l != nullptr; l = cdr(l)) result = NEW(CASE, car(l), result);
  free_list(nmgr(), items);
  return result;
}

// The set list holds the elements newest first, each after the line of the
// comma before it; the union joins them left to right.
static node_ptr union_of(node_ptr reversed) {
  node_ptr list = reverse(reversed);
  node_ptr result = car(list);
  for (node_ptr l = cdr(list); l != nullptr; l = cdr(cdr(l))) {
    result = NEWL(UNION, result, car(cdr(l)), static_cast<int>(NODE_TO_INT(car(l))));
  }
  free_list(nmgr(), list);
  return result;
}
