%code top {
// The scenario grammar. Generated code: quiet the generator's own constructs.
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
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/scenario/parser/scenarioInt.h"
#include "senvil/core/scenario/scenarioKinds.h"
#include "senvil/core/utils/senvilUtils.h"

// The stacks start at 200 entries and double up to 10000; beyond that the
// parse fails with "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, as the scanner's state.
KorvuEnv_ptr __senvil_scenario_parser_env__ = nullptr;
node_ptr parsed_scenario_ast = nullptr;
int senvil_scenario_parse_mode_flag = 0;

static NodeMgr_ptr nmgr() { return node_env_node_mgr(__senvil_scenario_parser_env__); }
// Nodes carry the line of this scanner, not the counter of the model
// scanner, which names wherever the last model read stopped.
static node_ptr NEW(int kind, node_ptr l, node_ptr r) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, senvil_scenario_yylineno);
}
static node_ptr NEWL(int kind, node_ptr l, node_ptr r, int line) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
}
static node_ptr FIND(int kind, node_ptr l, node_ptr r) {
  const int model_line = korvu_yylineno;
  korvu_yylineno = senvil_scenario_yylineno;
  node_ptr n = NodeMgr_find_node(nmgr(), kind, l, r);
  korvu_yylineno = model_line;
  return n;
}
static node_ptr cons_cell(node_ptr e, node_ptr rest) { return NodeMgr_cons(nmgr(), e, rest); }
static node_ptr event_symbol() { return sen_vil_utils_get_event_symbol(__senvil_scenario_parser_env__); }
static node_ptr make_cases(node_ptr items);
static node_ptr shared(node_ptr n) {
  return MasterNormalizer_normalize_node(
      static_cast<MasterNormalizer_ptr>(KorvuEnv_get_value(__senvil_scenario_parser_env__, ENV_NORMALIZER)), n);
}
static node_ptr union_of(node_ptr reversed);
static bool is_name(node_ptr n);

#define CHECK_NAME(p, message, line)              \
  if (!is_name(p)) {                              \
    senvil_scenario_yyerror_lined(message, line); \
    YYABORT;                                      \
  }
#define CHECK_EXPR(e, kind) \
  if (!isCorrectExp(e, kind)) YYABORT;
%}

%define api.prefix {senvil_scenario_yy}
%define api.token.prefix {TOK_}

%union {
  node_ptr node;
  int lineno;
}

%token <lineno> MS MSC ESMC NAME IN INVAR EVENT EVENT_CONDITION NEXT_EVENT_CONDITION
%token <lineno> ABSTRACTION PREDICATE MIRROR BOUND MS_AND SCENARIOWFF
%token <lineno> CASE ESAC SELF NEXT FLOOR ABS MIN MAX SMALLINIT UNION SETIN MOD XOR XNOR
%token <lineno> LP RP LB RB LCB RCB EQDEF PLUS MINUS TIMES DIVIDE LSHIFT RSHIFT LROTATE RROTATE
%token <lineno> EQUAL NOTEQUAL LT GT LE GE TWODOTS DOT IMPLIES IFF OR AND NOT QUESTIONMARK
%token <lineno> COMMA COLON SEMI CONCATENATION
%token <node> ATOM NUMBER NUMBER_WORD NUMBER_FRAC NUMBER_REAL NUMBER_EXP FALSEEXP TRUEEXP

%type <node> declarations declaration decl ms_decl ms_body event_item msc_decl ms_names
%type <node> esmc_decl esmc_body abstraction abs_items abs_item qname context
%type <node> simple_expr next_expr expr implies_expr iff_expr ite_expr or_expr and_expr
%type <node> rel_expr in_expr union_expr set_operand set_list shift_expr add_expr mul_expr
%type <node> concat_expr term case_items case_item constant integer signed_integer range

// Postfix selections bind tighter than the prefix operators: -a.b is -(a.b).
%precedence UNARY
%precedence DOT LB

%start begin

%%

