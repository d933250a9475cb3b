%code top {
// The HRELTL grammar. Generated code: quiet the generator's own constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include "korvu/core/node/node.h"
}

%{
#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/hreltl/parser/hreltlInt.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"

// The stacks start at 200 entries and double up to 10000; beyond that the
// parse fails with "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, as the scanner's state.
KorvuEnv_ptr __hreltl_parser_env__ = nullptr;
node_ptr hreltl_parsed = nullptr;

static NodeMgr_ptr nmgr() {
  return NODE_MGR(KorvuEnv_get_value(__hreltl_parser_env__, ENV_NODE_MGR));
}
// Nodes carry the line of this scanner, not the counter of the model
// scanner, which names wherever the last model read stopped.
static node_ptr NEW(int kind, node_ptr l, node_ptr r) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, hreltl_yylineno);
}
static node_ptr NEWL(int kind, node_ptr l, node_ptr r, int line) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
}
static node_ptr cons_cell(node_ptr e, node_ptr rest) { return NodeMgr_cons(nmgr(), e, rest); }
static node_ptr make_cases(node_ptr items);
static node_ptr make_released(int kind, node_ptr a, node_ptr b, int line);
static node_ptr union_of(node_ptr reversed);
static bool is_name(node_ptr n);

#define CHECK_NAME(p, message, line)     \
  if (!is_name(p)) {                     \
    hreltl_yyerror_lined(message, line); \
    YYABORT;                             \
  }
%}

%define api.prefix {hreltl_yy}
%define api.token.prefix {TOK_}

%union {
  node_ptr node;
  int lineno;
}

%token <lineno> CONSTRAINT VAR FROZENVAR IVAR DEFINE ARRAY OF BOOLEAN INTEGER REAL CONTINUOUS EVENT
%token <lineno> WORD SIGNED UNSIGNED WORD1 BOOL WAREAD WAWRITE
%token <lineno> OP_FUTURE OP_GLOBAL OP_NEXT OP_PREC OP_ONCE OP_HISTORICAL
%token <lineno> UNTIL WEAK_UNTIL RELEASES SINCE TRIGGERED TIME_UNTIL TIME_SINCE NEXT DER SMALLINIT
%token <lineno> ABS MIN MAX CASE ESAC UNION SETIN MOD XOR XNOR
%token <lineno> LP RP LB RB LCB RCB EQDEF PLUS MINUS TIMES DIVIDE LSHIFT RSHIFT LROTATE RROTATE
%token <lineno> EQUAL NOTEQUAL LT GT LE GE TWODOTS DOT IMPLIES IFF OR AND NOT QUESTIONMARK
%token <lineno> COMMA COLON SEMI CONCATENATION
%token <node> ATOM NUMBER NUMBER_WORD NUMBER_FRAC NUMBER_REAL NUMBER_EXP FALSEEXP TRUEEXP STEP

%type <node> module section var_decls var_decl ivar_decls ivar_decl defines define decl_name
%type <node> type_common ivar_type var_type enum_list enum_value formula term paren_term
%type <node> case_items case_item cond_expr set_in union_expr set_atom set_list concat_expr
%type <node> constant integer signed_integer range

// Lowest first.
%precedence QUESTIONMARK
%right IMPLIES
%left IFF
%precedence COLON
%left OR
%left AND
%left UNTIL WEAK_UNTIL SINCE RELEASES TRIGGERED
%precedence OP_NEXT OP_FUTURE OP_GLOBAL OP_PREC OP_ONCE OP_HISTORICAL
%left EQUAL NOTEQUAL LT GT LE GE
%left LSHIFT RSHIFT
%left PLUS MINUS
%left CONCATENATION
%left TIMES DIVIDE MOD
%precedence NOT
%precedence UMINUS_PREC
%precedence DOT LB

%start begin

%%

begin
  : module  { hreltl_parsed = $1; }
  ;

module
  : %empty          { $$ = nullptr; }
  | module section  { $$ = cons_cell($2, $1); }
  ;

