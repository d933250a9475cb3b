/* The solver's flat interface: free functions with C linkage over opaque
 * handles. No function throws: an error gives the error value of the result
 * type (the error handle, -1 for status results, null for texts and arrays)
 * and, for functions that receive an environment, its message becomes that
 * environment's last error (brox_last_error_message).
 *
 * Ownership: texts and arrays handed out are released with brox_free;
 * configurations with brox_destroy_config, environments with
 * brox_destroy_env (a shared environment before its sibling). Terms, types
 * and declarations belong to the environment's term manager and are never
 * released one by one. Type and term constructors refuse a null
 * environment (brox_last_error_message of it gives "null environment
 * handle"), and a null term, type or declaration or one made by another
 * environment's term manager, with the error value and a message; other
 * functions do not validate the handles passed in. */
#ifndef SMTSOLVER_API_QUENDLE_H
#define SMTSOLVER_API_QUENDLE_H

#include <stddef.h>
#include <stdio.h>

#include <gmp.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct brox_config {
  void* repr;
} brox_config;
typedef struct brox_env {
  void* repr;
} brox_env;
typedef struct brox_term {
  void* repr;
} brox_term;
typedef struct brox_decl {
  void* repr;
} brox_decl;
typedef struct brox_type {
  void* repr;
} brox_type;
typedef struct brox_model {
  void* repr;
} brox_model;
typedef struct brox_tcc_env {
  void* repr;
} brox_tcc_env;
typedef struct brox_model_iterator {
  void* repr;
} brox_model_iterator;

#define BROX_ERROR_CONFIG(c) ((c).repr == NULL)
#define BROX_ERROR_ENV(e) ((e).repr == NULL)
#define BROX_ERROR_TERM(t) ((t).repr == NULL)
#define BROX_ERROR_DECL(d) ((d).repr == NULL)
#define BROX_ERROR_TYPE(t) ((t).repr == NULL)
#define BROX_ERROR_MODEL(m) ((m).repr == NULL)
#define BROX_ERROR_MODEL_ITERATOR(i) ((i).repr == NULL)

typedef int brox_result;
#define BROX_SAT 1
#define BROX_UNSAT 0
#define BROX_UNKNOWN (-1)

typedef enum {
  BROX_TAG_UNKNOWN,
  BROX_TAG_TRUE,
  BROX_TAG_FALSE,
  BROX_TAG_AND,
  BROX_TAG_OR,
  BROX_TAG_NOT,
  BROX_TAG_IFF,
  BROX_TAG_PLUS,
  BROX_TAG_TIMES,
  BROX_TAG_DIVIDE,
  BROX_TAG_FLOOR,
  BROX_TAG_LEQ,
  BROX_TAG_EQ,
  BROX_TAG_ITE,
  BROX_TAG_INT_MOD_CONGR,
  BROX_TAG_BV_CONCAT,
  BROX_TAG_BV_EXTRACT,
  BROX_TAG_BV_NOT,
  BROX_TAG_BV_AND,
  BROX_TAG_BV_OR,
  BROX_TAG_BV_XOR,
  BROX_TAG_BV_ULT,
  BROX_TAG_BV_SLT,
  BROX_TAG_BV_ULE,
  BROX_TAG_BV_SLE,
  BROX_TAG_BV_COMP,
  BROX_TAG_BV_NEG,
  BROX_TAG_BV_ADD,
  BROX_TAG_BV_SUB,
  BROX_TAG_BV_MUL,
  BROX_TAG_BV_UDIV,
  BROX_TAG_BV_SDIV,
  BROX_TAG_BV_UREM,
  BROX_TAG_BV_SREM,
  BROX_TAG_BV_LSHL,
  BROX_TAG_BV_LSHR,
  BROX_TAG_BV_ASHR,
  BROX_TAG_BV_ROL,
  BROX_TAG_BV_ROR,
  BROX_TAG_BV_ZEXT,
  BROX_TAG_BV_SEXT,
  BROX_TAG_ARRAY_READ,
  BROX_TAG_ARRAY_WRITE,
  BROX_TAG_ARRAY_CONST,
  BROX_TAG_FP_EQ,
  BROX_TAG_FP_LT,
  BROX_TAG_FP_LE,
  BROX_TAG_FP_NEG,
  BROX_TAG_FP_ADD,
  BROX_TAG_FP_SUB,
  BROX_TAG_FP_MUL,
  BROX_TAG_FP_DIV,
  BROX_TAG_FP_SQRT,
  BROX_TAG_FP_ABS,
  BROX_TAG_FP_MIN,
  BROX_TAG_FP_MAX,
  BROX_TAG_FP_CAST,
  BROX_TAG_FP_ROUND_TO_INT,
  BROX_TAG_FP_FROM_SBV,
  BROX_TAG_FP_FROM_UBV,
  BROX_TAG_FP_TO_BV,
  BROX_TAG_FP_AS_IEEEBV,
  BROX_TAG_FP_ISNAN,
  BROX_TAG_FP_ISINF,
  BROX_TAG_FP_ISZERO,
  BROX_TAG_FP_ISSUBNORMAL,
  BROX_TAG_FP_ISNORMAL,
  BROX_TAG_FP_ISNEG,
  BROX_TAG_FP_ISPOS,
  BROX_TAG_FP_FROM_IEEEBV,
  BROX_TAG_INT_FROM_UBV,
  BROX_TAG_INT_FROM_SBV,
  BROX_TAG_INT_TO_BV,
  BROX_TAG_PI,
  BROX_TAG_EXP,
  BROX_TAG_SIN,
  BROX_TAG_LOG,
  BROX_TAG_POW,
  BROX_TAG_ASIN,
  BROX_TAG_FORALL,
  BROX_TAG_EXISTS
} brox_symbol_tag;

