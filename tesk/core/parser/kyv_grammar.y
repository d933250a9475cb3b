%code top {
// The kyv grammar. Generated code: quiet the generator's own constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include "korvu/core/node/node.h"
}

%{
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"

// The state stack starts at 200 entries and doubles up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, around the generated
// parser's and scanner's own state (nested reads save and restore it).
KorvuEnv_ptr __tesk_parser_env__ = nullptr;

static NodeMgr_ptr nmgr() { return NODE_MGR(KorvuEnv_get_value(__tesk_parser_env__, ENV_NODE_MGR)); }
// Nodes carry the line of the token they come from, never the counter of
// the model scanner, which names wherever the last model read stopped.
static node_ptr NEWL(int kind, node_ptr l, node_ptr r, int line) {
  return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
}
// A shared node made here takes the given line (one found keeps its own).
static node_ptr FINDL(int kind, node_ptr l, node_ptr r, int line) {
  const NodeLineScope at(line);
  return NodeMgr_find_node(nmgr(), kind, l, r);
}
// A list cell takes the line of its element.
static node_ptr cons_cell(node_ptr e, node_ptr rest) {
  return NEWL(CONS, e, rest, e != nullptr ? node_get_lineno(e) : tesk_yylineno);
}
static node_ptr ZERO(int line) { return NEWL(NUMBER, NODE_FROM_INT(0), nullptr, line); }

static node_ptr shared(node_ptr n);
static node_ptr negate_number(node_ptr number);
static node_ptr make_case_item(node_ptr cond, node_ptr value, int line);
static node_ptr make_case_end(node_ptr item);
static node_ptr make_released(int kind, int bounded_kind, node_ptr a, node_ptr interval, node_ptr b,
                              int line);
static node_ptr make_bounded(int kind, int bounded_kind, node_ptr a, node_ptr interval, node_ptr b,
                             int line);
static node_ptr parametric_header(node_ptr name, node_ptr guard);
// The line of a name's first identifier (a SELF node has none).
static int first_line(node_ptr name) { return name == nullptr ? 0 : node_get_lineno(name); }

#define CHECK_EXP(e, set) \
  if (!isCorrectExp((e), (set))) YYABORT;
%}

%define api.prefix {tesk_yy}
%define api.token.prefix {TOK_}
// The reader's tree: set by the last reduction of a successful parse.
%parse-param {node_ptr* parsed}
// "array (4)" reads the integer as the size (shift) rather than as a
// parenthesised bound: in types and in subcomponent arrays.
%expect 2

%union {
  node_ptr node;
  int lineno;
}

%token <lineno> START_ASSERTION START_PROP_IDS START_PARAM_ASSIGNMENTS
%token <lineno> COMPONENT INTERFACE REFINEMENT ASYNC PORT IN OUT PARAMETER ASSUMPTIONS TIMER DELAY
%token <lineno> TIME_ELAPSED_SINCE DELAY_BETWEEN SUB DEFINE ASSERTION CONNECTION CONTRACT ASSUME
%token <lineno> GUARANTEE REFINE REFINEDBY REQUIRED PROVIDED OPERATION VOID CONSTRAINT CONSISTENCY
%token <lineno> POSSIBILITY ENTAILMENT NAME GIVEN BY
%token <lineno> BIG_OR BIG_AND IF FOR FORALL EXISTS SUCH_THAT OF_TYPE ARRAY OF
%token <lineno> BOOLEAN INTEGER_TYPE REAL CONTINUOUS WORD1 WORD BOOL EVENT CLOCK SIGNED UNSIGNED
%token <lineno> EXTEND UWCONST SWCONST WRESIZE WSIZEOF WTOINT COUNT WAREAD WAWRITE CONSTARRAY TYPEOF
%token <lineno> TIME_UNTIL TIME_SINCE WITHIN
%token <lineno> LP RP LB RB LCB RCB CASE ESAC EQDEF NEXT CHANGE FALL RISE DER UNION SETIN ABS MIN MAX
%token <lineno> TWODOTS DOT SIN COS TAN LN EXP POW ASIN ACOS ATAN SQRT COMMA SEMI SELF
%token <lineno> SYSTEM REQUIRES DISCRETE_TIME HYBRID_TIME TIMED_DOMAIN VAR INIT TRANS INVAR FAIRNESS
%token <node> IDENTIFIER INTEGER WORD_CONSTANT FRACTION_CONSTANT REAL_CONSTANT EXP_CONSTANT
%token <node> FALSEEXP TRUEEXP STEP PI PLUS_INFINITY
// The digits 2147483648: an integer only after a minus, as the int minimum
// that the writers print; anywhere else out of range.
%token <node> MIN_INT_MAGNITUDE

// Binding, loosest first.
%precedence <lineno> QUESTIONMARK
%right <lineno> IMPLIES
%left <lineno> AT_NEXT AT_LAST
%left <lineno> IFF
%precedence <lineno> COLON
%left <lineno> OR XOR
%left <lineno> AND
%left <lineno> UNTIL SINCE RELEASES TRIGGERED
%precedence <lineno> OP_NEXT OP_GLOBAL OP_FUTURE OP_NEVER OP_ONCE OP_HISTORICAL OP_PREC OP_NEXT_TILDE OP_PREC_TILDE
%left <lineno> EQUAL NOTEQUAL LT GT LE GE
%left <lineno> LSHIFT RSHIFT
%left <lineno> PLUS MINUS
%left <lineno> TIMES DIVIDE MOD
%precedence <lineno> NOT

