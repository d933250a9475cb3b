#include "ic3smt/linearization/MultAxioms.h"

#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

bool MultAxioms::is_square(const Term_* t) {
  return t->get_arity() == 2 && t->get_child(0) == t->get_child(1);
}

const Term_* MultAxioms::make_abs(const Term_* t) {
  if (is_square(t) && t->get_symbol() == symbol) return t;
  return FunctionAxioms::make_abs(t);
}

LemmaVector MultAxioms::make_initial_axioms(const Term_* p) {
  LemmaVector out;
  const auto append = [&out](const LemmaVector& v) { out.insert(out.end(), v.begin(), v.end()); };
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
  if (x == y) return {};
  return {make_eq(p, fun_app(y, x))};
}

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
  LemmaVector out{make_eq(fun_app(zero, y), zero), make_eq(fun_app(x, zero), zero)};
  if (x == y) {
    out.push_back(make_impl(make_eq(p, zero), make_eq(x, zero)));
    out.push_back(make_eq(make_gt(p, zero), make_or(make_gt(x, zero), make_lt(x, zero))));
    return out;
  }
  out.push_back(make_impl(make_eq(p, zero), make_or(make_eq(x, zero), make_eq(y, zero))));
  out.push_back(make_eq(make_gt(p, zero), make_or(make_and({make_gt(x, zero), make_gt(y, zero)}),
                                                  make_and({make_lt(x, zero), make_lt(y, zero)}))));
  out.push_back(make_eq(make_lt(p, zero), make_or(make_and({make_gt(x, zero), make_lt(y, zero)}),
                                                  make_and({make_lt(x, zero), make_gt(y, zero)}))));
  return out;
}

LemmaVector MultAxioms::make_neutral_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* zero = make_num(0);
  const Term_* one = make_num(1);
  LemmaVector out{make_eq(make_eq(p, y), make_or(make_eq(x, one), make_eq(y, zero)))};
  if (x != y) out.push_back(make_eq(make_eq(p, x), make_or(make_eq(y, one), make_eq(x, zero))));
  return out;
}

LemmaVector MultAxioms::make_propotionality_lemma(const Term_* p) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* zero = make_num(0);
  const Term_* one = make_num(1);
  const Term_* ap = make_abs(p);
  const Term_* ax = make_abs(x);
  const Term_* ay = make_abs(y);
  LemmaVector out{make_eq(make_leq(ay, ap), make_or(make_leq(one, ax), make_eq(y, zero))),
                  make_eq(make_leq(ap, ay), make_or(make_leq(ax, one), make_eq(y, zero)))};
  if (x != y) {
    out.push_back(make_eq(make_leq(ax, ap), make_or(make_leq(one, ay), make_eq(x, zero))));
    out.push_back(make_eq(make_leq(ap, ax), make_or(make_leq(ay, one), make_eq(x, zero))));
  }
  return out;
}

const Term_* MultAxioms::make_tangent_plane(const Term_* p, const QNumber& a, const QNumber& b) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* ab = term_manager->make_times(make_num(a), make_num(b));
  return make_plus(make_plus(make_times(b, x), make_times(a, y)), make_times(-1, ab));
}

LemmaVector MultAxioms::make_tangent_lemma(const Term_* p, const QNumber& a, const QNumber& b) {
  const Term_* x = p->get_child(0);
  const Term_* y = p->get_child(1);
  const Term_* na = make_num(a);
  const Term_* nb = make_num(b);
  const Term_* t = make_tangent_plane(p, a, b);
  LemmaVector out{make_eq(fun_app(na, y), make_times(a, y))};
  if (x != y || !(a == b)) out.push_back(make_eq(fun_app(x, nb), make_times(b, x)));
  if (x != y) {
    out.push_back(make_impl(make_and({make_lt(x, na), make_gt(y, nb)}), make_gt(t, p)));
    out.push_back(make_impl(make_and({make_gt(x, na), make_lt(y, nb)}), make_gt(t, p)));
    out.push_back(make_impl(make_and({make_lt(x, na), make_lt(y, nb)}), make_gt(p, t)));
    out.push_back(make_impl(make_and({make_gt(x, na), make_gt(y, nb)}), make_gt(p, t)));
    return out;
  }
  const Term_* ta = make_tangent_plane(p, a, a);
  out.push_back(make_impl(make_lt(x, na), make_gt(p, ta)));
  out.push_back(make_impl(make_gt(x, na), make_gt(p, ta)));
  if (a == b) return out;
  const Term_* tb = make_tangent_plane(p, b, b);
  out.push_back(make_impl(make_lt(y, nb), make_gt(p, tb)));
  out.push_back(make_impl(make_gt(y, nb), make_gt(p, tb)));
  if (a < b) {
    out.push_back(make_eq(make_and({make_gt(x, na), make_lt(y, nb)}), make_gt(t, p)));
  } else {
    out.push_back(make_eq(make_and({make_lt(x, na), make_gt(y, nb)}), make_gt(t, p)));
  }
  return out;
}

void MultAxioms::shared_factor_lemmas(const Term_* p, const Term_* q, const Term_* a,
                                      const Term_* b, const Term_* u, LemmaVector& out) {
  const Term_* zero = make_num(0);
  out.push_back(make_impl(make_and({make_leq(a, b), make_leq(zero, u)}), make_leq(p, q)));
  out.push_back(make_impl(make_and({make_leq(a, b), make_leq(u, zero)}), make_leq(q, p)));
  out.push_back(make_impl(make_and({make_lt(a, b), make_gt(u, zero)}), make_lt(p, q)));
  out.push_back(make_impl(make_and({make_lt(a, b), make_lt(u, zero)}), make_lt(q, p)));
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
  const auto nonzero = [&](const Term_* s, const Term_* t) {
    return make_and({make_not(make_eq(s, zero)), make_not(make_eq(t, zero))});
  };
  out.push_back(make_impl(make_and({make_leq(aa1, aa2), make_leq(ab1, ab2)}), make_leq(ap, aq)));
  out.push_back(make_impl(make_and({make_lt(aa1, aa2), make_leq(ab1, ab2), nonzero(b1, b2)}),
                          make_lt(ap, aq)));
  out.push_back(make_impl(make_and({make_lt(ab1, ab2), make_leq(aa1, aa2), nonzero(a1, a2)}),
                          make_lt(ap, aq)));
}

void MultAxioms::pairing_lemmas(const Term_* p, const Term_* q, const Term_* a1, const Term_* b1,
                                const Term_* a2, const Term_* b2, LemmaVector& out) {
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
  if (x1 == y1 && x2 == y2) {
    const Term_* ax1 = make_abs(x1);
    const Term_* ax2 = make_abs(x2);
    const Term_* ap = make_abs(p);
    const Term_* aq = make_abs(q);
    out.push_back(make_eq(make_leq(ax1, ax2), make_leq(ap, aq)));
    out.push_back(make_eq(make_lt(ax1, ax2), make_lt(ap, aq)));
    return out;
  }
  pairing_lemmas(p, q, x1, y1, x2, y2, out);
  pairing_lemmas(p, q, x1, y1, y2, x2, out);
  return out;
}

}  // namespace brox::ic3
