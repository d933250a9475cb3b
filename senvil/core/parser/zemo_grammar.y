%code top {
// The zemo grammar. Generated code: quiet the generator's own constructs.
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
#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/zemoInt.h"
#include "senvil/core/senvilOpt.h"

// The stack starts at 200 entries in the parser's own frame and doubles.
#define YYINITDEPTH 200
#define YYMAXDEPTH 2147483647
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, as the scanner's state.
KorvuEnv_ptr senvil_parser_env = nullptr;
int senvil_parse_mode = ZEMO_MODE_MODEL;
node_ptr senvil_parsed_tree = nullptr;

static NodeMgr_ptr nmgr() { return NODE_MGR(KorvuEnv_get_value(senvil_parser_env, ENV_NODE_MGR)); }
// Nodes carry the line of this scanner, not the counter of the model
// scanner, which names wherever the last model read stopped.
static node_ptr NEW(int kind, node_ptr l, node_ptr r) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, senvil_yylineno);
}
static node_ptr NEWL(int kind, node_ptr l, node_ptr r, int line) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
}
static node_ptr FIND(int kind, node_ptr l, node_ptr r) {
  const int model_line = korvu_yylineno;
  korvu_yylineno = senvil_yylineno;
  node_ptr n = NodeMgr_find_node(nmgr(), kind, l, r);
  korvu_yylineno = model_line;
  return n;
}
static node_ptr cons_cell(node_ptr e, node_ptr rest) {
  return NodeMgr_new_lined_node(nmgr(), CONS, e, rest, senvil_yylineno);
}

static node_ptr shared_name(node_ptr name);
static node_ptr option_atom(const char* option);
static node_ptr text_atom(const char* text);
static node_ptr negate_number(node_ptr number);
static node_ptr node2maincontext(node_ptr node);
static node_ptr korvu_make_pred(node_ptr expr, node_ptr name, node_ptr number, int line);
static node_ptr make_cases(node_ptr items);
static node_ptr make_released(int kind, node_ptr a, node_ptr b, int line);
static bool is_name(node_ptr n);
static node_ptr in_context(node_ptr context, node_ptr formula);
static node_ptr union_of(node_ptr reversed);

#define MODE_CHECK(mode, message)    \
  if (senvil_parse_mode != (mode)) { \
    senvil_yyerror(message);         \
    YYABORT;                         \
  }
#define COMMAND_MODE() MODE_CHECK(ZEMO_MODE_COMMAND, "unexpected command encountered during parsing")
#define CHECK_EXP(e, classes) \
  if (!isCorrectExp((e), static_cast<ZemoClassSet>(classes))) YYABORT;
#define CHECK_NAME(p, message) \
  if (!is_name(p)) {           \
    senvil_yyerror_lined(message); \
    YYABORT;                   \
  }

// The classes of the six expression contexts.
#define SIMPLE_CLASSES (ZEMO_ARITHMETIC | ZEMO_PREDICATE | ZEMO_BOOLEAN)
#define NEXT_CLASSES (SIMPLE_CLASSES | ZEMO_NEXT)
#define LTL_CLASSES (NEXT_CLASSES | ZEMO_TEMPORAL)
#define FLOW_CLASSES (SIMPLE_CLASSES | ZEMO_DER)
#define ALL_CLASSES (LTL_CLASSES | ZEMO_DER | ZEMO_TIMED)
%}

%define api.prefix {senvil_yy}
%define api.token.prefix {TOK_}
// A "*" right after a multiplicative range bound continues the product,
// so a FUN argument type after such a bound needs a sum to end it.
%expect 1

%union {
  node_ptr node;
  int lineno;
}

%token <lineno> MODULE PROCESS VAR FROZENVAR IVAR FUN DEFINE MDEFINE ASSIGN INIT INVAR TRANS
%token <lineno> FLOW EXPLICIT_FLOW URGENT FAIRNESS JUSTICE COMPASSION CONSTANTS PRED MIRROR
%token <lineno> SYNC WEAK EVENT EVENTS CONDITION CAN_DO INVARSPEC LTLSPEC HRELTLSPEC NAME INCONTEXT
%token <lineno> CONSTRAINT SIMPWFF LTLWFF HRELTLWFF PREDICATES GLOBAL_TIME_EVENT DELTA SELF
%token <lineno> BOOLEAN INTEGER REAL CONTINUOUS WORD SIGNED UNSIGNED ARRAY OF
%token <lineno> DER CHANGE FALL RISE SIN COS TAN LN EXP POW ABS MIN MAX BOOL WORD1 NEXT SMALLINIT
%token <lineno> EXTEND WRESIZE UWCONST SWCONST WSIZEOF WTOINT FLOOR WAREAD WAWRITE CONSTARRAY TYPEOF
%token <lineno> TIME_UNTIL TIME_SINCE CASE ESAC UNION SETIN MOD XOR XNOR
%token <lineno> OP_NEXT OP_PREC OP_NOTPRECNOT OP_GLOBAL OP_HISTORICAL OP_FUTURE OP_ONCE
%token <lineno> UNTIL SINCE RELEASES WEAK_UNTIL TRIGGERED
%token <lineno> LP RP LB RB LCB RCB EQDEF PLUS MINUS TIMES DIVIDE LSHIFT RSHIFT LROTATE RROTATE
%token <lineno> EQUAL NOTEQUAL LE GE LT GT TWODOTS DOT IMPLIES IFF OR AND NOT QUESTIONMARK COMMA
%token <lineno> COLON SEMI CONCATENATION
%token <node> ATOM NUMBER NUMBER_WORD NUMBER_FRAC NUMBER_REAL NUMBER_EXP FALSEEXP TRUEEXP PI STEP

