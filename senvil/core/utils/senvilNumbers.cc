/*
 * Converts numbers between nodes, numerator and denominator texts and doubles, and rewrites
 * relations so that they no longer contain a division. Number nodes are split into two decimal
 * texts, from which fractions are built without passing through floating point. For relations, one
 * function walks the Boolean structure and hands each comparison to a second, which moves
 * everything to the left side, has a third compute a single numerator and denominator, and keeps
 * the numerator compared with zero. The sign of the denominator decides whether that numerator is
 * negated.
 */
#include "senvil/core/utils/senvilNumbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

constexpr const char* kSource = "senvil/core/utils/senvilNumbers";

// Strings and nodes are both looked up before being made, so the same kind and text give the same
// node. The string stands in the place of the left child, which must therefore not be walked as a
// node.
node_ptr text_leaf(KorvuEnv_ptr env, int kind, const std::string& text) {
  auto* strings = utils_env_string_mgr(env);
  string_ptr s = UStringMgr_find_string(strings, text.c_str());
  return NodeMgr_find_node(node_env_node_mgr(env), kind, reinterpret_cast<node_ptr>(s), nullptr);
}

// Valid just for leaves that carry a string. A NUMBER holds an integer instead, which is why split
// prints that kind.
std::string leaf_text(node_ptr leaf) {
  return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(leaf)));
}

std::string printed(KorvuEnv_ptr env, node_ptr e) {
  auto* printer = node_env_wff_printer(env);
  char* text = sprint_node(printer, e);
  std::string s = text != nullptr ? text : "";
  FREE(text);
  return s;
}

// The exact quotient a decimal text denotes: an optional sign, digits with
// at most one point, and an optional exponent ("1.5e3", "2.5e-04").
void decimal_split(const std::string& text, std::string* num, std::string* den) {
  size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  // The exponent is applied to the count of decimal places further down. The text 2.5e-04 has
  // digits 25 and one place, so 1 + 4 = 5 places and the quotient 25/100000.
  long exponent = e == std::string::npos ? 0 : strtol(text.c_str() + e + 1, nullptr, 10);
  std::string sign;
  std::string digits;
  bool point = false;
  long places = 0;
  for (char c : mantissa) {
    if (c == '-' && digits.empty() && sign.empty()) {
      sign = "-";
      continue;
    }
    if (c == '.') {
      point = true;
      continue;
    }
    // Places are counted before leading zeros are dropped: 0.05 has two places and the digits 5,
    // which gives 5/100.
    if (point) ++places;
    // Leading zeros carry no value.
    if (c == '0' && digits.empty()) continue;
    digits.push_back(c);
  }
  // Without a significant digit the sign is dropped too, so -0.0 becomes 0/1.
  if (digits.empty()) {
    *num = "0";
    *den = "1";
    return;
  }
  places -= exponent;
  // The exponent outweighs the decimals: 1.5e3 leaves 1 - 3 = -2 places, so two zeros are appended
  // and the result is 1500/1. Quotients are not reduced.
  if (places < 0) {
    digits.append(static_cast<size_t>(-places), '0');
    places = 0;
  }
  *num = sign + digits;
  *den = "1" + std::string(static_cast<size_t>(places), '0');
}

void split(KorvuEnv_ptr env, node_ptr n, std::string* num, std::string* den) {
  switch (node_get_type(n)) {
    case NUMBER:
    case NUMBER_REAL:
    case NUMBER_EXP:
      decimal_split(node_get_type(n) == NUMBER ? printed(env, n) : leaf_text(n), num, den);
      return;
    case UMINUS:
      split(env, car(n), num, den);
      // The sign lives in the numerator, so negating adds or removes its minus: -(-3) gives 3
      // again. Zero stays unsigned.
      if (*num != "0") *num = (*num)[0] == '-' ? num->substr(1) : "-" + *num;
      return;
    // The text has the form f'3/4: two characters of prefix, the numerator up to the bar, the
    // denominator after it.
    case NUMBER_FRAC: {
      const std::string text = leaf_text(n);
      const size_t bar = text.find('/');
      *num = text.substr(2, bar - 2);
      *den = text.substr(bar + 1);
      return;
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Unexpected node type %d\n",
                              kSource, __LINE__, __func__, node_get_type(n));
  }
}

