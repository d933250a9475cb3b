/*
 * Rewrites connectives, comparisons, arithmetic and trigonometry into a small set of solver
 * primitives, and adds helpers for declarations, unsat cores, lemmas, printing and word constants.
 * Builders nest calls without testing the intermediate terms, which relies on an error term
 * passing through each outer builder. Several build on one another: integer division uses the
 * if-then-else and negation defined here, and the cosine uses subtraction. The pending tracing
 * file name is kept in the KorvuEnv, not in a variable of this code.
 */
#include "tabri/core/quendle/enc/brox_compat.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"

namespace {

// The environment's pending tracing file name (not owned).
constexpr const char* kTracingFilename = "brox_pending_tracing_filename";

brox_term num(brox_env env, const char* text) {
  return brox_make_number(env, text);
}

}  // namespace

brox_term brox_make_ite(brox_env env, brox_term c, brox_term t, brox_term e) {
  // Tested up front because the type check below reads the declaration of t before a builder has
  // seen the operands.
  if (BROX_ERROR_TERM(c) || BROX_ERROR_TERM(t) || BROX_ERROR_TERM(e)) return brox_term{nullptr};
  brox_type bool_type = brox_get_bool_type(env);
  // The type of t is that of its declaration's result for constants and
  // applications alike.
  brox_decl d = brox_term_get_decl(t);
  // Only t is examined, so both branches must have the same type. In the Boolean form a true c
  // makes the second disjunction true and leaves t; a false c makes the first one true and leaves
  // e.
  if (!BROX_ERROR_DECL(d) && brox_type_equals(brox_decl_get_return_type(d), bool_type)) {
    return brox_make_and(env, brox_make_or(env, brox_make_not(env, c), t), brox_make_or(env, c, e));
  }
  return brox_make_term_ite(env, c, t, e);
}

brox_term brox_make_xor(brox_env env, brox_term a, brox_term b) {
  // Equivalence holds when both sides agree, so its negation holds exactly when a and b differ.
  return brox_make_not(env, brox_make_iff(env, a, b));
}
brox_term brox_make_implies(brox_env env, brox_term a, brox_term b) {
  return brox_make_or(env, brox_make_not(env, a), b);
}
brox_term brox_make_minus(brox_env env, brox_term a, brox_term b) {
  // Subtraction is addition of the negated operand: 5 - 3 becomes 5 + (-1 * 3) = 2.
  return brox_make_plus(env, a, brox_make_times(env, num(env, "-1"), b));
}
brox_term brox_make_negate(brox_env env, brox_term a) {
  return brox_make_times(env, num(env, "-1"), a);
}
brox_term brox_make_lt(brox_env env, brox_term a, brox_term b) {
  // Strict order comes from the total order: a < b is the negation of b <= a. For a = b = 2, 2 <=
  // 2 holds, so the result is false.
  return brox_make_not(env, brox_make_leq(env, b, a));
}
brox_term brox_make_gt(brox_env env, brox_term a, brox_term b) {
  return brox_make_not(env, brox_make_leq(env, a, b));
}
brox_term brox_make_geq(brox_env env, brox_term a, brox_term b) {
  return brox_make_leq(env, b, a);
}
brox_term brox_make_bv_sgt(brox_env env, brox_term a, brox_term b) {
  // The greater-than forms only swap operands, so the signed or unsigned reading is that of the
  // primitive called.
  return brox_make_bv_slt(env, b, a);
}
brox_term brox_make_bv_ugt(brox_env env, brox_term a, brox_term b) {
  return brox_make_bv_ult(env, b, a);
}
brox_term brox_make_bv_sgeq(brox_env env, brox_term a, brox_term b) {
  return brox_make_bv_sleq(env, b, a);
}
brox_term brox_make_bv_ugeq(brox_env env, brox_term a, brox_term b) {
  return brox_make_bv_uleq(env, b, a);
}
brox_term brox_make_bv_lsl(brox_env env, brox_term a, brox_term b) {
  return brox_make_bv_lshl(env, a, b);
}
brox_term brox_make_bv_lsr(brox_env env, brox_term a, brox_term b) {
  return brox_make_bv_lshr(env, a, b);
}
brox_term brox_make_bv_asr(brox_env env, brox_term a, brox_term b) {
  return brox_make_bv_ashr(env, a, b);
}