begin
  : declarations
      {
        if (senvil_scenario_parse_mode_flag != 0) {
          senvil_scenario_yyerror("unexpected SCENARIO definition encountered during parsing");
          YYABORT;
        }
        parsed_scenario_ast = $1;
      }
  | SCENARIOWFF
      {
        if (senvil_scenario_parse_mode_flag == 0) {
          senvil_scenario_yyerror("unexpected command encountered during parsing");
        }
        YYABORT;
      }
  ;

declarations
  : declaration               { $$ = cons_cell($1, nullptr); }
  | declarations declaration  { $$ = cons_cell($2, $1); }
  ;

declaration
  : decl       { $$ = $1; }
  | decl SEMI  { $$ = $1; }
  ;

decl
  : ms_decl      { $$ = $1; }
  | msc_decl     { $$ = $1; }
  | esmc_decl    { $$ = $1; }
  | abstraction  { $$ = $1; }
  ;

ms_decl
  : MS NAME qname LCB ms_body RCB IN context
      { $$ = NEWL(SCEN_MS_DECL, NEW(CONS, $3, $8), $5, $1); }
  ;

ms_body
  : INVAR simple_expr  { $$ = cons_cell(NEWL(INVAR, $2, nullptr, $1), nullptr); }
  | ms_body SEMI event_item SEMI NEXT_EVENT_CONDITION next_expr SEMI INVAR simple_expr
      {
        node_ptr next_cond = NEWL(SCEN_NEXT_EVENT_COND, $6, nullptr, $5);
        $$ = cons_cell(NEWL(INVAR, $9, nullptr, $8), cons_cell(next_cond, cons_cell($3, $1)));
      }
  ;

event_item
  : LCB EVENT EQDEF qname SEMI EVENT_CONDITION EQDEF next_expr RCB
      {
        $$ = NEWL(SCEN_EVENT_ITEM, NEWL(EVENT, $4, nullptr, $2),
                  NEWL(SCEN_EVENT_COND, $8, nullptr, $6), $1);
      }
  ;

msc_decl
  : MSC NAME qname LCB ms_names RCB  { $$ = NEWL(SCEN_MSC_DECL, $3, $5, $1); }
  ;

ms_names
  : qname                  { $$ = cons_cell($1, nullptr); }
  | ms_names MS_AND qname  { $$ = cons_cell($3, $1); }
  ;

esmc_decl
  : ESMC NAME qname LCB esmc_body RCB  { $$ = NEWL(SCEN_ESMC_DECL, $3, $5, $1); }
  ;

esmc_body
  : simple_expr SEMI qname SEMI simple_expr
      { $$ = cons_cell($5, cons_cell($3, cons_cell($1, nullptr))); }
  | esmc_body SEMI qname SEMI simple_expr  { $$ = cons_cell($5, cons_cell($3, $1)); }
  ;

abstraction
  : ABSTRACTION LP qname RP LCB abs_items RCB  { $$ = NEWL(SCEN_ABSTRACTION, $3, $6, $1); }
  ;

abs_items
  : abs_item            { $$ = cons_cell($1, nullptr); }
  | abs_items abs_item  { $$ = cons_cell($2, $1); }
  ;

abs_item
  : PREDICATE LB integer RB simple_expr       { $$ = NEWL(SCEN_PREDICATE, $3, $5, $1); }
  | PREDICATE LB integer RB simple_expr SEMI  { $$ = NEWL(SCEN_PREDICATE, $3, $5, $1); }
  | MIRROR LB integer RB simple_expr          { $$ = NEWL(SCEN_MIRROR, $3, $5, $1); }
  | MIRROR LB integer RB simple_expr SEMI     { $$ = NEWL(SCEN_MIRROR, $3, $5, $1); }
  | BOUND LB integer RB simple_expr           { $$ = NEWL(SCEN_BOUND, $3, $5, $1); }
  | BOUND LB integer RB simple_expr SEMI      { $$ = NEWL(SCEN_BOUND, $3, $5, $1); }
  ;

