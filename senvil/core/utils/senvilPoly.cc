/*
 * Does symbolic arithmetic on polynomials in one variable and builds formulas that constrain a
 * polynomial's sign over a step. senvil_poly_normalize turns an expression into the normal form,
 * the operations recurse over its sums down to single monomials, and senvil_poly_to_expr leads
 * back. Evaluation leaves the normal form, so value_at_zero normalises again before the value
 * enters a formula. The formula builders relate a polynomial, its value at 0 and its derivatives
 * to 0; their relations still hold COEF_TIMES nodes until senvil_poly_be_to_expr converts them. No
 * state is kept here between calls.
 */
#include "senvil/core/utils/senvilPoly.h"

#include <algorithm>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/parser/SenvilParser.h"

namespace {

constexpr const char* kPolySource = "senvil/core/utils/senvilPoly";

node_ptr mk(KorvuEnv_ptr env, int kind, node_ptr l, node_ptr r) {
  return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
}

// Zero is a bare NUMBER and no monomial, so an operation that accepts it has to test for it before
// is_monomial rejects it.
bool is_zero(node_ptr p) {
  return node_get_type(p) == NUMBER && node_get_int(p) == 0;
}
bool is_sum(node_ptr p) {
  return node_get_type(p) == PLUS || node_get_type(p) == MINUS;
}
// Kinds are tested from the outside in, so cdr is taken only from a node whose kind is already
// known. The exponent must be a NUMBER because exponent() reads it as an int.
bool is_monomial(node_ptr p) {
  return node_get_type(p) == COEF_TIMES && node_get_type(cdr(p)) == POWER &&
         node_get_type(cdr(cdr(p))) == NUMBER;
}

// Does not return, so code after a failed is_monomial test may read the fields without a further
// check.
[[noreturn]] void not_normalized(KorvuEnv_ptr env) {
  ErrorMgr_internal_error(node_env_error_mgr(env), "Expression is not a normalized polynomial!\n");
}

// This accessor and the two after it read the fields blindly; callers check is_monomial first.
node_ptr coefficient(node_ptr m) {
  return car(m);
}
node_ptr variable(node_ptr m) {
  return car(cdr(m));
}
int exponent(node_ptr m) {
  return node_get_int(cdr(cdr(m)));
}

node_ptr monomial(KorvuEnv_ptr env, node_ptr c, node_ptr x, int k) {
  return mk(env, COEF_TIMES, c, mk(env, POWER, x, ExprMgr_number(wff_env_expr_mgr(env), k)));
}

// A sum rebuilt from its two transformed operands, keeping its sign.
node_ptr combine(KorvuEnv_ptr env, node_ptr sum, node_ptr l, node_ptr r) {
  return node_get_type(sum) == MINUS ? ExprMgr_minus(wff_env_expr_mgr(env), l, r)
                                     : ExprMgr_plus(wff_env_expr_mgr(env), l, r);
}

// c * v * ... * v, k factors v, built from 1 left to right.
node_ptr power_of(KorvuEnv_ptr env, node_ptr c, node_ptr v, int k) {
  // With k = 0 the loop does not run and the result is c times 1, so a constant term needs no case
  // of its own.
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr r = ExprMgr_number(em, 1);
  for (int i = 0; i < k; ++i) r = ExprMgr_times(em, r, v);
  return ExprMgr_times(em, c, r);
}

node_ptr value_at_zero(KorvuEnv_ptr env, node_ptr p) {
  // The variable comes from p, since the evaluated expression has none left to read. For 3*x^2 +
  // 5*x^0 the first term gets factors 0 and the 5 remains, again as a monomial of x^0. A zero p
  // gives a null variable, which is not used because normalising NUMBER 0 returns at once.
  return senvil_poly_normalize(
      env, senvil_poly_evaluate(env, p, ExprMgr_number(wff_env_expr_mgr(env), 0)),
      senvil_poly_get_var(env, p));
}

node_ptr against_zero(KorvuEnv_ptr env, int relation, node_ptr p) {
  // Built with mk, so the relation keeps a polynomial in normal form on its left, the shape
  // senvil_poly_be_to_expr takes apart.
  return mk(env, relation, p, ExprMgr_number(wff_env_expr_mgr(env), 0));
}

}  // namespace

