%code top {
// Grammar of terms in the solver's native infix syntax, built through the
// flat interface. Generated code: quiet the generator's own constructs.
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
}

%code requires {
#include <vector>

#include "smtsolver/api/quendle.h"

// What one parse reads into and returns.
struct BroxNativeParse {
  brox_env env;
  brox_term result;
};
}

%{
#include <cstdio>
#include <cstdlib>

#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/enc/brox_native.h"

#define YYMAXDEPTH 10000
#define YYINITDEPTH 200

int brox_quendlelex();
%}

%code {
void brox_quendleerror(BroxNativeParse* parse, const char* message);

static brox_term minus_one(brox_env env) { return brox_make_number(env, "-1"); }
}

%define api.prefix {brox_quendle}
%define api.token.prefix {BQ_}
%parse-param {BroxNativeParse* parse}

%union {
  char* text;
  brox_term term;
  std::vector<brox_term>* args;
}

%token <text> NAME INTEGER DECIMAL
%token LE GE NE IMPLIES IFF AND OR NOT XOR NAND TRUE FALSE EQ LT GT PLUS MINUS TIMES
%token LP RP COMMA COLON LB RB LC RC TILDE UNKNOWN

%type <term> iff implies or and not eq rel add mul unary atom
%type <args> args

%destructor { free($$); } <text>
%destructor { delete $$; } <args>

%%

term: iff { parse->result = $1; }
    ;

iff: implies
   | implies IFF iff { $$ = brox_make_iff(parse->env, $1, $3); }
   ;

implies: or
       | or IMPLIES implies { $$ = brox_make_or(parse->env, brox_make_not(parse->env, $1), $3); }
       ;

or: and
  | or OR and { $$ = brox_make_or(parse->env, $1, $3); }
  | or XOR and { $$ = brox_make_not(parse->env, brox_make_iff(parse->env, $1, $3)); }
  ;

and: not
   | and AND not { $$ = brox_make_and(parse->env, $1, $3); }
   | and NAND not { $$ = brox_make_not(parse->env, brox_make_and(parse->env, $1, $3)); }
   ;

not: eq
   | NOT not { $$ = brox_make_not(parse->env, $2); }
   ;

eq: rel
  | eq EQ rel { $$ = brox_make_equal(parse->env, $1, $3); }
  | eq NE rel { $$ = brox_make_not(parse->env, brox_make_equal(parse->env, $1, $3)); }
  ;

rel: add
   | rel LE add { $$ = brox_make_leq(parse->env, $1, $3); }
   | rel LT add { $$ = brox_make_not(parse->env, brox_make_leq(parse->env, $3, $1)); }
   | rel GE add { $$ = brox_make_leq(parse->env, $3, $1); }
   | rel GT add { $$ = brox_make_not(parse->env, brox_make_leq(parse->env, $1, $3)); }
   ;

add: mul
   | add PLUS mul { $$ = brox_make_plus(parse->env, $1, $3); }
   | add MINUS mul {
       $$ = brox_make_plus(parse->env, $1, brox_make_times(parse->env, minus_one(parse->env), $3));
     }
   ;

mul: unary
   | mul TIMES unary { $$ = brox_make_times(parse->env, $1, $3); }
   ;

unary: atom
     | MINUS unary { $$ = brox_make_times(parse->env, minus_one(parse->env), $2); }
     ;

atom: NAME {
        $$ = brox_make_constant(parse->env, brox_find_decl(parse->env, $1));
        free($1);
      }
    | INTEGER { $$ = brox_make_number(parse->env, $1); free($1); }
    | DECIMAL { $$ = brox_make_number(parse->env, $1); free($1); }
    | TRUE { $$ = brox_make_true(parse->env); }
    | FALSE { $$ = brox_make_false(parse->env); }
    | NAME LP args RP {
        std::vector<brox_term> copy(*$3);
        $$ = brox_make_uif(parse->env, brox_find_decl(parse->env, $1), copy.data());
        free($1);
        delete $3;
      }
    | LP iff RP { $$ = $2; }
    ;

args: iff { $$ = new std::vector<brox_term>{$1}; }
    | args COMMA iff { $$ = $1; $$->push_back($3); }
    ;

%%

brox_term brox_from_brox_string(brox_env env, const char* text) {
  BroxNativeParse parse{env, brox_term{nullptr}};
  void* buffer = brox_set_lexer_buffer(text);
  const int status = brox_quendleparse(&parse);
  brox_del_lexer_buffer(buffer);
  return status == 0 ? parse.result : brox_term{nullptr};
}