section
  : CONSTRAINT               { $$ = NEWL(HRELTL_CONSTRAINT, nullptr, nullptr, $1); }
  | CONSTRAINT formula       { $$ = NEWL(HRELTL_CONSTRAINT, $2, nullptr, $1); }
  | VAR                      { $$ = NEWL(VAR, nullptr, nullptr, $1); }
  | VAR var_decls            { $$ = NEWL(VAR, $2, nullptr, $1); }
  | FROZENVAR var_decls      { $$ = NEWL(FROZENVAR, $2, nullptr, $1); }
  | IVAR                     { $$ = NEWL(IVAR, nullptr, nullptr, $1); }
  | IVAR ivar_decls          { $$ = NEWL(IVAR, $2, nullptr, $1); }
  | DEFINE defines           { $$ = NEWL(DEFINE, $2, nullptr, $1); }
  ;

var_decls
  : var_decl            { $$ = cons_cell($1, nullptr); }
  | var_decls var_decl  { $$ = cons_cell($2, $1); }
  ;

var_decl
  : decl_name COLON var_type SEMI  { $$ = NEWL(COLON, $1, $3, $2); }
  ;

ivar_decls
  : ivar_decl             { $$ = cons_cell($1, nullptr); }
  | ivar_decls ivar_decl  { $$ = cons_cell($2, $1); }
  ;

ivar_decl
  : decl_name COLON ivar_type SEMI  { $$ = NEWL(COLON, $1, $3, $2); }
  ;

defines
  : %empty          { $$ = nullptr; }
  | defines define  { $$ = cons_cell($2, $1); }
  ;

define
  : decl_name EQDEF cond_expr SEMI  { $$ = NEWL(EQDEF, $1, $3, $2); }
  ;

decl_name
  : ATOM                            { $$ = $1; }
  | decl_name DOT ATOM              { $$ = NEWL(DOT, $1, $3, $2); }
  | decl_name DOT NUMBER            { $$ = NEWL(DOT, $1, $3, $2); }
  | decl_name LB signed_integer RB  { $$ = NEWL(ARRAY, $1, $3, $2); }
  ;

type_common
  : BOOLEAN                             { $$ = NEWL(BOOLEAN, nullptr, nullptr, $1); }
  | INTEGER                             { $$ = NEWL(INT, nullptr, nullptr, $1); }
  | REAL                                { $$ = NEWL(REAL, nullptr, nullptr, $1); }
  | WORD LB paren_term RB               { $$ = NEWL(UNSIGNED_WORD, $3, nullptr, $1); }
  | UNSIGNED WORD LB paren_term RB      { $$ = NEWL(UNSIGNED_WORD, $4, nullptr, $1); }
  | SIGNED WORD LB paren_term RB        { $$ = NEWL(SIGNED_WORD, $4, nullptr, $1); }
  | range                               { $$ = $1; }
  | LCB enum_list RCB                   { $$ = NEWL(SCALAR, $2, nullptr, $1); }
  | ARRAY WORD LB paren_term RB OF WORD LB paren_term RB
      { $$ = NEWL(WORDARRAY_TYPE, $4, $9, $1); }
  ;

ivar_type
  : type_common                   { $$ = $1; }
  | ARRAY range OF ivar_type      { $$ = NEWL(ARRAY_TYPE, $2, $4, $1); }
  ;

var_type
  : type_common                   { $$ = $1; }
  | ARRAY range OF var_type       { $$ = NEWL(ARRAY_TYPE, $2, $4, $1); }
  | CONTINUOUS                    { $$ = NEWL(CONTINUOUS, nullptr, nullptr, $1); }
  | EVENT                         { $$ = NEWL(HRELTL_EVENT, nullptr, nullptr, $1); }
  ;

enum_list
  : enum_value                  { $$ = cons_cell($1, nullptr); }
  | enum_list COMMA enum_value  { $$ = cons_cell($3, $1); }
  ;