%type <node> module_list module module_sign module_params module_param module_body module_element
%type <node> var_decls var_decl decls_opt decls decl fun_decls fun_decl fun_arg_types
%type <node> define_list mdefine_list array_define array_exprs array_defines assign_list one_assign
%type <node> spec_body opt_name const_list const_items event_list pred_body opt_pred_number opt_pred_name
%type <node> sync_condition command preds_list
%type <node> type range_type enum_values enum_value var_type module_type actual_params
%type <node> complex_atom decl_var_id var_id context integer_number
%type <node> simple_expr next_expr ltl_expr flow_expr hreltl_expr define_expr
%type <node> basic_expr implies_expr iff_expr ite_expr or_expr and_expr until_expr ltl_unary ltl_unop
%type <node> rel_expr rel_operand time_operand in_expr union_expr set_expr set_list shift_expr
%type <node> add_expr mul_expr concat_expr uminus_expr call_expr not_expr primary_expr call_args
%type <node> case_items case_item
%type <node> bound b_add b_div b_mul b_concat b_uminus

%start begin

%%

begin
  : module_list    { senvil_parsed_tree = $1; }
  | command        { senvil_parsed_tree = $1; }
  | expression_mode ltl_expr { senvil_parsed_tree = $2; }
  ;

expression_mode
  : %empty { MODE_CHECK(ZEMO_MODE_EXPR, "unexpected expression encountered during parsing"); }
  ;

module_list
  : module             { $$ = cons_cell($1, nullptr); }
  | module_list module { $$ = cons_cell($2, $1); }
  ;

module
  : MODULE
      { MODE_CHECK(ZEMO_MODE_MODEL, "unexpected MODULE definition encountered during parsing"); }
    module_sign module_body
      { $$ = NEWL(MODULE, $3, $4, $1); }
  ;