qname
  : ATOM             { $$ = $1; }
  | qname DOT ATOM   { $$ = NEWL(DOT, $1, $3, $2); }
  ;

context
  : ATOM                      { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | context DOT ATOM          { $$ = FIND(DOT, $1, NodeMgr_find_atom(nmgr(), $3)); }
  | context LB simple_expr RB { $$ = FIND(ARRAY, $1, shared($3)); }
  ;

simple_expr
  : expr  { CHECK_EXPR($1, 0); $$ = $1; }
  ;

next_expr
  : expr  { CHECK_EXPR($1, 1); $$ = $1; }
  ;

expr
  : implies_expr  { $$ = $1; }
  ;

implies_expr
  : iff_expr                       { $$ = $1; }
  | iff_expr IMPLIES implies_expr  { $$ = NEWL(IMPLIES, $1, $3, $2); }
  ;

iff_expr
  : ite_expr               { $$ = $1; }
  | iff_expr IFF ite_expr  { $$ = NEWL(IFF, $1, $3, $2); }
  ;

ite_expr
  : or_expr                                  { $$ = $1; }
  | or_expr QUESTIONMARK expr COLON ite_expr
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, $1, $3, $2), $5, $2); }
  ;

or_expr
  : and_expr               { $$ = $1; }
  | or_expr OR and_expr    { $$ = NEWL(OR, $1, $3, $2); }
  | or_expr XOR and_expr   { $$ = NEWL(XOR, $1, $3, $2); }
  | or_expr XNOR and_expr  { $$ = NEWL(XNOR, $1, $3, $2); }
  ;

and_expr
  : rel_expr               { $$ = $1; }
  | and_expr AND rel_expr  { $$ = NEWL(AND, $1, $3, $2); }
  ;

rel_expr
  : in_expr                    { $$ = $1; }
  | rel_expr EQUAL in_expr     { $$ = NEWL(EQUAL, $1, $3, $2); }
  | rel_expr NOTEQUAL in_expr  { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | rel_expr LT in_expr        { $$ = NEWL(LT, $1, $3, $2); }
  | rel_expr GT in_expr        { $$ = NEWL(GT, $1, $3, $2); }
  | rel_expr LE in_expr        { $$ = NEWL(LE, $1, $3, $2); }
  | rel_expr GE in_expr        { $$ = NEWL(GE, $1, $3, $2); }
  ;

in_expr
  : union_expr                { $$ = $1; }
  | in_expr SETIN union_expr  { $$ = NEWL(SETIN, $1, $3, $2); }
  ;

union_expr
  : set_operand                   { $$ = $1; }
  | union_expr UNION set_operand  { $$ = NEWL(UNION, $1, $3, $2); }
  ;

set_operand
  : shift_expr        { $$ = $1; }
  | range             { $$ = $1; }
  | LCB set_list RCB  { $$ = union_of($2); }
  ;

set_list
  : expr                 { $$ = cons_cell($1, nullptr); }
  | set_list COMMA expr  { $$ = cons_cell($3, cons_cell(NODE_FROM_INT($2), $1)); }
  ;

shift_expr
  : add_expr                    { $$ = $1; }
  | shift_expr LSHIFT add_expr  { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | shift_expr RSHIFT add_expr  { $$ = NEWL(RSHIFT, $1, $3, $2); }
  ;

add_expr
  : mul_expr                 { $$ = $1; }
  | add_expr PLUS mul_expr   { $$ = NEWL(PLUS, $1, $3, $2); }
  | add_expr MINUS mul_expr  { $$ = NEWL(MINUS, $1, $3, $2); }
  ;

mul_expr
  : concat_expr                  { $$ = $1; }
  | mul_expr TIMES concat_expr   { $$ = NEWL(TIMES, $1, $3, $2); }
  | mul_expr DIVIDE concat_expr  { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | mul_expr MOD concat_expr     { $$ = NEWL(MOD, $1, $3, $2); }
  ;

concat_expr
  : term                             { $$ = $1; }
  | concat_expr CONCATENATION term   { $$ = NEWL(CONCATENATION, $1, $3, $2); }
  ;

term
  : constant             { $$ = $1; }
  | MINUS term %prec UNARY { $$ = NEWL(UMINUS, $2, nullptr, $1); }
  | NOT term %prec UNARY   { $$ = NEWL(NOT, $2, nullptr, $1); }
  | ATOM                 { $$ = $1; }
  | EVENT                { $$ = event_symbol(); }
  | SELF                 { $$ = NEWL(SELF, nullptr, nullptr, $1); }
  | term DOT ATOM
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, $3, $2); }
  | term DOT EVENT
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, event_symbol(), $2); }
  | term DOT NUMBER
      { CHECK_NAME($1, "incorrect DOT expression", $2); $$ = NEWL(DOT, $1, $3, $2); }
  | term LB next_expr RB
      {
        node_ptr base = $1 != nullptr && node_get_type($1) == NEXT ? car($1) : $1;
        CHECK_NAME(base, "incorrect ARRAY expression", $2);
        $$ = NEWL(ARRAY, $1, $3, $2);
      }
  | term LB simple_expr COLON simple_expr RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  | LP expr RP           { $$ = $2; }
  | ABS LP expr RP
      {
        node_ptr zero = NEWL(NUMBER, NODE_FROM_INT(0), nullptr, $1);
        $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(GE, $3, zero, $1), $3, $1),
                  NEWL(UMINUS, $3, nullptr, $1), $1);
      }
  | MIN LP expr COMMA expr RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $3, $1), $5, $1); }
  | MAX LP expr COMMA expr RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $5, $1), $3, $1); }
  | NEXT LP expr RP      { $$ = NEWL(NEXT, $3, nullptr, $1); }
  | FLOOR LP expr RP     { $$ = NEWL(FLOOR, $3, nullptr, $1); }
  | CASE case_items ESAC { $$ = make_cases($2); }
  ;

