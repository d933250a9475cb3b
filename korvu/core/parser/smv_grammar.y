%code top {
// The SMV grammar. Generated code: quiet the generator's own constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include "korvu/core/node/node.h"
}

%{
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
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

// The stack starts at 200 entries in the parser's own frame and doubles.
#define YYINITDEPTH 200
#define YYMAXDEPTH 2147483647
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, around the generated
// parser's and scanner's own state (nested reads save and restore it).
KorvuEnv_ptr korvu_parser_env = nullptr;
int korvu_parse_mode = PARSER_MODE_MODEL;
node_ptr korvu_parsed_tree = nullptr;

// Process-wide, as the parse it belongs to.
static bool time_domain_applied = false;

static NodeMgr_ptr nmgr() { return NODE_MGR(KorvuEnv_get_value(korvu_parser_env, ENV_NODE_MGR)); }
static node_ptr NEW(int kind, node_ptr l, node_ptr r) { return NodeMgr_new_node(nmgr(), kind, l, r); }
static node_ptr NEWL(int kind, node_ptr l, node_ptr r, int line) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
}
static node_ptr FIND(int kind, node_ptr l, node_ptr r) { return NodeMgr_find_node(nmgr(), kind, l, r); }
static node_ptr cons_cell(node_ptr e, node_ptr rest) { return NodeMgr_cons(nmgr(), e, rest); }

static node_ptr shared_atom(node_ptr scanned);
static node_ptr share_name(node_ptr name);
static node_ptr negate_number(node_ptr number);
static node_ptr node2maincontext(node_ptr node);
static node_ptr korvu_make_pred(node_ptr expr, node_ptr name, node_ptr number, int line);
static node_ptr make_case_item(node_ptr cond, node_ptr value, int line);
static node_ptr make_bounded(int kind, int bounded_kind, node_ptr a, node_ptr bound, node_ptr b, int line);
static node_ptr make_released(int kind, int bounded_kind, node_ptr a, node_ptr bound, node_ptr b, int line);
static node_ptr make_call(node_ptr callee, node_ptr args, int line, bool* ok);
static node_ptr in_context(node_ptr context, node_ptr formula);
static void apply_default_time_domain();

#define MODE_CHECK(mode, message)    \
  if (korvu_parse_mode != (mode)) {  \
    korvu_yyerror(message);          \
    YYABORT;                         \
  }
#define MODEL_MODE() MODE_CHECK(PARSER_MODE_MODEL, "unexpected MODULE definition encountered during parsing")
#define COMMAND_MODE() MODE_CHECK(PARSER_MODE_COMMAND, "unexpected command encountered during parsing")
#define CHECK_EXP(e, flags) \
  if (!isCorrectExp((e), (flags))) YYABORT;
%}

%define api.prefix {korvu_yy}
// Type ranges and function types share the arithmetic ladder: a "*" or a
// "(" after a bare name in a declaration is read as part of the type
// (argument separator, module instance), never as an operator or a call.
%expect 4
%define api.token.prefix {TOK_}

%union {
  node_ptr node;
  int lineno;
}

%initial-action { time_domain_applied = false; }

%token <lineno> TIME_DOMAIN MODULE PROCESS DEFINE MDEFINE VAR FUN FROZENVAR IVAR INIT TRANS INVAR URGENT
%token <lineno> SPEC CTLSPEC LTLSPEC PSLSPEC COMPUTE INVARSPEC NAME CONSTRAINT ITYPE CONSTANTS
%token <lineno> SIMPWFF NEXTWFF CTLWFF LTLWFF COMPWFF COMPID INCONTEXT FAIRNESS JUSTICE COMPASSION ISA ASSIGN
%token <lineno> PRED PREDSLIST MIRROR DEFINE_PROPERTY INITIALLY_OCCURS INITIALLY_HOLDS
%token <lineno> INITIALLY_OCCURS_AFTER INITIALLY_HOLDS_AFTER ALWAYS_OCCURS_AFTER ALWAYS_HOLDS_AFTER
%token <lineno> DELAY_EVENT PARSYNTH MONOPOS MONONEG VALID SAT KLTLPROBLEM RECALL AGENT
%token <lineno> ARRAY OF BOOLEAN INTEGER REAL WORD WORD1 BOOL NONCONTINUOUS SIGNED UNSIGNED CLOCK
%token <lineno> EXTEND UWCONST SWCONST WRESIZE WSIZEOF WTOINT COUNT FLOOR WAREAD WAWRITE CONSTARRAY TYPEOF
%token <lineno> ABS MIN MAX SIN COS TAN LN EXP POW ASIN ACOS ATAN SQRT CASE ESAC NEXT SMALLINIT SELF
%token <lineno> TIME_UNTIL TIME_SINCE
%token <lineno> EX AX EF AF EG AG EE AA UNTIL SINCE RELEASES TRIGGERED BUNTIL EBF ABF EBG ABG
%token <lineno> OP_FUTURE OP_ONCE OP_GLOBAL OP_HISTORICAL OP_NEXT OP_PREC OP_NOTPRECNOT
%token <lineno> OP_NEXT_TILDE OP_PREC_TILDE KOP CMIN CMAX AT_NEXT AT_LAST
%token <lineno> LP RP LB RB LCB RCB EQDEF PLUS MINUS TIMES DIVIDE MOD LSHIFT RSHIFT LROTATE RROTATE
%token <lineno> EQUAL NOTEQUAL LE GE LT GT UNION SETIN TWODOTS DOT IMPLIES IFF OR AND XOR XNOR NOT
%token <lineno> QUESTIONMARK COMMA COLON SEMI CONCATENATION
%token <node> ATOM NUMBER NUMBER_WORD NUMBER_FRAC NUMBER_REAL NUMBER_EXP FALSEEXP TRUEEXP PI PLUS_INFINITY TIME
// The digits 2147483648: an integer only after a minus, as the int minimum
// that the printers write (trace values, decoded models); anywhere else out
// of range.
%token <node> MIN_INT_MAGNITUDE