%type <node> requires_opt component_list component component_name interface_decls interface_decl
%type <node> refinement_opt refinement_decls refinement_decl port_decl parameter_decl contract_name
%type <node> contract_index assume_guarantee operation_decl operation_params return_type
%type <node> function_type function_domain subcomponent_decl range constant_range range_list
%type <node> constant_range_list for_clause guard_clause bound_expr refinedby_list refinedby_item
%type <node> prop_id_list prop_id param_assignment_list param_assignment param_value
%type <node> formula untimed_formula simple_formula state_formula expr relation_expr term primary
%type <node> time_until_term time_since_term interval range_expr function_call argument_list
%type <node> expr_list case_list case_item constant signed_integer name type scalar_list scalar_value
%type <node> dotted_name
%type <lineno> direction

%start input

%%

input
  : requires_opt component_list { *parsed = cons_cell($1, reverse($2)); }
  | START_ASSERTION formula { *parsed = $2; }
  | START_PROP_IDS prop_id_list { *parsed = reverse($2); }
  | START_PARAM_ASSIGNMENTS param_assignment_list { *parsed = reverse($2); }
  /* The assignments written beside an instance of a model without
     parameters are empty, and they read back as none. */
  | START_PARAM_ASSIGNMENTS { *parsed = nullptr; }
  ;

semicolon_opt
  : %empty
  | SEMI
  ;

requires_opt
  : %empty { $$ = nullptr; }
  | REQUIRES DISCRETE_TIME { $$ = NEWL(TESK_REQUIRES_DISCRETE_TIME, nullptr, nullptr, $1); }
  | REQUIRES HYBRID_TIME { $$ = NEWL(TESK_REQUIRES_HYBRID_TIME, nullptr, nullptr, $1); }
  | REQUIRES TIMED_DOMAIN { $$ = NEWL(TESK_REQUIRES_TIMED, nullptr, nullptr, $1); }
  ;

/* Lists are collected last first (the stack stays flat on long inputs)
   and reversed where they are used. */
component_list
  : component { $$ = cons_cell($1, nullptr); }
  | component_list component { $$ = cons_cell($2, $1); }
  ;

component
  : COMPONENT component_name INTERFACE interface_decls refinement_opt
      { $$ = NEWL(TESK_COMPONENT, $2, cons_cell(reverse($4), $5), $1); }
  ;

component_name
  : SYSTEM { $$ = NEWL(TESK_SYSTEM, nullptr, nullptr, $1); }
  | IDENTIFIER
  | IDENTIFIER SYSTEM { $$ = NEWL(TESK_SYSTEM, $1, nullptr, $2); }
  ;

refinement_opt
  : %empty { $$ = nullptr; }
  | REFINEMENT refinement_decls { $$ = NEWL(TESK_REFINEMENT, reverse($2), nullptr, $1); }
  | ASYNC REFINEMENT refinement_decls { $$ = NEWL(TESK_ASYNC_REFINEMENT, reverse($3), nullptr, $1); }
  ;

interface_decls
  : %empty { $$ = nullptr; }
  | interface_decls interface_decl { $$ = cons_cell($2, $1); }
  ;

interface_decl
  : port_decl SEMI { $$ = $1; }
  | port_decl IF relation_expr SEMI { $$ = NEWL(TESK_PARAM_PORT, $1, $3, $4); }
  | parameter_decl SEMI { $$ = $1; }
  | parameter_decl IF relation_expr SEMI { $$ = NEWL(TESK_PARAM_PORT, $1, $3, $4); }
  | PARAMETER IDENTIFIER COLON function_type SEMI { $$ = NEWL(TESK_PARAMETER, $2, $4, $1); }
  | TIMER IDENTIFIER COLON TIME_ELAPSED_SINCE expr SEMI { $$ = NEWL(TESK_TIMER, $2, $5, $1); }
  | DELAY IDENTIFIER COLON DELAY_BETWEEN LP expr COMMA expr RP SEMI
      { $$ = NEWL(TESK_DELAY, $2, cons_cell($6, $8), $1); }
  | CONTRACT contract_name assume_guarantee { $$ = NEWL(TESK_CONTRACT, $2, $3, $1); }
  | CONTRACT contract_name IF relation_expr assume_guarantee
      { $$ = NEWL(TESK_PARAM_CONTRACT, cons_cell($2, parametric_header(nullptr, $4)), $5, $1); }
  | CONTRACT IDENTIFIER contract_index assume_guarantee
      { $$ = NEWL(TESK_PARAM_CONTRACT, cons_cell($2, $3), $4, $1); }
  | PROVIDED operation_decl SEMI { $$ = NEWL(TESK_PROVIDED, $2, nullptr, $1); }
  | REQUIRED operation_decl SEMI { $$ = NEWL(TESK_REQUIRED, $2, nullptr, $1); }
  | DEFINE IDENTIFIER EQDEF expr SEMI { $$ = NEWL(DEFINE, NEWL(EQDEF, $2, $4, $1), nullptr, $1); }
  | PARAMETER ASSUMPTIONS formula semicolon_opt { $$ = NEWL(TESK_PARAM_ASSUMPTIONS, $3, nullptr, $1); }
  | ASSERTION NAME name EQDEF expr SEMI { $$ = NEWL(LTLSPEC, NEWL(EQDEF, $3, $5, $1), nullptr, $1); }
  ;

port_decl
  : direction IDENTIFIER COLON type
      { $$ = NEWL(TESK_DIRECTED_PORT, NODE_FROM_INT($1), NEWL(TESK_PORT, $2, $4, $3), $3); }
  | direction PORT IDENTIFIER COLON type
      { $$ = NEWL(TESK_DIRECTED_PORT, NODE_FROM_INT($1), NEWL(TESK_PORT, $3, $5, $4), $4); }
  ;

