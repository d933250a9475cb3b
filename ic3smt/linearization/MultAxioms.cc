/*
 * Builds, as terms, facts that hold for real multiplication but that do not follow when F(x, y) is
 * merely an uninterpreted function. make_initial_axioms gathers the groups switched on by the add_
 * flags from a single application; the tangent lemmas also take a point (a, b), and the monotone
 * lemmas a second application. Lemmas are returned or appended to the caller's vector, and
 * asserting them is left to the caller. Factors are compared as term pointers, and equal factors
 * select shorter or sharper forms for squares.
 */
#include "ic3smt/linearization/MultAxioms.h"

#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

bool MultAxioms::is_square(const Term_* t) {
  return t->get_arity() == 2 && t->get_child(0) == t->get_child(1);
}

const Term_* MultAxioms::make_abs(const Term_* t) {
  // The symbol test is needed because is_square looks only at the children: x + x has two equal
  // children as well, yet it is negative for x = -1.
  if (is_square(t) && t->get_symbol() == symbol) return t;
  return FunctionAxioms::make_abs(t);
}

LemmaVector MultAxioms::make_initial_axioms(const Term_* p) {
  LemmaVector out;
  const auto append = [&out](const LemmaVector& v) { out.insert(out.end(), v.begin(), v.end()); };
  // The flags start out false, so an owner that sets none of them gets an empty vector.
  if (add_commutative) append(make_commutative_lemma(p));
  if (add_sign) append(make_sign_lemma(p));
  if (add_zero) append(make_zero_lemma(p));
  if (add_neutral) append(make_neutral_lemma(p));
  if (add_proportionality) append(make_propotionality_lemma(p));
  return out;
}

LemmaVector MultAxioms::make_commutative_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  // For a square the swapped application is p itself, and the lemma would say p = p.
  if (x == y) return {};
  return {make_eq(p, fun_app(y, x))};
}

// Ties p to the applications with one or both factors negated. With x = 2 and y = 3, F(-2, -3)
// must equal F(2, 3), while F(-2, 3) and F(2, -3) must be its negation.
LemmaVector MultAxioms::make_sign_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* nx = make_times(-1, x);
  const Term_* ny = make_times(-1, y);
  return {make_eq(p, fun_app(nx, ny)), make_eq(p, make_times(-1, fun_app(nx, y))),
          make_eq(p, make_times(-1, fun_app(x, ny)))};
}

LemmaVector MultAxioms::make_zero_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* zero = make_num(0);
  // Together with congruence these two equations give p = 0 whenever a factor is 0, which is why
  // the zero lemmas below need only the implication from p = 0 to a zero factor.
  LemmaVector out{make_eq(fun_app(zero, y), zero), make_eq(fun_app(x, zero), zero)};
  if (x == y) {
    const Term_* x_zero = make_eq(x, zero);
    out.push_back(make_impl(make_eq(p, zero), x_zero));
    // Naming this operand before the make_or below fixes the order in which the terms are built;
    // C++ leaves the evaluation order of two call arguments open.
    const Term_* x_negative = make_lt(x, zero);
    const Term_* x_nonzero = make_or(make_gt(x, zero), x_negative);
    // A nonzero x makes the square positive and x = 0 makes it 0, so no separate lemma for p < 0
    // is needed here.
    out.push_back(make_eq(make_gt(p, zero), x_nonzero));
    return out;
  }
  const Term_* y_zero = make_eq(y, zero);
  const Term_* a_factor_zero = make_or(make_eq(x, zero), y_zero);
  out.push_back(make_impl(make_eq(p, zero), a_factor_zero));
  const Term_* both_negative = make_and({make_lt(x, zero), make_lt(y, zero)});
  const Term_* same_signs = make_or(make_and({make_gt(x, zero), make_gt(y, zero)}), both_negative);
  out.push_back(make_eq(make_gt(p, zero), same_signs));
  const Term_* only_y_positive = make_and({make_lt(x, zero), make_gt(y, zero)});
  const Term_* opposite_signs =
      make_or(make_and({make_gt(x, zero), make_lt(y, zero)}), only_y_positive);
  out.push_back(make_eq(make_lt(p, zero), opposite_signs));
  return out;
}

// States exactly when multiplying leaves a factor unchanged: x·y = y holds just when x = 1 or y =
// 0. Dropping the zero case would make the equivalence false, for instance at x = 5, y = 0.
LemmaVector MultAxioms::make_neutral_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* zero = make_num(0);
  const Term_* one = make_num(1);
  const Term_* y_zero = make_eq(y, zero);
  const Term_* y_kept = make_or(make_eq(x, one), y_zero);
  LemmaVector out{make_eq(make_eq(p, y), y_kept)};
  if (x != y) {
    const Term_* x_zero = make_eq(x, zero);
    const Term_* x_kept = make_or(make_eq(y, one), x_zero);
    out.push_back(make_eq(make_eq(p, x), x_kept));
  }
  return out;
}