enum_value
  : ATOM            { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | signed_integer  { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | FALSEEXP        { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | TRUEEXP         { $$ = NodeMgr_find_atom(nmgr(), $1); }
  ;

formula
  : term                           { $$ = $1; }
  | STEP                           { $$ = $1; }
  | LP formula RP                  { $$ = $2; }
  | NOT formula                    { $$ = NEWL(NOT, $2, nullptr, $1); }
  | formula OR formula             { $$ = NEWL(OR, $1, $3, $2); }
  | formula AND formula            { $$ = NEWL(AND, $1, $3, $2); }
  | formula IMPLIES formula        { $$ = NEWL(IMPLIES, $1, $3, $2); }
  | formula IFF formula            { $$ = NEWL(IFF, $1, $3, $2); }
  | OP_NEXT formula                { $$ = NEWL(X, $2, nullptr, $1); }
  | OP_FUTURE formula              { $$ = NEWL(F, $2, nullptr, $1); }
  | OP_GLOBAL formula              { $$ = NEWL(G, $2, nullptr, $1); }
  | OP_PREC formula                { $$ = NEWL(Y, $2, nullptr, $1); }
  | OP_ONCE formula                { $$ = NEWL(O, $2, nullptr, $1); }
  | OP_HISTORICAL formula          { $$ = NEWL(H, $2, nullptr, $1); }
  | formula UNTIL formula          { $$ = NEWL(U, $1, $3, $2); }
  | formula SINCE formula          { $$ = NEWL(S, $1, $3, $2); }
  | formula WEAK_UNTIL formula
      { $$ = NEWL(OR, NEWL(U, $1, $3, $2), NEWL(G, $1, nullptr, $2), $2); }
  | formula RELEASES formula       { $$ = make_released(U, $1, $3, $2); }
  | formula TRIGGERED formula      { $$ = make_released(S, $1, $3, $2); }
  | formula EQUAL formula          { $$ = NEWL(EQUAL, $1, $3, $2); }
  | formula NOTEQUAL formula       { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | formula LT formula             { $$ = NEWL(LT, $1, $3, $2); }
  | formula GT formula             { $$ = NEWL(GT, $1, $3, $2); }
  | formula LE formula             { $$ = NEWL(LE, $1, $3, $2); }
  | formula GE formula             { $$ = NEWL(GE, $1, $3, $2); }
  | formula TIMES formula          { $$ = NEWL(TIMES, $1, $3, $2); }
  | formula DIVIDE formula         { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | formula MOD formula            { $$ = NEWL(MOD, $1, $3, $2); }
  | formula PLUS formula           { $$ = NEWL(PLUS, $1, $3, $2); }
  | formula MINUS formula          { $$ = NEWL(MINUS, $1, $3, $2); }
  | formula LSHIFT formula         { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | formula RSHIFT formula         { $$ = NEWL(RSHIFT, $1, $3, $2); }
  | formula QUESTIONMARK formula COLON formula
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, $1, $3, $2), $5, $2); }
  | ABS LP formula RP
      {
        node_ptr zero = NEWL(NUMBER, NODE_FROM_INT(0), nullptr, $1);
        $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(GE, $3, zero, $1), $3, $1),
                  NEWL(UMINUS, $3, nullptr, $1), $1);
      }
  | MIN LP formula COMMA formula RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $3, $1), $5, $1); }
  | MAX LP formula COMMA formula RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $5, $1), $3, $1); }
  | TIME_UNTIL LP formula RP EQUAL formula
      { $$ = NEWL(EQUAL, NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1), $6, $5); }
  | TIME_UNTIL LP formula RP NOTEQUAL formula
      { $$ = NEWL(NOTEQUAL, NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1), $6, $5); }
  | TIME_UNTIL LP formula RP LT formula
      { $$ = NEWL(LT, NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1), $6, $5); }
  | TIME_UNTIL LP formula RP GT formula
      { $$ = NEWL(GT, NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1), $6, $5); }
  | TIME_UNTIL LP formula RP LE formula
      { $$ = NEWL(LE, NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1), $6, $5); }
  | TIME_UNTIL LP formula RP GE formula
      { $$ = NEWL(GE, NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1), $6, $5); }
  | TIME_SINCE LP formula RP EQUAL formula
      { $$ = NEWL(EQUAL, NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1), $6, $5); }
  | TIME_SINCE LP formula RP NOTEQUAL formula
      { $$ = NEWL(NOTEQUAL, NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1), $6, $5); }
  | TIME_SINCE LP formula RP LT formula
      { $$ = NEWL(LT, NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1), $6, $5); }
  | TIME_SINCE LP formula RP GT formula
      { $$ = NEWL(GT, NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1), $6, $5); }
  | TIME_SINCE LP formula RP LE formula
      { $$ = NEWL(LE, NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1), $6, $5); }
  | TIME_SINCE LP formula RP GE formula
      { $$ = NEWL(GE, NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1), $6, $5); }
  ;