direction
  : %empty { $$ = TESK_DIRECTION_NONE; }
  | IN { $$ = TESK_DIRECTION_INPUT; }
  | OUT { $$ = TESK_DIRECTION_OUTPUT; }
  ;

parameter_decl
  : PARAMETER IDENTIFIER COLON type { $$ = NEWL(TESK_PARAMETER, $2, $4, $1); }
  ;

contract_name
  : IDENTIFIER
  | IDENTIFIER LB INTEGER RB { $$ = NEWL(ARRAY, $1, $3, $2); }
  ;

/* The identifier after "forall" is not kept: the bracketed identifier is
   the index variable, and the range names its own. */
contract_index
  : LB IDENTIFIER RB LP FORALL IDENTIFIER COMMA range RP
      { $$ = cons_cell(cons_cell($2, nullptr), $8); }
  | LB IDENTIFIER RB LP FORALL IDENTIFIER COMMA range RP IF relation_expr
      { $$ = cons_cell(cons_cell($2, $11), $8); }
  ;

assume_guarantee
  : ASSUME COLON formula SEMI GUARANTEE COLON formula SEMI { $$ = cons_cell($3, $7); }
  ;

operation_decl
  : OPERATION PORT IDENTIFIER LP operation_params RP COLON return_type
      { $$ = NEWL(TESK_OPERATION, $3, cons_cell($5, $8), $1); }
  | OPERATION IDENTIFIER LP operation_params RP COLON return_type
      { $$ = NEWL(TESK_OPERATION, $2, cons_cell($4, $7), $1); }
  ;

operation_params
  : %empty { $$ = nullptr; }
  | port_decl { $$ = cons_cell($1, nullptr); }
  | port_decl COMMA operation_params { $$ = cons_cell($1, $3); }
  ;

return_type
  : type
  | VOID { $$ = NEWL(TESK_VOID, nullptr, nullptr, $1); }
  ;

function_type
  : function_domain IMPLIES type { $$ = NEWL(NFUNCTION_TYPE, reverse($1), $3, $2); }
  ;

function_domain
  : type { $$ = cons_cell($1, nullptr); }
  | function_domain TIMES type { $$ = cons_cell($3, $1); }
  ;

refinement_decls
  : %empty { $$ = nullptr; }
  | refinement_decls refinement_decl { $$ = cons_cell($2, $1); }
  ;

refinement_decl
  : subcomponent_decl SEMI { $$ = $1; }
  | subcomponent_decl IF relation_expr SEMI { $$ = NEWL(TESK_PARAM_SUB, $1, $3, $2); }
  | CONNECTION name EQDEF formula SEMI { $$ = NEWL(TESK_CONNECTION, $2, $4, $1); }
  | CONNECTION name EQDEF formula IF relation_expr for_clause SEMI
      { $$ = NEWL(TESK_PARAM_CONNECTION, cons_cell($2, $4), NEWL(DOT, $6, $7, $5), $1); }
  | CONNECTION name EQDEF formula IF relation_expr SEMI
      { $$ = NEWL(TESK_PARAM_CONNECTION, cons_cell($2, $4), $6, $1); }
  | CONNECTION name EQDEF formula for_clause SEMI
      { $$ = NEWL(TESK_PARAM_CONNECTION, cons_cell($2, $4), $5, $1); }
  | CONTRACT contract_name REFINEDBY refinedby_list SEMI
      { $$ = NEWL(TESK_REFINEDBY, $2, reverse($4), $1); }
  | CONTRACT IDENTIFIER contract_index REFINEDBY refinedby_list SEMI
      { $$ = NEWL(TESK_REFINEDBY, cons_cell($2, $3), reverse($5), $1); }
  | CONTRACT contract_name IF relation_expr REFINEDBY refinedby_list SEMI
      { $$ = NEWL(TESK_REFINEDBY, cons_cell($2, parametric_header(nullptr, $4)), reverse($6), $1); }
  | CONSTRAINT formula semicolon_opt { $$ = NEWL(TESK_CONSTRAINT, $2, nullptr, $1); }
  | CONSISTENCY NAME IDENTIFIER EQDEF refinedby_list SEMI
      { $$ = NEWL(TESK_CONSISTENCY, $3, reverse($5), $1); }
  | POSSIBILITY NAME IDENTIFIER EQDEF expr GIVEN refinedby_list SEMI
      { $$ = NEWL(TESK_POSSIBILITY, $3, cons_cell($5, reverse($7)), $1); }
  | ENTAILMENT NAME IDENTIFIER EQDEF expr BY refinedby_list SEMI
      { $$ = NEWL(TESK_ENTAILMENT, $3, cons_cell($5, reverse($7)), $1); }
  | DEFINE name EQDEF expr SEMI { $$ = NEWL(DEFINE, NEWL(EQDEF, $2, $4, $1), nullptr, $1); }
  | ASSERTION NAME name EQDEF expr SEMI { $$ = NEWL(LTLSPEC, NEWL(EQDEF, $3, $5, $1), nullptr, $1); }
  | VAR IDENTIFIER COLON type semicolon_opt { $$ = NEWL(VAR, $2, $4, $3); }
  | INIT state_formula semicolon_opt { $$ = NEWL(INIT, $2, nullptr, $1); }
  | INVAR state_formula semicolon_opt { $$ = NEWL(INVAR, $2, nullptr, $1); }
  | TRANS simple_formula semicolon_opt { $$ = NEWL(TRANS, $2, nullptr, $1); }
  | FAIRNESS state_formula semicolon_opt { $$ = NEWL(JUSTICE, $2, nullptr, $1); }
  ;