// Compares the size of the product with the size of each factor. With x = 1/2 and y = 4 the
// product is 2, so |y| <= |p| must fail and |p| <= |y| must hold. The case y = 0 is listed apart
// because both comparisons then hold for every x.
LemmaVector MultAxioms::make_propotionality_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* zero = make_num(0);
  const Term_* one = make_num(1);
  const Term_* ap = make_abs(p);
  const Term_* ax = make_abs(x);
  const Term_* ay = make_abs(y);
  const Term_* y_zero = make_eq(y, zero);
  const Term_* x_at_least_one = make_or(make_leq(one, ax), y_zero);
  const Term_* grows = make_eq(make_leq(ay, ap), x_at_least_one);
  const Term_* x_at_most_one = make_or(make_leq(ax, one), y_zero);
  LemmaVector out{grows, make_eq(make_leq(ap, ay), x_at_most_one)};
  // For a square the second pair would repeat the first with the same terms.
  if (x != y) {
    const Term_* x_zero = make_eq(x, zero);
    const Term_* y_at_least_one = make_or(make_leq(one, ay), x_zero);
    out.push_back(make_eq(make_leq(ax, ap), y_at_least_one));
    const Term_* y_at_most_one = make_or(make_leq(ay, one), x_zero);
    out.push_back(make_eq(make_leq(ap, ax), y_at_most_one));
  }
  return out;
}

// The difference x·y - T equals (x - a)·(y - b), and the tangent lemmas read their signs off this
// product. At a = 2, b = 3 the point x = 1, y = 5 gives T = 3 + 10 - 6 = 7 against a product of 5,
// a difference of (-1)·2 = -2.
const Term_* MultAxioms::make_tangent_plane(const Term_* p, const QNumber& a, const QNumber& b) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* nb = make_num(b);
  // Both factors are numerals, so the plane stays linear in x and y.
  const Term_* ab = term_manager->make_times(make_num(a), nb);
  const Term_* minus_ab = make_times(-1, ab);
  const Term_* ay = make_times(a, y);
  return make_plus(make_plus(make_times(b, x), ay), minus_ab);
}

LemmaVector MultAxioms::make_tangent_lemma(const Term_* p, const QNumber& a, const QNumber& b) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* na = make_num(a);
  const Term_* nb = make_num(b);
  const Term_* t = make_tangent_plane(p, a, b);
  const Term_* ay = make_times(a, y);
  // On the lines x = a and y = b the product is linear, and these equations fix it there. The
  // inequalities below are strict and say nothing about those lines.
  LemmaVector out{make_eq(fun_app(na, y), ay)};
  // For a square with a equal to b the second equation would differ from the first only in the
  // order of F's arguments.
  if (x != y || !(a == b)) {
    const Term_* bx = make_times(b, x);
    out.push_back(make_eq(fun_app(x, nb), bx));
  }
  if (x != y) {
    // Off the two lines, the plane lies above the product where x - a and y - b have opposite
    // signs, and below it where the signs agree.
    const Term_* plane_above = make_gt(t, p);
    out.push_back(make_impl(make_and({make_lt(x, na), make_gt(y, nb)}), plane_above));
    out.push_back(make_impl(make_and({make_gt(x, na), make_lt(y, nb)}), plane_above));
    const Term_* plane_below = make_gt(p, t);
    out.push_back(make_impl(make_and({make_lt(x, na), make_lt(y, nb)}), plane_below));
    out.push_back(make_impl(make_and({make_gt(x, na), make_gt(y, nb)}), plane_below));
    return out;
  }
  // For a square this plane is the tangent 2a·x - a·a, and p exceeds it by (x - a)·(x - a), hence
  // strictly on both sides of a.
  const Term_* ta = make_tangent_plane(p, a, a);
  const Term_* above_ta = make_gt(p, ta);
  out.push_back(make_impl(make_lt(x, na), above_ta));
  out.push_back(make_impl(make_gt(x, na), above_ta));
  // With equal points the second tangent repeats the first and the secant below has no interval to
  // cover.
  if (a == b) return out;
  const Term_* tb = make_tangent_plane(p, b, b);
  const Term_* above_tb = make_gt(p, tb);
  out.push_back(make_impl(make_lt(y, nb), above_tb));
  out.push_back(make_impl(make_gt(y, nb), above_tb));
  // With x and y the same term, t is the secant through a and b, above the square exactly between
  // the two points. For a = 1, b = 3 it is 4x - 3: at x = 2 it gives 5 > 4, at x = 4 only 13 < 16.
  // The branches differ because the smaller point must be the lower end of the interval.
  const Term_* plane_above = make_gt(t, p);
  if (a < b) {
    out.push_back(make_eq(make_and({make_gt(x, na), make_lt(y, nb)}), plane_above));
  } else {
    out.push_back(make_eq(make_and({make_lt(x, na), make_gt(y, nb)}), plane_above));
  }
  return out;
}