char* saved(const std::string& s) {
  return util_strsav(s.c_str());
}

}  // namespace

node_ptr sen_vil_utils_num_frac(ExprMgr_ptr em, const char* num, const char* den) {
  KorvuEnv_ptr env = node_env_of(em);
  // A numerator that begins with 0 is taken as zero whatever the denominator, so others must come
  // without leading zeros, as the splitting above delivers them. Zero thus has a single node.
  if (num[0] == '0') return text_leaf(env, NUMBER_FRAC, "f'0/1");
  const bool num_negative = num[0] == '-';
  const bool den_negative = den[0] == '-';
  const std::string text =
      std::string("f'") + (num + (num_negative ? 1 : 0)) + "/" + (den + (den_negative ? 1 : 0));
  node_ptr frac = text_leaf(env, NUMBER_FRAC, text);
  // The leaf itself is unsigned; a minus is put around it when exactly one of the two texts has
  // one. So -3 over 4 is the negation of f'3/4, and -3 over -4 is f'3/4.
  return num_negative != den_negative ? ExprMgr_unary_minus(em, frac) : frac;
}

// The fraction is exact but not reduced: 0.5 becomes f'5/10, a different node from f'1/2.
node_ptr sen_vil_utils_num_frac_from_node(ExprMgr_ptr em, node_ptr number) {
  std::string num;
  std::string den;
  split(node_env_of(em), number, &num, &den);
  return sen_vil_utils_num_frac(em, num.c_str(), den.c_str());
}

void sen_vil_utils_get_num_den_from_node(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr number,
                                         char** num, char** den) {
  // With an encoder, an expression that normalises to a constant is accepted too; without one, the
  // node must already be a number, possibly under unary minus. Both results are new strings that
  // the caller frees.
  if (enc != nullptr) number = BroxEnc_normalize_expr(enc, number);
  std::string n;
  std::string d;
  split(env, number, &n, &d);
  *num = saved(n);
  *den = saved(d);
}

char* sen_vil_utils_int2str(int value) {
  return saved(std::to_string(value));
}

double sen_vil_utils_node_to_double(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr number) {
  char* num = nullptr;
  char* den = nullptr;
  sen_vil_utils_get_num_den_from_node(env, enc, number, &num, &den);
  // Numerator and denominator are each rounded to a double before dividing, so this result, unlike
  // the texts, may be inexact.
  const double q = strtod(num, nullptr) / strtod(den, nullptr);
  FREE(num);
  FREE(den);
  return q;
}

node_ptr sen_vil_utils_double_to_node(KorvuEnv_ptr env, double value) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  // Values this close to zero become exactly zero, which keeps numerical noise from being taken
  // for a non-zero number.
  if (std::fabs(value) < 1e-10) return sen_vil_utils_num_frac(em, "0", "1");
  char text[64];
  // The format keeps six significant digits: 0.123456789 becomes 0.123457. The sign is left out of
  // the text and added as a unary minus.
  snprintf(text, sizeof text, "%g", std::fabs(value));
  node_ptr real = text_leaf(env, NUMBER_REAL, text);
  return value < 0 ? ExprMgr_unary_minus(em, real) : real;
}

int sen_vil_utils_compare_node_num_zero(BroxEnc_ptr enc, node_ptr expr) {
  KorvuEnv_ptr env = node_env_of(enc);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr zero = sen_vil_utils_num_frac(wff_env_expr_mgr(env), "0", "1");
  // The encoder is asked whether expr = 0 and then whether expr < 0. The final 1 means that
  // neither became TRUE, so it covers undecided expressions as well as positive ones.
  if (node_get_type(BroxEnc_normalize_expr(enc, NodeMgr_find_node(nm, EQUAL, expr, zero))) ==
      TRUE) {
    return 0;
  }
  if (node_get_type(BroxEnc_normalize_expr(enc, NodeMgr_find_node(nm, LT, expr, zero))) == TRUE) {
    return -1;
  }
  return 1;
}

node_ptr sen_vil_utils_divide(ExprMgr_ptr em, node_ptr dividend, node_ptr divisor) {
  return ExprMgr_divide(em, dividend, divisor);
}