subcomponent_decl
  : SUB IDENTIFIER COLON IDENTIFIER { $$ = NEWL(TESK_SUB, $2, $4, $1); }
  | SUB IDENTIFIER LB INTEGER RB COLON IDENTIFIER
      { $$ = NEWL(TESK_SUB, NEWL(ARRAY, $2, $4, $3), $7, $1); }
  | SUB IDENTIFIER COLON ARRAY LP formula RP OF IDENTIFIER
      {
        node_ptr range = NEWL(TWODOTS, ZERO($7), $6, $7);
        node_ptr boolean = NEWL(BOOLEAN, nullptr, nullptr, $7);
        $$ = NEWL(TESK_SUB_ARRAY, cons_cell($2, $9), NEWL(ARRAY_TYPE, range, boolean, $8), $8);
      }
  | SUB IDENTIFIER COLON ARRAY LP INTEGER RP OF IDENTIFIER
      {
        node_ptr range = NEWL(TWODOTS, ZERO($7), $6, $7);
        node_ptr boolean = NEWL(BOOLEAN, nullptr, nullptr, $7);
        $$ = NEWL(TESK_SUB_ARRAY, cons_cell($2, $9), NEWL(ARRAY_TYPE, range, boolean, $8), $8);
      }
  ;

/* Parametric declarations */

range
  : bound_expr LT name LT bound_expr { $$ = cons_cell(NEWL(LT, $1, $3, $2), NEWL(LT, $3, $5, $4)); }
  | bound_expr LT name LE bound_expr { $$ = cons_cell(NEWL(LT, $1, $3, $2), NEWL(LE, $3, $5, $4)); }
  | bound_expr LE name LT bound_expr { $$ = cons_cell(NEWL(LE, $1, $3, $2), NEWL(LT, $3, $5, $4)); }
  | bound_expr LE name LE bound_expr { $$ = cons_cell(NEWL(LE, $1, $3, $2), NEWL(LE, $3, $5, $4)); }
  ;

constant_range
  : signed_integer LT name LT signed_integer { $$ = cons_cell(NEWL(LT, $1, $3, $2), NEWL(LT, $3, $5, $4)); }
  | signed_integer LT name LE signed_integer { $$ = cons_cell(NEWL(LT, $1, $3, $2), NEWL(LE, $3, $5, $4)); }
  | signed_integer LE name LT signed_integer { $$ = cons_cell(NEWL(LE, $1, $3, $2), NEWL(LT, $3, $5, $4)); }
  | signed_integer LE name LE signed_integer { $$ = cons_cell(NEWL(LE, $1, $3, $2), NEWL(LE, $3, $5, $4)); }
  ;

range_list
  : range { $$ = cons_cell($1, nullptr); }
  | range COMMA range_list { $$ = cons_cell($1, $3); }
  ;

constant_range_list
  : constant_range { $$ = cons_cell($1, nullptr); }
  | constant_range COMMA constant_range_list { $$ = cons_cell($1, $3); }
  ;

for_clause
  : FOR range_list { $$ = cons_cell($2, nullptr); }
  ;

guard_clause
  : IF name { $$ = $2; }
  | IF LP untimed_formula RP { $$ = $3; }
  ;