node_ptr senvil_poly_normalize(KorvuEnv_ptr env, node_ptr e, node_ptr x) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  switch (node_get_type(e)) {
    case ATOM:
    case DOT:
      // The variable is recognised by address, so the caller has to pass the very node that occurs
      // in the expression.
      if (e == x) return monomial(env, ExprMgr_number(em, 1), x, 1);
      break;
    case NUMBER:
      if (is_zero(e)) return e;
      break;
    case PLUS:
      return ExprMgr_plus(em, senvil_poly_normalize(env, car(e), x),
                          senvil_poly_normalize(env, cdr(e), x));
    case MINUS:
      // A difference becomes a sum with the right side negated: x - 3 gives 1*x^1 plus -3*x^0.
      return ExprMgr_plus(em, senvil_poly_normalize(env, car(e), x),
                          senvil_poly_negate(env, senvil_poly_normalize(env, cdr(e), x)));
    case UMINUS:
      // Taken as a coefficient, -x would hide a monomial of x.
      return senvil_poly_negate(env, senvil_poly_normalize(env, car(e), x));
    case TIMES:
      return senvil_poly_product(env, senvil_poly_normalize(env, car(e), x),
                                 senvil_poly_normalize(env, cdr(e), x));
    default:
      break;
  }
  // What is left is taken whole as a constant term, so an atom a becomes a*x^0. An x inside
  // another kind of node, such as a quotient, is not looked for and stays in the coefficient.
  return monomial(env, e, x, 0);
}

node_ptr senvil_poly_negate(KorvuEnv_ptr env, node_ptr p) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  if (is_zero(p)) return p;
  if (node_get_type(p) == PLUS) {
    return ExprMgr_plus(em, senvil_poly_negate(env, car(p)), senvil_poly_negate(env, cdr(p)));
  }
  // -(a - b) is b - a, so swapping the operands negates a difference without visiting its terms.
  if (node_get_type(p) == MINUS) return ExprMgr_minus(em, cdr(p), car(p));
  if (!is_monomial(p)) not_normalized(env);
  return mk(env, COEF_TIMES, ExprMgr_unary_minus(em, coefficient(p)), cdr(p));
}

node_ptr senvil_poly_product(KorvuEnv_ptr env, node_ptr p, node_ptr q) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  if (is_zero(p)) return p;
  if (is_zero(q)) return q;
  // Distributes over p first and then over q until two monomials meet. (x + 1) * (x + 2) gives
  // four monomials, and the two of x^1 stay separate.
  if (is_sum(p)) {
    return combine(env, p, senvil_poly_product(env, car(p), q),
                   senvil_poly_product(env, cdr(p), q));
  }
  if (is_sum(q)) {
    return combine(env, q, senvil_poly_product(env, p, car(q)),
                   senvil_poly_product(env, p, cdr(q)));
  }
  if (!is_monomial(p) || !is_monomial(q)) not_normalized(env);
  // The exponents are added as nodes and must fold to a NUMBER, or is_monomial would refuse the
  // product: 2*x^1 times 3*x^2 gives 6*x^3. The variable is read from p alone, so both factors
  // must be polynomials in the same one.
  return mk(env, COEF_TIMES, ExprMgr_times(em, coefficient(p), coefficient(q)),
            mk(env, POWER, variable(p), ExprMgr_plus(em, cdr(cdr(p)), cdr(cdr(q)))));
}

node_ptr senvil_poly_to_expr(KorvuEnv_ptr env, node_ptr p) {
  if (is_zero(p)) return p;
  if (is_sum(p)) {
    return combine(env, p, senvil_poly_to_expr(env, car(p)), senvil_poly_to_expr(env, cdr(p)));
  }
  if (!is_monomial(p)) not_normalized(env);
  return power_of(env, coefficient(p), variable(p), exponent(p));
}

node_ptr senvil_poly_be_to_expr(KorvuEnv_ptr env, node_ptr f) {
  const int kind = node_get_type(f);
  switch (kind) {
    case TRUE:
    case FALSE:
      // What the simplifying constructors folded the formula to.
      return f;
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
      return mk(env, kind, senvil_poly_be_to_expr(env, car(f)),
                senvil_poly_be_to_expr(env, cdr(f)));
    case NOT:
      return ExprMgr_not(wff_env_expr_mgr(env), senvil_poly_be_to_expr(env, car(f)));
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
      // The NUMBER 0 that against_zero puts on the right side passes through senvil_poly_to_expr
      // unchanged.
      return mk(env, kind, senvil_poly_to_expr(env, car(f)), senvil_poly_to_expr(env, cdr(f)));
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Unexpected node type %d\n",
                              kPolySource, __LINE__, __func__, kind);
  }
}

node_ptr senvil_poly_derive(KorvuEnv_ptr env, node_ptr p) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  if (is_zero(p)) return p;
  if (is_sum(p)) {
    return combine(env, p, senvil_poly_derive(env, car(p)), senvil_poly_derive(env, cdr(p)));
  }
  if (!is_monomial(p)) not_normalized(env);
  const int k = exponent(p);
  // A constant term ends here as NUMBER 0, which keeps exponents from going below 0; 4*x^3 goes on
  // to give 12*x^2.
  if (k == 0) return ExprMgr_number(em, 0);
  return monomial(env, ExprMgr_times(em, ExprMgr_number(em, k), coefficient(p)), variable(p),
                  k - 1);
}

