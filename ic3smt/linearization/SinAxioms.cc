/*
 * Turns facts about the sine into lemma terms over an application p, its argument and the symbolic
 * pi, and returns them for the caller to assert. What make_initial_axioms yields is true at every
 * argument, but several other lemmas hold only for an argument in [-pi, pi), the range
 * make_shift_invariant imposes on the twin q while equating q with p. In that period the sine is
 * convex below zero and concave above, which fixes the direction of the tangent and secant lemmas.
 */
#include "ic3smt/linearization/SinAxioms.h"

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* SinAxioms::pi() {
  return term_manager->make_constant(pi_symbol);
}

const Term_* SinAxioms::pi_times(const QNumber& c) {
  const Term_* factor = make_num(c);
  return term_manager->make_times(pi(), factor);
}

LemmaVector SinAxioms::make_initial_axioms(const Term_* p) {
  LemmaVector out;
  const Term_* zero = make_num(0);
  if (add_bound) {
    out.push_back(make_leq(p, make_num(1)));
    out.push_back(make_leq(make_num(-1), p));
  }
  if (add_zero) out.push_back(make_eq(fun_app(zero), zero));
  return out;
}

// Here p must be an application whose argument stays in [-pi, pi). At x = 3*pi/2, for instance,
// the phase lemma would demand a positive sine where the true one is -1.
LemmaVector SinAxioms::make_shift_initial_axioms(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* zero = make_num(0);
  const Term_* neg_pi = make_times(-1, pi());
  LemmaVector out;
  if (add_symmetry) out.push_back(make_eq(p, make_times(-1, fun_app(make_times(-1, x)))));
  if (add_phase) {
    const Term_* p_positive = make_gt(p, zero);
    out.push_back(make_eq(make_gt(x, zero), p_positive));
    const Term_* p_negative = make_lt(p, zero);
    out.push_back(make_eq(make_and({make_gt(x, neg_pi), make_lt(x, zero)}), p_negative));
  }
  if (add_zero) {
    const Term_* below_x = make_gt(x, p);
    out.push_back(make_eq(make_gt(x, zero), below_x));
    const Term_* above_x = make_gt(p, x);
    out.push_back(make_eq(make_lt(x, zero), above_x));
  }
  // Both lines have slope -1 and meet the sine at its zeros pi and -pi. The first bound is
  // unconditional because x stays below pi; the second is an equivalence because x may equal -pi,
  // where p and the line are both 0.
  if (add_pi) {
    const Term_* neg_x = make_times(-1, x);
    out.push_back(make_lt(p, make_plus(neg_x, pi())));
    const Term_* above_line = make_gt(p, make_plus(neg_x, neg_pi));
    out.push_back(make_eq(make_gt(x, neg_pi), above_line));
  }
  if (add_significant_values) {
    const auto either = [&](const QNumber& a, const QNumber& b) {
      const Term_* at_b = make_eq(x, pi_times(b));
      return make_or(make_eq(x, pi_times(a)), at_b);
    };
    // Each value of p and the points where sin takes it, the points made
    // first.
    const auto takes = [&](const QNumber& value, const Term_* at) {
      return make_eq(make_eq(p, make_num(value)), at);
    };
    // The period includes -pi but not pi, so 0 is taken at two points.
    const Term_* at_minus_pi = make_eq(x, neg_pi);
    out.push_back(takes(0, make_or(make_eq(x, zero), at_minus_pi)));
    out.push_back(takes(1, make_eq(x, pi_times(QNumber(1, 2)))));
    out.push_back(takes(-1, make_eq(x, make_times(-1, pi_times(QNumber(1, 2))))));
    out.push_back(takes(QNumber(1, 2), either(QNumber(1, 6), QNumber(5, 6))));
    out.push_back(takes(QNumber(-1, 2), either(QNumber(-1, 6), QNumber(-5, 6))));
  }
  return out;
}

// Equal sines alone would not fix s: for y = pi/6, s = 5*pi/6 fits too. The last implication rules
// that out when y already lies in the base period.
LemmaVector SinAxioms::make_shift_invariant(const Term_* p, const Term_* q) {
  const Term_* y = p->get_child(0);
  const Term_* s = q->get_child(0);
  const Term_* neg_pi = make_times(-1, pi());
  LemmaVector out{make_leq(neg_pi, s), make_lt(s, pi()), make_eq(p, q)};
  const Term_* unshifted = make_eq(y, s);
  out.push_back(make_impl(make_and({make_lt(y, pi()), make_leq(neg_pi, y)}), unshifted));
  return out;
}