bound_expr
  : primary
  | bound_expr TIMES bound_expr { $$ = NEWL(TIMES, $1, $3, $2); }
  | bound_expr DIVIDE bound_expr { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | bound_expr MOD bound_expr { $$ = NEWL(MOD, $1, $3, $2); }
  | bound_expr PLUS bound_expr { $$ = NEWL(PLUS, $1, $3, $2); }
  | bound_expr MINUS bound_expr { $$ = NEWL(MINUS, $1, $3, $2); }
  | bound_expr LSHIFT bound_expr { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | bound_expr RSHIFT bound_expr { $$ = NEWL(RSHIFT, $1, $3, $2); }
  ;

refinedby_list
  : refinedby_item { $$ = cons_cell($1, nullptr); }
  | refinedby_list COMMA refinedby_item { $$ = cons_cell($3, $1); }
  ;

refinedby_item
  : name
  | name FOR range { $$ = FINDL(TESK_PARAM_REFINEDBY_BODY, $1, $3, first_line($1)); }
  | name LP for_clause RP { $$ = FINDL(TESK_PARAM_REFINEDBY_BODY, $1, $3, first_line($1)); }
  | name guard_clause
      { $$ = FINDL(TESK_PARAM_REFINEDBY_BODY, cons_cell($1, $2), nullptr, first_line($1)); }
  | name guard_clause FOR range
      { $$ = FINDL(TESK_PARAM_REFINEDBY_BODY, cons_cell($1, $2), $4, first_line($1)); }
  | name guard_clause LP for_clause RP
      { $$ = FINDL(TESK_PARAM_REFINEDBY_BODY, cons_cell($1, $2), $4, first_line($1)); }
  ;

/* Property names and parameter assignments */

prop_id_list
  : prop_id { $$ = cons_cell($1, nullptr); }
  | prop_id_list COMMA prop_id { $$ = cons_cell($3, $1); }
  ;

prop_id
  : name
  | name FOR constant_range { $$ = cons_cell($1, cons_cell($3, nullptr)); }
  | name LP FOR constant_range_list RP { $$ = cons_cell($1, $4); }
  ;

param_assignment_list
  : param_assignment { $$ = cons_cell($1, nullptr); }
  | param_assignment_list COMMA param_assignment { $$ = cons_cell($3, $1); }
  ;

param_assignment
  : name EQUAL param_value
      { $$ = NEWL(TESK_PARAM_ASSIGNMENT, NEWL(EQDEF, $1, $3, $2), nullptr, $2); }
  | name EQUAL param_value FOR range
      { $$ = NEWL(TESK_PARAM_ASSIGNMENT, NEWL(EQDEF, $1, $3, $2), cons_cell($5, nullptr), $2); }
  | name EQUAL param_value LP FOR range_list RP
      { $$ = NEWL(TESK_PARAM_ASSIGNMENT, NEWL(EQDEF, $1, $3, $2), $6, $2); }
  ;

/* A parameter may take a negative value, and the assignments written beside
   each automatically instantiated model are read back. */
param_value
  : constant
  | MINUS INTEGER { $$ = negate_number($2); }
  | MINUS MIN_INT_MAGNITUDE { $$ = $2; }
  ;

/* Formulas: each position checks the operators it permits. */

formula : expr { CHECK_EXP($1, TESK_FORMULA); $$ = $1; } ;
untimed_formula : expr { CHECK_EXP($1, TESK_UNTIMED_FORMULA); $$ = $1; } ;
simple_formula : expr { CHECK_EXP($1, TESK_SIMPLE_FORMULA); $$ = $1; } ;
state_formula : expr { CHECK_EXP($1, TESK_STATE_FORMULA); $$ = $1; } ;

expr
  : relation_expr
  | STEP
  | CHANGE LP state_formula RP
      { $$ = NEWL(NOTEQUAL, NEWL(NEXT, $3, nullptr, $1), $3, $1); }
  | FALL LP state_formula RP
      {
        node_ptr next_true = NEWL(NEXT, NEWL(TRUE, nullptr, nullptr, $1), nullptr, $1);
        node_ptr not_next = NEWL(NOT, NEWL(NEXT, $3, nullptr, $1), nullptr, $1);
        $$ = NEWL(AND, $3, NEWL(AND, next_true, not_next, $1), $1);
      }
  | RISE LP state_formula RP
      { $$ = NEWL(AND, NEWL(NOT, $3, nullptr, $1), NEWL(NEXT, $3, nullptr, $1), $1); }
  | NOT expr { $$ = NEWL(NOT, $2, nullptr, $1); }
  | expr OR expr { $$ = NEWL(OR, $1, $3, $2); }
  | expr XOR expr { $$ = NEWL(XOR, $1, $3, $2); }
  | expr AND expr { $$ = NEWL(AND, $1, $3, $2); }
  | expr IMPLIES expr { $$ = NEWL(IMPLIES, $1, $3, $2); }
  | expr IFF expr { $$ = NEWL(IFF, $1, $3, $2); }
  | BIG_OR LP FOR range COMMA formula RP { $$ = NEWL(TESK_BIG_OR, $6, $4, $1); }
  | BIG_AND LP FOR range COMMA formula RP { $$ = NEWL(TESK_BIG_AND, $6, $4, $1); }
  | expr UNTIL expr { $$ = NEWL(U, $1, $3, $2); }
  | expr SINCE expr { $$ = NEWL(S, $1, $3, $2); }
  | expr RELEASES expr { $$ = make_released(U, BOUNDED_U, $1, nullptr, $3, $2); }
  | expr TRIGGERED expr { $$ = make_released(S, BOUNDED_S, $1, nullptr, $3, $2); }
  | OP_NEXT expr { $$ = NEWL(X, $2, nullptr, $1); }
  | OP_FUTURE expr { $$ = NEWL(F, $2, nullptr, $1); }
  | OP_GLOBAL expr { $$ = NEWL(G, $2, nullptr, $1); }
  | OP_ONCE expr { $$ = NEWL(O, $2, nullptr, $1); }
  | OP_HISTORICAL expr { $$ = NEWL(H, $2, nullptr, $1); }
  | OP_PREC expr { $$ = NEWL(Y, $2, nullptr, $1); }
  | OP_NEXT_TILDE expr { $$ = NEWL(X_TILDE, $2, nullptr, $1); }
  | OP_PREC_TILDE expr { $$ = NEWL(Y_TILDE, $2, nullptr, $1); }
  | OP_NEVER expr { $$ = NEWL(G, NEWL(NOT, $2, nullptr, $1), nullptr, $1); }
  | OP_GLOBAL interval expr %prec OP_GLOBAL { $$ = NEWL(G, $3, $2, $1); }
  | OP_FUTURE interval expr %prec OP_FUTURE { $$ = NEWL(F, $3, $2, $1); }
  | OP_HISTORICAL interval expr %prec OP_HISTORICAL { $$ = NEWL(H, $3, $2, $1); }
  | OP_ONCE interval expr %prec OP_ONCE { $$ = NEWL(O, $3, $2, $1); }
  | OP_NEVER interval expr %prec OP_NEVER
      { $$ = NEWL(G, NEWL(NOT, $3, nullptr, $1), $2, $1); }
  | expr UNTIL interval expr %prec UNTIL { $$ = make_bounded(U, BOUNDED_U, $1, $3, $4, $2); }
  | expr SINCE interval expr %prec SINCE { $$ = make_bounded(S, BOUNDED_S, $1, $3, $4, $2); }
  | expr RELEASES interval expr %prec RELEASES
      { $$ = make_released(U, BOUNDED_U, $1, $3, $4, $2); }
  | expr TRIGGERED interval expr %prec TRIGGERED
      { $$ = make_released(S, BOUNDED_S, $1, $3, $4, $2); }
  | time_until_term EQUAL expr { $$ = NEWL(EQUAL, $1, $3, $2); }
  | time_until_term NOTEQUAL expr { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | time_until_term LT expr { $$ = NEWL(LT, $1, $3, $2); }
  | time_until_term LE expr { $$ = NEWL(LE, $1, $3, $2); }
  | time_until_term GT expr { $$ = NEWL(GT, $1, $3, $2); }
  | time_until_term GE expr { $$ = NEWL(GE, $1, $3, $2); }
  | time_since_term EQUAL expr { $$ = NEWL(EQUAL, $1, $3, $2); }
  | time_since_term NOTEQUAL expr { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | time_since_term LT expr { $$ = NEWL(LT, $1, $3, $2); }
  | time_since_term LE expr { $$ = NEWL(LE, $1, $3, $2); }
  | time_since_term GT expr { $$ = NEWL(GT, $1, $3, $2); }
  | time_since_term GE expr { $$ = NEWL(GE, $1, $3, $2); }
  | expr AT_NEXT expr
      {
        CHECK_EXP($1, TESK_UNTIMED_FORMULA);
        CHECK_EXP($3, TESK_UNTIMED_FORMULA);
        $$ = NEWL(AT_NEXT, $1, $3, $2);
      }
  | expr AT_LAST expr
      {
        CHECK_EXP($1, TESK_UNTIMED_FORMULA);
        CHECK_EXP($3, TESK_UNTIMED_FORMULA);
        $$ = NEWL(AT_LAST, $1, $3, $2);
      }
  ;

time_until_term
  : TIME_UNTIL LP expr RP { $$ = NEWL(TESK_TIME_UNTIL, $3, nullptr, $1); }
  | LP time_until_term RP { $$ = $2; }
  ;

time_since_term
  : TIME_SINCE LP expr RP { $$ = NEWL(TESK_TIME_SINCE, $3, nullptr, $1); }
  | LP time_since_term RP { $$ = $2; }
  ;

interval
  : LB primary COMMA primary RB { $$ = NEWL(TWODOTS, $2, $4, $1); }
  | LB primary COMMA PLUS_INFINITY RB { $$ = NEWL(TWODOTS, $2, $4, $1); }
  | WITHIN LB primary COMMA primary RB { $$ = NEWL(TWODOTS, $3, $5, $1); }
  | WITHIN LB primary COMMA PLUS_INFINITY RB { $$ = NEWL(TWODOTS, $3, $5, $1); }
  ;

range_expr
  : primary TWODOTS primary { $$ = NEWL(TWODOTS, $1, $3, $2); }
  ;

relation_expr
  : term
  | expr EQUAL expr { $$ = NEWL(EQUAL, $1, $3, $2); }
  | expr NOTEQUAL expr { $$ = NEWL(NOTEQUAL, $1, $3, $2); }
  | expr LT expr { $$ = NEWL(LT, $1, $3, $2); }
  | expr GT expr { $$ = NEWL(GT, $1, $3, $2); }
  | expr LE expr { $$ = NEWL(LE, $1, $3, $2); }
  | expr GE expr { $$ = NEWL(GE, $1, $3, $2); }
  ;

term
  : primary
  | expr TIMES expr { $$ = NEWL(TIMES, $1, $3, $2); }
  | expr DIVIDE expr { $$ = NEWL(DIVIDE, $1, $3, $2); }
  | expr MOD expr { $$ = NEWL(MOD, $1, $3, $2); }
  | expr PLUS expr { $$ = NEWL(PLUS, $1, $3, $2); }
  | expr MINUS expr { $$ = NEWL(MINUS, $1, $3, $2); }
  | expr LSHIFT expr { $$ = NEWL(LSHIFT, $1, $3, $2); }
  | expr RSHIFT expr { $$ = NEWL(RSHIFT, $1, $3, $2); }
  | expr QUESTIONMARK expr COLON expr
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, $1, $3, $2), $5, $2); }
  ;

primary
  : constant
  | name
  | function_call
  | MINUS primary { $$ = NEWL(UMINUS, $2, nullptr, $1); }
  | MINUS MIN_INT_MAGNITUDE { $$ = $2; }
  | LP expr RP { $$ = $2; }
  | ABS LP primary RP
      {
        // The zero is written "x - x" so that it has x's type: an integer
        // 0 compares with no word. On an unsigned word the test always
        // holds and abs(x) is x.
        node_ptr positive = NEWL(GE, $3, NEWL(MINUS, $3, $3, $1), $1);
        $$ = NEWL(IFTHENELSE, NEWL(COLON, positive, $3, $1), NEWL(UMINUS, $3, nullptr, $1), $1);
      }
  | MIN LP primary COMMA primary RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $3, $1), $5, $1); }
  | MAX LP primary COMMA primary RP
      { $$ = NEWL(IFTHENELSE, NEWL(COLON, NEWL(LT, $3, $5, $1), $5, $1), $3, $1); }
  | BOOL LP relation_expr RP { $$ = NEWL(CAST_BOOL, $3, nullptr, $1); }
  | WORD1 LP relation_expr RP { $$ = NEWL(CAST_WORD1, $3, nullptr, $1); }
  | SIGNED LP relation_expr RP { $$ = NEWL(CAST_SIGNED, $3, nullptr, $1); }
  | UNSIGNED LP relation_expr RP { $$ = NEWL(CAST_UNSIGNED, $3, nullptr, $1); }
  | NEXT LP expr RP { $$ = NEWL(NEXT, $3, nullptr, $1); }
  | DER LP name RP { $$ = NEWL(TESK_DER, $3, nullptr, $1); }
  | EXTEND LP relation_expr COMMA relation_expr RP { $$ = NEWL(EXTEND, $3, $5, $1); }
  | WRESIZE LP relation_expr COMMA relation_expr RP { $$ = NEWL(WRESIZE, $3, $5, $1); }
  | CASE case_list ESAC { $$ = $2; }
  | WAREAD LP relation_expr COMMA relation_expr RP { $$ = NEWL(WAREAD, $3, $5, $1); }
  | WAWRITE LP relation_expr COMMA relation_expr COMMA relation_expr RP
      { $$ = NEWL(WAWRITE, $3, NEWL(WAWRITE, $5, $7, $2), $2); }
  | CONSTARRAY LP TYPEOF LP name RP COMMA relation_expr RP
      { $$ = NEWL(CONST_ARRAY, NEWL(TYPEOF, $5, nullptr, $3), $8, $1); }
  | COUNT LP expr_list RP { $$ = NEWL(COUNT, $3, nullptr, $1); }
  | COUNT LP FOR range COMMA expr_list RP { $$ = NEWL(TESK_COUNT_ITERATOR, $6, $4, $2); }
  ;