case_items
  : case_item             { $$ = cons_cell($1, nullptr); }
  | case_items case_item  { $$ = cons_cell($2, $1); }
  ;

case_item
  : expr COLON expr SEMI  { $$ = NEWL(COLON, $1, $3, $2); }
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

extern "C" int senvil_scenario_yywrap() { return 1; }

static ErrorMgr_ptr parser_errors() { return node_env_error_mgr(__senvil_scenario_parser_env__); }
static bool batch_mode() { return opt_batch(node_env_options(__senvil_scenario_parser_env__)); }

void senvil_scenario_yyerror(const char* message) {
  korvu_yylineno = senvil_scenario_yylineno;
  ErrorMgr_start_parsing_err(parser_errors());
  StreamMgr_print_error(node_env_streams(__senvil_scenario_parser_env__), "at token \"%s\": %s\n",
                        senvil_scenario_yytext != nullptr ? senvil_scenario_yytext : "", message);
  if (batch_mode()) ErrorMgr_finish_parsing_err(parser_errors());
}

void senvil_scenario_yyerror_lined(const char* message, int line) {
  senvil_scenario_yylineno = line;
  korvu_yylineno = line;
  ErrorMgr_start_parsing_err(parser_errors());
  StreamMgr_print_error(node_env_streams(__senvil_scenario_parser_env__), ": %s\n", message);
  if (batch_mode()) ErrorMgr_finish_parsing_err(parser_errors());
}

static bool is_name(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == ATOM || kind == DOT || kind == ARRAY || kind == SELF || n == event_symbol();
}

// The items arrive the last one first; the chain, in text order, ends in
// the failure of no match. Built in a loop, so long case lists need no deep
// recursion.
static node_ptr make_cases(node_ptr items) {
  node_ptr result = ErrorMgr_failure_make(parser_errors(), "case conditions are not exhaustive",
                                          FAILURE_CASE_NOT_EXHAUSTIVE, senvil_scenario_yylineno);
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