// Reads p as a·u and q as b·u. A negative u reverses the order: a = 2, b = 3, u = -1 gives -2 and
// -3. The strict forms exclude u = 0, where both products are 0. If a > b all four lemmas hold
// vacuously, so it matters which product is passed as p.
void MultAxioms::shared_factor_lemmas(const Term_* p, const Term_* q, const Term_* a,
                                      const Term_* b, const Term_* u, LemmaVector& out) {
  const Term_* zero = make_num(0);
  const Term_* p_leq_q = make_leq(p, q);
  out.push_back(make_impl(make_and({make_leq(a, b), make_leq(zero, u)}), p_leq_q));
  const Term_* q_leq_p = make_leq(q, p);
  out.push_back(make_impl(make_and({make_leq(a, b), make_leq(u, zero)}), q_leq_p));
  const Term_* p_lt_q = make_lt(p, q);
  out.push_back(make_impl(make_and({make_lt(a, b), make_gt(u, zero)}), p_lt_q));
  const Term_* q_lt_p = make_lt(q, p);
  out.push_back(make_impl(make_and({make_lt(a, b), make_lt(u, zero)}), q_lt_p));
}

void MultAxioms::abs_factor_lemmas(const Term_* p, const Term_* q, const Term_* a1, const Term_* b1,
                                   const Term_* a2, const Term_* b2, LemmaVector& out) {
  const Term_* zero = make_num(0);
  const Term_* aa1 = make_abs(a1);
  const Term_* aa2 = make_abs(a2);
  const Term_* ab1 = make_abs(b1);
  const Term_* ab2 = make_abs(b2);
  const Term_* ap = make_abs(p);
  const Term_* aq = make_abs(q);
  // Strict growth in one factor carries over to the product only if the other factor is not 0:
  // sizes 1 < 2 with the other factors both 0 would otherwise claim 0 < 0.
  const auto nonzero = [&](const Term_* s, const Term_* t) {
    return make_and({make_not(make_eq(s, zero)), make_not(make_eq(t, zero))});
  };
  const Term_* ap_leq_aq = make_leq(ap, aq);
  out.push_back(make_impl(make_and({make_leq(aa1, aa2), make_leq(ab1, ab2)}), ap_leq_aq));
  const Term_* ap_lt_aq = make_lt(ap, aq);
  out.push_back(
      make_impl(make_and({make_lt(aa1, aa2), make_leq(ab1, ab2), nonzero(b1, b2)}), ap_lt_aq));
  out.push_back(
      make_impl(make_and({make_lt(ab1, ab2), make_leq(aa1, aa2), nonzero(a1, a2)}), ap_lt_aq));
}

void MultAxioms::pairing_lemmas(const Term_* p, const Term_* q, const Term_* a1, const Term_* b1,
                                const Term_* a2, const Term_* b2, LemmaVector& out) {
  // A shared factor allows signed comparison through its sign; without one, only absolute values
  // can be compared.
  if (a1 == a2) {
    shared_factor_lemmas(p, q, b1, b2, a1, out);
  } else if (b1 == b2) {
    shared_factor_lemmas(p, q, a1, a2, b1, out);
  } else {
    abs_factor_lemmas(p, q, a1, b1, a2, b2, out);
  }
}

LemmaVector MultAxioms::make_monotone_lemma(const Term_* p, const Term_* q) {
  if (p == q) return {};
  const Term_* x1 = p->get_child(0);
  const Term_* y1 = p->get_child(1);
  const Term_* x2 = q->get_child(0);
  const Term_* y2 = q->get_child(1);
  LemmaVector out;
  // Between two squares the order of absolute values decides the result in both directions, so
  // equivalences replace the implications of the general case. Here make_abs returns p and q
  // themselves.
  if (x1 == y1 && x2 == y2) {
    const Term_* ax1 = make_abs(x1);
    const Term_* ax2 = make_abs(x2);
    const Term_* ap = make_abs(p);
    const Term_* aq = make_abs(q);
    const Term_* ap_leq_aq = make_leq(ap, aq);
    out.push_back(make_eq(make_leq(ax1, ax2), ap_leq_aq));
    const Term_* ap_lt_aq = make_lt(ap, aq);
    out.push_back(make_eq(make_lt(ax1, ax2), ap_lt_aq));
    return out;
  }
  pairing_lemmas(p, q, x1, y1, x2, y2, out);
  // The second call pairs the factors crosswise, which is valid because multiplication commutes.
  // It finds the shared factor of F(x, y) and F(z, x), which the first call misses.
  pairing_lemmas(p, q, x1, y1, y2, x2, out);
  return out;
}

}  // namespace brox::ic3