function_call
  : SIN LP simple_formula RP { $$ = NEWL(SIN_FUN, $3, nullptr, $1); }
  | COS LP simple_formula RP { $$ = NEWL(COS_FUN, $3, nullptr, $1); }
  | TAN LP simple_formula RP { $$ = NEWL(TAN_FUN, $3, nullptr, $1); }
  | LN LP simple_formula RP { $$ = NEWL(LN_FUN, $3, nullptr, $1); }
  | EXP LP simple_formula RP { $$ = NEWL(EXP_FUN, $3, nullptr, $1); }
  | ASIN LP simple_formula RP { $$ = NEWL(ASIN_FUN, $3, nullptr, $1); }
  | ACOS LP simple_formula RP { $$ = NEWL(ACOS_FUN, $3, nullptr, $1); }
  | ATAN LP simple_formula RP { $$ = NEWL(ATAN_FUN, $3, nullptr, $1); }
  | SQRT LP simple_formula RP { $$ = NEWL(SQRT_FUN, $3, nullptr, $1); }
  | POW LP simple_formula COMMA state_formula RP { $$ = NEWL(POW_FUN, $3, $5, $1); }
  | name LP argument_list RP
      {
        const int kind = node_get_type($1);
        if (kind != ATOM && kind != DOT && kind != SELF) {
          tesk_parse_report($2, "incorrect DOT expression", nullptr);
          YYABORT;
        }
        $$ = NEWL(NFUNCTION, $1, reverse($3), $2);
      }
  ;

