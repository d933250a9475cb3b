%code top {
// The PSL grammar. Generated code: quiet the generator's own constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/psl/pslExpr.h"
}

%{
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/parser/psl/pslExpr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

// Process-wide: the one parse that runs at a time, around the generated
// parser's and scanner's own state (nested reads save and restore it).
KorvuEnv_ptr psl_parser_env = nullptr;
node_ptr psl_parsed_tree = nullptr;
node_ptr psl_property_name = nullptr;

#define ENV psl_parser_env


// Between two SEREs the Boolean operators are the SERE compounds.
static PslExpr sere_or_binary(KorvuEnv_ptr env, PslExpr a, int sere_op, int op, PslExpr b,
                              PslExprClass required, PslExprClass result) {
  if (a.klass == SC_SEQUENCE && b.klass == SC_SEQUENCE) {
    return psl_expr_make_sere_compound_binary_op(env, a, sere_op, b);
  }
  return psl_expr_make_binary_op(env, a, op, b, required, result);
}

static PslExpr empty() { return psl_expr_make_empty(); }

// The list of a value set as written: its items come newest first.
static PslExpr in_file_order(PslExpr newest_first) {
  PslExpr list = empty();
  for (PslNode_ptr l = newest_first.psl_node; l != nullptr; l = cdr(l)) {
    PslExpr item = newest_first;
    item.psl_node = car(l);
    list = psl_expr_make_cons(ENV, item, list);
  }
  return list;
}

// What stands for a bracketed formula that could not be read, so that the
// parse goes on to report later errors: a Boolean, which every temporal
// operator takes. The parse fails at its end all the same.
static PslExpr recovered() {
  psl_error();
  return psl_expr_make_failure(ENV, "syntax error", FAILURE_UNSPECIFIED);
}
static PslExpr atom_of(const char* text) { return psl_expr_make_atom(ENV, text); }
%}

%code {
// The scanner answers END at every call once its input is used up, while
// the generator takes only its own end-of-file token for the end: an END
// thrown away during error recovery would come back forever. After the
// first END the parser is told that the input has ended. Process-wide, as
// the parse it belongs to.
static bool psl_end_seen = false;
static int psl_next_token() {
  if (psl_end_seen) return TKPSL_YYEOF;
  const int token = psl_yylex();
  if (token == TKPSL_END) psl_end_seen = true;
  return token;
}
#undef yylex
#define yylex psl_next_token
}

%define api.prefix {psl_yy}
%define api.token.prefix {TKPSL_}
// Inside braces the expression operators are read before the SERE ones,
// and a bare expression closes a SERE item only where no operator follows.
%expect 6

%union {
  int ival;
  char* wtext;
  PslExpr pexpr;
}

