/*
 * Builds the lemmas that hold an uninterpreted application p = E(x) to the shape of the
 * exponential, reading x as the first child of p and only returning the terms, so that adding them
 * is left to the caller.
 */
#include "ic3smt/linearization/ExpAxioms.h"

#include "smtsolver/terms/TermBank.h"

namespace brox::ic3 {

LemmaVector ExpAxioms::make_initial_axioms(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* zero = make_num(0);
  const Term_* one = make_num(1);
  LemmaVector out;
  if (add_lower_bound) out.push_back(make_gt(p, zero));
  if (add_zero) {
    out.push_back(make_eq(fun_app(zero), one));
    const Term_* p_one = make_eq(p, one);
    // As equivalences these facts also constrain x from the value of p: a model with p = 1 must
    // have x = 0.
    out.push_back(make_eq(make_eq(x, zero), p_one));
    const Term_* p_below_one = make_lt(p, one);
    out.push_back(make_eq(make_lt(x, zero), p_below_one));
    const Term_* p_above = make_gt(p, make_plus(x, one));
    out.push_back(make_eq(make_not(make_eq(x, zero)), p_above));
  }
  return out;
}

LemmaVector ExpAxioms::make_tangent_lemma(const Term_* p, const QNumber& c, const QBounds& v,
                                          const QBounds& d) {
  // With both lower bounds equal to some l ≤ e^c the line is l·(1 + x − c), which stays below the
  // curve even where it is negative.
  const Term_* t = make_tangent(p, c, v.first, d.first);
  // The tangent at 0 touches the curve: only there is the bound not strict.
  if (v.first - d.first * c == QNumber(1)) return {make_leq(t, p)};
  return {make_gt(p, t)};
}

LemmaVector ExpAxioms::make_secant_lemma(const Term_* p, const QNumber& a, const QBounds& fa,
                                         const QNumber& b, const QBounds& fb) {
  // Upper bounds lift the chord above the true one, so the strict comparison also holds at
  // non-zero end points; the interval leaves out 0, where E is exactly 1.
  const Term_* chord = make_secant(p, a, fa.second, b, fb.second);
  const Term_* below = make_lt(p, chord);
  return {make_impl(secant_interval(p, a, b), below)};
}

LemmaVector ExpAxioms::make_monotone_lemma(const Term_* p1, const Term_* p2) {
  const Term_* ordered = make_lt(p1, p2);
  return {make_eq(make_lt(p1->get_child(0), p2->get_child(0)), ordered)};
}

}  // namespace brox::ic3