module_sign
  : ATOM                       { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP RP                 { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP module_params RP   { $$ = NEW(MODTYPE, $1, $3); }
  ;

module_params
  : module_param                      { $$ = cons_cell($1, nullptr); }
  | module_params COMMA module_param  { $$ = cons_cell($3, $1); }
  ;

module_param
  : ATOM   { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | EVENT  { $$ = option_atom(SENVIL_EVENT_SYMBOL); }
  ;

module_body
  : %empty                      { $$ = nullptr; }
  | module_body module_element  { $$ = cons_cell($2, $1); }
  ;

optsemi : %empty | SEMI ;

module_element
  : VAR var_decls            { $$ = NEWL(VAR, $2, nullptr, $1); }
  | FROZENVAR decls          { $$ = NEWL(FROZENVAR, $2, nullptr, $1); }
  | IVAR decls_opt           { $$ = NEWL(IVAR, $2, nullptr, $1); }
  | FUN fun_decls            { $$ = NEWL(FUN, $2, nullptr, $1); }
  | DEFINE define_list       { $$ = NEWL(DEFINE, $2, nullptr, $1); }
  | MDEFINE mdefine_list     { $$ = NEWL(DEFINE, $2, nullptr, $1); }
  | ASSIGN assign_list       { $$ = NEWL(ASSIGN, $2, nullptr, $1); }
  | INIT simple_expr optsemi       { $$ = NEWL(INIT, $2, nullptr, $1); }
  | INVAR simple_expr optsemi      { $$ = NEWL(INVAR, $2, nullptr, $1); }
  | TRANS next_expr optsemi        { $$ = NEWL(TRANS, $2, nullptr, $1); }
  | FLOW flow_expr optsemi         { $$ = NEWL(FLOW, $2, nullptr, $1); }
  | EXPLICIT_FLOW next_expr optsemi { $$ = NEWL(EXPLICIT_FLOW, $2, nullptr, $1); }
  | URGENT next_expr optsemi       { $$ = NEWL(SENVIL_URGENT, $2, nullptr, $1); }
  | FAIRNESS simple_expr optsemi   { $$ = NEWL(JUSTICE, $2, nullptr, $1); }
  | JUSTICE simple_expr optsemi    { $$ = NEWL(JUSTICE, $2, nullptr, $1); }
  | INVARSPEC opt_name next_expr spec_body
      { $$ = NEWL(INVARSPEC, in_context($4, $3), $2, $1); }
  | LTLSPEC opt_name ltl_expr spec_body
      { $$ = NEWL(LTLSPEC, in_context($4, $3), $2, $1); }
  | HRELTLSPEC opt_name hreltl_expr spec_body
      { $$ = NEWL(HRELTLSPEC, in_context($4, $3), $2, $1); }
  | CONSTANTS const_list SEMI  { $$ = NEWL(CONSTANTS, $2, nullptr, $1); }
  | PRED pred_body             { $$ = $2; }
  | MIRROR decl_var_id optsemi { $$ = NEWL(MIRROR, $2, nullptr, $1); }
  | SYNC complex_atom COMMA complex_atom EVENTS complex_atom COMMA complex_atom sync_condition SEMI
      { $$ = NEWL(SYNC, cons_cell($2, $4), NEWL(EVENTS, cons_cell($6, $8), $9, $5), $1); }
  | WEAK complex_atom COMMA complex_atom CAN_DO LP complex_atom COMMA complex_atom COMMA
      basic_expr COMMA basic_expr RP sync_condition SEMI
      {
        node_ptr elem = cons_cell(cons_cell($7, $9), cons_cell($11, $13));
        $$ = NEWL(WEAK, cons_cell($2, $4), NEWL(CAN_DO, elem, $15, $5), $1);
      }
  | EVENT event_list SEMI      { $$ = NEWL(EVENT, $2, nullptr, $1); }
  ;

opt_name
  : %empty               { $$ = nullptr; }
  | NAME var_id EQDEF    { $$ = $2; }
  ;

// The context of a property, or null; the formula is the production before.
spec_body
  : optsemi                  { $$ = nullptr; }
  | INCONTEXT context optsemi { $$ = $2; }
  ;

sync_condition
  : %empty                                { $$ = nullptr; }
  | CONDITION not_expr                    { $$ = NEWL(CONDITION, $2, nullptr, $1); }
  | CONDITION not_expr COMMA not_expr     { $$ = NEWL(CONDITION, cons_cell($2, $4), nullptr, $1); }
  ;

event_list
  : complex_atom                   { $$ = cons_cell($1, nullptr); }
  | event_list COMMA complex_atom  { $$ = cons_cell($3, $1); }
  ;

var_decls
  : %empty              { $$ = nullptr; }
  | var_decls var_decl  { $$ = cons_cell($2, $1); }
  ;

var_decl
  : decl_var_id COLON var_type SEMI { $$ = NEWL(COLON, $1, $3, $2); }
  ;

decls_opt
  : %empty { $$ = nullptr; }
  | decls
  ;

decls
  : decl        { $$ = cons_cell($1, nullptr); }
  | decls decl  { $$ = cons_cell($2, $1); }
  ;

decl
  : decl_var_id COLON type SEMI { $$ = NEWL(COLON, $1, $3, $2); }
  ;

fun_decls
  : %empty              { $$ = nullptr; }
  | fun_decls fun_decl  { $$ = cons_cell($2, $1); }
  | fun_decls error
      {
        // Recovery keeps the declarations read so far, in a lax parse only
        // and only after one complete declaration.
        if ($1 == nullptr || !parser_is_lax(senvil_parser_env)) YYABORT;
        $$ = $1;
      }
  ;

fun_decl
  : decl_var_id COLON fun_arg_types IMPLIES type SEMI
      { $$ = NEWL(COLON, $1, NEWL(NFUNCTION_TYPE, reverse($3), $5, $4), $2); }
  ;

fun_arg_types
  : type                      { $$ = cons_cell($1, nullptr); }
  | fun_arg_types TIMES type  { $$ = cons_cell($3, $1); }
  ;

define_list
  : %empty { $$ = nullptr; }
  | define_list decl_var_id EQDEF define_expr SEMI { $$ = cons_cell(NEWL(EQDEF, $2, $4, $3), $1); }
  ;

mdefine_list
  : %empty { $$ = nullptr; }
  | mdefine_list decl_var_id EQDEF array_define SEMI { $$ = cons_cell(NEWL(EQDEF, $2, $4, $3), $1); }
  ;

array_define
  : LB array_exprs RB   { $$ = NEWL(ARRAY_DEF, reverse($2), nullptr, $1); }
  | LB array_defines RB { $$ = NEWL(ARRAY_DEF, reverse($2), nullptr, $1); }
  ;

array_exprs
  : next_expr                    { $$ = cons_cell($1, nullptr); }
  | array_exprs COMMA next_expr  { $$ = cons_cell($3, $1); }
  ;

array_defines
  : array_define                       { $$ = cons_cell($1, nullptr); }
  | array_defines COMMA array_define   { $$ = cons_cell($3, $1); }
  ;

assign_list
  : %empty                  { $$ = nullptr; }
  | assign_list one_assign  { $$ = NEW(AND, $1, $2); }
  ;

one_assign
  : var_id EQDEF simple_expr SEMI { $$ = NEWL(EQDEF, $1, $3, $2); }
  | SMALLINIT LP var_id RP EQDEF simple_expr SEMI
      { $$ = NEWL(EQDEF, NEWL(SMALLINIT, $3, nullptr, $1), $6, $5); }
  | NEXT LP var_id RP EQDEF next_expr SEMI
      { $$ = NEWL(EQDEF, NEWL(NEXT, $3, nullptr, $1), $6, $5); }
  ;

const_list
  : %empty       { $$ = nullptr; }
  | const_items
  ;

const_items
  : complex_atom                    { $$ = cons_cell($1, nullptr); }
  | const_items COMMA complex_atom  { $$ = cons_cell($3, $1); }
  ;

pred_body
  : opt_pred_number opt_pred_name simple_expr optsemi
      { $$ = korvu_make_pred($3, $2, $1, $<lineno>0); }
  ;

opt_pred_number
  : %empty        { $$ = nullptr; }
  | LB NUMBER RB  { $$ = $2; }
  ;

opt_pred_name
  : %empty               { $$ = nullptr; }
  | LT var_id GT EQDEF   { $$ = $2; }
  ;

/* Commands: the reader puts the keyword in front of the text. */
command
  : INIT { COMMAND_MODE(); } simple_expr SEMI       { $$ = NEWL(INIT, $3, nullptr, $1); }
  | FAIRNESS { COMMAND_MODE(); } simple_expr SEMI   { $$ = NEWL(JUSTICE, $3, nullptr, $1); }
  | TRANS { COMMAND_MODE(); } next_expr SEMI        { $$ = NEWL(TRANS, $3, nullptr, $1); }
  | CONSTRAINT { COMMAND_MODE(); } simple_expr SEMI { $$ = NEWL(CONSTRAINT, $3, nullptr, $1); }
  | SIMPWFF { COMMAND_MODE(); } next_expr spec_body
      { $$ = NEWL(SIMPWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | LTLWFF { COMMAND_MODE(); } ltl_expr spec_body
      { $$ = NEWL(LTLWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | HRELTLWFF { COMMAND_MODE(); } hreltl_expr spec_body
      { $$ = NEWL(HRELTLWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | PREDICATES { COMMAND_MODE(); } preds_list       { $$ = NEWL(PREDS_LIST, $3, nullptr, $1); }
  ;

preds_list
  : PRED pred_body             { $$ = cons_cell($2, nullptr); }
  | preds_list PRED pred_body  { $$ = cons_cell($3, $1); }
  ;

/* Names */
complex_atom
  : ATOM
  | complex_atom DOT ATOM  { $$ = NEWL(DOT, $1, $3, $2); }
  ;

decl_var_id
  : ATOM
  | decl_var_id DOT ATOM               { $$ = NEW(DOT, $1, $3); }
  | decl_var_id DOT NUMBER             { $$ = NEW(DOT, $1, $3); }
  | decl_var_id LB integer_number RB   { $$ = NEW(ARRAY, $1, $3); }
  ;

var_id
  : ATOM
  | SELF                      { $$ = NEW(SELF, nullptr, nullptr); }
  | var_id DOT ATOM           { $$ = NEW(DOT, $1, $3); }
  | var_id DOT NUMBER         { $$ = NEW(DOT, $1, $3); }
  | var_id LB simple_expr RB  { $$ = NEW(ARRAY, $1, $3); }
  ;

context
  : ATOM                      { $$ = NodeMgr_find_atom(nmgr(), $1); }
  | context DOT ATOM          { $$ = FIND(DOT, $1, NodeMgr_find_atom(nmgr(), $3)); }
  | context LB simple_expr RB { $$ = FIND(ARRAY, $1, $3); }
  ;

integer_number
  : NUMBER
  | PLUS NUMBER   { $$ = $2; }
  | MINUS NUMBER  { $$ = negate_number($2); }
  ;

/* Types */
type
  : BOOLEAN     { $$ = NEW(BOOLEAN, nullptr, nullptr); }
  | INTEGER     { $$ = NEW(INT, nullptr, nullptr); }
  | REAL        { $$ = NEW(REAL, nullptr, nullptr); }
  | CONTINUOUS  { $$ = NEW(CONTINUOUS, nullptr, nullptr); }
  | WORD LB simple_expr RB           { $$ = NEWL(UNSIGNED_WORD, $3, nullptr, $1); }
  | UNSIGNED WORD LB simple_expr RB  { $$ = NEWL(UNSIGNED_WORD, $4, nullptr, $1); }
  | SIGNED WORD LB simple_expr RB    { $$ = NEWL(SIGNED_WORD, $4, nullptr, $1); }
  | range_type
  | LCB enum_values RCB              { $$ = NEWL(SCALAR, $2, nullptr, $1); }
  | ARRAY WORD LB simple_expr RB OF type { $$ = NEWL(WORDARRAY_TYPE, $4, $7, $1); }
  | ARRAY range_type OF type         { $$ = NEWL(ARRAY_TYPE, $2, $4, $1); }
  | ARRAY INTEGER OF type            { $$ = NEWL(INTARRAY_TYPE, $4, nullptr, $1); }
  ;

range_type
  : bound TWODOTS bound { $$ = NEWL(TWODOTS, $1, $3, $2); }
  ;

enum_values
  : enum_value                    { $$ = cons_cell($1, nullptr); }
  | enum_values COMMA enum_value  { $$ = cons_cell($3, $1); }
  ;

enum_value
  : complex_atom    { $$ = shared_name($1); }
  | integer_number  { $$ = shared_name($1); }
  | FALSEEXP        { $$ = shared_name($1); }
  | TRUEEXP         { $$ = shared_name($1); }
  ;

var_type
  : type
  | module_type
  | PROCESS module_type  { $$ = NEWL(PROCESS, $2, nullptr, $1); }
  ;

module_type
  : ATOM                      { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP RP                { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP actual_params RP  { $$ = NEWL(MODTYPE, $1, $3, node_get_lineno($1)); }
  | ARRAY range_type OF module_type { $$ = NEWL(ARRAY, $2, $4, $1); }
  ;

actual_params
  : next_expr                      { $$ = cons_cell($1, nullptr); }
  | actual_params COMMA next_expr  { $$ = cons_cell($3, $1); }
  ;

/* Range bounds: the arithmetic levels over primaries, without calls. A
   "*" after a sum or a difference ends the bound. */
bound : b_add ;

b_add
  : b_mul
  | b_add PLUS b_div   { $$ = NEWL(PLUS, $1, $3, $2); }
  | b_add MINUS b_div  { $$ = NEWL(MINUS, $1, $3, $2); }
  ;

b_mul
  : b_concat
  | b_mul TIMES b_concat   { $$ = NEWL(TIMES, $1, $3, $2); }
  | b_mul DIVIDE b_concat  { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | b_mul MOD b_concat     { $$ = NEWL(MOD, $1, $3, $2); }
  ;

b_div
  : b_concat
  | b_div DIVIDE b_concat  { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | b_div MOD b_concat     { $$ = NEWL(MOD, $1, $3, $2); }
  ;

b_concat
  : b_uminus
  | b_concat CONCATENATION b_uminus { $$ = NEWL(CONCATENATION, $1, $3, $2); }
  ;

b_uminus
  : not_expr
  | MINUS b_uminus
      {
        // A negative literal bound is the number itself.
        $$ = node_get_type($2) == NUMBER ? negate_number($2) : NEWL(UMINUS, $2, nullptr, $1);
      }
  ;

/* Checked expression contexts */
simple_expr : basic_expr { CHECK_EXP($1, SIMPLE_CLASSES); $$ = $1; } ;
next_expr   : basic_expr { CHECK_EXP($1, NEXT_CLASSES); $$ = $1; } ;
ltl_expr    : basic_expr { CHECK_EXP($1, LTL_CLASSES); $$ = $1; } ;
flow_expr   : basic_expr { CHECK_EXP($1, FLOW_CLASSES); $$ = $1; } ;
hreltl_expr : basic_expr { CHECK_EXP($1, ALL_CLASSES); $$ = $1; } ;
define_expr : basic_expr { CHECK_EXP($1, ALL_CLASSES); $$ = $1; } ;

/* Expressions, from the loosest level to the tightest */
basic_expr : implies_expr ;

implies_expr
  : iff_expr
  | iff_expr IMPLIES implies_expr { $$ = NEWL(IMPLIES, $1, $3, $2); }
  ;

iff_expr
  : ite_expr
  | iff_expr IFF ite_expr { $$ = NEWL(IFF, $1, $3, $2); }
  ;

ite_expr
  : or_expr
  | or_expr QUESTIONMARK basic_expr COLON ite_expr
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, $1, $3, $2), $5, $2); }
  ;

or_expr
  : and_expr
  | or_expr OR and_expr   { $$ = NEWL(OR, $1, $3, $2); }
  | or_expr XOR and_expr  { $$ = NEWL(XOR, $1, $3, $2); }
  | or_expr XNOR and_expr { $$ = NEWL(XNOR, $1, $3, $2); }
  ;

and_expr
  : until_expr
  | and_expr AND until_expr { $$ = NEWL(AND, $1, $3, $2); }
  ;

until_expr
  : ltl_unary
  | until_expr UNTIL ltl_unary      { $$ = NEWL(U, $1, $3, $2); }
  | until_expr SINCE ltl_unary      { $$ = NEWL(S, $1, $3, $2); }
  | until_expr WEAK_UNTIL ltl_unary
      { $$ = NEWL(OR, NEWL(U, $1, $3, $2), NEWL(G, $1, nullptr, $2), $2); }
  | until_expr RELEASES ltl_unary   { $$ = make_released(U, $1, $3, $2); }
  | until_expr TRIGGERED ltl_unary  { $$ = make_released(S, $1, $3, $2); }
  ;

ltl_unary
  : rel_expr
  | ltl_unop
  ;

ltl_unop
  : OP_NEXT ltl_unary        { $$ = NEWL(X, $2, nullptr, $1); }
  | OP_PREC ltl_unary        { $$ = NEWL(Y, $2, nullptr, $1); }
  | OP_NOTPRECNOT ltl_unary  { $$ = NEWL(Z, $2, nullptr, $1); }
  | OP_GLOBAL ltl_unary      { $$ = NEWL(G, $2, nullptr, $1); }
  | OP_HISTORICAL ltl_unary  { $$ = NEWL(H, $2, nullptr, $1); }
  | OP_FUTURE ltl_unary      { $$ = NEWL(F, $2, nullptr, $1); }
  | OP_ONCE ltl_unary        { $$ = NEWL(O, $2, nullptr, $1); }
  | NOT ltl_unop             { $$ = NEWL(NOT, $2, nullptr, $1); }
  | STEP
  | CHANGE LP rel_expr RP
      { $$ = NEWL(NOTEQUAL, NEWL(NEXT, $3, nullptr, $1), $3, $1); }
  | FALL LP rel_expr RP
      {
        node_ptr next_true = NEWL(NEXT, NEWL(TRUE, nullptr, nullptr, $1), nullptr, $1);
        node_ptr not_next = NEWL(NOT, NEWL(NEXT, $3, nullptr, $1), nullptr, $1);
        $$ = NEWL(AND, $3, NEWL(AND, next_true, not_next, $1), $1);
      }
  | RISE LP rel_expr RP
      { $$ = NEWL(AND, NEWL(NOT, $3, nullptr, $1), NEWL(NEXT, $3, nullptr, $1), $1); }
  ;

rel_expr
  : in_expr
  | time_operand EQUAL rel_operand    { $$ = NEWL(EQUAL, $1, $3, $2); }
  | time_operand NOTEQUAL rel_operand { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | time_operand LT rel_operand       { $$ = NEWL(LT, $1, $3, $2); }
  | time_operand GT rel_operand       { $$ = NEWL(GT, $1, $3, $2); }
  | time_operand LE rel_operand       { $$ = NEWL(LE, $1, $3, $2); }
  | time_operand GE rel_operand       { $$ = NEWL(GE, $1, $3, $2); }
  | rel_expr EQUAL rel_operand        { $$ = NEWL(EQUAL, $1, $3, $2); }
  | rel_expr NOTEQUAL rel_operand     { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | rel_expr LT rel_operand           { $$ = NEWL(LT, $1, $3, $2); }
  | rel_expr GT rel_operand           { $$ = NEWL(GT, $1, $3, $2); }
  | rel_expr LE rel_operand           { $$ = NEWL(LE, $1, $3, $2); }
  | rel_expr GE rel_operand           { $$ = NEWL(GE, $1, $3, $2); }
  ;

rel_operand
  : in_expr
  | time_operand
  ;

time_operand
  : TIME_UNTIL LP basic_expr RP { $$ = NEWL(HRELTL_TIME_UNTIL, $3, nullptr, $1); }
  | TIME_SINCE LP basic_expr RP { $$ = NEWL(HRELTL_TIME_SINCE, $3, nullptr, $1); }
  ;

in_expr
  : union_expr
  | in_expr SETIN union_expr { $$ = NEWL(SETIN, $1, $3, $2); }
  ;

union_expr
  : set_expr
  | union_expr UNION set_expr { $$ = NEWL(UNION, $1, $3, $2); }
  ;

set_expr
  : shift_expr
  | integer_number TWODOTS integer_number { $$ = NEWL(TWODOTS, $1, $3, $2); }
  | LCB set_list RCB { $$ = union_of($2); }
  ;

set_list
  : basic_expr                 { $$ = cons_cell($1, nullptr); }
  | set_list COMMA basic_expr  { $$ = cons_cell($3, cons_cell(NODE_FROM_INT($2), $1)); }
  ;

shift_expr
  : add_expr
  | shift_expr LSHIFT add_expr { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | shift_expr RSHIFT add_expr { $$ = NEWL(RSHIFT, $1, $3, $2); }
  ;

add_expr
  : mul_expr
  | add_expr PLUS mul_expr  { $$ = NEWL(PLUS, $1, $3, $2); }
  | add_expr MINUS mul_expr { $$ = NEWL(MINUS, $1, $3, $2); }
  ;

mul_expr
  : concat_expr
  | mul_expr TIMES concat_expr  { $$ = NEWL(TIMES, $1, $3, $2); }
  | mul_expr DIVIDE concat_expr { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | mul_expr MOD concat_expr    { $$ = NEWL(MOD, $1, $3, $2); }
  ;

concat_expr
  : uminus_expr
  | concat_expr CONCATENATION call_expr { $$ = NEWL(CONCATENATION, $1, $3, $2); }
  ;

uminus_expr
  : call_expr
  | MINUS uminus_expr { $$ = NEWL(UMINUS, $2, nullptr, $1); }
  ;

call_expr
  : not_expr
  | not_expr LP call_args RP
      {
        if (!is_name($1) || node_get_type($1) == ARRAY) {
          senvil_yyerror_lined("incorrect DOT expression");
          YYABORT;
        }
        $$ = NEWL(NFUNCTION, $1, reverse($3), $2);
      }
  | SIN LP basic_expr RP  { $$ = NEWL(SIN_FUN, $3, nullptr, $1); }
  | COS LP basic_expr RP  { $$ = NEWL(COS_FUN, $3, nullptr, $1); }
  | TAN LP basic_expr RP  { $$ = NEWL(TAN_FUN, $3, nullptr, $1); }
  | LN LP basic_expr RP   { $$ = NEWL(LN_FUN, $3, nullptr, $1); }
  | EXP LP basic_expr RP  { $$ = NEWL(EXP_FUN, $3, nullptr, $1); }
  | POW LP basic_expr COMMA simple_expr RP { $$ = NEWL(POW_FUN, $3, $5, $1); }
  ;

call_args
  : basic_expr                  { $$ = cons_cell($1, nullptr); }
  | call_args COMMA basic_expr  { $$ = cons_cell($3, $1); }
  ;

not_expr
  : primary_expr
  | NOT not_expr { $$ = NEWL(NOT, $2, nullptr, $1); }
  ;

primary_expr
  : FALSEEXP
  | TRUEEXP
  | PI
  | NUMBER
  | PLUS NUMBER       { $$ = $2; }
  | NUMBER_WORD
  | NUMBER_FRAC
  | NUMBER_REAL
  | NUMBER_EXP
  | ATOM
  | SELF              { $$ = NEW(SELF, nullptr, nullptr); }
  | EVENT             { $$ = option_atom(SENVIL_EVENT_SYMBOL); }
  | GLOBAL_TIME_EVENT { $$ = option_atom(SENVIL_GLOBAL_TIME); }
  | DELTA             { $$ = text_atom("delta"); }
  | UWCONST LP simple_expr COMMA shift_expr RP { $$ = NEWL(UWCONST, $3, $5, $1); }
  | SWCONST LP simple_expr COMMA shift_expr RP { $$ = NEWL(SWCONST, $3, $5, $1); }
  | WSIZEOF LP next_expr RP { $$ = NEWL(WSIZEOF, $3, nullptr, $1); }
  | WTOINT LP next_expr RP  { $$ = NEWL(CAST_TOINT, $3, nullptr, $1); }
  | primary_expr DOT ATOM
      { CHECK_NAME($1, "incorrect DOT expression"); $$ = NEWL(DOT, $1, $3, $2); }
  | primary_expr DOT NUMBER
      { CHECK_NAME($1, "incorrect DOT expression"); $$ = NEWL(DOT, $1, $3, $2); }
  | primary_expr DOT EVENT
      {
        CHECK_NAME($1, "incorrect DOT expression");
        $$ = NEWL(DOT, $1, option_atom(SENVIL_EVENT_SYMBOL), $2);
      }
  | primary_expr LB next_expr RB
      {
        node_ptr base = $1;
        if (node_get_type(base) == NEXT) base = car(base);
        CHECK_NAME(base, "incorrect ARRAY expression");
        $$ = NEW(ARRAY, $1, $3);
      }
  | primary_expr LB simple_expr COLON simple_expr RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  | LP basic_expr RP { $$ = $2; }
  | ABS LP basic_expr RP
      {
        // The zero is written "e - e" so that it has e's type: an integer
        // 0 compares with no word. On an unsigned word the test always
        // holds and abs(e) is e.
        node_ptr zero = NEWL(MINUS, $3, $3, $1);
        $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(GE, $3, zero, $1), $3, $1),
                  NEWL(UMINUS, $3, nullptr, $1), $1);
      }
  | MIN LP basic_expr COMMA basic_expr RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $3, $1), $5, $1); }
  | MAX LP basic_expr COMMA basic_expr RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $5, $1), $3, $1); }
  | BOOL LP basic_expr RP     { $$ = NEWL(CAST_BOOL, $3, nullptr, $1); }
  | WORD1 LP basic_expr RP    { $$ = NEWL(CAST_WORD1, $3, nullptr, $1); }
  | NEXT LP basic_expr RP     { $$ = NEWL(NEXT, $3, nullptr, $1); }
  | SIGNED LP basic_expr RP   { $$ = NEWL(CAST_SIGNED, $3, nullptr, $1); }
  | UNSIGNED LP basic_expr RP { $$ = NEWL(CAST_UNSIGNED, $3, nullptr, $1); }
  | FLOOR LP basic_expr RP    { $$ = NEWL(FLOOR, $3, nullptr, $1); }
  | DER LP var_id RP          { $$ = NEWL(DER, $3, nullptr, $1); }
  | EXTEND LP basic_expr COMMA basic_expr RP  { $$ = NEWL(EXTEND, $3, $5, $1); }
  | WRESIZE LP basic_expr COMMA basic_expr RP { $$ = NEWL(WRESIZE, $3, $5, $1); }
  | CASE case_items ESAC      { $$ = make_cases($2); }
  | WAREAD LP simple_expr COMMA simple_expr RP { $$ = NEWL(WAREAD, $3, $5, $1); }
  | WAWRITE LP simple_expr COMMA simple_expr COMMA simple_expr RP
      { $$ = NEWL(WAWRITE, $3, NEW(WAWRITE, $5, $7), $1); }
  | CONSTARRAY LP TYPEOF LP var_id RP COMMA basic_expr RP
      { $$ = NEWL(CONST_ARRAY, NEW(TYPEOF, $5, nullptr), $8, $1); }
  ;

case_items
  : case_item             { $$ = cons_cell($1, nullptr); }
  | case_items case_item  { $$ = cons_cell($2, $1); }
  ;

case_item
  : basic_expr COLON basic_expr SEMI { $$ = NEWL(COLON, $1, $3, $2); }
  ;

%%

extern "C" int senvil_yywrap() { return 1; }

static OptsHandler_ptr parser_opts() {
  return static_cast<OptsHandler_ptr>(KorvuEnv_get_value(senvil_parser_env, ENV_OPTS_HANDLER));
}
static ErrorMgr_ptr parser_errors() {
  return ERROR_MGR(KorvuEnv_get_value(senvil_parser_env, ENV_ERROR_MANAGER));
}
static StreamMgr_ptr parser_streams() {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(senvil_parser_env, ENV_STREAM_MANAGER));
}

// The error manager's parse-error prefix names the zemo line; in batch mode
// the report ends through the error manager.
static void report(const char* format, const char* token, const char* message) {
  ErrorMgr_ptr errors = parser_errors();
  korvu_yylineno = senvil_yylineno;
  ErrorMgr_start_parsing_err(errors);
  if (token != nullptr) {
    StreamMgr_print_error(parser_streams(), format, token, message);
  } else {
    StreamMgr_print_error(parser_streams(), format, message);
  }
  if (opt_batch(parser_opts())) ErrorMgr_finish_parsing_err(errors);
}

void senvil_yyerror(const char* message) {
  report("at token \"%s\": %s\n", senvil_yytext != nullptr ? senvil_yytext : "", message);
}

void senvil_yyerror_lined(const char* message) {
  report(": %s\n", nullptr, message);
}

static bool is_name(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == ATOM || kind == DOT || kind == ARRAY || kind == SELF;
}

static UStringMgr_ptr parser_strings() {
  return static_cast<UStringMgr_ptr>(KorvuEnv_get_value(senvil_parser_env, ENV_STRING_MGR));
}

static node_ptr text_atom(const char* text) {
  return FIND(ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(parser_strings(), text)),
              nullptr);
}

// The reserved names are read at every use, so a "set" of the option
// applies to the next parse.
static node_ptr option_atom(const char* option) {
  const char* text = OptsHandler_get_string_option_value(parser_opts(), option);
  return text_atom(text != nullptr ? text : "");
}

// A name or constant written with fresh nodes, rebuilt from shared ones.
static node_ptr shared_name(node_ptr name) {
  if (name == nullptr) return nullptr;
  switch (node_get_type(name)) {
    case DOT:
    case ARRAY:
      return FIND(node_get_type(name), shared_name(car(name)), shared_name(cdr(name)));
    default:
      return NodeMgr_find_atom(nmgr(), name);
  }
}

static node_ptr negate_number(node_ptr number) {
  setcar(number, NODE_FROM_INT(-node_get_int(number)));
  return number;
}

static node_ptr in_context(node_ptr context, node_ptr formula) {
  return context == nullptr ? formula : NEW(CONTEXT, context, formula);
}

static node_ptr node2maincontext(node_ptr node) {
  if (node_get_type(node) == CONTEXT) {
    node_ptr context = CompileFlatten_concat_contexts(senvil_parser_env, nullptr, car(node));
    return FIND(CONTEXT, context, cdr(node));
  }
  return FIND(CONTEXT, nullptr, node);
}

static node_ptr korvu_make_pred(node_ptr expr, node_ptr name, node_ptr number, int line) {
  if (name == nullptr) {
    MasterPrinter_ptr wff = MASTER_PRINTER(KorvuEnv_get_value(senvil_parser_env, ENV_WFF_PRINTER));
    char* printed = sprint_node(wff, expr);
    const std::string text = std::string("\"") + (printed != nullptr ? printed : "") + "\"";
    MMfree(printed);
    name = NEW(DOT, nullptr, text_atom(text.c_str()));
  }
  if (number == nullptr) number = NEW(NUMBER, NODE_FROM_INT(0), nullptr);
  return NEWL(PRED, NEWL(EQDEF, name, expr, line), number, line);
}

// The items newest first; the chain ends in the failure of no match. Built
// in a loop, so long case lists need no deep recursion.
static node_ptr make_cases(node_ptr items) {
  node_ptr result = ErrorMgr_failure_make(parser_errors(), "case conditions are not exhaustive",
                                          FAILURE_CASE_NOT_EXHAUSTIVE, senvil_yylineno);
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

// a V b is !(!a U !b), and a T b is !(!a S !b); the inner negations carry
// the lines of their operands.
static node_ptr make_released(int kind, node_ptr a, node_ptr b, int line) {
  node_ptr not_a = NEWL(NOT, a, nullptr, node_get_lineno(a));
  node_ptr not_b = NEWL(NOT, b, nullptr, node_get_lineno(b));
  return NEWL(NOT, NEWL(kind, not_a, not_b, line), nullptr, line);
}
