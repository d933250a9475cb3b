// BroxEnc: the road from the model layers to the SMT solver. It translates
// expressions over a model's symbol table into terms of one solver
// environment that it owns, instantiating every variable at discrete time
// steps (x at time 3 is its own solver constant, x__AT3), asserts them,
// solves and reads model values back.
//
// Ownership: the creator destroys the encoder; the BDD encoder it is made
// over, with its symbol table and Boolean encoder, must outlive it. Terms,
// types and declarations belong to the encoder's solver environment and
// stay valid for its whole life: translations and timed variables are
// memoised and never forgotten, not even by backtracking or reset.
// Errors end the running command through the error manager (internal
// errors, "unknown" answers); functions returning a status say so.
#ifndef TABRI_CORE_QUENDLE_ENC_BROX_ENC_H
#define TABRI_CORE_QUENDLE_ENC_BROX_ENC_H

#include <cstdio>

#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/utils/node_fwd.h"
#include "smtsolver/api/quendle.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

#define BROX_ENC(x) (reinterpret_cast<BroxEnc_ptr>(x))

// Times of untimed translations, besides the time steps 0, 1, ...
#define QUENDLE_UNTIMED_CURRENT -2
#define QUENDLE_UNTIMED_NEXT -1
#define QUENDLE_UNTIMED_DONTCARE -3

// options: (name, value) pairs of extra solver settings, ended by a null
// name; later pairs override the encoder's defaults. Not retained.
BroxEnc_ptr BroxEnc_create(BddEnc_ptr enc, bool frozen_var_optimization);
BroxEnc_ptr BroxEnc_create_ext(BddEnc_ptr enc, bool interpolation, bool frozen_var_optimization,
                               const char** options);
void BroxEnc_destroy(BroxEnc_ptr self);

brox_env BroxEnc_get_environment(const BroxEnc_ptr self);
BddEnc_ptr BroxEnc_get_bdd_enc(const BroxEnc_ptr self);
bool BroxEnc_get_native_word_support(const BroxEnc_ptr self);
void BroxEnc_set_native_word_support(BroxEnc_ptr self, bool enabled);
bool BroxEnc_get_frozen_var_optimization(const BroxEnc_ptr self);
int BroxEnc_get_backtrack_count(const BroxEnc_ptr self);
int BroxEnc_get_max_time(const BroxEnc_ptr self);

// Solving. Push gives the solver's status (0, or -1); popping with no point
// open is an internal error. Assertion gives -1 when the solver refuses the
// term (its message stays the solver's last error). Solve gives 1 (sat) or
// 0 (unsat): "unknown" ends the command with the solver's message.
int BroxEnc_push_backtrack_point(BroxEnc_ptr self);
int BroxEnc_pop_backtrack_point(BroxEnc_ptr self);
int BroxEnc_assert_expr(BroxEnc_ptr self, node_ptr expr);
int BroxEnc_solve(BroxEnc_ptr self);
void BroxEnc_reset_assertions(BroxEnc_ptr self);

// Model values after a satisfiable solve; the error term (with "Quendle
// error: ..." on the error stream) when the solver has none.
brox_term BroxEnc_expr_get_value(BroxEnc_ptr self, node_ptr expr);
brox_term BroxEnc_expr_get_value_at_time(BroxEnc_ptr self, node_ptr expr, int time);
// TRUE, FALSE (a number: non-zero is TRUE) or null.
node_ptr Brox_model_extract_predicate_value(BroxEnc_ptr self, node_ptr expr, int time);

// expr conjoined with the legal-code masks of the variables it depends on,
// at the times at which they occur.
node_ptr BroxEnc_get_expr_with_mask(BroxEnc_ptr self, node_ptr expr);