namespace {

// A fraction leaf counts as a divisor, while a decimal such as 0.5 does not. The search stops at
// names and other leaves, whose children need not be expressions.
bool has_divisor(node_ptr e) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (kind == DIVIDE || kind == NUMBER_FRAC) return true;
  if (node_is_leaf(e) || kind == ATOM || kind == DOT || kind == BIT) return false;
  return has_divisor(car(e)) || has_divisor(cdr(e));
}

bool is_negative_constant(node_ptr d) {
  switch (node_get_type(d)) {
    case UMINUS: {
      const int kind = node_get_type(car(d));
      // Under a unary minus the child must not be negative itself: -(3) is negative, -(-3) is not.
      if (kind == NUMBER) return node_get_int(car(d)) >= 0;
      return kind == NUMBER_FRAC || kind == NUMBER_REAL;
    }
    case NUMBER:
      return node_get_int(d) < 0;
    case NUMBER_REAL:
      return leaf_text(d)[0] == '-';
    default:
      return false;
  }
}

}  // namespace

node_ptr senvil_utils_normalize_denominator(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr expr,
                                            bool vars_in_den) {
  // Operators without a second operand and the ends of lists bring the recursion here with null.
  if (expr == nullptr) return nullptr;
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  auto* st = compile_env_symb_table(env);
  auto rewrite = [&](node_ptr e) {
    return senvil_utils_normalize_denominator(env, enc, e, vars_in_den);
  };
  const int kind = node_get_type(expr);
  switch (kind) {
    case ATOM:
    case DOT:
    case ARRAY:
    case BIT:
    case TRUE:
    case FALSE:
    case SELF:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case BOOLEAN:
    case SCALAR:
    case TWODOTS:
    case UNSIGNED_WORD:
    case SIGNED_WORD:
    case BIT_SELECTION:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case UWCONST:
    case SWCONST:
    case WRESIZE:
    case WSIZEOF:
    case ARRAY_DEF:
    case CONSTANTS:
    case FAILURE:  // the default of a case expression without one
      return expr;
    case ATTIME:
    case NOT:
    case NEXT:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_TOINT:
    case COUNT:
    case FLOOR:
      // Only the first operand is rewritten; the second, such as the time of ATTIME, is passed on
      // as it is.
      return ExprMgr_resolve(em, st, kind, rewrite(car(expr)), cdr(expr));
    case COLON:
      // The branches of a case expression.
      return NodeMgr_find_node(node_env_node_mgr(env), COLON, rewrite(car(expr)),
                               rewrite(cdr(expr)));
    case MINU:
    case MAXU:
    case CONS:
    case CASE:
    case IFTHENELSE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case NFUNCTION:
      return ExprMgr_resolve(em, st, kind, rewrite(car(expr)), rewrite(cdr(expr)));
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
      // The recursion ends at a comparison, so the arithmetic inside it is never visited by this
      // function. That is why a sum or product met directly is an error below.
      return senvil_utils_normalize_pred_den(env, enc, expr, vars_in_den);
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case UMINUS:
    case NUMBER_FRAC:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Unexpected node type %d\n",
                              kSource, __LINE__, __func__, kind);
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Unknown node type %d\n", kSource,
                              __LINE__, __func__, kind);
  }
}