brox_term brox_make_ceil(brox_env env, brox_term a) {
  // The ceiling is the mirrored floor: for 5/2, floor(-5/2) = -3, and negating that gives 3.
  return brox_make_negate(env, brox_make_floor(env, brox_make_negate(env, a)));
}

brox_term brox_make_int_divide(brox_env env, brox_term a, brox_term b) {
  brox_term d = brox_make_divide(env, a, b);
  brox_term pa = brox_make_leq(env, num(env, "0"), a);
  brox_term pb = brox_make_leq(env, num(env, "0"), b);
  // Zero counts as non-negative. For 0 / -2 the signs therefore differ and the second branch is
  // taken, which still gives 0.
  brox_term same_sign =
      brox_make_or(env, brox_make_and(env, pa, pb),
                   brox_make_and(env, brox_make_not(env, pa), brox_make_not(env, pb)));
  // With equal signs the quotient is not negative and floor already rounds toward zero. Otherwise
  // the ceiling does, written as -floor(-d): for -9 / 2, d = -4.5, floor(4.5) = 4 and the result
  // is -4, where a plain floor would give -5.
  return brox_make_ite(env, same_sign, brox_make_floor(env, d),
                       brox_make_negate(env, brox_make_floor(env, brox_make_negate(env, d))));
}

brox_term brox_make_cos(brox_env env, brox_term a) {
  brox_term half_pi = brox_make_divide(env, brox_make_pi(env), num(env, "2"));
  // Uses cos(a) = sin(pi/2 - a); a = 0 gives sin(pi/2) = 1.
  return brox_make_sin(env, brox_make_minus(env, half_pi, a));
}
brox_term brox_make_tan(brox_env env, brox_term a) {
  return brox_make_divide(env, brox_make_sin(env, a), brox_make_cos(env, a));
}
brox_term brox_make_acos(brox_env env, brox_term a) {
  brox_term half_pi = brox_make_times(env, num(env, "1/2"), brox_make_pi(env));
  // Uses acos(a) = pi/2 - asin(a); a = 1 gives pi/2 - pi/2 = 0.
  return brox_make_minus(env, half_pi, brox_make_asin(env, a));
}
brox_term brox_make_atan(brox_env env, brox_term a) {
  // Uses atan(a) = asin(a / sqrt(1 + a * a)). The root is at least 1 for real a, so the division
  // below never has a zero divisor; a = 1 gives asin(1 / sqrt(2)) = pi/4.
  brox_term root = brox_make_pow(
      env, brox_make_plus(env, num(env, "1"), brox_make_times(env, a, a)), num(env, "1/2"));
  return brox_make_asin(env, brox_make_divide(env, a, root));
}
brox_term brox_make_sqrt(brox_env env, brox_term a) {
  return brox_make_pow(env, a, num(env, "1/2"));
}

brox_decl brox_declare_variable(brox_env env, const char* name, brox_type type) {
  return brox_declare_function(env, name, type);
}

brox_decl brox_declare_uif(brox_env env, const char* name, brox_type result, size_t n,
                           brox_type* params) {
  brox_type fun = brox_get_function_type(env, params, n, result);
  if (BROX_ERROR_TYPE(fun)) return brox_decl{nullptr};
  return brox_declare_function(env, name, fun);
}

brox_term brox_make_uif(brox_env env, brox_decl decl, brox_term* args) {
  return brox_make_uf(env, decl, args);
}

brox_term brox_replace_args(brox_env env, brox_term t, brox_term* args) {
  return brox_make_term(env, brox_term_get_decl(t), args);
}

char* brox_term_get_name(brox_env, brox_term t) {
  brox_decl d = brox_term_get_decl(t);
  return BROX_ERROR_DECL(d) ? nullptr : brox_decl_get_name(d);
}

int brox_term_is_boolean_var(brox_env env, brox_term t) {
  return BROX_ERROR_TERM(t) ? 0 : brox_term_is_boolean_constant(env, t);
}

brox_term brox_get_unsat_core_term(brox_env env) {
  size_t n = 0;
  brox_term* core = brox_get_unsat_core(env, &n);
  if (core == nullptr) return brox_term{nullptr};
  brox_term res = brox_make_true(env);
  for (size_t i = 0; i < n; ++i) res = brox_make_and(env, res, core[i]);
  brox_free(core);
  return res;
}

long brox_retrieve_theory_lemmas(brox_env env, brox_term** out) {
  size_t n = 0;
  brox_term* lemmas = brox_get_theory_lemmas(env, &n);
  *out = lemmas;
  // The out parameter is written in both cases, so a result of -1 comes with a null array.
  return lemmas == nullptr ? -1 : static_cast<long>(n);
}