// ---- files ----
// The SMT-LIB 1 form of the term of expr; the solver's status (0, or 1 on
// a failed write).
int BroxEnc_dump_expr(BroxEnc_ptr self, node_ptr expr, FILE* out);
// The line ";; comment", then the SMT-LIB 1 form of the term of expr.
int BroxEnc_write_smt_formula(BroxEnc_ptr self, node_ptr expr, const char* comment, FILE* out);
// The n expressions translated and written as one SMT-LIB 2 script of
// formulas named by names; the solver's status (0, or -1).
int BroxEnc_write_smt_formulas(BroxEnc_ptr self, int n, node_ptr* exprs, const char** names,
                               FILE* out);
// A formula read (SMT-LIB 2 or 1) and decoded untimed; a formula the solver
// cannot read fails the command with the solver's message.
node_ptr BroxEnc_read_smt_formula(BroxEnc_ptr self, FILE* in, bool smtlib2);

// ---- timed variables and layers ----
// The constant of var at time, or the error term when never declared.
brox_term BroxEnc_term_from_timed_var(BroxEnc_ptr self, node_ptr var, int time);
// (null, -1) for a term that is no timed variable of this encoder.
void BroxEnc_timed_var_from_term(BroxEnc_ptr self, brox_term term, node_ptr* var_out,
                                 int* time_out);
// A new array (free with delete[]) of max_time + 1 constants, entry t the
// constant of var at t or the error term; null when nothing was declared.
brox_term* BroxEnc_terms_from_untimed_var(BroxEnc_ptr self, node_ptr var);
void BroxEnc_allocates_vars_upto_time(BroxEnc_ptr self, int time);
// A new list (the caller's) of the variables among vars declared directly.
NodeList_ptr BroxEnc_get_encodable_vars(BroxEnc_ptr self, NodeList_ptr vars);
// The function symbol of an application of an uninterpreted function.
node_ptr BroxEnc_function_term_to_function_name(BroxEnc_ptr self, brox_term term);
node_ptr BroxEnc_expr_to_timed_expr(BroxEnc_ptr self, node_ptr expr, int time);
node_ptr BroxEnc_expr_to_untimed_expr(BroxEnc_ptr self, node_ptr expr);
node_ptr BroxEnc_expr_to_untimed_expr_explicit_time(BroxEnc_ptr self, node_ptr expr, int time);
// Numbers the next determinization layer from 000 again.
void brox_enc_reset_det_layers_counter(KorvuEnv_ptr env);

// ---- translation ----
// The untimed translation of a well-typed expression: a variable is its
// constant at time 0, next(v) the one at time 1. Never the error term:
// failures end the command.
brox_term BroxEnc_expr_to_term(BroxEnc_ptr self, node_ptr expr);

// ---- decoding ----
// Solver terms back to model expressions: timed variables become ATTIME
// expressions (timed forms) or, in the optimized untimed forms, the
// variable at time 0 and its next at time 1. signed decides how
// bit-vector constants read. Decodings are memoised for the encoder's life.
node_ptr BroxEnc_term_to_timed_expr(BroxEnc_ptr self, brox_term term);
// The theory lemmas the solver stored in its last check ("dpll.store_tlemmas"
// on), as timed expressions in a CONS list, the solver's last lemma first;
// null when there is none.
node_ptr BroxEnc_get_theory_lemmas(BroxEnc_ptr self);
node_ptr BroxEnc_term_to_timed_expr_with_sign(BroxEnc_ptr self, brox_term term, bool is_signed);
node_ptr BroxEnc_term_to_untimed_expr(BroxEnc_ptr self, brox_term term);
node_ptr BroxEnc_term_to_untimed_expr_optimized(BroxEnc_ptr self, brox_term term);
node_ptr BroxEnc_term_to_untimed_expr_with_sign_optimized(BroxEnc_ptr self, brox_term term,
                                                          bool is_signed);
// The normal form of an expression: its translation, simplified by the
// solver, decoded back (timed expressions in the timed form). Typed like
// the expression: a real that the solver made integral reads as a real,
// Boolean array elements as Booleans.
node_ptr BroxEnc_normalize_expr(BroxEnc_ptr self, node_ptr expr);

#endif
