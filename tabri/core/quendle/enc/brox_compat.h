// Derived builders and helpers over the solver's flat interface that the
// SMT encoding layer needs but the solver does not offer as such.
// Builders follow the flat interface's convention: a null term (the error
// term) on failure, with the solver's message as the environment's last
// error; a null operand propagates. Nothing here keeps state except the
// pending tracing file name.
#ifndef TABRI_CORE_QUENDLE_ENC_BROX_COMPAT_H
#define TABRI_CORE_QUENDLE_ENC_BROX_COMPAT_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"
#include "smtsolver/api/quendle.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct WordNumber_TAG* WordNumber_ptr;

// Boolean branches give (!c | t) & (c | e): no term ite over formulas.
brox_term brox_make_ite(brox_env env, brox_term c, brox_term t, brox_term e);
brox_term brox_make_xor(brox_env env, brox_term a, brox_term b);
brox_term brox_make_implies(brox_env env, brox_term a, brox_term b);
brox_term brox_make_minus(brox_env env, brox_term a, brox_term b);
brox_term brox_make_negate(brox_env env, brox_term a);
brox_term brox_make_lt(brox_env env, brox_term a, brox_term b);
brox_term brox_make_gt(brox_env env, brox_term a, brox_term b);
brox_term brox_make_geq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_sgt(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_ugt(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_sgeq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_ugeq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_lsl(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_lsr(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_asr(brox_env env, brox_term a, brox_term b);
brox_term brox_make_ceil(brox_env env, brox_term a);
// The quotient rounded toward zero: 7 / 2 = 3, -7 / 2 = -3.
brox_term brox_make_int_divide(brox_env env, brox_term a, brox_term b);
brox_term brox_make_cos(brox_env env, brox_term a);
brox_term brox_make_tan(brox_env env, brox_term a);
brox_term brox_make_acos(brox_env env, brox_term a);
brox_term brox_make_atan(brox_env env, brox_term a);
brox_term brox_make_sqrt(brox_env env, brox_term a);

brox_decl brox_declare_variable(brox_env env, const char* name, brox_type type);
// The error declaration when the function type cannot be made (n = 0 too).
brox_decl brox_declare_uif(brox_env env, const char* name, brox_type result, size_t n,
                           brox_type* params);
brox_term brox_make_uif(brox_env env, brox_decl decl, brox_term* args);
// The operator of t over new arguments (as many as its arity).
brox_term brox_replace_args(brox_env env, brox_term t, brox_term* args);
// The name of t's declaration, to be released with brox_free; null when t
// has none.
char* brox_term_get_name(brox_env env, brox_term t);
// A user-declared constant of the Boolean type.
int brox_term_is_boolean_var(brox_env env, brox_term t);

// The solver's unsat core as one conjunction (TRUE for an empty core), in
// the solver's order; the error term when the solver gives no core.
brox_term brox_get_unsat_core_term(brox_env env);
// The stored theory lemmas of the last check in *out (release with
// brox_free) and their count; -1 when the solver gives none.
long brox_retrieve_theory_lemmas(brox_env env, brox_term** out);
// A fresh infix text of t (release with brox_free): & | ! <-> = <= + *, ITE,
// numbers, constants and function applications. Null for a null term or an
// operator outside that list, so that the caller reports it: an unknown
// operator in a user's formula must not end the program.
char* brox_term_pretty_repr(brox_env env, brox_term t);

// The word constant of a solver bit-vector text "value_width".
WordNumber_ptr brox_term_repr_bv(KorvuEnv_ptr kenv, const char* text);
// "Quendle error: <last error>\n" on out.
void brox_print_last_error(FILE* out, brox_env env);

// The environment's pending API-call tracing file name: not copied, consumed
// (cleared) by the next encoder created in the environment.
void brox_set_tracing_filename(KorvuEnv_ptr kenv, const char* name);
const char* brox_get_tracing_filename(KorvuEnv_ptr kenv);

#endif