/* ---- handles, errors, configurations, environments ---- */
void brox_free(void* p);
char* brox_get_version(void);
const char* brox_last_error_message(brox_env env);
brox_config brox_create_config(void);
brox_config brox_create_default_config(const char* logic);
brox_config brox_parse_config(const char* text);
brox_config brox_parse_config_file(FILE* f);
int brox_set_option(brox_config cfg, const char* name, const char* value);
void brox_destroy_config(brox_config cfg);
brox_env brox_create_env(brox_config cfg);
brox_env brox_create_shared_env(brox_config cfg, brox_env sibling);
void brox_destroy_env(brox_env env);
typedef int (*brox_termination_callback)(void* user_data);
int brox_set_termination_test(brox_env env, brox_termination_callback cb, void* user_data);
/* Rebuilds the solver from the asserted formulas and, for an environment
 * with a term manager of its own and no call tracer, frees every term that
 * neither the assertions nor the n terms of `keep` need: handles to freed
 * terms become invalid; so do terms only an environment sharing this term
 * manager holds, which the caller must pass in `keep`. The array stays the
 * caller's. 0, or -1. */
int brox_gc_env(brox_env env, brox_term* keep, size_t n);

/* ---- external SAT engine ----
 * A caller's SAT engine can do the Boolean search of an environment. The
 * engine is a record of ten functions, each called with the record's own
 * address first (the caller keeps its data around the record). Variables
 * and literals are DIMACS integers: the solver's variable v (from 0) is the
 * engine's v + 1, a negated literal is negative; literal arrays end with 0
 * (a trailing 0 may be followed by another). The solver announces every
 * variable (new_var with both flags 1, then set_frozen 1), adds every clause
 * (flag 1: a clause of the problem or a theory lemma; flag 2: added during
 * one of the engine's callbacks), solves with the assumptions (the selector
 * literals of open backtrack points, then the caller's assumptions), reads
 * model_value for every variable after a satisfiable solve, passes theory
 * implied literals with enqueue_assignment, calls remove_clauses_containing
 * with a backtrack point's selector when the point is popped and reset
 * whenever the solver is rebuilt. solve answers 1 sat, 0 unsat (then it
 * stores at the given address a 0-terminated final conflict: a clause of
 * negated assumptions, owned by the engine) or -1 unknown (an error of the
 * solver: "external SAT solver returned unknown"); model_value 1 true, 0
 * false, anything else unassigned; the other functions 0 for success (a
 * nonzero result is the error "error reported by the external SAT solver on
 * NAME"); the results of new_var and add_clause are ignored.
 *
 * During solve the engine reports its search with the callback functions
 * below on the handle it got through set_callback: every decision level it
 * opens, every literal it assigns, every backtrack, each complete
 * propagation without conflict and each complete assignment; and it asks
 * for the reason of a literal it was given by enqueue_assignment. The two
 * checking functions write a status: 0 theory conflict (the array is the
 * conflict clause), -1 propagate again (clauses were added or literals
 * enqueued), 1 nothing to add (after model_found: the model is accepted);
 * for -1 and 1 the array holds only its 0. Arrays handed out belong to the
 * solver and stay valid until the next callback call. Each callback
 * function returns 0, or -1 when an out-parameter is null or the solver
 * failed, and then writes nothing. */
typedef struct brox_dpll_callback {
  void* repr;
} brox_dpll_callback;
typedef struct brox_external_dpll_interface brox_external_dpll_interface;
struct brox_external_dpll_interface {
  int (*new_var)(brox_external_dpll_interface* self, int decision, int frozen);
  int (*set_decision_var)(brox_external_dpll_interface* self, int var, int yes);
  int (*set_frozen)(brox_external_dpll_interface* self, int var, int yes);
  int (*add_clause)(brox_external_dpll_interface* self, const int* clause, int flag1, int flag2);
  int (*solve)(brox_external_dpll_interface* self, const int* assumptions, int** conflict);
  int (*model_value)(brox_external_dpll_interface* self, int var);
  int (*enqueue_assignment)(brox_external_dpll_interface* self, int lit);
  int (*remove_clauses_containing)(brox_external_dpll_interface* self, int var);
  int (*reset)(brox_external_dpll_interface* self);
  int (*set_callback)(brox_external_dpll_interface* self, brox_dpll_callback cb);
};
/* Installs the engine (the record stays the caller's and must outlive the
 * environment); only while nothing is asserted ("can't set external
 * solver, assertion stack is not empty"). 0, or -1. */
int brox_set_external_dpll_engine(brox_env env, brox_external_dpll_interface* engine);
int brox_dpll_callback_notify_assignment(brox_dpll_callback cb, int lit);
int brox_dpll_callback_notify_new_level(brox_dpll_callback cb);
int brox_dpll_callback_notify_backtrack(brox_dpll_callback cb, int level);
int brox_dpll_callback_no_conflict_after_bcp(brox_dpll_callback cb, int* status, int** lits);
int brox_dpll_callback_model_found(brox_dpll_callback cb, int* status, int** lits);
int brox_dpll_callback_ask_theory_reason(brox_dpll_callback cb, int lit, int** lits);

