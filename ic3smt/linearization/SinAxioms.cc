#include "ic3smt/linearization/SinAxioms.h"

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

QNumber sin_shift(const QNumber& y, const QNumber& p) {
  return ((y + p) / (p * 2)).floor();
}

const Term_* SinAxioms::pi() {
  return term_manager->make_constant(pi_symbol);
}

const Term_* SinAxioms::pi_times(const QNumber& c) {
  return term_manager->make_times(pi(), make_num(c));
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

LemmaVector SinAxioms::make_shift_initial_axioms(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* zero = make_num(0);
  const Term_* neg_pi = make_times(-1, pi());
  LemmaVector out;
  if (add_symmetry) out.push_back(make_eq(p, make_times(-1, fun_app(make_times(-1, x)))));
  if (add_phase) {
    out.push_back(make_eq(make_gt(x, zero), make_gt(p, zero)));
    out.push_back(make_eq(make_and({make_gt(x, neg_pi), make_lt(x, zero)}), make_lt(p, zero)));
  }
  if (add_zero) {
    out.push_back(make_eq(make_gt(x, zero), make_gt(x, p)));
    out.push_back(make_eq(make_lt(x, zero), make_gt(p, x)));
  }
  if (add_pi) {
    const Term_* neg_x = make_times(-1, x);
    out.push_back(make_lt(p, make_plus(neg_x, pi())));
    out.push_back(make_eq(make_gt(x, neg_pi), make_gt(p, make_plus(neg_x, neg_pi))));
  }
  if (add_significant_values) {
    const auto either = [&](const QNumber& a, const QNumber& b) {
      return make_or(make_eq(x, pi_times(a)), make_eq(x, pi_times(b)));
    };
    out.push_back(make_eq(make_eq(p, zero), make_or(make_eq(x, zero), make_eq(x, neg_pi))));
    out.push_back(make_eq(make_eq(p, make_num(1)), make_eq(x, pi_times(QNumber(1, 2)))));
    out.push_back(
        make_eq(make_eq(p, make_num(-1)), make_eq(x, make_times(-1, pi_times(QNumber(1, 2))))));
    out.push_back(
        make_eq(make_eq(p, make_num(QNumber(1, 2))), either(QNumber(1, 6), QNumber(5, 6))));
    out.push_back(
        make_eq(make_eq(p, make_num(QNumber(-1, 2))), either(QNumber(-1, 6), QNumber(-5, 6))));
  }
  return out;
}

LemmaVector SinAxioms::make_shift_invariant(const Term_* p, const Term_* q) {
  const Term_* y = p->get_child(0);
  const Term_* s = q->get_child(0);
  const Term_* neg_pi = make_times(-1, pi());
  return {make_leq(neg_pi, s), make_lt(s, pi()), make_eq(p, q),
          make_impl(make_and({make_lt(y, pi()), make_leq(neg_pi, y)}), make_eq(y, s))};
}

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
    case -1:
      return {make_impl(make_and({make_leq(pi_times(-1), x1), make_lt(x1, x2),
                                  make_leq(x2, pi_times(half.neg()))}),
                        make_lt(p2, p1))};
    case 0:
      return {make_impl(make_and({make_leq(pi_times(half.neg()), x1), make_lt(x1, x2),
                                  make_leq(x2, pi_times(half))}),
                        make_lt(p1, p2))};
    case 1:
      return {
          make_impl(make_and({make_leq(pi_times(half), x1), make_lt(x1, x2)}), make_lt(p2, p1))};
    default:
      throw Exception("Sin Axioms: invalid zone selected for monotonicity lemma");
  }
}

LemmaVector SinAxioms::make_tangent_lemma(const Term_* p, const QNumber& c, const QBounds& v,
                                          const QBounds& d) {
  const Term_* x = p->get_child(0);
  const Term_* zero = make_num(0);
  if (c.is_zero()) {
    return {make_eq(fun_app(zero), zero), make_eq(make_gt(x, zero), make_gt(x, p)),
            make_eq(make_lt(x, zero), make_gt(p, x))};
  }
  const bool rising = !(d.second < QNumber(0));
  if (QNumber(0) < c) {
    const Term_* t = make_tangent(p, c, v.second, d.second);
    if (rising) return {make_impl(make_gt(x, zero), make_lt(p, t))};
    return {make_lt(p, t)};
  }
  const Term_* t = make_tangent(p, c, v.first, d.second);
  if (rising) return {make_impl(make_lt(x, zero), make_gt(p, t))};
  return {make_gt(p, t)};
}

LemmaVector SinAxioms::make_secant_lemma(const Term_* p, const QNumber& a, const QBounds& fa,
                                         const QNumber& b, const QBounds& fb) {
  const QNumber zero(0);
  if (!(a < zero) && !(b < zero)) {
    return {
        make_impl(secant_interval(p, a, b), make_gt(p, make_secant(p, a, fa.first, b, fb.first)))};
  }
  if (!(zero < a) && !(zero < b)) {
    return {make_impl(secant_interval(p, a, b),
                      make_lt(p, make_secant(p, a, fa.second, b, fb.second)))};
  }
  return {};
}

}  // namespace brox::ic3