// Moves y back by k whole periods: with k = 1, pi <= y < 3*pi gives s = y - 2*pi.
LemmaVector SinAxioms::make_shift_lemma(const Term_* p, const Term_* q, const QNumber& k) {
  const Term_* y = p->get_child(0);
  const Term_* s = q->get_child(0);
  const QNumber k2 = k * 2;
  const Term_* in_period =
      make_and({make_leq(make_times(k2 - 1, pi()), y), make_lt(y, make_times(k2 + 1, pi()))});
  return {make_impl(in_period, make_eq(s, make_plus(y, make_times(k2.neg(), pi()))))};
}

LemmaVector SinAxioms::make_monotone_lemma(const Term_* p1, const Term_* p2, int zone) {
  const Term_* x1 = p1->get_child(0);
  const Term_* x2 = p2->get_child(0);
  const QNumber half(1, 2);
  switch (zone) {
    case -1: {
      const Term_* falling = make_lt(p2, p1);
      return {make_impl(make_and({make_leq(pi_times(-1), x1), make_lt(x1, x2),
                                  make_leq(x2, pi_times(half.neg()))}),
                        falling)};
    }
    case 0: {
      const Term_* rising = make_lt(p1, p2);
      return {make_impl(make_and({make_leq(pi_times(half.neg()), x1), make_lt(x1, x2),
                                  make_leq(x2, pi_times(half))}),
                        rising)};
    }
    // The premise puts no upper limit on x2, so this case relies on arguments below pi, beyond
    // which the sine stops falling at 3*pi/2.
    case 1: {
      const Term_* falling = make_lt(p2, p1);
      return {make_impl(make_and({make_leq(pi_times(half), x1), make_lt(x1, x2)}), falling)};
    }
    default:
      throw Exception("Sin Axioms: invalid zone selected for monotonicity lemma");
  }
}

LemmaVector SinAxioms::make_tangent_lemma(const Term_* p, const QNumber& c, const QBounds& v,
                                          const QBounds& d) {
  const Term_* x = p->get_child(0);
  const Term_* zero = make_num(0);
  // The tangent at 0 is the line p = x, which is exact, so v and d are not needed.
  if (c.is_zero()) {
    LemmaVector out{make_eq(fun_app(zero), zero)};
    const Term_* below_x = make_gt(x, p);
    out.push_back(make_eq(make_gt(x, zero), below_x));
    const Term_* above_x = make_gt(p, x);
    out.push_back(make_eq(make_lt(x, zero), above_x));
    return out;
  }
  // A rising line needs the sign guard: the tangent at 1/10 is near -3 at x = -3, well below the
  // sine there. A falling line stays above zero for negative x and needs none.
  const bool rising = !(d.second < QNumber(0));
  if (QNumber(0) < c) {
    const Term_* below = make_lt(p, make_tangent(p, c, v.second, d.second));
    if (rising) return {make_impl(make_gt(x, zero), below)};
    return {below};
  }
  const Term_* above = make_gt(p, make_tangent(p, c, v.first, d.second));
  if (rising) return {make_impl(make_lt(x, zero), above)};
  return {above};
}

// Chords run below a concave arc and above a convex one, so lower value bounds serve the first
// case and upper ones the second.
LemmaVector SinAxioms::make_secant_lemma(const Term_* p, const QNumber& a, const QBounds& fa,
                                         const QNumber& b, const QBounds& fb) {
  const QNumber zero(0);
  if (!(a < zero) && !(b < zero)) {
    const Term_* above = make_gt(p, make_secant(p, a, fa.first, b, fb.first));
    return {make_impl(secant_interval(p, a, b), above)};
  }
  if (!(zero < a) && !(zero < b)) {
    const Term_* below = make_lt(p, make_secant(p, a, fa.second, b, fb.second));
    return {make_impl(secant_interval(p, a, b), below)};
  }
  // Points strictly on opposite sides of 0 span the inflection, where a chord bounds neither side,
  // so no lemma results.
  return {};
}

}  // namespace brox::ic3