/* ---- types and declarations ---- */
brox_type brox_get_bool_type(brox_env env);
brox_type brox_get_rational_type(brox_env env);
brox_type brox_get_integer_type(brox_env env);
brox_type brox_get_fp_roundingmode_type(brox_env env);
brox_type brox_get_bv_type(brox_env env, size_t width);
brox_type brox_get_array_type(brox_env env, brox_type index, brox_type element);
brox_type brox_get_fp_type(brox_env env, size_t exp_width, size_t mant_width);
brox_type brox_get_simple_type(brox_env env, const char* name);
brox_type brox_get_function_type(brox_env env, brox_type* params, size_t n, brox_type result);
int brox_is_bool_type(brox_env env, brox_type t);
int brox_is_rational_type(brox_env env, brox_type t);
int brox_is_integer_type(brox_env env, brox_type t);
int brox_is_fp_roundingmode_type(brox_env env, brox_type t);
int brox_is_bv_type(brox_env env, brox_type t, size_t* out_width);
int brox_is_array_type(brox_env env, brox_type t, brox_type* out_index, brox_type* out_element);
int brox_is_fp_type(brox_env env, brox_type t, size_t* out_exp_width, size_t* out_mant_width);
int brox_type_equals(brox_type a, brox_type b);
char* brox_type_repr(brox_type t);
brox_decl brox_declare_function(brox_env env, const char* name, brox_type t);
brox_decl brox_find_decl(brox_env env, const char* name);
brox_decl brox_term_get_decl(brox_term t);
size_t brox_decl_id(brox_decl d);
int brox_decl_get_tag(brox_env env, brox_decl d);
brox_type brox_decl_get_return_type(brox_decl d);
size_t brox_decl_get_arity(brox_decl d);
brox_type brox_decl_get_arg_type(brox_decl d, size_t index);
char* brox_decl_get_name(brox_decl d);
char* brox_decl_repr(brox_decl d);