argument_list
  : simple_formula { $$ = cons_cell($1, nullptr); }
  | argument_list COMMA simple_formula { $$ = cons_cell($3, $1); }
  ;

expr_list
  : untimed_formula { $$ = cons_cell($1, nullptr); }
  | untimed_formula COMMA expr_list { $$ = cons_cell($1, $3); }
  ;

case_list
  : case_item
      {
        $$ = make_case_end($1);
      }
  | case_item case_list { $$ = NEWL(CASE, $1, $2, node_get_lineno($1)); }
  ;

case_item
  : untimed_formula COLON untimed_formula SEMI { $$ = make_case_item($1, $3, $2); }
  ;

constant
  : FALSEEXP
  | TRUEEXP
  | PI
  | INTEGER
  | PLUS INTEGER { $$ = $2; }
  | WORD_CONSTANT
  | FRACTION_CONSTANT
  | EXP_CONSTANT
  | REAL_CONSTANT
  | UWCONST LP relation_expr COMMA relation_expr RP { $$ = NEWL(UWCONST, $3, $5, $1); }
  | SWCONST LP relation_expr COMMA relation_expr RP { $$ = NEWL(SWCONST, $3, $5, $1); }
  | WSIZEOF LP relation_expr RP { $$ = NEWL(WSIZEOF, $3, nullptr, $1); }
  | WTOINT LP relation_expr RP { $$ = NEWL(CAST_TOINT, $3, nullptr, $1); }
  ;

signed_integer
  : INTEGER
  | PLUS INTEGER { $$ = $2; }
  | MINUS INTEGER { $$ = negate_number($2); }
  | MINUS MIN_INT_MAGNITUDE { $$ = $2; }
  ;

name
  : IDENTIFIER
  | SELF { $$ = NEWL(SELF, nullptr, nullptr, $1); }
  | name DOT IDENTIFIER { $$ = NEWL(DOT, $1, $3, first_line($1)); }
  | name LB relation_expr RB { $$ = NEWL(ARRAY, $1, $3, first_line($1)); }
  | name LB relation_expr COLON relation_expr RB
      { $$ = NEWL(BIT_SELECTION, $1, NEWL(COLON, $3, $5, $4), $2); }
  | name LB range_expr RB { $$ = NEWL(ARRAY, $1, $3, first_line($1)); }
  ;

type
  : BOOLEAN { $$ = NEWL(BOOLEAN, nullptr, nullptr, $1); }
  | INTEGER_TYPE { $$ = NEWL(INT, nullptr, nullptr, $1); }
  | REAL { $$ = NEWL(REAL, nullptr, nullptr, $1); }
  | CONTINUOUS { $$ = NEWL(CONTINUOUS, nullptr, nullptr, $1); }
  | EVENT { $$ = NEWL(TESK_EVENT_TYPE, nullptr, nullptr, $1); }
  | CLOCK { $$ = NEWL(CLOCK, nullptr, nullptr, $1); }
  | WORD LB primary RB { $$ = NEWL(UNSIGNED_WORD, $3, nullptr, $1); }
  | UNSIGNED WORD LB primary RB { $$ = NEWL(UNSIGNED_WORD, $4, nullptr, $1); }
  | SIGNED WORD LB primary RB { $$ = NEWL(SIGNED_WORD, $4, nullptr, $1); }
  | range_expr
  | LCB scalar_list RCB { $$ = NEWL(SCALAR, $2, nullptr, $1); }
  | ARRAY WORD LB primary RB OF type { $$ = NEWL(WORDARRAY_TYPE, $4, $7, $1); }
  | ARRAY INTEGER_TYPE OF type { $$ = NEWL(INTARRAY_TYPE, $4, nullptr, $1); }
  | ARRAY range_expr OF type { $$ = NEWL(ARRAY_TYPE, $2, $4, $1); }
  | ARRAY LP INTEGER RP OF type
      {
        node_ptr last = NEWL(NUMBER, NODE_FROM_INT(node_get_int($3) - 1), nullptr, $2);
        $$ = NEWL(ARRAY_TYPE, NEWL(TWODOTS, ZERO($2), last, $2), $6, $1);
      }
  | ARRAY primary OF type { $$ = NEWL(ARRAY_TYPE, NEWL(TWODOTS, ZERO($1), $2, $1), $4, $1); }
  ;