%token END 258
%token <ival> NUMBER 262
%token <wtext> REALNUMBER 263 WORDNUMBER 264 BASENUMBER 265
%token <ival> TRUE 266 FALSE 267 UWORDNUMBER 268 SWORDNUMBER 269
%token <ival> INCONTEXT 270 DEFINE 271 NAME 272
%token <ival> SERE 273 SERECONCAT 274 SEREFUSION 275 SERECOMPOUND 276 SEREREPEATED 277
%token <ival> CONCATENATION 279 REPLPROP 280 ARRAY 281 CONS 282
%token <wtext> ATOM 283
%token <ival> FAILURE 284 ITE 285 XCORE 286 INF 339 DOT 340 PROPERTY 345 SEQUENCE 346
%token <ival> FORALL 351 FORANY 352 BOOLEAN 357 CASE 358 ESAC 362 RANGE 369
%token <ival> PIPEMINUSGT 370 PIPEEQGT 371 IDDOT 372 DIAMONDMINUSGT 373
%token <ival> LP 374 RP 375 LCB 376 RCB 377 LB 378 RB 379 COMMA 380
%token <ival> ALWAYS 385 NEVER 386 EVENTUALLYBANG 387 WITHINBANG 388 WITHIN 389
%token <ival> WITHINBANG_ 390 WITHIN_ 391 WHILENOTBANG 392 WHILENOT 393 WHILENOTBANG_ 394
%token <ival> WHILENOT_ 395 NEXT_EVENT_ABANG 396 NEXT_EVENT_A 397 NEXT_EVENT_EBANG 398
%token <ival> NEXT_EVENT_E 399 NEXT_EVENTBANG 400 NEXT_EVENT 401 NEXT_ABANG 402 NEXT_EBANG 403
%token <ival> NEXT_A 404 NEXT_E 405 NEXTBANG 406 NEXT 407 BEFOREBANG 409 BEFORE 410
%token <ival> BEFOREBANG_ 411 BEFORE_ 412 UNTILBANG 413 UNTIL 414 UNTILBANG_ 415 UNTIL_ 416
%token <ival> ABORT 417 G 421 XBANG 422 X 423 F 424 U 425 W 426 EG 427 EX 428 EF 429
%token <ival> AG 430 AX 431 AF 432 AA 433 EE 434 SETIN 435 UNION 436 QUESTIONMARK 437
%token <ival> COLON 438 SEMI 439 OROR 440 ANDAND 441 IMPLIES 442 IFF 443 PIPE 444 TILDEPIPE 445
%token <ival> OR 446 POSEDGE 447 NEGEDGE 448 CARET 449 XOR 450 XNOR 451 CARETTILDE 452
%token <ival> TILDECARET 453 AMPERSAND 454 TILDEAMPERSAND 455 EQEQ 456 NOTEQ 457 EQEQEQ 458
%token <ival> NOTEQEQ 459 EQ 460 GT 461 GE 462 LT 463 LE 464 LL 465 GG 466 SELECT 467
%token <ival> GGG 468 LLL 469 PLUS 470 MINUS 471 STAR 472 SLASH 473 MOD 474 STARSTAR 475
%token <ival> NOT 476 TILDE 477 LBSPLAT 478 LBEQ 479 LBMINUSGT 480 LBPLUSRB 481
%token <ival> COLONCOLON 482 BOOL 483 RESIZE 484 SIZEOF 485 TOINT 486 UWCONST 487
%token <ival> UMINUS 489 SWCONST 490 WORD1 491 SIGNED 492 UNSIGNED 493 EXTEND 494
%token <ival> BITSELECTION 495 GRSEQUENCE 496 PSLSPEC 497

%type <pexpr> property body expr primary identifier sere sere_item count range range_bound
%type <pexpr> case_list concat_list value_set value_items value_item opt_range

%precedence GPREC
%left IMPLIES IFF
%precedence NEXTPREC
%left BEFOREBANG BEFORE BEFOREBANG_ BEFORE_
%left UNTILBANG UNTIL UNTILBANG_ UNTIL_
%left ABORT
%precedence XPREC
%left UNION SETIN
%right QUESTIONMARK
%left OROR
%left ANDAND
%left PIPE
%left CARET XOR XNOR
%left AMPERSAND
%left EQ EQEQ NOTEQ
%left LT LE GT GE
%left LL GG
%left PLUS MINUS
%left STAR SLASH MOD COLONCOLON
%left SEMI
%precedence LBSPLAT LBPLUSRB
%precedence UNARY

%start start

// The count of syntax errors is the generator's global: each parse starts
// it afresh.
%initial-action {
  yynerrs = 0;
  psl_end_seen = false;
}

%%

// Syntax errors recovered on the way are reported as they are met, but the
// tree then has holes: such a parse fails.
start
  : PSLSPEC property SEMI END
      {
        if (yynerrs > 0) YYABORT;
        psl_parsed_tree = $2.psl_node;
        YYACCEPT;
      }
  | GRSEQUENCE sere SEMI END
      {
        if (yynerrs > 0) YYABORT;
        psl_parsed_tree = $2.psl_node;
        YYACCEPT;
      }
  | property SEMI
      {
        Parser_switch_to_smv();
        if (yynerrs > 0) YYABORT;
        psl_parsed_tree = $1.psl_node;
        YYACCEPT;
      }
  | property END
      {
        psl_yyerror("Unexpected end of file (did you forget a semicolon ';' ?)\n");
        Parser_switch_to_smv();
        YYABORT;
      }
  ;