term
  : constant                             { $$ = $1; }
  | MINUS term %prec UMINUS_PREC         { $$ = NEWL(UMINUS, $2, nullptr, $1); }
  | ATOM                                 { $$ = $1; }
  | term DOT ATOM
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, $3, $2); }
  | term DOT NUMBER
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, $3, $2); }
  | term LB term RB
      { CHECK_NAME($1, "incorrect ARRAY expression", $2); $$ = NEWL(ARRAY, $1, $3, $2); }
  | term LB term COLON term RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  | BOOL LP paren_term RP                { $$ = NEWL(CAST_BOOL, $3, nullptr, $1); }
  | WORD1 LP paren_term RP               { $$ = NEWL(CAST_WORD1, $3, nullptr, $1); }
  | NEXT LP paren_term RP                { $$ = NEWL(NEXT, $3, nullptr, $1); }
  | DER LP paren_term RP                 { $$ = NEWL(HRELTL_DER, $3, nullptr, $1); }
  | SIGNED LP paren_term RP              { $$ = NEWL(CAST_SIGNED, $3, nullptr, $1); }
  | UNSIGNED LP paren_term RP            { $$ = NEWL(CAST_UNSIGNED, $3, nullptr, $1); }
  | CASE case_items ESAC                 { $$ = make_cases($2); }
  | WAREAD LP paren_term COMMA paren_term RP  { $$ = NEWL(WAREAD, $3, $5, $1); }
  | WAWRITE LP paren_term COMMA paren_term COMMA paren_term RP
      { $$ = NEWL(WAWRITE, $3, NEW(WAWRITE, $5, $7), $1); }
  ;

paren_term
  : term               { $$ = $1; }
  | LP paren_term RP   { $$ = $2; }
  ;

case_items
  : case_item             { $$ = cons_cell($1, nullptr); }
  | case_item case_items  { $$ = cons_cell($1, $2); }
  ;

case_item
  : cond_expr COLON paren_term SEMI  { $$ = NEWL(COLON, $1, $3, $2); }
  ;