%type <node> module_list module module_sign module_params module_body module_element
%type <node> var_section var_decl_list var_decl decl_list decl fun_decl_list fun_decl fun_arg_types
%type <node> define_list mdefine_list array_define array_expr_list array_define_list assign_list one_assign
%type <node> invarspec ctlspec ltlspec compute compute_expr pslspec constants_section constants_list constname
%type <node> pred_section pred_body pattern delay psynth psynth_body psynth_values psynth_options psynth_option
%type <node> kltlproblem kltl_body kltl_agents kltl_agent kltl_names
%type <node> command preds_list preds_item
%type <node> type type_range type_value_list type_value complex_atom decl_var_id module_type actual_params
%type <node> opt_context context
%type <node> simple_expression next_expression ctl_expression ltl_expression kltl_expression
%type <node> basic_expr implies_expr iff_expr ite_expr or_expr and_expr until_expr ltl_unary_expr ltl_unop_form
%type <node> bound ctl_expr ctl_form ctl_bin_implies ctl_bin_iff ctl_bin_or ctl_bin_and
%type <node> rel_expr in_expr union_expr set_expr set_list shift_expr add_expr mul_expr concat_expr
%type <node> uminus_expr not_expr primary_expr nonid_primary constant var_identifier fun_args count_args
%type <node> case_list case_item integer int_range
%type <lineno> compute_op

%start begin

%%

begin
  : model_directive module_list { korvu_parsed_tree = $2; }
  | module_list                 { korvu_parsed_tree = $1; }
  | command                     { korvu_parsed_tree = $1; }
  | expression_mode ltl_expression { korvu_parsed_tree = $2; }
  ;

expression_mode
  : %empty { MODE_CHECK(PARSER_MODE_EXPR, "unexpected expression encountered during parsing"); }
  ;

model_directive
  : TIME_DOMAIN { MODEL_MODE(); } ATOM
      {
        set_time_domain($3);
        time_domain_applied = true;
      }
  ;

module_list
  : module             { $$ = cons_cell($1, nullptr); }
  | module_list module { $$ = cons_cell($2, $1); }
  ;

module
  : MODULE { MODEL_MODE(); apply_default_time_domain(); } module_sign module_body
      { $$ = NEWL(MODULE, $3, $4, $1); }
  ;