namespace {

node_ptr antiderivative(KorvuEnv_ptr env, node_ptr p) {
  // Has no case for zero, which senvil_poly_integrate handles before calling.
  if (is_sum(p)) return combine(env, p, antiderivative(env, car(p)), antiderivative(env, cdr(p)));
  if (!is_monomial(p)) not_normalized(env);
  // The raised exponent is also the divisor, so it is at least 1 for the exponents 0 and up:
  // 12*x^2 becomes (12/3)*x^3.
  const int k = exponent(p) + 1;
  // A real divisor keeps the division rational.
  auto* strings = utils_env_string_mgr(env);
  node_ptr divisor =
      mk(env, NUMBER_REAL,
         reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, std::to_string(k).c_str())),
         nullptr);
  return monomial(env, ExprMgr_divide(wff_env_expr_mgr(env), coefficient(p), divisor), variable(p),
                  k);
}

}  // namespace

// The constant must already be in normal form if the result is to go through other operations
// here; senvil_poly_unit_test normalises x0 for this.
node_ptr senvil_poly_integrate(KorvuEnv_ptr env, node_ptr p, node_ptr constant) {
  if (is_zero(p)) return constant;
  return ExprMgr_plus(wff_env_expr_mgr(env), antiderivative(env, p), constant);
}

// The result is an ordinary expression, so it has to be normalised before another polynomial
// operation can take it.
node_ptr senvil_poly_evaluate(KorvuEnv_ptr env, node_ptr p, node_ptr v) {
  if (is_zero(p)) return p;
  if (is_sum(p)) {
    return combine(env, p, senvil_poly_evaluate(env, car(p), v),
                   senvil_poly_evaluate(env, cdr(p), v));
  }
  if (!is_monomial(p)) not_normalized(env);
  return power_of(env, coefficient(p), v, exponent(p));
}

node_ptr senvil_poly_get_var(KorvuEnv_ptr env, node_ptr p) {
  if (is_zero(p)) return nullptr;
  if (is_sum(p)) {
    // A zero operand has no variable to offer, so the right one is asked; null comes back only if
    // neither has one.
    node_ptr left = senvil_poly_get_var(env, car(p));
    return left != nullptr ? left : senvil_poly_get_var(env, cdr(p));
  }
  if (!is_monomial(p)) not_normalized(env);
  return variable(p);
}

int senvil_poly_get_order(KorvuEnv_ptr env, node_ptr p) {
  // Zero and a nonzero constant both have order 0, which lets the encodings stop on either.
  // Exponents are read as written, so terms that would cancel still count.
  if (is_zero(p)) return 0;
  if (is_sum(p)) {
    return std::max(senvil_poly_get_order(env, car(p)), senvil_poly_get_order(env, cdr(p)));
  }
  if (!is_monomial(p)) not_normalized(env);
  return exponent(p);
}

int senvil_poly_get_max_degree(KorvuEnv_ptr env, node_ptr p) {
  if (is_sum(p)) {
    return std::max(senvil_poly_get_max_degree(env, car(p)),
                    senvil_poly_get_max_degree(env, cdr(p)));
  }
  if (!is_monomial(p)) not_normalized(env);
  return exponent(p);
}

node_ptr senvil_poly_build_lemmas(KorvuEnv_ptr env, node_ptr p) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr p0 = value_at_zero(env, p);
  node_ptr d = senvil_poly_derive(env, p);
  node_ptr d0 = value_at_zero(env, d);
  auto rel = [&](int kind, node_ptr e) { return against_zero(env, kind, e); };
  // When the derivative is negative at an end of the step, p <= 0 carries over from 0 to x, and p
  // >= 0 carries back from x to 0. Looking at one end is enough provided the derivative keeps its
  // sign in between, which the recursive encoding demands beside the lemmas.
  node_ptr decreasing =
      ExprMgr_implies(em, ExprMgr_or(em, rel(LT, d), rel(LT, d0)),
                      ExprMgr_and(em, ExprMgr_implies(em, rel(LE, p0), rel(LE, p)),
                                  ExprMgr_implies(em, rel(GE, p), rel(GE, p0))));
  // The mirror case. For p = x - 3 the derivative is 1; at x = 2 p is -1, so the second
  // implication asks for p at 0 to be <= 0, and it is -3.
  node_ptr increasing =
      ExprMgr_implies(em, ExprMgr_or(em, rel(GT, d), rel(GT, d0)),
                      ExprMgr_and(em, ExprMgr_implies(em, rel(GE, p0), rel(GE, p)),
                                  ExprMgr_implies(em, rel(LE, p), rel(LE, p0))));
  return ExprMgr_and(em, decreasing, increasing);
}