cond_expr
  : term                        { $$ = $1; }
  | cond_expr EQUAL set_in      { $$ = NEWL(EQUAL, $1, $3, $2); }
  | cond_expr NOTEQUAL set_in   { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | cond_expr LT set_in         { $$ = NEWL(LT, $1, $3, $2); }
  | cond_expr GT set_in         { $$ = NEWL(GT, $1, $3, $2); }
  | cond_expr LE set_in         { $$ = NEWL(LE, $1, $3, $2); }
  | cond_expr GE set_in         { $$ = NEWL(GE, $1, $3, $2); }
  ;

set_in
  : union_expr                { $$ = $1; }
  | set_in SETIN union_expr   { $$ = NEWL(SETIN, $1, $3, $2); }
  ;

union_expr
  : set_atom                   { $$ = $1; }
  | union_expr UNION set_atom  { $$ = NEWL(UNION, $1, $3, $2); }
  ;

set_atom
  : concat_expr        { $$ = $1; }
  | range              { $$ = $1; }
  | LCB set_list RCB   { $$ = union_of($2); }
  ;

set_list
  : paren_term                 { $$ = cons_cell($1, nullptr); }
  | set_list COMMA paren_term  { $$ = cons_cell($3, cons_cell(NODE_FROM_INT($2), $1)); }
  ;

concat_expr
  : term                                   { $$ = $1; }
  | concat_expr CONCATENATION concat_expr  { $$ = NEWL(CONCATENATION, $1, $3, $2); }
  | concat_expr TIMES concat_expr          { $$ = NEWL(TIMES, $1, $3, $2); }
  | concat_expr DIVIDE concat_expr         { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | concat_expr MOD concat_expr            { $$ = NEWL(MOD, $1, $3, $2); }
  | concat_expr PLUS concat_expr           { $$ = NEWL(PLUS, $1, $3, $2); }
  | concat_expr MINUS concat_expr          { $$ = NEWL(MINUS, $1, $3, $2); }
  | concat_expr LSHIFT concat_expr         { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | concat_expr RSHIFT concat_expr         { $$ = NEWL(RSHIFT, $1, $3, $2); }
  | LP concat_expr RP                      { $$ = $2; }
  ;

constant
  : FALSEEXP     { $$ = $1; }
  | TRUEEXP      { $$ = $1; }
  | integer      { $$ = $1; }
  | NUMBER_WORD  { $$ = $1; }
  | NUMBER_FRAC  { $$ = $1; }
  | NUMBER_REAL  { $$ = $1; }
  | NUMBER_EXP   { $$ = $1; }
  ;

integer
  : NUMBER       { $$ = $1; }
  | PLUS NUMBER  { $$ = $2; }
  ;

signed_integer
  : NUMBER        { $$ = $1; }
  | PLUS NUMBER   { $$ = $2; }
  | MINUS NUMBER  { setcar($2, NODE_FROM_INT(-node_get_int($2))); $$ = $2; }
  ;

range
  : signed_integer TWODOTS signed_integer  { $$ = NEWL(TWODOTS, $1, $3, $2); }
  ;

%%

extern "C" int hreltl_yywrap() { return 1; }

static ErrorMgr_ptr parser_errors() {
  return ERROR_MGR(KorvuEnv_get_value(__hreltl_parser_env__, ENV_ERROR_MANAGER));
}
static StreamMgr_ptr parser_streams() {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(__hreltl_parser_env__, ENV_STREAM_MANAGER));
}
static bool batch_mode() {
  return opt_batch(static_cast<OptsHandler_ptr>(
      KorvuEnv_get_value(__hreltl_parser_env__, ENV_OPTS_HANDLER)));
}

void hreltl_yyerror(const char* message) {
  fflush(nullptr);
  StreamMgr_ptr streams = parser_streams();
  StreamMgr_print_error(streams, "\n");
  if (hreltl_yylineno != 0) StreamMgr_print_error(streams, "line %d: ", hreltl_yylineno);
  StreamMgr_print_error(streams, "at token \"%s\": %s\n",
                        hreltl_yytext != nullptr ? hreltl_yytext : "", message);
  if (batch_mode()) ErrorMgr_finish_parsing_err(parser_errors());
}

void hreltl_yyerror_lined(const char* message, int line) {
  hreltl_yylineno = line;
  korvu_yylineno = line;
  ErrorMgr_start_parsing_err(parser_errors());
  StreamMgr_print_error(parser_streams(), ": %s\n", message);
  if (batch_mode()) ErrorMgr_finish_parsing_err(parser_errors());
}

static bool is_name(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == ATOM || kind == DOT || kind == ARRAY || kind == SELF;
}

// The items in text order; the chain ends in the failure of no match.
// Built in a loop, so long case lists need no deep recursion.
static node_ptr make_cases(node_ptr items) {
  node_ptr reversed = reverse(items);
  node_ptr result = ErrorMgr_failure_make(parser_errors(), "case conditions are not exhaustive",
                                          FAILURE_CASE_NOT_EXHAUSTIVE, hreltl_yylineno);
  for (node_ptr l = reversed; l != nullptr; l = cdr(l)) result = NEW(CASE, car(l), result);
  free_list(nmgr(), reversed);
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

// a V b is !(!a U !b), and a T b is !(!a S !b).
static node_ptr make_released(int kind, node_ptr a, node_ptr b, int line) {
  node_ptr not_a = NEWL(NOT, a, nullptr, line);
  node_ptr not_b = NEWL(NOT, b, nullptr, line);
  return NEWL(NOT, NEWL(kind, not_a, not_b, line), nullptr, line);
}
