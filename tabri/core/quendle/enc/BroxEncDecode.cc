// Decoding of solver terms into model expressions.
//
// The flat interface gives a term's declaration but not its arguments, so
// only leaves decode today: truth values, numbers, bit-vector constants
// and the encoder's timed variables. Any other term is reported as
// unsupported (an internal error naming it), never guessed at.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/quendleOpt.h"

namespace {

enum class Mode { timed, optimized };

ExprMgr_ptr exprs_of(const BroxEnc_ptr self) {
  return static_cast<ExprMgr_ptr>(KorvuEnv_get_value(brox_enc_env(self), ENV_EXPR_MANAGER));
}

node_ptr text_leaf(const BroxEnc_ptr self, int kind, const std::string& text) {
  KorvuEnv_ptr env = brox_enc_env(self);
  auto* strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
  return NodeMgr_find_node(
      node_env_node_mgr(env), kind,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())), nullptr);
}

std::string decl_name(brox_decl d) {
  char* text = brox_decl_get_name(d);
  std::string res = text == nullptr ? "" : text;
  brox_free(text);
  return res;
}

node_ptr integer_number(const BroxEnc_ptr self, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  // Values the model's 32-bit numbers cannot hold become exact reals.
  if (errno != 0 || *end != '\0' || v < -2147483647LL || v > 2147483646LL) {
    return text_leaf(self, NUMBER_REAL, text + ".0");
  }
  return ExprMgr_number(exprs_of(self), static_cast<int>(v));
}

node_ptr rational_number(const BroxEnc_ptr self, const std::string& text) {
  ExprMgr_ptr exprs = exprs_of(self);
  const bool negative = !text.empty() && text[0] == '-';
  const std::string magnitude = negative ? text.substr(1) : text;
  node_ptr value;
  if (opt_brox_dump_frac_as_float(node_env_options(brox_enc_env(self)))) {
    const size_t bar = magnitude.find('/');
    double q = strtod(magnitude.substr(0, bar).c_str(), nullptr);
    if (bar != std::string::npos) q /= strtod(magnitude.substr(bar + 1).c_str(), nullptr);
    char buf[128];
    snprintf(buf, sizeof buf, "%.10f", q);
    value = text_leaf(self, NUMBER_REAL, buf);
  } else {
    value = text_leaf(self, NUMBER_FRAC,
                      "f'" + magnitude + (magnitude.find('/') == std::string::npos ? "/1" : ""));
  }
  return negative ? ExprMgr_unary_minus(exprs, value) : value;
}

node_ptr bv_number(const BroxEnc_ptr self, const std::string& text, bool is_signed) {
  KorvuEnv_ptr env = brox_enc_env(self);
  WordNumber_ptr w = brox_term_repr_bv(env, text.c_str());
  if (w == nullptr) brox_enc_internal_error(self, "failed conversion from term: %s", text.c_str());
  node_ptr n = NodeMgr_find_node(node_env_node_mgr(env),
                                 is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                                 reinterpret_cast<node_ptr>(w), nullptr);
  auto* normalizer = static_cast<MasterNormalizer_ptr>(KorvuEnv_get_value(env, ENV_NORMALIZER));
  return MasterNormalizer_normalize_node(normalizer, n);
}