property
  : body
  | NAME identifier DEFINE body { psl_property_name = $2.psl_node; $$ = $4; }
  ;

body
  : expr
  | expr INCONTEXT identifier { $$ = psl_expr_make_context(ENV, $3, $1); }
  | SEQUENCE sere             { $$ = $2; }
  ;

expr
  : primary
  | NOT expr %prec UNARY   { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | PLUS expr %prec UNARY  { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | MINUS expr %prec UNARY { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expr STAR expr   { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expr SLASH expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expr MOD expr    { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expr COLONCOLON expr { $$ = psl_expr_make_word_concatenation(ENV, $1, $3); }
  | expr PLUS expr   { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expr MINUS expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expr LL expr     { $$ = psl_expr_make_binary_mixed_op(ENV, $1, $2, $3, SC_WORD_EXPR, SC_NUM_WORD_EXPR, SC_WORD_EXPR); }
  | expr GG expr     { $$ = psl_expr_make_binary_mixed_op(ENV, $1, $2, $3, SC_WORD_EXPR, SC_NUM_WORD_EXPR, SC_WORD_EXPR); }
  | expr LT expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expr LE expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expr GT expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expr GE expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expr EQ expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_BOOL_WORD_EXPR, SC_BOOL_EXPR); }
  | expr EQEQ expr   { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_BOOL_WORD_EXPR, SC_BOOL_EXPR); }
  | expr NOTEQ expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_BOOL_WORD_EXPR, SC_BOOL_EXPR); }
  | expr AMPERSAND expr { $$ = sere_or_binary(ENV, $1, $2, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expr CARET expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_BOOL_EXPR, SC_BOOL_EXPR); }
  | expr XOR expr    { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expr XNOR expr   { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expr PIPE expr   { $$ = sere_or_binary(ENV, $1, $2, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expr ANDAND expr { $$ = sere_or_binary(ENV, $1, $2, TKPSL_AMPERSAND, $3, SC_BOOL_EXPR, SC_BOOL_EXPR); }
  | expr OROR expr   { $$ = psl_expr_make_binary_op(ENV, $1, TKPSL_PIPE, $3, SC_BOOL_EXPR, SC_BOOL_EXPR); }
  | expr QUESTIONMARK expr COLON expr %prec QUESTIONMARK { $$ = psl_expr_make_ite(ENV, $1, $3, $5); }
  | expr UNION expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, $1.klass, $1.klass); }
  | expr SETIN expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_NUM_BOOL_EXPR, SC_BOOL_EXPR); }
  | expr ABORT expr  { $$ = psl_expr_make_abort(ENV, $1, $3); }
  | expr UNTILBANG expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr UNTIL expr      { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr UNTILBANG_ expr { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr UNTIL_ expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr BEFOREBANG expr  { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr BEFORE expr      { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr BEFOREBANG_ expr { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr BEFORE_ expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expr IMPLIES expr { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expr IFF expr     { $$ = psl_expr_make_binary_op(ENV, $1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | X expr %prec XPREC      { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | XBANG expr %prec XPREC  { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | F expr %prec XPREC      { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | AX expr %prec XPREC     { $$ = psl_expr_make_obe_unary(ENV, $1, $2); }
  | AG expr %prec XPREC     { $$ = psl_expr_make_obe_unary(ENV, $1, $2); }
  | AF expr %prec XPREC     { $$ = psl_expr_make_obe_unary(ENV, $1, $2); }
  | EX expr %prec XPREC     { $$ = psl_expr_make_obe_unary(ENV, $1, $2); }
  | EG expr %prec XPREC     { $$ = psl_expr_make_obe_unary(ENV, $1, $2); }
  | EF expr %prec XPREC     { $$ = psl_expr_make_obe_unary(ENV, $1, $2); }
  | G expr %prec GPREC      { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | ALWAYS expr %prec GPREC { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | NEVER expr %prec GPREC  { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | NEXT expr %prec NEXTPREC      { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | NEXTBANG expr %prec NEXTPREC  { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | EVENTUALLYBANG expr %prec NEXTPREC { $$ = psl_expr_make_unary_op(ENV, $1, $2, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | LB expr U expr RB  { $$ = psl_expr_make_binary_op(ENV, $2, $3, $4, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | LB expr W expr RB  { $$ = psl_expr_make_binary_op(ENV, $2, $3, $4, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | LB error RB        { $$ = recovered(); }
  | X LB expr RB LP expr RP        { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | XBANG LB expr RB LP expr RP    { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXT LB expr RB LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXTBANG LB expr RB LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXT_A LB range RB LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXT_ABANG LB range RB LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXT_E LB range RB LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXT_EBANG LB range RB LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, $3, empty()); }
  | NEXT_EVENT LP expr RP LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, empty(), $3); }
  | NEXT_EVENTBANG LP expr RP LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $6, empty(), $3); }
  | NEXT_EVENT LP expr RP LB expr RB LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $9, $6, $3); }
  | NEXT_EVENTBANG LP expr RP LB expr RB LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $9, $6, $3); }
  | NEXT_EVENT_A LP expr RP LB range RB LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $9, $6, $3); }
  | NEXT_EVENT_ABANG LP expr RP LB range RB LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $9, $6, $3); }
  | NEXT_EVENT_E LP expr RP LB range RB LP expr RP     { $$ = psl_expr_make_extended_next_op(ENV, $1, $9, $6, $3); }
  | NEXT_EVENT_EBANG LP expr RP LB range RB LP expr RP { $$ = psl_expr_make_extended_next_op(ENV, $1, $9, $6, $3); }
  | sere LP expr RP { $$ = psl_expr_make_suffix_implication_strong(ENV, $1, TKPSL_PIPEMINUSGT, $3); }
  | sere PIPEMINUSGT sere NOT { $$ = psl_expr_make_suffix_implication_strong(ENV, $1, $2, $3); }
  | sere PIPEEQGT sere NOT    { $$ = psl_expr_make_suffix_implication_strong(ENV, $1, $2, $3); }
  | sere PIPEMINUSGT sere     { $$ = psl_expr_make_suffix_implication_weak(ENV, $1, $2, $3); }
  | sere PIPEEQGT sere        { $$ = psl_expr_make_suffix_implication_weak(ENV, $1, $2, $3); }
  | WITHINBANG LP expr COMMA expr RP sere  { $$ = psl_expr_make_within(ENV, $1, $3, $5, $7); }
  | WITHIN LP expr COMMA expr RP sere      { $$ = psl_expr_make_within(ENV, $1, $3, $5, $7); }
  | WITHINBANG_ LP expr COMMA expr RP sere { $$ = psl_expr_make_within(ENV, $1, $3, $5, $7); }
  | WITHIN_ LP expr COMMA expr RP sere     { $$ = psl_expr_make_within(ENV, $1, $3, $5, $7); }
  | WHILENOTBANG LP expr RP sere  { $$ = psl_expr_make_whilenot(ENV, $1, $3, $5); }
  | WHILENOT LP expr RP sere      { $$ = psl_expr_make_whilenot(ENV, $1, $3, $5); }
  | WHILENOTBANG_ LP expr RP sere { $$ = psl_expr_make_whilenot(ENV, $1, $3, $5); }
  | WHILENOT_ LP expr RP sere     { $$ = psl_expr_make_whilenot(ENV, $1, $3, $5); }
  | AA LB expr U expr RB { $$ = psl_expr_make_obe_binary(ENV, $3, $1, $5); }
  | EE LB expr U expr RB { $$ = psl_expr_make_obe_binary(ENV, $3, $1, $5); }
  | FORALL identifier opt_range SETIN value_set COLON expr %prec GPREC
      {
        PslExpr rep = psl_expr_make_replicator(ENV, $1, $2, $3, $5);
        $$ = psl_expr_make_replicated_property(ENV, rep, $7);
      }
  | FORANY identifier opt_range SETIN value_set COLON expr %prec GPREC
      {
        PslExpr rep = psl_expr_make_replicator(ENV, $1, $2, $3, $5);
        $$ = psl_expr_make_replicated_property(ENV, rep, $7);
      }
  ;

opt_range
  : %empty       { $$ = empty(); }
  | LB range RB  { $$ = $2; }
  ;

value_set
  : LCB value_items RCB       { $$ = in_file_order($2); }
  | LCB value_items error RCB { psl_error(); $$ = in_file_order($2); }
  | BOOLEAN                   { $$ = psl_expr_make_boolean_type(ENV); }
  ;

// Collected newest first; an item that cannot be read is skipped up to the
// next comma or the closing brace.
value_items
  : value_item                          { $$ = psl_expr_make_cons(ENV, $1, empty()); }
  | value_items COMMA value_item        { $$ = psl_expr_make_cons(ENV, $3, $1); }
  | value_items error COMMA value_item  { psl_error(); $$ = psl_expr_make_cons(ENV, $4, $1); }
  ;

value_item : expr | range ;

primary
  : TRUE    { $$ = psl_expr_make_boolean_value(ENV, $1); }
  | FALSE   { $$ = psl_expr_make_boolean_value(ENV, $1); }
  | NUMBER  { $$ = psl_expr_make_number(ENV, $1); }
  | REALNUMBER { $$ = psl_expr_make_real_number(ENV, $1); }
  | WORDNUMBER { $$ = psl_expr_make_word_number(ENV, $1); }
  | UWCONST LP expr COMMA expr RP { $$ = psl_expr_make_binary_op(ENV, $3, $1, $5, SC_NUM_EXPR, SC_WORD_EXPR); }
  | SWCONST LP expr COMMA expr RP { $$ = psl_expr_make_binary_op(ENV, $3, $1, $5, SC_NUM_EXPR, SC_WORD_EXPR); }
  | SIZEOF LP expr RP   { $$ = psl_expr_make_unary_op(ENV, $1, $3, SC_WORD_EXPR, SC_BOOL_EXPR); }
  | TOINT LP expr RP    { $$ = psl_expr_make_unary_op(ENV, $1, $3, SC_WORD_EXPR, SC_BOOL_EXPR); }
  | BOOL LP expr RP     { $$ = psl_expr_make_unary_op(ENV, $1, $3, SC_WORD_EXPR, SC_BOOL_EXPR); }
  | WORD1 LP expr RP    { $$ = psl_expr_make_unary_op(ENV, $1, $3, SC_BOOL_EXPR, SC_WORD_EXPR); }
  | SIGNED LP expr RP   { $$ = psl_expr_make_unary_op(ENV, $1, $3, SC_WORD_EXPR, SC_WORD_EXPR); }
  | UNSIGNED LP expr RP { $$ = psl_expr_make_unary_op(ENV, $1, $3, SC_WORD_EXPR, SC_WORD_EXPR); }
  | EXTEND LP expr COMMA primary RP
      { $$ = psl_expr_make_binary_mixed_op(ENV, $3, $1, $5, SC_WORD_EXPR, SC_NUM_EXPR, SC_WORD_EXPR); }
  | RESIZE LP expr COMMA primary RP
      { $$ = psl_expr_make_binary_mixed_op(ENV, $3, $1, $5, SC_WORD_EXPR, SC_NUM_EXPR, SC_WORD_EXPR); }
  | SELECT LP expr COMMA expr COMMA expr RP { $$ = psl_expr_make_bit_selection(ENV, $3, $5, $7); }
  | CASE case_list { $$ = $2; }
  | identifier
  | LCB expr COMMA concat_list RCB
      { $$ = psl_expr_make_concatenation(ENV, psl_expr_make_cons(ENV, $2, $4)); }
  | LCB expr LCB concat_list RCB RCB { $$ = psl_expr_make_multiple_concatenation(ENV, $2, $4); }
  | LP expr RP { $$ = $2; }
  | sere
  ;

concat_list
  : expr                    { $$ = psl_expr_make_cons(ENV, $1, empty()); }
  | expr COMMA concat_list  { $$ = psl_expr_make_cons(ENV, $1, $3); }
  ;

case_list
  : ESAC { $$ = psl_expr_make_failure(ENV, "case conditions are not exhaustive", 1); }
  | expr COLON expr SEMI case_list { $$ = psl_expr_make_case(ENV, $1, $3, $5); }
  ;

identifier
  : ATOM                    { $$ = atom_of($1); }
  | identifier DOT ATOM     { $$ = psl_expr_make_id(ENV, $1, atom_of($3)); }
  | identifier DOT NUMBER   { $$ = psl_expr_make_id(ENV, $1, psl_expr_make_number(ENV, $3)); }
  | identifier LB expr RB   { $$ = psl_expr_make_id_array(ENV, $1, $3); }
  ;

sere
  : LCB sere_item RCB { $$ = $2; }
  ;

sere_item
  : expr                        { $$ = psl_expr_make_sere(ENV, $1); }
  | sere_item SEMI sere_item    { $$ = psl_expr_make_sere_concat(ENV, $1, $3); }
  | sere COLON sere             { $$ = psl_expr_make_sere_fusion(ENV, $1, $3); }
  | sere_item ANDAND sere_item   { $$ = psl_expr_make_sere_compound_binary_op(ENV, $1, $2, $3); }
  | sere_item AMPERSAND sere_item { $$ = psl_expr_make_sere_compound_binary_op(ENV, $1, $2, $3); }
  | sere_item PIPE sere_item     { $$ = psl_expr_make_sere_compound_binary_op(ENV, $1, $2, $3); }
  | sere_item LBSPLAT RB        { $$ = psl_expr_make_repeated_sere(ENV, $2, $1, empty()); }
  | sere_item LBSPLAT count RB  { $$ = psl_expr_make_repeated_sere(ENV, $2, $1, $3); }
  | LBSPLAT RB                  { $$ = psl_expr_make_repeated_sere(ENV, $1, empty(), empty()); }
  | LBSPLAT count RB            { $$ = psl_expr_make_repeated_sere(ENV, $1, empty(), $2); }
  | sere_item LBPLUSRB          { $$ = psl_expr_make_repeated_sere(ENV, $2, $1, empty()); }
  | LBPLUSRB                    { $$ = psl_expr_make_repeated_sere(ENV, $1, empty(), empty()); }
  | expr LBEQ count RB          { $$ = psl_expr_make_repeated_sere(ENV, $2, $1, $3); }
  | expr LBMINUSGT RB           { $$ = psl_expr_make_repeated_sere(ENV, $2, $1, empty()); }
  | expr LBMINUSGT count RB     { $$ = psl_expr_make_repeated_sere(ENV, $2, $1, $3); }
  ;

count
  : NUMBER      { $$ = psl_expr_make_number(ENV, $1); }
  | range
  | identifier
  ;

range
  : range_bound COLON range_bound { $$ = psl_expr_make_range(ENV, $1, $3); }
  ;

range_bound
  : NUMBER        { $$ = psl_expr_make_number(ENV, $1); }
  | MINUS NUMBER  { $$ = psl_expr_make_number(ENV, -$2); }
  | identifier
  ;

%%