module_sign
  : ATOM                       { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP RP                 { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP module_params RP   { $$ = NEW(MODTYPE, $1, $3); }
  ;

module_params
  : ATOM                      { $$ = cons_cell(shared_atom($1), nullptr); }
  | module_params COMMA ATOM  { $$ = cons_cell(shared_atom($3), $1); }
  ;

module_body
  : %empty                      { $$ = nullptr; }
  | module_body module_element  { $$ = cons_cell($2, $1); }
  | module_body error optsemi
      {
        // No yyerrok: the erroneous token itself is then skipped instead of
        // failing again in the same state.
        if (!parser_is_lax(korvu_parser_env)) YYABORT;
        $$ = $1;
      }
  ;

optsemi : %empty | SEMI ;

module_element
  : var_section
  | FROZENVAR decl_list      { $$ = NEWL(FROZENVAR, $2, nullptr, $1); }
  | IVAR decl_list           { $$ = NEWL(IVAR, $2, nullptr, $1); }
  | FUN fun_decl_list        { $$ = NEWL(FUN, $2, nullptr, $1); }
  | DEFINE define_list       { $$ = NEWL(DEFINE, $2, nullptr, $1); }
  | MDEFINE mdefine_list     { $$ = NEWL(DEFINE, $2, nullptr, $1); }
  | ASSIGN assign_list       { $$ = NEWL(ASSIGN, $2, nullptr, $1); }
  | INIT simple_expression optsemi   { $$ = NEWL(INIT, $2, nullptr, $1); }
  | INVAR simple_expression optsemi  { $$ = NEWL(INVAR, $2, nullptr, $1); }
  | TRANS next_expression optsemi    { $$ = NEWL(TRANS, $2, nullptr, $1); }
  | URGENT next_expression optsemi   { $$ = NEWL(URGENT, $2, nullptr, $1); }
  | FAIRNESS simple_expression optsemi { $$ = NEWL(JUSTICE, $2, nullptr, $1); }
  | JUSTICE simple_expression optsemi  { $$ = NEWL(JUSTICE, $2, nullptr, $1); }
  | COMPASSION LP simple_expression COMMA simple_expression RP optsemi
      { $$ = NEWL(COMPASSION, cons_cell($3, $5), nullptr, $1); }
  | invarspec
  | ctlspec
  | ltlspec
  | compute
  | pslspec
  | constants_section
  | ISA ATOM                  { $$ = NEWL(ISA, $2, nullptr, $1); }
  | pred_section
  | MIRROR decl_var_id optsemi { $$ = NEWL(MIRROR, $2, nullptr, $1); }
  | DEFINE_PROPERTY var_identifier EQDEF pattern optsemi
      { $$ = NEWL(DEFINE_PROPERTY, $4, $2, $1); }
  | PARSYNTH psynth           { $$ = NEWL(PSYNTH_PROB, $2, nullptr, $1); }
  | KLTLPROBLEM kltlproblem   { $$ = NEWL(KLTL_PROB, $2, nullptr, $1); }
  ;

var_section
  : VAR var_decl_list { $$ = NEWL(VAR, $2, nullptr, $1); }
  ;

var_decl_list
  : %empty                  { $$ = nullptr; }
  | var_decl_list var_decl  { $$ = cons_cell($2, $1); }
  ;

var_decl
  : decl_var_id COLON type SEMI                { $$ = NEWL(COLON, $1, $3, $2); }
  | decl_var_id COLON module_type SEMI         { $$ = NEWL(COLON, $1, $3, $2); }
  | decl_var_id COLON PROCESS module_type SEMI
      { $$ = NEWL(COLON, $1, NEWL(PROCESS, $4, nullptr, $3), $2); }
  | decl_var_id COLON type NONCONTINUOUS SEMI
      { $$ = NEWL(COLON, $1, NEWL(NONCONTINUOUS, $3, nullptr, $4), $2); }
  | decl_var_id COLON ARRAY type_range OF module_type SEMI
      {
        korvu_yyerror_lined("array of modules is no supported", $3);
        YYABORT;
      }
  ;

decl_list
  : %empty          { $$ = nullptr; }
  | decl_list decl  { $$ = cons_cell($2, $1); }
  ;

decl
  : decl_var_id COLON type SEMI { $$ = NEWL(COLON, $1, $3, $2); }
  ;

fun_decl_list
  : %empty                  { $$ = nullptr; }
  | fun_decl_list fun_decl  { $$ = cons_cell($2, $1); }
  ;

fun_decl
  : decl_var_id COLON fun_arg_types IMPLIES type SEMI
      { $$ = NEWL(COLON, $1, NEWL(NFUNCTION_TYPE, reverse($3), $5, $4), $2); }
  ;

fun_arg_types
  : type                      { $$ = cons_cell($1, nullptr); }
  | fun_arg_types TIMES type  { $$ = cons_cell($3, $1); }
  ;

module_type
  : ATOM                    { $$ = NEW(MODTYPE, $1, nullptr); }
  | ATOM LP RP              { $$ = NEWL(MODTYPE, $1, nullptr, $2); }
  | ATOM LP actual_params RP { $$ = NEWL(MODTYPE, $1, $3, $2); }
  ;

actual_params
  : next_expression                      { $$ = cons_cell($1, nullptr); }
  | actual_params COMMA next_expression  { $$ = cons_cell($3, $1); }
  ;

decl_var_id
  : ATOM
  | decl_var_id DOT ATOM           { $$ = NEWL(DOT, $1, $3, $2); }
  | decl_var_id DOT NUMBER         { $$ = NEWL(DOT, $1, $3, $2); }
  | decl_var_id LB NUMBER RB       { $$ = NEWL(ARRAY, $1, $3, $2); }
  | decl_var_id LB MINUS NUMBER RB
      {
        $$ = NEWL(ARRAY, $1, NEW(NUMBER, NODE_FROM_INT(-node_get_int($4)), nullptr), $2);
      }
  | decl_var_id LB MINUS MIN_INT_MAGNITUDE RB { $$ = NEWL(ARRAY, $1, $4, $2); }
  ;

type
  : BOOLEAN  { $$ = NEWL(BOOLEAN, nullptr, nullptr, $1); }
  | INTEGER  { $$ = NEWL(INT, nullptr, nullptr, $1); }
  | REAL     { $$ = NEWL(REAL, nullptr, nullptr, $1); }
  | CLOCK    { $$ = NEWL(CLOCK, nullptr, nullptr, $1); }
  | WORD LB simple_expression RB           { $$ = NEWL(UNSIGNED_WORD, $3, nullptr, $1); }
  | UNSIGNED WORD LB simple_expression RB  { $$ = NEWL(UNSIGNED_WORD, $4, nullptr, $1); }
  | SIGNED WORD LB simple_expression RB    { $$ = NEWL(SIGNED_WORD, $4, nullptr, $1); }
  | type_range
  | LCB type_value_list RCB                { $$ = NEWL(SCALAR, $2, nullptr, $1); }
  | ARRAY WORD LB simple_expression RB OF type { $$ = NEWL(WORDARRAY_TYPE, $4, $7, $1); }
  | ARRAY type_range OF type               { $$ = NEWL(ARRAY_TYPE, $2, $4, $1); }
  | ARRAY INTEGER OF type                  { $$ = NEWL(INTARRAY_TYPE, $4, nullptr, $1); }
  ;

type_range
  : shift_expr TWODOTS shift_expr { $$ = NEWL(TWODOTS, $1, $3, $2); }
  ;

type_value_list
  : type_value                        { $$ = cons_cell($1, nullptr); }
  | type_value_list COMMA type_value  { $$ = cons_cell($3, $1); }
  ;

type_value
  : complex_atom
  | NUMBER        { $$ = shared_atom($1); }
  | PLUS NUMBER   { $$ = shared_atom($2); }
  | MINUS NUMBER  { $$ = shared_atom(negate_number($2)); }
  | MINUS MIN_INT_MAGNITUDE { $$ = shared_atom($2); }
  | FALSEEXP      { $$ = shared_atom($1); }
  | TRUEEXP       { $$ = shared_atom($1); }
  ;

complex_atom
  : ATOM                   { $$ = shared_atom($1); }
  | complex_atom DOT ATOM  { $$ = FIND(DOT, $1, shared_atom($3)); }
  ;

define_list
  : %empty { $$ = nullptr; }
  | define_list decl_var_id EQDEF next_expression SEMI { $$ = cons_cell(NEWL(EQDEF, $2, $4, $3), $1); }
  | define_list decl_var_id EQDEF array_define SEMI    { $$ = cons_cell(NEWL(EQDEF, $2, $4, $3), $1); }
  ;

mdefine_list
  : %empty { $$ = nullptr; }
  | mdefine_list decl_var_id EQDEF array_define SEMI { $$ = cons_cell(NEWL(EQDEF, $2, $4, $3), $1); }
  ;

array_define
  : LB array_expr_list RB   { $$ = NEWL(ARRAY_DEF, $2, nullptr, $1); }
  | LB array_define_list RB { $$ = NEWL(ARRAY_DEF, $2, nullptr, $1); }
  ;

array_expr_list
  : next_expression                        { $$ = cons_cell($1, nullptr); }
  | next_expression COMMA array_expr_list  { $$ = cons_cell($1, $3); }
  ;

array_define_list
  : array_define                          { $$ = cons_cell($1, nullptr); }
  | array_define COMMA array_define_list  { $$ = cons_cell($1, $3); }
  ;

assign_list
  : %empty                  { $$ = nullptr; }
  | assign_list one_assign  { $$ = NEW(AND, $1, $2); }
  ;

one_assign
  : var_identifier EQDEF simple_expression SEMI { $$ = NEWL(EQDEF, $1, $3, $2); }
  | SMALLINIT LP var_identifier RP EQDEF simple_expression SEMI
      { $$ = NEWL(EQDEF, NEWL(SMALLINIT, $3, nullptr, $1), $6, $5); }
  | NEXT LP simple_expression RP EQDEF next_expression SEMI
      { $$ = NEWL(EQDEF, NEWL(NEXT, $3, nullptr, $1), $6, $5); }
  ;

invarspec
  : INVARSPEC next_expression opt_context optsemi
      { $$ = NEWL(INVARSPEC, in_context($3, $2), nullptr, $1); }
  | INVARSPEC NAME var_identifier EQDEF next_expression opt_context optsemi
      { $$ = NEWL(INVARSPEC, in_context($6, $5), $3, $1); }
  ;

ctlspec
  : SPEC ctl_expression opt_context optsemi    { $$ = NEWL(SPEC, in_context($3, $2), nullptr, $1); }
  | SPEC NAME var_identifier EQDEF ctl_expression opt_context optsemi
      { $$ = NEWL(SPEC, in_context($6, $5), $3, $1); }
  | CTLSPEC ctl_expression opt_context optsemi { $$ = NEWL(SPEC, in_context($3, $2), nullptr, $1); }
  | CTLSPEC NAME var_identifier EQDEF ctl_expression opt_context optsemi
      { $$ = NEWL(SPEC, in_context($6, $5), $3, $1); }
  ;

ltlspec
  : LTLSPEC ltl_expression opt_context optsemi
      { $$ = NEWL(LTLSPEC, in_context($3, $2), nullptr, $1); }
  | LTLSPEC NAME var_identifier EQDEF ltl_expression opt_context optsemi
      { $$ = NEWL(LTLSPEC, in_context($6, $5), $3, $1); }
  ;

compute
  : COMPUTE compute_expr opt_context optsemi
      { $$ = NEWL(COMPUTE, in_context($3, $2), nullptr, $1); }
  | COMPUTE NAME var_identifier EQDEF compute_expr opt_context optsemi
      { $$ = NEWL(COMPUTE, in_context($6, $5), $3, $1); }
  ;

compute_op : CMIN { $$ = MINU; } | CMAX { $$ = MAXU; } ;

compute_expr
  : compute_op LB ctl_expression COMMA ctl_expression RB { $$ = NEWL($1, $3, $5, $2); }
  ;

pslspec
  : PSLSPEC
      {
        if (psl_yyparse() != 0) YYABORT;
        $$ = NEWL(PSLSPEC, psl_parsed_tree, psl_property_name, $1);
        psl_property_name = nullptr;
      }
  ;

opt_context
  : %empty            { $$ = nullptr; }
  | INCONTEXT context { $$ = $2; }
  ;

context
  : ATOM                         { $$ = shared_atom($1); }
  | context DOT ATOM             { $$ = FIND(DOT, $1, shared_atom($3)); }
  | context LB simple_expression RB { $$ = FIND(ARRAY, $1, $3); }
  ;

constants_section
  : CONSTANTS SEMI                 { $$ = NEWL(CONSTANTS, nullptr, nullptr, $1); }
  | CONSTANTS constants_list SEMI  { $$ = NEWL(CONSTANTS, $2, nullptr, $1); }
  ;

constants_list
  : constname                       { $$ = cons_cell($1, nullptr); }
  | constants_list COMMA constname  { $$ = cons_cell($3, $1); }
  ;

constname
  : ATOM
  | constname DOT ATOM { $$ = NEWL(DOT, $1, $3, $2); }
  ;

pred_section
  : PRED pred_body { $$ = $2; }
  ;

pred_body
  : simple_expression optsemi
      { $$ = korvu_make_pred($1, nullptr, nullptr, $<lineno>0); }
  | LB NUMBER RB simple_expression optsemi
      { $$ = korvu_make_pred($4, nullptr, $2, $<lineno>0); }
  | LT var_identifier GT EQDEF simple_expression optsemi
      { $$ = korvu_make_pred($5, $2, nullptr, $<lineno>0); }
  | LB NUMBER RB LT var_identifier GT EQDEF simple_expression optsemi
      { $$ = korvu_make_pred($8, $5, $2, $<lineno>0); }
  | var_identifier EQDEF simple_expression optsemi
      { $$ = korvu_make_pred($3, $1, nullptr, $<lineno>0); }
  ;

delay
  : next_expression
  | DELAY_EVENT LP next_expression COMMA NUMBER RP { $$ = NEWL(DELAY_EVENT, $3, $5, $1); }
  ;

pattern
  : INITIALLY_OCCURS LP next_expression COMMA NUMBER COMMA NUMBER RP
      { $$ = NEWL(INITIALLY_OCCURS, $3, cons_cell($5, $7), $1); }
  | INITIALLY_HOLDS LP next_expression COMMA NUMBER COMMA NUMBER RP
      { $$ = NEWL(INITIALLY_HOLDS, $3, cons_cell($5, $7), $1); }
  | INITIALLY_OCCURS_AFTER LP next_expression COMMA next_expression COMMA NUMBER COMMA NUMBER RP
      { $$ = NEWL(INITIALLY_OCCURS_AFTER, cons_cell($3, $5), cons_cell($7, $9), $1); }
  | INITIALLY_HOLDS_AFTER LP next_expression COMMA next_expression COMMA NUMBER COMMA NUMBER RP
      { $$ = NEWL(INITIALLY_HOLDS_AFTER, cons_cell($3, $5), cons_cell($7, $9), $1); }
  | ALWAYS_OCCURS_AFTER LP next_expression COMMA next_expression COMMA delay COMMA delay RP
      { $$ = NEWL(ALWAYS_OCCURS_AFTER, cons_cell($3, $5), cons_cell($7, $9), $1); }
  | ALWAYS_HOLDS_AFTER LP next_expression COMMA next_expression COMMA delay COMMA delay RP
      { $$ = NEWL(ALWAYS_HOLDS_AFTER, cons_cell($3, $5), cons_cell($7, $9), $1); }
  ;

psynth
  : psynth_body opt_context optsemi { $$ = in_context($2, $1); }
  ;

psynth_body
  : var_identifier EQDEF LCB psynth_values OR ltl_expression psynth_options RCB
      { $$ = NEWL(PSYNTH_PROB_BODY, NEW(COLON, NEW(PSYNTH_PROB_VALID, $4, $6), $7), $1, $2); }
  | var_identifier EQDEF LCB psynth_values OR VALID ltl_expression psynth_options RCB
      { $$ = NEWL(PSYNTH_PROB_BODY, NEW(COLON, NEW(PSYNTH_PROB_VALID, $4, $7), $8), $1, $2); }
  | var_identifier EQDEF LCB psynth_values OR SAT ltl_expression psynth_options RCB
      { $$ = NEWL(PSYNTH_PROB_BODY, NEW(COLON, NEW(PSYNTH_PROB_SAT, $4, $7), $8), $1, $2); }
  ;

psynth_values
  : type_value                      { $$ = cons_cell($1, nullptr); }
  | psynth_values COMMA type_value  { $$ = cons_cell($3, $1); }
  ;

psynth_options
  : %empty                              { $$ = nullptr; }
  | psynth_options COMMA psynth_option  { $$ = NEW(CONS, $3, $1); }
  ;

psynth_option
  : CMAX LP simple_expression RP { $$ = NEWL(MAXU, $3, nullptr, $1); }
  | CMIN LP simple_expression RP { $$ = NEWL(MINU, $3, nullptr, $1); }
  | MONOPOS                      { $$ = NEWL(MONOPOS, nullptr, nullptr, $1); }
  | MONONEG                      { $$ = NEWL(MONONEG, nullptr, nullptr, $1); }
  ;

kltlproblem
  : kltl_body opt_context optsemi { $$ = in_context($2, $1); }
  ;

kltl_body
  : decl_var_id EQDEF LCB RECALL integer SEMI kltl_agents SPEC kltl_expression optsemi RCB
      { $$ = NEWL(EQDEF, $1, NEWL(KLTL_PROB_BODY, $5, cons_cell($7, $9), $4), $2); }
  ;

integer
  : NUMBER
  | PLUS NUMBER   { $$ = $2; }
  | MINUS NUMBER  { $$ = negate_number($2); }
  | MINUS MIN_INT_MAGNITUDE { $$ = $2; }
  ;

kltl_agents
  : kltl_agent              { $$ = cons_cell($1, nullptr); }
  | kltl_agent kltl_agents  { $$ = cons_cell($1, $2); }
  ;

kltl_agent
  : AGENT decl_var_id EQDEF kltl_names SEMI { $$ = NEWL(KLTL_AGENT, $2, $4, $1); }
  ;

kltl_names
  : decl_var_id                   { $$ = cons_cell($1, nullptr); }
  | decl_var_id COMMA kltl_names  { $$ = cons_cell($1, $3); }
  ;

/* Commands: the front end puts the keyword in front of the text. */
command
  : INIT { COMMAND_MODE(); } simple_expression SEMI       { $$ = NEWL(INIT, $3, nullptr, $1); }
  | FAIRNESS { COMMAND_MODE(); } simple_expression SEMI   { $$ = NEWL(JUSTICE, $3, nullptr, $1); }
  | TRANS { COMMAND_MODE(); } next_expression SEMI        { $$ = NEWL(TRANS, $3, nullptr, $1); }
  | CONSTRAINT { COMMAND_MODE(); } simple_expression SEMI { $$ = NEWL(CONSTRAINT, $3, nullptr, $1); }
  | ITYPE { COMMAND_MODE(); } type SEMI                   { $$ = NEWL(ITYPE, $3, nullptr, $1); }
  | SIMPWFF { COMMAND_MODE(); } simple_expression opt_context optsemi
      { $$ = NEWL(SIMPWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | NEXTWFF { COMMAND_MODE(); } next_expression opt_context optsemi
      { $$ = NEWL(NEXTWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | CTLWFF { COMMAND_MODE(); } ctl_expression opt_context optsemi
      { $$ = NEWL(CTLWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | LTLWFF { COMMAND_MODE(); } ltl_expression opt_context optsemi
      { $$ = NEWL(LTLWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | COMPWFF { COMMAND_MODE(); } compute_expr opt_context optsemi
      { $$ = NEWL(COMPWFF, node2maincontext(in_context($4, $3)), nullptr, $1); }
  | COMPID { COMMAND_MODE(); } var_identifier SEMI        { $$ = NEWL(COMPID, $3, nullptr, $1); }
  | PREDSLIST { COMMAND_MODE(); } preds_list              { $$ = NEWL(PREDS_LIST, $3, nullptr, $1); }
  | PARSYNTH { COMMAND_MODE(); } psynth                   { $$ = NEW(PSYNTH_PROB, $3, nullptr); }
  ;

preds_list
  : preds_item             { $$ = cons_cell($1, nullptr); }
  | preds_list preds_item  { $$ = cons_cell($2, $1); }
  ;

preds_item
  : pred_section
  | MIRROR decl_var_id optsemi { $$ = NEWL(MIRROR, $2, nullptr, $1); }
  ;

/* Checked expression forms. */
simple_expression : basic_expr { CHECK_EXP($1, 0x01); $$ = $1; } ;
next_expression   : basic_expr { CHECK_EXP($1, 0x02); $$ = $1; } ;
ctl_expression    : basic_expr { CHECK_EXP($1, 0x11); $$ = $1; } ;
ltl_expression    : basic_expr { CHECK_EXP($1, 0x0E); $$ = $1; } ;
kltl_expression   : basic_expr { CHECK_EXP($1, 0x20); $$ = $1; } ;

basic_expr
  : implies_expr
  | implies_expr AT_NEXT basic_expr { $$ = NEWL(AT_NEXT, $1, $3, $2); }
  | implies_expr AT_LAST basic_expr { $$ = NEWL(AT_LAST, $1, $3, $2); }
  ;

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

bound
  : LB basic_expr COMMA basic_expr RB     { $$ = NEWL(TWODOTS, $2, $4, $1); }
  | LB basic_expr COMMA PLUS_INFINITY RP  { $$ = NEWL(TWODOTS, $2, $4, $1); }
  ;

until_expr
  : ltl_unary_expr
  | until_expr UNTIL ltl_unary_expr           { $$ = NEWL(U, $1, $3, $2); }
  | until_expr SINCE ltl_unary_expr           { $$ = NEWL(S, $1, $3, $2); }
  | until_expr UNTIL bound ltl_unary_expr     { $$ = make_bounded(U, BOUNDED_U, $1, $3, $4, $2); }
  | until_expr SINCE bound ltl_unary_expr     { $$ = make_bounded(S, BOUNDED_S, $1, $3, $4, $2); }
  | until_expr RELEASES ltl_unary_expr        { $$ = make_released(U, BOUNDED_U, $1, nullptr, $3, $2); }
  | until_expr TRIGGERED ltl_unary_expr       { $$ = make_released(S, BOUNDED_S, $1, nullptr, $3, $2); }
  | until_expr RELEASES bound ltl_unary_expr  { $$ = make_released(U, BOUNDED_U, $1, $3, $4, $2); }
  | until_expr TRIGGERED bound ltl_unary_expr { $$ = make_released(S, BOUNDED_S, $1, $3, $4, $2); }
  ;

ltl_unary_expr
  : ctl_expr
  | ltl_unop_form
  ;

ltl_unop_form
  : OP_NEXT ltl_unary_expr        { $$ = NEWL(X, $2, nullptr, $1); }
  | OP_PREC ltl_unary_expr        { $$ = NEWL(Y, $2, nullptr, $1); }
  | OP_NOTPRECNOT ltl_unary_expr  { $$ = NEWL(Z, $2, nullptr, $1); }
  | OP_NEXT_TILDE ltl_unary_expr  { $$ = NEWL(X_TILDE, $2, nullptr, $1); }
  | OP_PREC_TILDE ltl_unary_expr  { $$ = NEWL(Y_TILDE, $2, nullptr, $1); }
  | OP_GLOBAL ltl_unary_expr      { $$ = NEWL(G, $2, nullptr, $1); }
  | OP_HISTORICAL ltl_unary_expr  { $$ = NEWL(H, $2, nullptr, $1); }
  | OP_FUTURE ltl_unary_expr      { $$ = NEWL(F, $2, nullptr, $1); }
  | OP_ONCE ltl_unary_expr        { $$ = NEWL(O, $2, nullptr, $1); }
  | OP_GLOBAL bound ltl_unary_expr     { $$ = NEWL(G, $3, $2, $1); }
  | OP_HISTORICAL bound ltl_unary_expr { $$ = NEWL(H, $3, $2, $1); }
  | OP_FUTURE bound ltl_unary_expr     { $$ = NEWL(F, $3, $2, $1); }
  | OP_ONCE bound ltl_unary_expr       { $$ = NEWL(O, $3, $2, $1); }
  | KOP LB decl_var_id RB ltl_unary_expr { $$ = NEWL(KLTL_K, $5, share_name($3), $1); }
  | NOT ltl_unop_form             { $$ = NEWL(NOT, $2, nullptr, $1); }
  ;

ctl_expr
  : rel_expr
  | ctl_form
  ;

ctl_form
  : EX ctl_expr  { $$ = NEWL(EX, $2, nullptr, $1); }
  | AX ctl_expr  { $$ = NEWL(AX, $2, nullptr, $1); }
  | EF ctl_expr  { $$ = NEWL(EF, $2, nullptr, $1); }
  | AF ctl_expr  { $$ = NEWL(AF, $2, nullptr, $1); }
  | EG ctl_expr  { $$ = NEWL(EG, $2, nullptr, $1); }
  | AG ctl_expr  { $$ = NEWL(AG, $2, nullptr, $1); }
  | AA LB ctl_bin_implies UNTIL ctl_bin_implies RB { $$ = NEWL(AU, $3, $5, $1); }
  | EE LB ctl_bin_implies UNTIL ctl_bin_implies RB { $$ = NEWL(EU, $3, $5, $1); }
  | AA LB ctl_bin_implies BUNTIL int_range ctl_bin_implies RB
      { $$ = NEWL(ABU, NEWL(AU, $3, $6, $1), $5, $1); }
  | EE LB ctl_bin_implies BUNTIL int_range ctl_bin_implies RB
      { $$ = NEWL(EBU, NEWL(EU, $3, $6, $1), $5, $1); }
  | EBF int_range ctl_expr { $$ = NEWL(EBF, $3, $2, $1); }
  | ABF int_range ctl_expr { $$ = NEWL(ABF, $3, $2, $1); }
  | EBG int_range ctl_expr { $$ = NEWL(EBG, $3, $2, $1); }
  | ABG int_range ctl_expr { $$ = NEWL(ABG, $3, $2, $1); }
  | NOT ctl_form           { $$ = NEWL(NOT, $2, nullptr, $1); }
  ;

ctl_bin_implies
  : ctl_bin_iff
  | ctl_bin_iff IMPLIES ctl_bin_implies { $$ = NEWL(IMPLIES, $1, $3, $2); }
  ;

ctl_bin_iff
  : ctl_bin_or
  | ctl_bin_iff IFF ctl_bin_or { $$ = NEWL(IFF, $1, $3, $2); }
  ;

ctl_bin_or
  : ctl_bin_and
  | ctl_bin_or OR ctl_bin_and   { $$ = NEWL(OR, $1, $3, $2); }
  | ctl_bin_or XOR ctl_bin_and  { $$ = NEWL(XOR, $1, $3, $2); }
  | ctl_bin_or XNOR ctl_bin_and { $$ = NEWL(XNOR, $1, $3, $2); }
  ;

ctl_bin_and
  : ctl_expr
  | ctl_bin_and AND ctl_expr { $$ = NEWL(AND, $1, $3, $2); }
  ;

rel_expr
  : in_expr
  | rel_expr EQUAL in_expr    { $$ = NEWL(EQUAL, $1, $3, $2); }
  | rel_expr NOTEQUAL in_expr { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | rel_expr LT in_expr       { $$ = NEWL(LT, $1, $3, $2); }
  | rel_expr GT in_expr       { $$ = NEWL(GT, $1, $3, $2); }
  | rel_expr LE in_expr       { $$ = NEWL(LE, $1, $3, $2); }
  | rel_expr GE in_expr       { $$ = NEWL(GE, $1, $3, $2); }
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
  | LCB set_list RCB { $$ = $2; }
  | int_range
  ;

set_list
  : basic_expr                 { $$ = $1; }
  | set_list COMMA basic_expr  { $$ = NEWL(UNION, $1, $3, $2); }
  ;

int_range
  : integer TWODOTS integer { $$ = NEWL(TWODOTS, $1, $3, $2); }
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
  | concat_expr CONCATENATION uminus_expr { $$ = NEWL(CONCATENATION, $1, $3, $2); }
  ;

uminus_expr
  : not_expr
  | MINUS uminus_expr { $$ = NEWL(UMINUS, $2, nullptr, $1); }
  | MINUS MIN_INT_MAGNITUDE { $$ = $2; }
  ;

not_expr
  : primary_expr
  | NOT not_expr { $$ = NEWL(NOT, $2, nullptr, $1); }
  ;

primary_expr
  : nonid_primary
  | var_identifier
  ;

constant
  : FALSEEXP
  | TRUEEXP
  | TIME
  | PI
  | NUMBER
  | PLUS NUMBER { $$ = $2; }
  | NUMBER_WORD
  | NUMBER_FRAC
  | NUMBER_REAL
  | NUMBER_EXP
  ;

nonid_primary
  : constant
  | var_identifier LP fun_args RP
      {
        bool ok = true;
        $$ = make_call($1, $3, $2, &ok);
        if (!ok) YYABORT;
      }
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
  | SIN LP basic_expr RP  { $$ = NEWL(SIN_FUN, $3, nullptr, $1); }
  | COS LP basic_expr RP  { $$ = NEWL(COS_FUN, $3, nullptr, $1); }
  | TAN LP basic_expr RP  { $$ = NEWL(TAN_FUN, $3, nullptr, $1); }
  | LN LP basic_expr RP   { $$ = NEWL(LN_FUN, $3, nullptr, $1); }
  | EXP LP basic_expr RP  { $$ = NEWL(EXP_FUN, $3, nullptr, $1); }
  | ASIN LP basic_expr RP { $$ = NEWL(ASIN_FUN, $3, nullptr, $1); }
  | ACOS LP basic_expr RP { $$ = NEWL(ACOS_FUN, $3, nullptr, $1); }
  | ATAN LP basic_expr RP { $$ = NEWL(ATAN_FUN, $3, nullptr, $1); }
  | SQRT LP basic_expr RP { $$ = NEWL(SQRT_FUN, $3, nullptr, $1); }
  | POW LP basic_expr COMMA simple_expression RP { $$ = NEWL(POW_FUN, $3, $5, $1); }
  | FLOOR LP basic_expr RP      { $$ = NEWL(FLOOR, $3, nullptr, $1); }
  | BOOL LP basic_expr RP       { $$ = NEWL(CAST_BOOL, $3, nullptr, $1); }
  | NEXT LP basic_expr RP       { $$ = NEWL(NEXT, $3, nullptr, $1); }
  | TIME_UNTIL LP basic_expr RP { $$ = NEWL(TIME_UNTIL, $3, nullptr, $1); }
  | TIME_SINCE LP basic_expr RP { $$ = NEWL(TIME_SINCE, $3, nullptr, $1); }
  | WORD1 LP basic_expr RP      { $$ = NEWL(CAST_WORD1, $3, nullptr, $1); }
  | SIGNED LP basic_expr RP     { $$ = NEWL(CAST_SIGNED, $3, nullptr, $1); }
  | UNSIGNED LP basic_expr RP   { $$ = NEWL(CAST_UNSIGNED, $3, nullptr, $1); }
  | EXTEND LP basic_expr COMMA basic_expr RP  { $$ = NEWL(EXTEND, $3, $5, $1); }
  | WRESIZE LP basic_expr COMMA basic_expr RP { $$ = NEWL(WRESIZE, $3, $5, $1); }
  | UNSIGNED WORD LB simple_expression RB LP basic_expr RP
      { $$ = NEWL(CAST_TO_UNSIGNED_WORD, $7, $4, $1); }
  | SIGNED WORD LB simple_expression RB LP basic_expr RP
      { $$ = NEWL(CAST_SIGNED, NEWL(CAST_TO_UNSIGNED_WORD, $7, $4, $1), nullptr, $1); }
  | UWCONST LP simple_expression COMMA shift_expr RP { $$ = NEWL(UWCONST, $3, $5, $1); }
  | SWCONST LP simple_expression COMMA shift_expr RP { $$ = NEWL(SWCONST, $3, $5, $1); }
  | WSIZEOF LP next_expression RP { $$ = NEWL(WSIZEOF, $3, nullptr, $1); }
  | WTOINT LP next_expression RP  { $$ = NEWL(CAST_TOINT, $3, nullptr, $1); }
  | CASE case_list ESAC           { $$ = $2; }
  | WAREAD LP basic_expr COMMA basic_expr RP { $$ = NEWL(WAREAD, $3, $5, $1); }
  | WAWRITE LP basic_expr COMMA basic_expr COMMA basic_expr RP
      { $$ = NEWL(WAWRITE, $3, NEW(WAWRITE, $5, $7), $1); }
  | CONSTARRAY LP TYPEOF LP var_identifier RP COMMA basic_expr RP
      { $$ = NEWL(CONST_ARRAY, NEWL(TYPEOF, $5, nullptr, $3), $8, $1); }
  | CONSTARRAY LP type COMMA basic_expr RP
      { $$ = NEWL(CONST_ARRAY, NEWL(ITYPE, $3, nullptr, $1), $5, $1); }
  | COUNT LP count_args RP { $$ = NEWL(COUNT, $3, nullptr, $1); }
  | nonid_primary LB simple_expression COLON simple_expression RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  | nonid_primary LB next_expression RB { $$ = NEW(ARRAY, $1, $3); }
  ;

fun_args
  : basic_expr                 { $$ = cons_cell($1, nullptr); }
  | fun_args COMMA basic_expr  { $$ = cons_cell($3, $1); }
  ;

count_args
  : basic_expr                   { $$ = cons_cell($1, nullptr); }
  | basic_expr COMMA count_args  { $$ = cons_cell($1, $3); }
  ;

case_list
  : case_item
      {
        ErrorMgr_ptr errors = ERROR_MGR(KorvuEnv_get_value(korvu_parser_env, ENV_ERROR_MANAGER));
        node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                                 FAILURE_CASE_NOT_EXHAUSTIVE, korvu_yylineno);
        $$ = NEW(CASE, $1, failure);
      }
  | case_item case_list { $$ = NEW(CASE, $1, $2); }
  ;

case_item
  : basic_expr COLON basic_expr SEMI { $$ = make_case_item($1, $3, $2); }
  ;

var_identifier
  : ATOM
  | SELF                        { $$ = NEWL(SELF, nullptr, nullptr, $1); }
  | var_identifier DOT ATOM     { $$ = NEWL(DOT, $1, $3, $2); }
  | var_identifier DOT NUMBER   { $$ = NEWL(DOT, $1, $3, $2); }
  | var_identifier LB next_expression RB { $$ = NEW(ARRAY, $1, $3); }
  | var_identifier LB simple_expression COLON simple_expression RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  ;

%%

extern "C" int korvu_yywrap() { return 1; }

bool parser_is_lax(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  return OptsHandler_is_option_registered(opts, OPT_PARSER_IS_LAX) &&
         OptsHandler_get_bool_option_value(opts, OPT_PARSER_IS_LAX);
}

static OptsHandler_ptr parser_opts() {
  return static_cast<OptsHandler_ptr>(KorvuEnv_get_value(korvu_parser_env, ENV_OPTS_HANDLER));
}
static ErrorMgr_ptr parser_errors() {
  return ERROR_MGR(KorvuEnv_get_value(korvu_parser_env, ENV_ERROR_MANAGER));
}
static StreamMgr_ptr parser_streams() {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(korvu_parser_env, ENV_STREAM_MANAGER));
}

static void record_syntax_error(const char* message) {
  parser_add_syntax_error(korvu_parser_env, get_input_file(parser_opts()), korvu_yylineno,
                          korvu_yytext, message);
}

void korvu_yyerror(const char* message) {
  // The int minimum's digits met anywhere but after a minus: the integer
  // is out of range, as the scanner says of larger ones.
  if (korvu_yychar == TOK_MIN_INT_MAGNITUDE) {
    ErrorMgr_rpterr(parser_errors(), "illegal integer: \"%s\"",
                    korvu_yytext != nullptr ? korvu_yytext : "");
  }
  record_syntax_error(message);
  if (parser_is_lax(korvu_parser_env)) return;
  ErrorMgr_ptr errors = parser_errors();
  ErrorMgr_start_parsing_err(errors);
  StreamMgr_print_error(parser_streams(), "at token \"%s\": %s\n",
                        korvu_yytext != nullptr ? korvu_yytext : "", message);
  if (opt_batch(parser_opts())) ErrorMgr_finish_parsing_err(errors);
}

void korvu_yyerror_lined(const char* message, int line) {
  korvu_yylineno = line;
  record_syntax_error(message);
  if (parser_is_lax(korvu_parser_env)) return;
  ErrorMgr_ptr errors = parser_errors();
  ErrorMgr_start_parsing_err(errors);
  StreamMgr_print_error(parser_streams(), "%s\n", message);
  if (opt_batch(parser_opts())) ErrorMgr_finish_parsing_err(errors);
}

static node_ptr shared_atom(node_ptr scanned) {
  node_ptr shared = NodeMgr_find_atom(nmgr(), scanned);
  NodeMgr_free_node(nmgr(), scanned);
  return shared;
}

// A name written with fresh nodes, rebuilt from shared ones.
static node_ptr share_name(node_ptr name) {
  if (name == nullptr) return nullptr;
  switch (node_get_type(name)) {
    case DOT:
    case ARRAY:
      return FIND(node_get_type(name), share_name(car(name)), share_name(cdr(name)));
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

// The context of a command in the form the flattener gives it: every name
// part rebuilt as a shared node, the first one under a null DOT.
static node_ptr concat_context(node_ptr context) {
  if (context == nullptr) return nullptr;
  switch (node_get_type(context)) {
    case ATOM:
    case NUMBER:
      return FIND(DOT, nullptr, NodeMgr_find_atom(nmgr(), context));
    case DOT:
      return FIND(DOT, concat_context(car(context)), NodeMgr_find_atom(nmgr(), cdr(context)));
    case ARRAY:
      return FIND(ARRAY, concat_context(car(context)), cdr(context));
    default:
      return context;
  }
}

static node_ptr node2maincontext(node_ptr node) {
  if (node_get_type(node) == CONTEXT) {
    return FIND(CONTEXT, concat_context(car(node)), cdr(node));
  }
  return FIND(CONTEXT, nullptr, node);
}

static node_ptr korvu_make_pred(node_ptr expr, node_ptr name, node_ptr number, int line) {
  OptsHandler_ptr opts = parser_opts();
  if (name == nullptr &&
      OptsHandler_is_option_registered(opts, "abstraction_use_expression_as_predicate_name") &&
      OptsHandler_get_bool_option_value(opts, "abstraction_use_expression_as_predicate_name")) {
    MasterPrinter_ptr wff =
        MASTER_PRINTER(KorvuEnv_get_value(korvu_parser_env, ENV_WFF_PRINTER));
    char* printed = sprint_node(wff, expr);
    std::string text = std::string("\"") + (printed != nullptr ? printed : "") + "\"";
    MMfree(printed);
    UStringMgr_ptr strings =
        static_cast<UStringMgr_ptr>(KorvuEnv_get_value(korvu_parser_env, ENV_STRING_MGR));
    node_ptr atom =
        FIND(ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())), nullptr);
    name = FIND(DOT, nullptr, atom);
  }
  if (number == nullptr) number = NEWL(NUMBER, NODE_FROM_INT(0), nullptr, line);
  return NEWL(PRED, NEWL(EQDEF, name, expr, line), number, line);
}

// Process-wide: the deprecation is told once a run.
static bool deprecation_printed = false;

static node_ptr make_case_item(node_ptr cond, node_ptr value, int line) {
  if (opt_backward_comp(parser_opts()) && node_get_type(cond) == NUMBER &&
      node_get_int(cond) == 1) {
    StreamMgr_ptr streams = parser_streams();
    if (!deprecation_printed) {
      deprecation_printed = true;
      StreamMgr_print_error(streams,
                            "\nWARNING *** Option backward_compatibility (-old) is deprecate ***\n");
      StreamMgr_print_error(
          streams, "WARNING *** and will no longer be supported in future Korvu versions. ***\n\n");
    }
    StreamMgr_print_error(streams, "WARNING (");
    const char* input = get_input_file(parser_opts());
    if (input != nullptr) {
      StreamMgr_print_error(streams, "file %s", input);
    } else {
      StreamMgr_print_error(streams, "file stdin");
    }
    StreamMgr_print_error(streams, ", line %d) : Deprecated use of \"1\" for case condition\n",
                          line);
    cond = NEW(TRUE, nullptr, nullptr);
  }
  return NEWL(COLON, cond, value, line);
}

static node_ptr make_bounded(int kind, int bounded_kind, node_ptr a, node_ptr bound, node_ptr b,
                             int line) {
  node_ptr op = NEWL(kind, a, b, line);
  return NEWL(bounded_kind, op, bound, line);
}

// a V b is !(!a U !b), and a T b is !(!a S !b); the inner negations carry
// the lines of their operands.
static node_ptr make_released(int kind, int bounded_kind, node_ptr a, node_ptr bound, node_ptr b,
                              int line) {
  node_ptr not_a = NEWL(NOT, a, nullptr, node_get_lineno(a));
  node_ptr not_b = NEWL(NOT, b, nullptr, node_get_lineno(b));
  node_ptr op = NEWL(kind, not_a, not_b, line);
  if (bound != nullptr) op = NEWL(bounded_kind, op, bound, line);
  return NEWL(NOT, op, nullptr, line);
}

static node_ptr make_call(node_ptr callee, node_ptr args, int line, bool* ok) {
  const int kind = node_get_type(callee);
  if (kind != ATOM && kind != DOT && kind != SELF) {
    korvu_yyerror_lined("incorrect DOT expression", line);
    *ok = false;
    return nullptr;
  }
  return NEWL(NFUNCTION, callee, reverse(args), line);
}

static void apply_default_time_domain() {
  if (time_domain_applied) return;
  time_domain_applied = true;
  UStringMgr_ptr strings =
      static_cast<UStringMgr_ptr>(KorvuEnv_get_value(korvu_parser_env, ENV_STRING_MGR));
  node_ptr none = NEW(ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, "none")), nullptr);
  set_time_domain(none);
  NodeMgr_free_node(nmgr(), none);
}
