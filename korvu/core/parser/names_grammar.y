%code top {
// Grammar of order files and identifier lists. Generated code: quiet the
// generator's own constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include "korvu/core/node/node.h"
}

%{
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/parser/parserNamesInt.h"

#define YYMAXDEPTH 10000
// Grown stacks outlive an error that leaves the parser: see ParserStack.h.
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free

static NodeMgr_ptr names_nodes() {
  return NODE_MGR(KorvuEnv_get_value(parser_names_state->env, ENV_NODE_MGR));
}
static node_ptr FIND(int kind, node_ptr l, node_ptr r) {
  return NodeMgr_find_node(names_nodes(), kind, l, r);
}
static bool is_order() { return parser_names_state->kind == PARSER_NAMES_ORDER; }
static node_ptr number(int value) { return FIND(NUMBER, NODE_FROM_INT(value), nullptr); }
%}

%define api.prefix {parser_names_yy}
%define api.token.prefix {NAMES_}

%union {
  node_ptr node;
  int number;
}

%token <node> ATOM
%token <number> NUMBER
%token DOT LB RB MINUS

%type <node> name

%%

/* Names are collected in a flat list (no deep recursion for long files)
   and entered by the reader once the whole input has been read. */
input
  : %empty
  | names
  ;

names
  : name        { parser_names_state->names.push_back($1); }
  | names name  { parser_names_state->names.push_back($2); }
  ;

name
  : ATOM                { $$ = is_order() ? FIND(DOT, nullptr, $1) : $1; }
  | name DOT ATOM       { $$ = FIND(DOT, $1, $3); }
  | name DOT NUMBER     { $$ = is_order() ? FIND(BIT, $1, NODE_FROM_INT($3)) : FIND(DOT, $1, number($3)); }
  | name LB NUMBER RB   { $$ = FIND(ARRAY, $1, number($3)); }
  /* Negated as unsigned: "-2147483648" scans to the int minimum, whose
     negation overflows; the wrapped result is the index the text says. */
  | name LB MINUS NUMBER RB { $$ = FIND(ARRAY, $1, number(static_cast<int>(0u - static_cast<unsigned>($4)))); }
  ;

%%