/* ---- term constructors ---- */
brox_term brox_make_true(brox_env env);
brox_term brox_make_false(brox_env env);
brox_term brox_make_not(brox_env env, brox_term t);
brox_term brox_make_and(brox_env env, brox_term a, brox_term b);
brox_term brox_make_or(brox_env env, brox_term a, brox_term b);
brox_term brox_make_iff(brox_env env, brox_term a, brox_term b);
brox_term brox_make_equal(brox_env env, brox_term a, brox_term b);
brox_term brox_make_eq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_term_ite(brox_env env, brox_term c, brox_term t, brox_term e);
brox_term brox_make_leq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_plus(brox_env env, brox_term a, brox_term b);
brox_term brox_make_times(brox_env env, brox_term a, brox_term b);
brox_term brox_make_divide(brox_env env, brox_term a, brox_term b);
brox_term brox_make_floor(brox_env env, brox_term t);
brox_term brox_make_int_modular_congruence(brox_env env, mpz_t modulus, brox_term a, brox_term b);
brox_term brox_make_pi(brox_env env);
brox_term brox_make_exp(brox_env env, brox_term t);
brox_term brox_make_sin(brox_env env, brox_term t);
brox_term brox_make_log(brox_env env, brox_term t);
brox_term brox_make_asin(brox_env env, brox_term t);
brox_term brox_make_pow(brox_env env, brox_term base, brox_term exponent);
brox_term brox_make_number(brox_env env, const char* text);
brox_term brox_make_int_number(brox_env env, int value);
brox_term brox_make_mpq_number(brox_env env, mpq_t value);
brox_term brox_make_array_read(brox_env env, brox_term arr, brox_term index);
brox_term brox_make_array_write(brox_env env, brox_term arr, brox_term index, brox_term value);
brox_term brox_make_array_const(brox_env env, brox_type array_type, brox_term value);
brox_term brox_make_constant(brox_env env, brox_decl d);
brox_term brox_make_uf(brox_env env, brox_decl d, brox_term* args);
brox_term brox_make_term(brox_env env, brox_decl d, brox_term* args);
brox_term brox_make_bv_number(brox_env env, const char* text, size_t width, size_t base);
brox_term brox_make_bv_int_number(brox_env env, int value, size_t width);
brox_term brox_make_bv_mpz_number(brox_env env, mpz_t value, size_t width);
brox_term brox_make_bv_concat(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_extract(brox_env env, size_t msb, size_t lsb, brox_term t);
brox_term brox_make_bv_not(brox_env env, brox_term t);
brox_term brox_make_bv_neg(brox_env env, brox_term t);
brox_term brox_make_bv_and(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_or(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_xor(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_plus(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_minus(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_times(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_udiv(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_urem(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_sdiv(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_srem(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_lshl(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_lshr(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_ashr(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_ult(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_uleq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_slt(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_sleq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_comp(brox_env env, brox_term a, brox_term b);
brox_term brox_make_bv_rol(brox_env env, size_t amount, brox_term t);
brox_term brox_make_bv_ror(brox_env env, size_t amount, brox_term t);
brox_term brox_make_bv_zext(brox_env env, size_t amount, brox_term t);
brox_term brox_make_bv_sext(brox_env env, size_t amount, brox_term t);
/* Floating point: widths are the exponent width, then the significand
 * width; rm is a rounding-mode term. */
brox_term brox_make_fp_roundingmode_nearest_even(brox_env env);
brox_term brox_make_fp_roundingmode_zero(brox_env env);
brox_term brox_make_fp_roundingmode_plus_inf(brox_env env);
brox_term brox_make_fp_roundingmode_minus_inf(brox_env env);
brox_term brox_make_fp_equal(brox_env env, brox_term a, brox_term b);
brox_term brox_make_fp_lt(brox_env env, brox_term a, brox_term b);
brox_term brox_make_fp_leq(brox_env env, brox_term a, brox_term b);
brox_term brox_make_fp_min(brox_env env, brox_term a, brox_term b);
brox_term brox_make_fp_max(brox_env env, brox_term a, brox_term b);
brox_term brox_make_fp_neg(brox_env env, brox_term t);
brox_term brox_make_fp_abs(brox_env env, brox_term t);
brox_term brox_make_fp_plus(brox_env env, brox_term rm, brox_term a, brox_term b);
brox_term brox_make_fp_minus(brox_env env, brox_term rm, brox_term a, brox_term b);
brox_term brox_make_fp_times(brox_env env, brox_term rm, brox_term a, brox_term b);
brox_term brox_make_fp_div(brox_env env, brox_term rm, brox_term a, brox_term b);
brox_term brox_make_fp_sqrt(brox_env env, brox_term rm, brox_term t);
brox_term brox_make_fp_round_to_int(brox_env env, brox_term rm, brox_term t);
brox_term brox_make_fp_cast(brox_env env, size_t exp_width, size_t mant_width, brox_term rm,
                            brox_term t);
brox_term brox_make_fp_to_bv(brox_env env, size_t width, brox_term rm, brox_term t);
brox_term brox_make_fp_from_sbv(brox_env env, size_t exp_width, size_t mant_width, brox_term rm,
                                brox_term t);
brox_term brox_make_fp_from_ubv(brox_env env, size_t exp_width, size_t mant_width, brox_term rm,
                                brox_term t);
brox_term brox_make_fp_as_ieeebv(brox_env env, brox_term t);
brox_term brox_make_fp_from_ieeebv(brox_env env, size_t exp_width, size_t mant_width, brox_term t);
brox_term brox_make_fp_isnan(brox_env env, brox_term t);
brox_term brox_make_fp_isinf(brox_env env, brox_term t);
brox_term brox_make_fp_iszero(brox_env env, brox_term t);
brox_term brox_make_fp_issubnormal(brox_env env, brox_term t);
brox_term brox_make_fp_isnormal(brox_env env, brox_term t);
brox_term brox_make_fp_isneg(brox_env env, brox_term t);
brox_term brox_make_fp_ispos(brox_env env, brox_term t);
brox_term brox_make_fp_plus_inf(brox_env env, size_t exp_width, size_t mant_width);
brox_term brox_make_fp_minus_inf(brox_env env, size_t exp_width, size_t mant_width);
brox_term brox_make_fp_nan(brox_env env, size_t exp_width, size_t mant_width);
/* The text is a numeral as for brox_make_number, rounded into the format. */
brox_term brox_make_fp_rat_number(brox_env env, const char* text, size_t exp_width,
                                  size_t mant_width, brox_term rm);
/* The text is the IEEE bit pattern written as a decimal integer. */
brox_term brox_make_fp_bits_number(brox_env env, const char* text, size_t exp_width,
                                   size_t mant_width);

brox_term brox_make_int_to_bv(brox_env env, size_t width, brox_term t);
brox_term brox_make_int_from_ubv(brox_env env, brox_term t);
brox_term brox_make_int_from_sbv(brox_env env, brox_term t);
brox_term brox_make_variable(brox_env env, const char* name, brox_type t);
brox_term brox_make_forall(brox_env env, brox_term var, brox_term body);
brox_term brox_make_exists(brox_env env, brox_term var, brox_term body);
brox_term brox_existentially_quantify(brox_env env, brox_term f, brox_term* constants, size_t n);
brox_term brox_make_copy_from(brox_env env, brox_term t, brox_env source);

/* ---- backtracking, solving and models ---- */
int brox_push_backtrack_point(brox_env env);
int brox_pop_backtrack_point(brox_env env);
size_t brox_num_backtrack_points(brox_env env);
int brox_reset_env(brox_env env);
int brox_assert_formula(brox_env env, brox_term formula);
int brox_add_preferred_for_branching(brox_env env, brox_term constant, int value);
int brox_clear_preferred_for_branching(brox_env env);
brox_result brox_solve(brox_env env);
brox_result brox_solve_with_assumptions(brox_env env, brox_term* lits, size_t n);
brox_term* brox_get_asserted_formulas(brox_env env, size_t* out_n);
brox_term brox_get_model_value(brox_env env, brox_term t);
/* The search's statistics, one "name value" line each; release with
 * brox_free. Null on failure. */
char* brox_get_search_stats(brox_env env);
/* ---- SMT-LIB text ----
 * Readers build in the environment's term manager; what a text declares
 * stays there. On failure readers return the error term, text writers null,
 * file writers -1 (brox_to_smtlib1_file: 1), with the message recorded; a
 * failed write or flush of the file is such a failure. Texts and arrays
 * returned belong to the caller (brox_free, each string and each array);
 * after a failed list reader no output may be read or released. Files are
 * neither rewound nor closed. */
/* The term of SMT-LIB 2 term text over the environment's declarations
 * (several terms: their conjunction; none: true). */
brox_term brox_from_string(brox_env env, const char* text);
/* The benchmark's formula conjoined with its assumptions. */
brox_term brox_from_smtlib1(brox_env env, const char* text);
brox_term brox_from_smtlib1_file(brox_env env, FILE* file);
/* The conjunction of the script's assertions (the one assertion itself,
 * true for none). */
brox_term brox_from_smtlib2(brox_env env, const char* text);
brox_term brox_from_smtlib2_file(brox_env env, FILE* file);
/* The formula as a whole SMT-LIB 1 benchmark or SMT-LIB 2 script (header,
 * declarations, the assertion). brox_to_smtlib2 has no logic line and binds
 * shared subterms with let; _ext takes the logic (null: none) and, when
 * use_defines is nonzero, defines every application with define-fun. */
char* brox_to_smtlib1(brox_env env, brox_term formula);
int brox_to_smtlib1_file(brox_env env, brox_term formula, FILE* file);
char* brox_to_smtlib2(brox_env env, brox_term formula);
char* brox_to_smtlib2_ext(brox_env env, brox_term formula, const char* logic, int use_defines);
int brox_to_smtlib2_file(brox_env env, brox_term formula, FILE* file);
int brox_to_smtlib2_ext_file(brox_env env, brox_term formula, const char* logic, int use_defines,
                             FILE* file);
/* The term alone as one expression. */
char* brox_to_smtlib2_term(brox_env env, brox_term t);
/* Named lists: name i with term i; read back, one entry per :named
 * annotation that introduced a name, in reading order. */
int brox_named_list_from_smtlib2(brox_env env, const char* text, size_t* out_n, char*** out_names,
                                 brox_term** out_terms);
int brox_named_list_from_smtlib2_file(brox_env env, FILE* file, size_t* out_n, char*** out_names,
                                      brox_term** out_terms);
char* brox_named_list_to_smtlib2(brox_env env, size_t n, char** names, brox_term* terms);
int brox_named_list_to_smtlib2_file(brox_env env, size_t n, char** names, brox_term* terms,
                                    FILE* file);
/* Annotated lists: term i with the pair (annotations[2i], the keyword
 * without its colon, and annotations[2i+1], the value); read back, one entry
 * per annotation, by increasing term id and in the script's order within a
 * term. */
int brox_annotated_list_from_smtlib2(brox_env env, const char* text, size_t* out_n,
                                     char*** out_annotations, brox_term** out_terms);
int brox_annotated_list_from_smtlib2_file(brox_env env, FILE* file, size_t* out_n,
                                          char*** out_annotations, brox_term** out_terms);
char* brox_annotated_list_to_smtlib2(brox_env env, size_t n, char** annotations, brox_term* terms);
int brox_annotated_list_to_smtlib2_file(brox_env env, size_t n, char** annotations,
                                        brox_term* terms, FILE* file);
/* The formula after top-level propagation, the n protected terms never
 * substituted away; the assertions are not touched. */
brox_term brox_simplify(brox_env env, brox_term formula, brox_term* protected_terms, size_t n);
/* Walks the (term, value) pairs of the environment's current model; valid
 * until the environment drops that model. Release with
 * brox_destroy_model_iterator. */
brox_model_iterator brox_create_model_iterator(brox_env env);
int brox_model_iterator_has_next(brox_model_iterator it);
/* 0 and the next pair, or -1 (exhausted or failed; outputs untouched, no
 * message). */
int brox_model_iterator_next(brox_model_iterator it, brox_term* out_term, brox_term* out_value);
void brox_destroy_model_iterator(brox_model_iterator it);
/* Called once per model of brox_all_sat with the model's literals (an
 * important atom or its negation) and their number; nonzero asks for more. */
typedef int (*brox_all_sat_model_callback)(brox_term* model, int n, void* user_data);
/* Hands every assignment of the n important Boolean constants (of every
 * Boolean atom when n is 0) that extends to a model to the callback. The
 * number of models, or -2 when the enumeration ended on a model it cannot
 * block; -1 on failure, also when the callback stopped the enumeration
 * ("AllSat hook returned false, aborting"). The environment then answers
 * unsat until the current backtrack point is popped. An external SAT engine
 * cannot enumerate: with one installed the call fails ("allsat is not
 * compatible with external SAT solvers"). */
int brox_all_sat(brox_env env, brox_term* important, size_t n, brox_all_sat_model_callback cb,
                 void* user_data);
/* Called once per model of brox_solve_diversify with an iterator over the
 * model's pairs, valid only during the call (never destroy it); nonzero asks
 * for more. */
typedef int (*brox_diversify_model_callback)(brox_model_iterator* model, void* user_data);
/* Models that differ pairwise on the n terms, each handed to the callback;
 * the formulas excluding them stay asserted. Needs model generation. The
 * number of models handed over (counting the one the callback declined), or
 * -1 on failure. */
int brox_solve_diversify(brox_env env, brox_term* terms, size_t n, brox_diversify_model_callback cb,
                         void* user_data);

/* ---- unsat cores, assumptions and theory lemmas after an unsat check ----
 * Arrays (at least one byte, the count in *out_n) belong to the caller
 * (brox_free); null with the message on failure, e.g. "unsat core
 * generation not enabled". A failed core computation fails again on the
 * next call; it never gives an empty core. */
brox_term* brox_get_unsat_core(brox_env env, size_t* out_n);
/* Called with the clauses (DIMACS literals, each clause ended by 0), one
 * group number per clause (a formula's number from 1, 0 for a theory
 * lemma) and their count; it overwrites the groups with those of its core
 * and sets the count. Nonzero, a count above the given one or a number of
 * no formula's group fails the core ("failure in computing unsat core with
 * external extractor"). */
typedef int (*brox_unsat_core_extractor)(int* clauses, int* groups, size_t* size, void* user_data);
brox_term* brox_get_unsat_core_ext(brox_env env, size_t* out_n, brox_unsat_core_extractor cb,
                                   void* user_data);
/* The assumption literals of the last unsat check under assumptions that the
 * refutation needed. */
brox_term* brox_get_unsat_assumptions(brox_env env, size_t* out_n);
/* The stored theory lemmas ("dpll.store_tlemmas") as disjunctions. */
brox_term* brox_get_theory_lemmas(brox_env env, size_t* out_n);

/* ---- interpolation (an environment created with "interpolation" on) ----
 * Every assertion belongs to the group current when it is made. */
/* A new group's id (0 or more), or -1. */
int brox_create_itp_group(brox_env env);
/* Makes the group current; 0, or -1 for an id that names no group. */
int brox_set_itp_group(brox_env env, int group);
/* After an unsat check: an interpolant of the assertions of the n listed
 * groups against all others, a term of the environment's term manager; the
 * error term with the message on failure. The array stays the caller's. */
brox_term brox_get_interpolant(brox_env env, int* groups_of_a, size_t n);

/* ---- proofs (an environment created with "proof_generation" on) ----
 * The refutation of the last unsat check as a tree of nodes: a leaf holds a
 * term, an inner node a rule name ("res-chain", "clause-hyp", "theory-lemma",
 * "euf-trans", ...) and its children; a sub-proof shared by several nodes
 * is one node. The manager owns every node it hands out. */
typedef struct brox_proof_manager {
  void* repr;
} brox_proof_manager;
typedef struct brox_proof {
  void* repr;
} brox_proof;
#define BROX_ERROR_PROOF_MANAGER(m) ((m).repr == NULL)
#define BROX_ERROR_PROOF(p) ((p).repr == NULL)

/* Null, with the last error message left as it was, when the last search
 * left no refutation. */
brox_proof_manager brox_get_proof_manager(brox_env env);
/* Frees the manager and every node it made; null is ignored. */
void brox_destroy_proof_manager(brox_proof_manager pm);
/* The root, made on the first call; null when the proof cannot be
 * exported. */
brox_proof brox_get_proof(brox_proof_manager pm);
size_t brox_proof_id(brox_proof p);
int brox_proof_is_term(brox_proof p);
/* The leaf's term; the error term for an inner node. */
brox_term brox_proof_get_term(brox_proof p);
/* The rule name of an inner node; null for a leaf. */
const char* brox_proof_get_name(brox_proof p);
/* The number of children; 0 for a leaf. */
size_t brox_proof_get_arity(brox_proof p);
/* Null for a leaf or an index at or past the arity. */
brox_proof brox_proof_get_child(brox_proof p, size_t i);

/* A reference to the environment's current model; null with "no model
 * available" when it has none. */
brox_model brox_get_model(brox_env env);
/* Drops one reference; the last one destroys the model. */
void brox_destroy_model(brox_model model);
/* The model's value of a term; the error term (no message) on failure. */
brox_term brox_model_eval(brox_model model, brox_term t);
/* An iterator over the model's pairs; the error iterator on failure. */
brox_model_iterator brox_model_create_iterator(brox_model model);

/* ---- term inspection ----
 * Structure functions and recognizers cannot fail and record nothing; the
 * recognizers answer 1 or 0 from the term's head declaration alone. */
size_t brox_term_id(brox_term t);
size_t brox_term_arity(brox_term t);
/* The error term when index is not below the arity. */
brox_term brox_term_get_arg(brox_term t, size_t index);
brox_type brox_term_get_type(brox_term t);
/* Fresh text of the term (release with brox_free); numbers as decimal
 * integers or fractions, bit-vector numerals as value_width. Null on
 * failure. */
char* brox_term_repr(brox_term t);
int brox_term_is_true(brox_env env, brox_term t);
int brox_term_is_false(brox_env env, brox_term t);
int brox_term_is_and(brox_env env, brox_term t);
int brox_term_is_or(brox_env env, brox_term t);
int brox_term_is_not(brox_env env, brox_term t);
int brox_term_is_iff(brox_env env, brox_term t);
int brox_term_is_divide(brox_env env, brox_term t);
int brox_term_is_floor(brox_env env, brox_term t);
int brox_term_is_pi(brox_env env, brox_term t);
int brox_term_is_exp(brox_env env, brox_term t);
int brox_term_is_sin(brox_env env, brox_term t);
int brox_term_is_log(brox_env env, brox_term t);
int brox_term_is_pow(brox_env env, brox_term t);
int brox_term_is_asin(brox_env env, brox_term t);
/* Real or integer versions alike. */
int brox_term_is_leq(brox_env env, brox_term t);
int brox_term_is_plus(brox_env env, brox_term t);
int brox_term_is_times(brox_env env, brox_term t);
/* Rational, integer, bit-vector and floating-point numerals. */
int brox_term_is_number(brox_env env, brox_term t);
int brox_term_is_equal(brox_env env, brox_term t);
/* A user-declared 0-ary symbol. */
int brox_term_is_constant(brox_env env, brox_term t);
int brox_term_is_boolean_constant(brox_env env, brox_term t);
/* A Boolean term headed by none of and, or, not, iff, true, false. */
int brox_term_is_atom(brox_env env, brox_term t);
int brox_term_is_uf(brox_env env, brox_term t);
int brox_term_is_term_ite(brox_env env, brox_term t);
int brox_term_is_variable(brox_env env, brox_term t);
int brox_term_is_quantifier(brox_env env, brox_term t);
int brox_term_is_forall(brox_env env, brox_term t);
int brox_term_is_exists(brox_env env, brox_term t);
int brox_term_is_array_read(brox_env env, brox_term t);
int brox_term_is_array_write(brox_env env, brox_term t);
int brox_term_is_array_const(brox_env env, brox_term t);
int brox_term_is_bv_concat(brox_env env, brox_term t);
int brox_term_is_bv_not(brox_env env, brox_term t);
int brox_term_is_bv_and(brox_env env, brox_term t);
int brox_term_is_bv_or(brox_env env, brox_term t);
int brox_term_is_bv_xor(brox_env env, brox_term t);
int brox_term_is_bv_neg(brox_env env, brox_term t);
int brox_term_is_bv_plus(brox_env env, brox_term t);
int brox_term_is_bv_minus(brox_env env, brox_term t);
int brox_term_is_bv_times(brox_env env, brox_term t);
int brox_term_is_bv_udiv(brox_env env, brox_term t);
int brox_term_is_bv_urem(brox_env env, brox_term t);
int brox_term_is_bv_sdiv(brox_env env, brox_term t);
int brox_term_is_bv_srem(brox_env env, brox_term t);
int brox_term_is_bv_ult(brox_env env, brox_term t);
int brox_term_is_bv_uleq(brox_env env, brox_term t);
int brox_term_is_bv_slt(brox_env env, brox_term t);
int brox_term_is_bv_sleq(brox_env env, brox_term t);
int brox_term_is_bv_lshl(brox_env env, brox_term t);
int brox_term_is_bv_lshr(brox_env env, brox_term t);
int brox_term_is_bv_ashr(brox_env env, brox_term t);
int brox_term_is_bv_comp(brox_env env, brox_term t);
/* The indices or the amount go to the out-arguments that are not null. */
int brox_term_is_bv_extract(brox_env env, brox_term t, size_t* out_msb, size_t* out_lsb);
int brox_term_is_bv_zext(brox_env env, brox_term t, size_t* out_amount);
int brox_term_is_bv_sext(brox_env env, brox_term t, size_t* out_amount);
int brox_term_is_bv_rol(brox_env env, brox_term t, size_t* out_amount);
int brox_term_is_bv_ror(brox_env env, brox_term t, size_t* out_amount);
int brox_term_is_fp_roundingmode_nearest_even(brox_env env, brox_term t);
int brox_term_is_fp_roundingmode_zero(brox_env env, brox_term t);
int brox_term_is_fp_roundingmode_plus_inf(brox_env env, brox_term t);
int brox_term_is_fp_roundingmode_minus_inf(brox_env env, brox_term t);
int brox_term_is_fp_equal(brox_env env, brox_term t);
int brox_term_is_fp_lt(brox_env env, brox_term t);
int brox_term_is_fp_leq(brox_env env, brox_term t);
int brox_term_is_fp_neg(brox_env env, brox_term t);
int brox_term_is_fp_plus(brox_env env, brox_term t);
int brox_term_is_fp_minus(brox_env env, brox_term t);
int brox_term_is_fp_times(brox_env env, brox_term t);
int brox_term_is_fp_div(brox_env env, brox_term t);
int brox_term_is_fp_sqrt(brox_env env, brox_term t);
int brox_term_is_fp_abs(brox_env env, brox_term t);
int brox_term_is_fp_min(brox_env env, brox_term t);
int brox_term_is_fp_max(brox_env env, brox_term t);
int brox_term_is_fp_round_to_int(brox_env env, brox_term t);
int brox_term_is_fp_cast(brox_env env, brox_term t);
int brox_term_is_fp_to_bv(brox_env env, brox_term t);
int brox_term_is_fp_from_sbv(brox_env env, brox_term t);
int brox_term_is_fp_from_ubv(brox_env env, brox_term t);
int brox_term_is_fp_as_ieeebv(brox_env env, brox_term t);
int brox_term_is_fp_from_ieeebv(brox_env env, brox_term t);
int brox_term_is_fp_isnan(brox_env env, brox_term t);
int brox_term_is_fp_isinf(brox_env env, brox_term t);
int brox_term_is_fp_iszero(brox_env env, brox_term t);
int brox_term_is_fp_issubnormal(brox_env env, brox_term t);
int brox_term_is_fp_isnormal(brox_env env, brox_term t);
int brox_term_is_fp_isneg(brox_env env, brox_term t);
int brox_term_is_fp_ispos(brox_env env, brox_term t);
int brox_term_is_int_to_bv(brox_env env, brox_term t);
int brox_term_is_int_from_ubv(brox_env env, brox_term t);
int brox_term_is_int_from_sbv(brox_env env, brox_term t);
/* 1 with the modulus written to the initialised out-argument (when not
 * null), 0, or -1 with the message recorded. */
int brox_term_is_int_modular_congruence(brox_env env, brox_term t, mpz_t out_modulus);
/* 0 with the numeral's value in the initialised out-argument (a
 * bit-vector's unsigned value, a float's bit pattern), or -1 without a
 * message when t is no numeral. */
int brox_term_to_number(brox_env env, brox_term t, mpq_t out_value);

#define BROX_VISIT_PROCESS 0
#define BROX_VISIT_SKIP 1
#define BROX_VISIT_ABORT 2
/* Called before (preorder 1) and after (0) a term's arguments; the status
 * before decides whether they are visited; any status other than process
 * and skip stops the whole visit. */
typedef int (*brox_visit_term_callback)(brox_env env, brox_term t, int preorder, void* user_data);
/* Offers each distinct subterm once, depth first, the last argument first;
 * without recursion. The callback may itself visit or substitute on env.
 * 0, also after an abort; -1 with the message recorded. */
int brox_visit_term(brox_env env, brox_term t, brox_visit_term_callback cb, void* user_data);
/* Replaces every occurrence of from[i] by to[i] in one pass (a term given
 * twice: the later pair wins; replacements are not rewritten). The arrays
 * stay the caller's. The error term, with the message, when a replacement's
 * type does not fit. */
brox_term brox_apply_substitution(brox_env env, brox_term t, size_t n, brox_term* from,
                                  brox_term* to);

/* ---- quantifier elimination, simplification, descriptors, subprocesses ----
 * Terms and arrays stay the caller's; results belong to env's terms.
 * Algorithm 0: model enumeration with Fourier-Motzkin projection (integer
 * variables go to virtual term substitution, since the projection is exact
 * over the rationals only); 1: virtual term substitution. */
typedef struct {
  int toplevel_propagation;         /* nonzero: on */
  int boolean_simplifications;      /* nonzero: on */
  int remove_redundant_constraints; /* nonzero: on */
} brox_exist_elim_options;
/* A quantifier-free formula equivalent to "exists vars. f"; the error term
 * with the message on failure, and without touching the last message for an
 * algorithm other than 0 and 1. The environment's assertions take no part. */
brox_term brox_exist_elim(brox_env env, brox_term f, brox_term* vars, size_t n_vars, int algorithm,
                          brox_exist_elim_options options);
/* A formula true in the model (model_terms[i] has value model_values[i])
 * and implying "exists vars. f"; errors "variable X not in model" and
 * "bad model for formula". */
brox_term brox_exist_elim_model(brox_env env, brox_term f, brox_term* vars, size_t n_vars,
                                brox_term* model_terms, brox_term* model_values, size_t model_size);
/* Equivalent formulas: simplified through an and-inverter graph; in negation
 * normal form; with redundant linear constraints removed. Error term with
 * the message on failure. */
brox_term brox_aig_simplify(brox_env env, brox_term f);
brox_term brox_to_nnf(brox_env env, brox_term f);
brox_term brox_lra_simplify(brox_env env, brox_term f);
/* fdopen, fileno and close: the stream and descriptor become the caller's;
 * null or -1 on failure, with no message. */
FILE* brox_open_fd(int fd, const char* mode);
int brox_get_fd(FILE* f);
int brox_close_fd(int fd);
/* Runs the program at path (no PATH search) with argv (null-terminated, the
 * program's name first) and envp (null: the parent's environment), with
 * pipes to its standard input (flag 1), from its output (2) and error (4).
 * cb gets the parent's ends (-1 when not requested), owns and closes them.
 * Returns cb's result when it is not 0, else the child's exit status (127
 * when the program could not start); -1 when a pipe or the fork fails. */
typedef int (*brox_subprocess_communicate)(int in_fd, int out_fd, int err_fd, void* user_data);
int brox_subprocess_popen(const char* path, char* const* argv, brox_subprocess_communicate cb,
                          void* user_data, int flags, char* const* envp);

/* ---- TCC environments: incremental consistency of theory literals ----
 * A TCC environment shares the terms of `env`, which must outlive it. The
 * functions return -1 on error without a message (the handle keeps none);
 * the int arguments of create and check are accepted and not used. check
 * and solve answer 1 consistent, 0 not, and on 0 write the blamed
 * assumption's term (or the null term) to *culprit. get_value answers 1
 * true, 0 false, -1 no value. */
brox_tcc_env brox_create_tcc_env(brox_env env, int flags);
void brox_destroy_tcc_env(brox_tcc_env tcc);
int brox_tcc_add_constraint(brox_tcc_env tcc, brox_term t);
int brox_tcc_assert_formula(brox_tcc_env tcc, brox_term formula);
int brox_tcc_assume(brox_tcc_env tcc, brox_term t, int polarity);
int brox_tcc_undo(brox_tcc_env tcc, brox_term t);
int brox_tcc_undo_all(brox_tcc_env tcc);
int brox_tcc_check(brox_tcc_env tcc, int flags, brox_term* culprit);
int brox_tcc_get_value(brox_tcc_env tcc, brox_term t);
int brox_tcc_solve(brox_tcc_env tcc, brox_term* culprit);

#ifdef __cplusplus
}
#endif

#endif