node_ptr decode(BroxEnc_ptr self, brox_term term, bool is_signed, Mode mode) {
  // The mode is part of the key: a variable at time 1 reads ATTIME(v, 1) in
  // one mode and next(v) in the other, and neither may answer for both.
  const BroxTransKey key{static_cast<node_ptr>(term.repr), mode == Mode::timed ? 0 : 1, is_signed};
  auto hit = self->term_expr_cache.find(key);
  if (hit != self->term_expr_cache.end()) return hit->second;

  brox_env env = self->solver_env;
  ExprMgr_ptr exprs = exprs_of(self);
  brox_decl d = brox_term_get_decl(term);
  const int tag = brox_decl_get_tag(env, d);
  node_ptr res = nullptr;
  node_ptr var = nullptr;
  int time = -1;
  BroxEnc_timed_var_from_term(self, term, &var, &time);
  if (tag == BROX_TAG_TRUE) {
    res = ExprMgr_true(exprs);
  } else if (tag == BROX_TAG_FALSE) {
    res = ExprMgr_false(exprs);
  } else if (var != nullptr) {
    if (mode == Mode::timed) {
      res = ExprMgr_attime(exprs, var, time, brox_enc_st(self));
    } else if (time == 0 || time == 1) {
      res = time == 0 ? var : ExprMgr_next(exprs, var, brox_enc_st(self));
    } else {
      char* text =
          sprint_node(MASTER_PRINTER(KorvuEnv_get_value(brox_enc_env(self), ENV_WFF_PRINTER)), var);
      const std::string name = text == nullptr ? "" : text;
      MMfree(text);
      brox_enc_internal_error(self,
                              "%s:%d:%s: Invalid time variable (%s)\nFound %d, expected 0 or 1",
                              __FILE__, __LINE__, __func__, name.c_str(), time);
    }
  } else if (tag == 0 && brox_decl_get_arity(d) == 0) {
    // A numeral's declaration is named by its text; any other constant is
    // one the encoder never declared (say, read from a file).
    const std::string text = decl_name(d);
    brox_type type = brox_decl_get_return_type(d);
    size_t width = 0;
    const bool numeral = !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
    if (numeral && brox_is_integer_type(env, type) == 1) {
      res = integer_number(self, text);
    } else if (numeral && brox_is_rational_type(env, type) == 1) {
      res = rational_number(self, text);
    } else if (numeral && brox_is_bv_type(env, type, &width) == 1) {
      res = bv_number(self, text, is_signed);
    } else if (numeral && brox_is_bool_type(env, type) == 1) {
      brox_enc_internal_error(self, "unexpected boolean constant");
    } else {
      brox_enc_internal_error(self, "BroxEnc: the solver constant '%s' is no variable of the model",
                              text.c_str());
    }
  } else {
    brox_enc_internal_error(self, "%s:%d:%s unsupported term (%s)\nThe TAG for the term is: %d\n",
                            __FILE__, __LINE__, __func__, decl_name(d).c_str(), tag);
  }
  self->term_expr_cache.emplace(key, res);
  return res;
}

node_ptr logged(BroxEnc_ptr self, node_ptr res) {
  KorvuEnv_ptr env = brox_enc_env(self);
  if (opt_verbose_level_ge(node_env_options(env), 6)) {
    Logger_nlog(node_env_logger(env), MASTER_PRINTER(KorvuEnv_get_value(env, ENV_WFF_PRINTER)),
                "\nFormula from term \n%N\n", res);
  }
  return res;
}

}  // namespace

node_ptr BroxEnc_term_to_timed_expr(BroxEnc_ptr self, brox_term term) {
  return BroxEnc_term_to_timed_expr_with_sign(self, term, false);
}

node_ptr BroxEnc_term_to_timed_expr_with_sign(BroxEnc_ptr self, brox_term term, bool is_signed) {
  return logged(self, decode(self, term, is_signed, Mode::timed));
}

node_ptr BroxEnc_term_to_untimed_expr(BroxEnc_ptr self, brox_term term) {
  node_ptr timed = decode(self, term, false, Mode::timed);
  return logged(self, ExprMgr_untimed(exprs_of(self), brox_enc_st(self), timed));
}

node_ptr BroxEnc_term_to_untimed_expr_optimized(BroxEnc_ptr self, brox_term term) {
  return BroxEnc_term_to_untimed_expr_with_sign_optimized(self, term, false);
}

node_ptr BroxEnc_term_to_untimed_expr_with_sign_optimized(BroxEnc_ptr self, brox_term term,
                                                          bool is_signed) {
  return logged(self, decode(self, term, is_signed, Mode::optimized));
}