/* The values are held last first, every cell shared. */
scalar_list
  : scalar_value { $$ = FINDL(CONS, shared($1), nullptr, node_get_lineno($1)); }
  | scalar_list COMMA scalar_value { $$ = FINDL(CONS, shared($3), $1, node_get_lineno($3)); }
  ;

scalar_value
  : dotted_name
  | signed_integer
  | FALSEEXP
  | TRUEEXP
  ;

dotted_name
  : IDENTIFIER
  | dotted_name DOT IDENTIFIER { $$ = NEWL(DOT, $1, $3, $2); }
  ;

%%

static OptsHandler_ptr parser_opts() {
  return static_cast<OptsHandler_ptr>(KorvuEnv_get_value(__tesk_parser_env__, ENV_OPTS_HANDLER));
}
static ErrorMgr_ptr parser_errors() {
  return ERROR_MGR(KorvuEnv_get_value(__tesk_parser_env__, ENV_ERROR_MANAGER));
}
static StreamMgr_ptr parser_streams() {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(__tesk_parser_env__, ENV_STREAM_MANAGER));
}

void tesk_yyerror(node_ptr*, const char* message) {
  // The int minimum's digits met anywhere but after a minus: the integer
  // is out of range, as the scanner says of larger ones.
  if (tesk_yychar == TOK_MIN_INT_MAGNITUDE) {
    ErrorMgr_rpterr(parser_errors(), "illegal integer: \"%s\"",
                    tesk_yytext != nullptr ? tesk_yytext : "");
  }
  StreamMgr_ptr streams = parser_streams();
  StreamMgr_flush_streams(streams);
  StreamMgr_print_error(streams, "\n");
  if (tesk_yylineno != 0) StreamMgr_print_error(streams, "line %d: ", tesk_yylineno);
  StreamMgr_print_error(streams, "at token \"%s\": %s\n", tesk_yytext != nullptr ? tesk_yytext : "",
                        message);
  if (opt_batch(parser_opts())) ErrorMgr_finish_parsing_err(parser_errors());
}

void tesk_parse_report(int line, const char* fmt, node_ptr node) {
  tesk_yylineno = line;
  ErrorMgr_ptr errors = parser_errors();
  ErrorMgr_start_parsing_err(errors);
  MasterPrinter_ptr printer =
      static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(__tesk_parser_env__, ENV_WFF_PRINTER));
  if (node != nullptr) {
    StreamMgr_nprint_error(parser_streams(), printer, fmt, node);
  } else {
    StreamMgr_print_error(parser_streams(), "%s", fmt);
  }
  if (opt_batch(parser_opts())) ErrorMgr_finish_parsing_err(errors);
}

// A value rebuilt from shared nodes (scalar values are compared by
// identity later on).
static node_ptr shared(node_ptr n) {
  if (n == nullptr) return nullptr;
  const NodeLineScope at(n);
  switch (node_get_type(n)) {
    case ATOM:
    case NUMBER:
    case TRUE:
    case FALSE:
      return NodeMgr_find_atom(nmgr(), n);
    default:
      return NodeMgr_find_node(nmgr(), node_get_type(n), shared(car(n)), shared(cdr(n)));
  }
}

static node_ptr negate_number(node_ptr number) {
  setcar(number, NODE_FROM_INT(-node_get_int(number)));
  return number;
}

static node_ptr parametric_header(node_ptr name, node_ptr guard) {
  return cons_cell(cons_cell(name, guard), nullptr);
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
    cond = NEWL(TRUE, nullptr, nullptr, line);
  }
  return NEWL(COLON, cond, value, line);
}

// The last cell of a case. When no condition holds the case takes its
// last value, the value its type is taken from; a failure at the end was
// read by each engine its own way (TRUE, the last value, an error).
static node_ptr make_case_end(node_ptr item) {
  const int line = node_get_lineno(item);
  if (node_get_type(car(item)) != TRUE) {
    StreamMgr_print_error(parser_streams(),
                          "Warning: at line %d CASE has no explicit default condition: "
                          "case conditions are not exhaustive, the last value is taken.\n",
                          line);
  }
  // The last cell carries the line of its item.
  return NEWL(CASE, item, cdr(item), line);
}

static node_ptr make_bounded(int kind, int bounded_kind, node_ptr a, node_ptr interval, node_ptr b,
                             int line) {
  return NEWL(bounded_kind, NEWL(kind, a, b, line), interval, line);
}

// a V b is !(!a U b'), a T b is !(!a S !b); the inner negations carry the
// lines of their operands.
static node_ptr make_released(int kind, int bounded_kind, node_ptr a, node_ptr interval, node_ptr b,
                              int line) {
  node_ptr not_a = NEWL(NOT, a, nullptr, node_get_lineno(a));
  node_ptr not_b = NEWL(NOT, b, nullptr, node_get_lineno(b));
  node_ptr op = NEWL(kind, not_a, not_b, line);
  if (interval != nullptr) op = NEWL(bounded_kind, op, interval, line);
  return NEWL(NOT, op, nullptr, line);
}