namespace {

// Appends the infix text of t; false at the first operator it cannot print.
bool pretty(brox_env env, brox_term t, std::string& out) {
  // Writes open, the operands joined by sep, then close. With "(" and ") & (" the operands x and y
  // come out as (x) & (y). When an operand fails, out keeps the partial text, which the caller
  // must drop.
  auto args = [&](const char* open, const char* sep, const char* close) {
    out += open;
    const size_t n = brox_term_arity(t);
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) out += sep;
      if (!pretty(env, brox_term_get_arg(t, i), out)) return false;
    }
    out += close;
    return true;
  };
  // Takes over a text allocated by the solver: appends it and frees it. Null counts as a failure.
  auto owned = [&](char* text) {
    if (text == nullptr) return false;
    out += text;
    brox_free(text);
    return true;
  };
  if (BROX_ERROR_TERM(t)) return false;
  if (brox_term_is_and(env, t)) return args("(", ") & (", ")");
  if (brox_term_is_or(env, t)) return args("(", ") | (", ")");
  if (brox_term_is_not(env, t)) return args("!(", "", ")");
  if (brox_term_is_iff(env, t)) return args("(", ") <-> (", ")");
  // The comma operator appends the text first and then yields true as the result.
  if (brox_term_is_true(env, t)) return out += "TRUE", true;
  if (brox_term_is_false(env, t)) return out += "FALSE", true;
  if (brox_term_is_equal(env, t)) return args("", " = ", "");
  if (brox_term_is_leq(env, t)) return args("", " <= ", "");
  if (brox_term_is_plus(env, t)) return args("", " + ", "");
  if (brox_term_is_times(env, t)) return args("", " * ", "");
  if (brox_term_is_number(env, t)) return owned(brox_term_repr(t));
  if (brox_term_is_constant(env, t)) return owned(brox_decl_get_name(brox_term_get_decl(t)));
  if (brox_term_is_uf(env, t)) {
    // The name must be written before the arguments; a missing name stops the && before they are
    // printed.
    return owned(brox_decl_get_name(brox_term_get_decl(t))) && args("(", ", ", ")");
  }
  if (brox_term_is_term_ite(env, t)) return args("ITE(", ", ", ")");
  return false;
}

}  // namespace

char* brox_term_pretty_repr(brox_env env, brox_term t) {
  std::string text;
  if (!pretty(env, t, text)) return nullptr;
  // The string dies on return, so its text is copied with the closing zero byte. A failed
  // allocation also gives null.
  char* res = static_cast<char*>(std::malloc(text.size() + 1));
  if (res != nullptr) std::memcpy(res, text.c_str(), text.size() + 1);
  return res;
}

WordNumber_ptr brox_term_repr_bv(KorvuEnv_ptr kenv, const char* text) {
  const std::string repr = text;
  const size_t bar = repr.find('_');
  if (bar == std::string::npos) {
    ErrorMgr_internal_error(node_env_error_mgr(kenv), "%s:%d:%s: Error in buffer writing", __FILE__,
                            __LINE__, __func__);
  }
  // The word parser wants the width before the value, so the two halves swap places: "5_8" has its
  // bar at index 1 and becomes "0d8_5".
  const std::string literal = "0d" + repr.substr(bar + 1) + "_" + repr.substr(0, bar);
  return WordNumberMgr_parsed_string_to_word_number(utils_env_word_number_mgr(kenv),
                                                    literal.c_str(), nullptr);
}

void brox_print_last_error(FILE* out, brox_env env) {
  // A silenced stream is null: the reason goes nowhere, as the rest does.
  if (out == nullptr) return;
  // A null message is printed as empty text, since passing null to %s is undefined.
  const char* msg = brox_last_error_message(env);
  fprintf(out, "Quendle error: %s\n", msg == nullptr ? "" : msg);
}

void brox_set_tracing_filename(KorvuEnv_ptr kenv, const char* name) {
  // The cast only fits the environment's non-const value type; the getter hands the pointer back
  // as const.
  KorvuEnv_set_or_replace_value(kenv, kTracingFilename, const_cast<char*>(name));
}
const char* brox_get_tracing_filename(KorvuEnv_ptr kenv) {
  return static_cast<const char*>(KorvuEnv_get_value(kenv, kTracingFilename));
}
