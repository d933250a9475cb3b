#include "tabri/core/quendle/enc/brox_compat.h"

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"

namespace {

// The environment's pending tracing file name (not owned).
constexpr const char* kTracingFilename = "brox_pending_tracing_filename";

brox_term num(brox_env env, const char* text) {
  return brox_make_number(env, text);
}

}  // namespace

brox_term brox_make_ite(brox_env env, brox_term c, brox_term t, brox_term e) {
  if (BROX_ERROR_TERM(c) || BROX_ERROR_TERM(t) || BROX_ERROR_TERM(e)) return brox_term{nullptr};
  brox_type bool_type = brox_get_bool_type(env);
  // The type of t is that of its declaration's result for constants and
  // applications alike.
  brox_decl d = brox_term_get_decl(t);
  if (!BROX_ERROR_DECL(d) && brox_type_equals(brox_decl_get_return_type(d), bool_type)) {
    return brox_make_and(env, brox_make_or(env, brox_make_not(env, c), t), brox_make_or(env, c, e));
  }
  return brox_make_term_ite(env, c, t, e);
}

brox_term brox_make_xor(brox_env env, brox_term a, brox_term b) {
  return brox_make_not(env, brox_make_iff(env, a, b));
}
brox_term brox_make_implies(brox_env env, brox_term a, brox_term b) {
  return brox_make_or(env, brox_make_not(env, a), b);
}
brox_term brox_make_minus(brox_env env, brox_term a, brox_term b) {
  return brox_make_plus(env, a, brox_make_times(env, num(env, "-1"), b));
}
brox_term brox_make_negate(brox_env env, brox_term a) {
  return brox_make_times(env, num(env, "-1"), a);
}
brox_term brox_make_lt(brox_env env, brox_term a, brox_term b) {
  return brox_make_not(env, brox_make_leq(env, b, a));
}
brox_term brox_make_gt(brox_env env, brox_term a, brox_term b) {
  return brox_make_not(env, brox_make_leq(env, a, b));
}
brox_term brox_make_geq(brox_env env, brox_term a, brox_term b) {
  return brox_make_leq(env, b, a);
}
brox_term brox_make_bv_sgt(brox_env env, brox_term a, brox_term b) {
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
  return brox_make_negate(env, brox_make_floor(env, brox_make_negate(env, a)));
}

brox_term brox_make_int_divide(brox_env env, brox_term a, brox_term b) {
  brox_term d = brox_make_divide(env, a, b);
  brox_term pa = brox_make_leq(env, num(env, "0"), a);
  brox_term pb = brox_make_leq(env, num(env, "0"), b);
  brox_term same_sign =
      brox_make_or(env, brox_make_and(env, pa, pb),
                   brox_make_and(env, brox_make_not(env, pa), brox_make_not(env, pb)));
  return brox_make_ite(env, same_sign, brox_make_floor(env, d),
                       brox_make_negate(env, brox_make_floor(env, brox_make_negate(env, d))));
}

brox_term brox_make_cos(brox_env env, brox_term a) {
  brox_term half_pi = brox_make_divide(env, brox_make_pi(env), num(env, "2"));
  return brox_make_sin(env, brox_make_minus(env, half_pi, a));
}
brox_term brox_make_tan(brox_env env, brox_term a) {
  return brox_make_divide(env, brox_make_sin(env, a), brox_make_cos(env, a));
}
brox_term brox_make_acos(brox_env env, brox_term a) {
  brox_term half_pi = brox_make_times(env, num(env, "1/2"), brox_make_pi(env));
  return brox_make_minus(env, half_pi, brox_make_asin(env, a));
}
brox_term brox_make_atan(brox_env env, brox_term a) {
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

WordNumber_ptr brox_term_repr_bv(KorvuEnv_ptr kenv, const char* text) {
  const std::string repr = text;
  const size_t bar = repr.find('_');
  if (bar == std::string::npos) {
    ErrorMgr_internal_error(node_env_error_mgr(kenv), "%s:%d:%s: Error in buffer writing", __FILE__,
                            __LINE__, __func__);
  }
  const std::string literal = "0d" + repr.substr(bar + 1) + "_" + repr.substr(0, bar);
  return WordNumberMgr_parsed_string_to_word_number(
      WORD_NUMBER_MGR(KorvuEnv_get_value(kenv, ENV_WORD_NUMBER_MGR)), literal.c_str(), nullptr);
}

void brox_print_last_error(FILE* out, brox_env env) {
  const char* msg = brox_last_error_message(env);
  fprintf(out, "Quendle error: %s\n", msg == nullptr ? "" : msg);
}

void brox_set_tracing_filename(KorvuEnv_ptr kenv, const char* name) {
  KorvuEnv_set_or_replace_value(kenv, kTracingFilename, const_cast<char*>(name));
}
const char* brox_get_tracing_filename(KorvuEnv_ptr kenv) {
  return static_cast<const char*>(KorvuEnv_get_value(kenv, kTracingFilename));
}