namespace {

// R(p at 0, 0) & R(p, 0), with the lemmas of p on request.
node_ptr both_ends(KorvuEnv_ptr env, node_ptr p, int relation, bool lemmas) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr res = ExprMgr_and(em, against_zero(env, relation, value_at_zero(env, p)),
                             against_zero(env, relation, p));
  return lemmas ? ExprMgr_and(em, res, senvil_poly_build_lemmas(env, p)) : res;
}

}  // namespace

// Each level calls itself for the derivative and for its negation, and each derivative lowers the
// order by one, so degree 3 takes 1 + 2 + 4 = 7 calls.
node_ptr senvil_poly_invariant_encoding(KorvuEnv_ptr env, node_ptr p, int relation, bool lemmas) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr res = both_ends(env, p, relation, lemmas);
  node_ptr d = senvil_poly_derive(env, p);
  // A constant derivative makes p a straight line, so for an inequality such as GE its two ends
  // settle the whole step and the recursion ends.
  if (senvil_poly_get_order(env, d) == 0) return res;
  // The ends alone do not settle a curve: x^2 - 4*x + 3 is 3 at x = 0 and at x = 4 but -1 at x =
  // 2. Its derivative runs from -4 to 4, so neither it nor its negation is >= 0 at both ends, and
  // the formula is false for that step. The step to x = 1 passes through the negated branch, with
  // 4 and 2.
  return ExprMgr_and(
      em, res,
      ExprMgr_or(em, senvil_poly_invariant_encoding(env, d, GE, lemmas),
                 senvil_poly_invariant_encoding(env, senvil_poly_negate(env, d), GE, lemmas)));
}

node_ptr senvil_poly_invariant_linear_encoding(KorvuEnv_ptr env, node_ptr p, int relation,
                                               bool lemmas) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr res = both_ends(env, p, relation, lemmas);
  node_ptr d = senvil_poly_derive(env, p);
  node_ptr d0 = value_at_zero(env, d);
  // Visits the derivatives while they still depend on the variable and extends one conjunction
  // instead of branching: degree 4 takes three rounds, for the orders 3, 2 and 1.
  for (; senvil_poly_get_order(env, d) >= 1; d = senvil_poly_derive(env, d)) {
    node_ptr keeps_sign =
        ExprMgr_or(em, ExprMgr_and(em, against_zero(env, GE, d0), against_zero(env, GE, d)),
                   ExprMgr_and(em, against_zero(env, LE, d0), against_zero(env, LE, d)));
    res = ExprMgr_and(em, res, keeps_sign);
    if (lemmas) res = ExprMgr_and(em, res, senvil_poly_build_lemmas(env, d));
  }
  return res;
}

namespace {

node_ptr read_expr(KorvuEnv_ptr env, const char* text) {
  node_ptr command = nullptr;
  // The text is wrapped as a command for the parser; a parse failure gives null.
  if (SenvilParser_ReadCmdFromString(env, text, "HRELTLWFF ", ";", &command) != 0) return nullptr;
  auto* normalizer = node_env_normalizer(env);
  node_ptr body = car(command);
  // The body may come wrapped in a CONTEXT node, whose right child is the expression itself.
  if (node_get_type(body) == CONTEXT) body = cdr(body);
  return MasterNormalizer_normalize_node(normalizer, body);
}

}  // namespace

void senvil_poly_unit_test(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* printer = node_env_wff_printer(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  auto line = [&](node_ptr e) {
    print_node(printer, err, e);
    fputc('\n', err);
  };
  node_ptr x = read_expr(env, "x");
  node_ptr x0 = senvil_poly_normalize(env, read_expr(env, "x0"), x);
  // Deriving and integrating back restores the terms of x^1 and above, while the constant term is
  // lost and x0 takes its place. The steps are printed for reading and not compared.
  auto run = [&](node_ptr e, bool encode) {
    line(e);
    node_ptr p = senvil_poly_normalize(env, e, x);
    line(p);
    node_ptr d = senvil_poly_derive(env, p);
    line(d);
    node_ptr i = senvil_poly_integrate(env, d, x0);
    line(i);
    node_ptr back = senvil_poly_to_expr(env, i);
    line(back);
    if (encode) line(senvil_poly_invariant_encoding(env, p, GE, true));
    return back;
  };
  fputs("TEST 1\n", err);
  node_ptr last = run(read_expr(env, "x*x*x + 2 * x + (a * a) * (x * b)"), true);
  fputs("TEST 2\n", err);
  run(ExprMgr_divide(wff_env_expr_mgr(env), ExprMgr_number(wff_env_expr_mgr(env), 0), last), false);
}