node_ptr senvil_utils_normalize_pred_den(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr pred,
                                         bool vars_in_den) {
  // A relation without a divisor has nothing to multiply out; relations
  // between Booleans or enumeration values must not become sums.
  if (!has_divisor(car(pred)) && !has_divisor(cdr(pred))) return pred;
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // Example x/2 < y: the left side is x over 2 and -y is y over -1, so the sum is (x * -1 + 2 * y)
  // over 2 * -1. The denominator is negative, so the numerator is negated and the result reads x -
  // 2y < 0.
  node_ptr diff = ExprMgr_plus(em, car(pred), ExprMgr_unary_minus(em, cdr(pred)));
  Pair_ptr parts = senvil_utils_normalize_pred_den_rec(env, diff, vars_in_den);
  auto num = static_cast<node_ptr>(Pair_get_first(parts));
  auto den = static_cast<node_ptr>(Pair_get_second(parts));
  Pair_destroy(parts);
  if (vars_in_den) {
    ErrorMgr_internal_error(errmgr,
                            "%s:%d:%s: Variable in the denominator are not currently handled!\n",
                            kSource, __LINE__, __func__);
  }
  // Normalising folds a product of constants such as 2 * -1 into one number, on which the sign and
  // constant tests rely.
  den = BroxEnc_normalize_expr(enc, den);
  const bool negative = is_negative_constant(den);
  const node_ptr magnitude = node_get_type(den) == UMINUS ? car(den) : den;
  const int kind = node_get_type(magnitude);
  if (kind != NUMBER && kind != NUMBER_FRAC && kind != NUMBER_REAL) {
    // A model may divide by a variable: the user is told which relation.
    ErrorMgr_rpterr_node(errmgr, pred, "Variable in the denominator! ");
  }
  // Multiplying by the positive magnitude of the denominator keeps the direction of the relation,
  // so the operator stays and only a negative sign has to be carried into the numerator.
  return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(pred),
                           negative ? ExprMgr_unary_minus(em, num) : num, ExprMgr_number(em, 0));
}

// Returns a new pair (numerator, denominator) whose quotient is expr; the caller destroys the
// pair. It does not normalise the products itself.
Pair_ptr senvil_utils_normalize_pred_den_rec(KorvuEnv_ptr env, node_ptr expr, bool vars_in_den) {
  if (expr == nullptr) return Pair_create(nullptr, nullptr);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  auto parts = [&](node_ptr e, node_ptr* n, node_ptr* d) {
    Pair_ptr p = senvil_utils_normalize_pred_den_rec(env, e, vars_in_den);
    *n = static_cast<node_ptr>(Pair_get_first(p));
    *d = static_cast<node_ptr>(Pair_get_second(p));
    Pair_destroy(p);
  };
  node_ptr p = nullptr, q = nullptr, r = nullptr, s = nullptr;
  const int kind = node_get_type(expr);
  switch (kind) {
    case ATOM:
    case DOT:
    case ARRAY:
    case ATTIME:
    case TRUE:
    case FALSE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case NFUNCTION:
      // Taken whole, over 1: a divisor inside the arguments of a function, for instance, is not
      // pulled out.
      return Pair_create(expr, ExprMgr_number(em, 1));
    case PLUS:
    case MINUS: {
      parts(car(expr), &p, &q);
      parts(cdr(expr), &r, &s);
      // p/q + r/s = (p * s + q * r) / (q * s), with no search for a common divisor: x/2 + y/3
      // becomes (x * 3 + 2 * y) over 2 * 3.
      node_ptr ps = ExprMgr_times(em, p, s);
      node_ptr qr = ExprMgr_times(em, q, r);
      return Pair_create(kind == PLUS ? ExprMgr_plus(em, ps, qr) : ExprMgr_minus(em, ps, qr),
                         ExprMgr_times(em, q, s));
    }
    case TIMES:
      parts(car(expr), &p, &q);
      parts(cdr(expr), &r, &s);
      return Pair_create(ExprMgr_times(em, p, r), ExprMgr_times(em, q, s));
    case DIVIDE:
      parts(car(expr), &p, &q);
      parts(cdr(expr), &r, &s);
      // Dividing by r/s multiplies by s/r, so the divisor's numerator ends in the denominator.
      return Pair_create(ExprMgr_times(em, p, s), ExprMgr_times(em, q, r));
    case UMINUS:
      parts(car(expr), &p, &q);
      // The minus goes to the denominator, not the numerator. A denominator can thus be negative
      // without any negative divisor in the input, and the caller has to look at its sign.
      return Pair_create(p, ExprMgr_unary_minus(em, q));
    case NUMBER_FRAC: {
      std::string num;
      std::string den;
      split(env, expr, &num, &den);
      // f'3/4 becomes the two numbers 3 and 4, each a NUMBER_REAL leaf, so the fraction no longer
      // appears in the result.
      return Pair_create(text_leaf(env, NUMBER_REAL, num), text_leaf(env, NUMBER_REAL, den));
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Unknown node type %d\n", kSource,
                              __LINE__, __func__, kind);
  }
}
