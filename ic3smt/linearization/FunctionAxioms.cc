/*
 * Turns comparisons, lines and intervals into solver terms through a few term manager operations.
 * Strict and reversed comparisons go through make_leq, and implication through make_or and
 * make_not. Tangents and secants both end in slope_line_formula over the argument of the
 * application they are given. The calls only build terms and assert nothing.
 */
#include "ic3smt/linearization/FunctionAxioms.h"

#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* FunctionAxioms::make_leq(const Term_* a, const Term_* b) {
  return term_manager->make_leq(a, b);
}

const Term_* FunctionAxioms::make_lt(const Term_* a, const Term_* b) {
  // Relies on the order being total: a < b is ¬(b ≤ a).
  return make_not(make_leq(b, a));
}

const Term_* FunctionAxioms::make_gt(const Term_* a, const Term_* b) {
  return make_not(make_leq(a, b));
}

const Term_* FunctionAxioms::make_geq(const Term_* a, const Term_* b) {
  return make_leq(b, a);
}

const Term_* FunctionAxioms::make_num(const QNumber& q) {
  return term_manager->make_number(q);
}

const Term_* FunctionAxioms::make_eq(const Term_* a, const Term_* b) {
  // Only the sort of a is looked at, so both operands must have the same one.
  if (a->get_symbol()->get_output_type() == term_manager->bool_type) {
    return term_manager->make_iff(a, b);
  }
  return term_manager->make_equal(a, b);
}

const Term_* FunctionAxioms::make_impl(const Term_* a, const Term_* b) {
  return make_or(make_not(a), b);
}

const Term_* FunctionAxioms::make_abs(const Term_* t) {
  const Term_* negated = make_times(-1, t);
  return term_manager->make_term_ite(make_leq(make_num(0), t), t, negated);
}

const Term_* FunctionAxioms::slope_line_formula(const Term_* t, const QNumber& m,
                                                const QNumber& c) {
  const Term_* offset = make_num(c);
  return make_plus(make_times(m, t), offset);
}

const Term_* FunctionAxioms::make_tangent(const Term_* t, const QNumber& x0, const QNumber& y0,
                                          const QNumber& m) {
  // Through (1, 2) with slope 3 the offset is 2 − 3·1 = −1, giving 3x − 1.
  return slope_line_formula(t->get_child(0), m, y0 - m * x0);
}

const Term_* FunctionAxioms::make_secant(const Term_* t, const QNumber& a, const QNumber& fa,
                                         const QNumber& b, const QNumber& fb) {
  // The division is why a and b must differ. Points (0, 1) and (2, 9) give slope 4 and offset 1,
  // in either order.
  const QNumber s = (fb - fa) / (b - a);
  return slope_line_formula(t->get_child(0), s, fa - s * a);
}

const Term_* FunctionAxioms::fun_app(const Term_* x) {
  return term_manager->make_term(symbol, {x});
}

const Term_* FunctionAxioms::fun_app(const Term_* x, const Term_* y) {
  return term_manager->make_term(symbol, {x, y});
}

const Term_* FunctionAxioms::make_and(std::initializer_list<const Term_*> terms) {
  // An empty list yields null, not true, so callers must pass at least one term.
  const Term_* r = nullptr;
  for (const Term_* t : terms) r = r == nullptr ? t : term_manager->make_and(r, t);
  return r;
}

const Term_* FunctionAxioms::make_or(const Term_* a, const Term_* b) {
  return term_manager->make_or(a, b);
}

const Term_* FunctionAxioms::make_not(const Term_* a) {
  return term_manager->make_not(a);
}

const Term_* FunctionAxioms::make_plus(const Term_* a, const Term_* b) {
  return term_manager->make_plus(a, b);
}

const Term_* FunctionAxioms::make_times(const QNumber& c, const Term_* t) {
  return term_manager->make_times(make_num(c), t);
}

const Term_* FunctionAxioms::secant_interval(const Term_* t, const QNumber& a, const QNumber& b) {
  const Term_* x = t->get_child(0);
  // The points may come in either order: a = 2 and b = 0 give x > 0 ∧ x ≤ 2. Leaving out 0 keeps a
  // strict secant lemma true where the function value is exact and meets the chord.
  const QNumber& lo = a < b ? a : b;
  const QNumber& hi = a < b ? b : a;
  const Term_* zero = make_num(0);
  const Term_* lower = lo.is_zero() ? make_gt(x, zero) : make_leq(make_num(lo), x);
  const Term_* upper = hi.is_zero() ? make_lt(x, zero) : make_leq(x, make_num(hi));
  return make_and({lower, upper});
}

}  // namespace brox::ic3
