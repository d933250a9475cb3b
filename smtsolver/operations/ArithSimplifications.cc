// Sums, products, divisions, floors, congruences and the arithmetic atoms,
// which are all built in one canonical polynomial form.
#include <algorithm>
#include <vector>

#include "smtsolver/foundation/Sort.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

namespace {

// Sorts are told apart by address, here and in the tests below, so a type object must exist once
// per manager.
bool is_int(const TermManager* mgr, const DataType* sort) {
  return sort == mgr->int_type;
}

// The operator of the common supertype of two sorts.
const Symbol* plus_symbol(const TermManager* mgr, const DataType* a, const DataType* b) {
  // A common supertype other than the integer type selects the rational operator, so one rational
  // operand is enough to make the whole sum rational.
  return mgr->get_supertype(a, b) == mgr->int_type ? mgr->int_plus_symbol : mgr->rat_plus_symbol;
}

// Selects the product symbol by the same supertype test as plus_symbol; a numeral coefficient of
// 1/2 on an integer term therefore yields a rational product.
const Symbol* times_symbol(const TermManager* mgr, const DataType* a, const DataType* b) {
  return mgr->get_supertype(a, b) == mgr->int_type ? mgr->int_times_symbol : mgr->rat_times_symbol;
}

// Both sum symbols count, since a polynomial may nest an integer sum inside a rational one.
bool is_sum(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_plus_symbol || t->get_symbol() == mgr->rat_plus_symbol;
}

bool is_product(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_times_symbol || t->get_symbol() == mgr->rat_times_symbol;
}

// Hands both operands to do_make_term in the order given; the caller has already put them in
// canonical form.
const Term_* build(TermManager* mgr, const Symbol* s, const Term_* a, const Term_* b) {
  const TermList args{a, b};
  return mgr->do_make_term(s, args);
}

// Exact rational division, so fractions work as well: 6 by 3 gives 2 and passes, 7 by 3 gives 7/3
// and fails. The divisor m must not be zero.
bool divisible(const QNumber& a, const QNumber& m) {
  return (a / m).is_integer();
}

}  // namespace

// Flattens left - right, or left alone when right is null, into coefficient-times-monomial pairs
// plus a constant. It adds to coeffs, monomials and constant without clearing them, so callers
// pass them in empty. For 2*(x + 3) against y it gives 2x - y with constant 6.
void poly_norm(TermManager* mgr, const Term_* left, const Term_* right, bool scale,
               TermList& monomials, CoeffMap& coeffs, QNumber& constant, bool& all_int) {
  all_int = true;
  std::vector<std::pair<const Term_*, QNumber>> stack;
  stack.emplace_back(left, QNumber(1));
  // The factor -1 moves the right side over to the left, so equal parts of both sides cancel in
  // the coefficient map.
  if (right != nullptr) stack.emplace_back(right, QNumber(-1));
  // Repeated occurrences of one term add up in a single map entry. A non-integer monomial clears
  // all_int even if its coefficient later cancels to zero.
  auto add_monomial = [&](const Term_* e, const QNumber& c) {
    coeffs[e] += c;
    if (!is_int(mgr, e->get_type())) all_int = false;
  };
  while (!stack.empty()) {
    auto [e, c] = std::move(stack.back());
    stack.pop_back();
    if (is_numeral(mgr, e)) {
      constant.self_addmul(c, numeral_value(mgr, e));
    } else if (is_sum(mgr, e)) {
      // The factor is distributed over both summands, which flattens sums nested to any depth
      // without recursion.
      stack.emplace_back(e->get_child(0), c);
      stack.emplace_back(e->get_child(1), c);
    } else if (is_product(mgr, e)) {
      const Term_* x = e->get_child(0);
      const Term_* y = e->get_child(1);
      const bool nx = is_numeral(mgr, x);
      const bool ny = is_numeral(mgr, y);
      if (nx && ny) {
        constant += c * numeral_value(mgr, x) * numeral_value(mgr, y);
      } else if (nx) {
        // A numeral factor goes into the coefficient and the other factor is examined again, so
        // 2*(3*x) ends as x with coefficient 6.
        stack.emplace_back(y, c * numeral_value(mgr, x));
      } else if (ny) {
        stack.emplace_back(x, c * numeral_value(mgr, y));
      } else {
        // A product of two non-numerals is kept whole as one monomial; sums inside its factors are
        // not multiplied out.
        add_monomial(e, c);
      }
    } else {
      add_monomial(e, c);
    }
  }
  // Cancelled terms stay in coeffs with value 0 but are left out of monomials, so callers walk
  // monomials and not the map.
  for (const auto& [m, c] : coeffs) {
    if (!c.is_zero()) monomials.push_back(m);
  }
  // Sorting removes the dependence on the map's iteration order: equal polynomials must list their
  // monomials alike to become the same term.
  sortimpl::sort(monomials.data(), monomials.size(), Term_lt);
  if (!scale) return;
  QNumber l(1);
  // Clearing denominators first makes the coefficients integers, then their common divisor is
  // taken out: x/2 + 2y/3 has l = 6 and becomes 3x + 4y, while 2x + 4y has g = 2 and becomes x +
  // 2y.
  for (const Term_* m : monomials) l = lcm(l, coeffs[m].get_den());
  QNumber g(0);
  for (const Term_* m : monomials) {
    QNumber& c = coeffs[m];
    c *= l;
    g = gcd(g, c);
  }
  // The constant is scaled along but takes no part in l or g, so it may end up fractional: 2x + 4y
  // - 3 becomes x + 2y - 3/2.
  constant *= l;
  // Without monomials g stays 0 and has no inverse; the constant then stands as it was, as l is 1.
  if (g.is_zero()) return;
  const QNumber inv = g.inv();
  for (const Term_* m : monomials) coeffs[m] *= inv;
  constant *= inv;
}

// Builds the sum of the monomials only; the constant is left to the caller, and the result is null
// when there are no monomials. The contents of scratch are overwritten.
const Term_* poly_to_term(TermManager* mgr, const TermList& monomials, CoeffMap& coeffs,
                          TermList& scratch) {
  const Term_* result = nullptr;
  scratch.resize(2);
  // Going backwards nests the sum to the right with the first monomial outermost: a + (b + c) for
  // the list a, b, c.
  for (auto it = monomials.rbegin(); it != monomials.rend(); ++it) {
    const Term_* m = *it;
    const QNumber& c = coeffs[m];
    const Term_* term = m;
    // A coefficient of 1 is left out, so x never appears as 1*x.
    if (!(c == QNumber(1))) {
      const Term_* n = mgr->make_number(c);
      scratch[0] = n;
      scratch[1] = m;
      term = mgr->do_make_term(times_symbol(mgr, n->get_type(), m->get_type()), scratch);
    }
    if (result == nullptr) {
      result = term;
      continue;
    }
    scratch[0] = term;
    scratch[1] = result;
    result = mgr->do_make_term(plus_symbol(mgr, term->get_type(), result->get_type()), scratch);
  }
  return result;
}

// Only the kind of atom, order or equality, is taken from s. The sort is computed afresh from the
// arguments, because normalization may have replaced them by terms of another type.
const Symbol* eqleq(TermManager* mgr, const Symbol* s, const TermList& args) {
  const DataType* sort = mgr->get_supertype(args[0]->get_type(), args[1]->get_type());
  if (s == mgr->int_leq_symbol || s == mgr->rat_leq_symbol) {
    return sort == mgr->int_type ? mgr->int_leq_symbol : mgr->rat_leq_symbol;
  }
  return mgr->make_equality_symbol(sort);
}

// Folds numerals and drops a zero operand, but does not flatten nested sums; that is left to
// poly_norm where an atom or argument is built. The incoming symbol is ignored in favour of one
// chosen from the operand types.
const Term_* PlusSimpl::operator()(TermManager* mgr, const Symbol*, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  const bool na = is_numeral(mgr, a);
  const bool nb = is_numeral(mgr, b);
  if (na && nb) return mgr->make_number(numeral_value(mgr, a) + numeral_value(mgr, b));
  if (nb && numeral_value(mgr, b).is_zero()) return a;
  if (na && numeral_value(mgr, a).is_zero()) return b;
  // A fixed operand order makes a + b and b + a the same term.
  id_order(args);
  return mgr->do_make_term(plus_symbol(mgr, a->get_type(), b->get_type()), args);
}

const Term_* TimesSimpl::operator()(TermManager* mgr, const Symbol*, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  const bool na = is_numeral(mgr, a);
  const bool nb = is_numeral(mgr, b);
  const Symbol* times = times_symbol(mgr, a->get_type(), b->get_type());
  if (na && nb) return mgr->make_number(numeral_value(mgr, a) * numeral_value(mgr, b));
  if (na || nb) {
    const Term_* n = na ? a : b;
    const Term_* other = na ? b : a;
    const QNumber& v = numeral_value(mgr, n);
    if (v.is_zero()) return mgr->make_number(0);
    if (v == QNumber(1)) return other;
    // The numeral goes first, the same shape poly_to_term gives a coefficient and its monomial.
    args[0] = n;
    args[1] = other;
    return mgr->do_make_term(times, args);
  }
  id_order(args);
  return mgr->do_make_term(times, args);
}

const Term_* DivideSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  const bool na = is_numeral(mgr, a);
  const bool nb = is_numeral(mgr, b);
  if (nb) {
    const QNumber& d = numeral_value(mgr, b);
    // A division by zero stays a term of its own.
    if (d.is_zero()) return mgr->do_make_term(s, args);
    if (na) return mgr->make_number(numeral_value(mgr, a) / d);
    if (d == QNumber(1)) return a;
    // x / 4 is turned into 1/4 * x, which poly_norm can read as a linear monomial.
    return mgr->make_times(mgr->make_number(d.inv()), a);
  }
  // 0 / b is not folded to 0 while b is not a numeral: where b is 0 the
  // quotient is the division-by-zero value of the dividend 0, which is
  // unspecified, and the same term elsewhere (x / b with x = 0) takes it.
  return mgr->do_make_term(s, args);
}

// Uses floor(i + r) = i + floor(r) for integer i: the summands are split by type and the floor is
// kept around the non-integer part alone. For an integer n, floor(n + 5/2) becomes n + 2.
const Term_* FloorSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* t = args[0];
  if (is_int(mgr, t->get_type())) return t;
  if (is_numeral(mgr, t)) return mgr->make_number(numeral_value(mgr, t).floor());
  if (!is_sum(mgr, t)) return mgr->do_make_term(s, args);
  const Term_* int_part = nullptr;
  const Term_* rest = nullptr;
  std::vector<const Term_*> stack{t->get_child(0), t->get_child(1)};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    // Tested before is_sum, so an integer sum is taken whole and not split further.
    if (is_int(mgr, u->get_type())) {
      int_part = int_part == nullptr ? u : mgr->make_plus(int_part, u);
    } else if (is_sum(mgr, u)) {
      stack.push_back(u->get_child(0));
      stack.push_back(u->get_child(1));
    } else {
      rest = rest == nullptr ? u : mgr->make_plus(rest, u);
    }
  }
  // With nothing to pull out, the floor is built over the original argument, not over the
  // regrouped sum.
  if (int_part == nullptr) return mgr->do_make_term(s, args);
  // A sum of integers only is its own floor: the integer sum rebuilt above.
  if (rest == nullptr) return int_part;
  const Term_* fractional;
  if (is_numeral(mgr, rest)) {
    fractional = mgr->make_number(numeral_value(mgr, rest).floor());
  } else {
    const TermList one{rest};
    fractional = mgr->do_make_term(s, one);
  }
  return mgr->make_plus(int_part, fractional);
}

// Settles trivial cases first, then moves everything to one side with poly_norm and rebuilds the
// atom with a positive leading coefficient and the constant alone on the other side. Atoms that
// say the same thing, such as 2x <= 2y + 4 and x - y <= 2, thus tend to meet in one term.
const Term_* EqLeqSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  // Holds for equality and for <= alike, whatever the sort.
  if (a == b) return mgr->true_term;
  if (a->get_type() != real_sort && a->get_type() != int_sort) return generic(mgr, s, args);
  const bool leq = s == mgr->int_leq_symbol || s == mgr->rat_leq_symbol;
  const bool na = is_numeral(mgr, a);
  const bool nb = is_numeral(mgr, b);
  if (na && nb) {
    const QNumber& va = numeral_value(mgr, a);
    const QNumber& vb = numeral_value(mgr, b);
    if (va == vb) return mgr->true_term;
    return leq && va < vb ? mgr->true_term : mgr->false_term;
  }
  // Set when a non-numeral side has an interpreted head symbol. Equalities without one, such as x
  // = y or x = 3, need no polynomial and take the short path.
  const bool applied = (!na && mgr->is_interpreted(a->get_symbol())) ||
                       (!nb && mgr->is_interpreted(b->get_symbol()));
  if (!leq && !applied) {
    if (na || nb) {
      // The numeral is kept on the right, matching the sum = r form built further down.
      if (na) std::swap(args[0], args[1]);
      // An integer term cannot equal a fraction, so x = 1/2 is false for integer x.
      if (is_int(mgr, args[0]->get_type()) && !numeral_value(mgr, args[1]).is_integer()) {
        return mgr->false_term;
      }
    } else {
      id_order(args);
    }
    return mgr->do_make_term(eqleq(mgr, s, args), args);
  }

  TermList monomials;
  CoeffMap coeffs;
  QNumber k;
  bool all_int;
  // The atom now reads P + k = 0 or P + k <= 0. Scaling is allowed because both keep their meaning
  // under a positive factor.
  poly_norm(mgr, a, b, true, monomials, coeffs, k, all_int);
  const size_t n = monomials.size();
  if (n == 0) {
    // All monomials cancelled, so the constant alone decides: x + 1 <= x leaves k = 1 and is
    // false.
    if (!leq) return k.is_zero() ? mgr->true_term : mgr->false_term;
    return k.sign() <= 0 ? mgr->true_term : mgr->false_term;
  }
  // The atom reads sum = r, sum <= r, or (negated) sum >= r.
  const bool negated = coeffs[monomials[0]].sign() < 0;
  QNumber r;
  if (negated) {
    // Flipping the signs turns P + k <= 0 into -P >= k, so r is k itself: -x + 3 <= 0 becomes x >=
    // 3.
    for (const Term_* m : monomials) coeffs[m] = coeffs[m].neg();
    r = k;
  } else {
    r = k.neg();
  }
  // After scaling, the coefficients are integers, so a sum of integer monomials has an integer
  // value. It cannot equal a fraction, and bounds tighten: 2x <= 3 arrives as x <= 3/2 and becomes
  // x <= 1, while x >= 3/2 becomes x >= 2.
  if (all_int && !r.is_integer()) {
    if (!leq) return mgr->false_term;
    r = negated ? r.floor() + 1 : r.floor();
  }
  const QNumber& c1 = coeffs[monomials[0]];
  // x - y compared with 0 is written back as a comparison of x and y, without a sum.
  if (n == 2 && r.is_zero() && abs(c1) == abs(coeffs[monomials[1]]) &&
      coeffs[monomials[1]].sign() < 0) {
    // x - y >= 0 is expressed as y <= x, hence the exchanged operands.
    if (leq && negated) {
      args[0] = monomials[1];
      args[1] = monomials[0];
    } else {
      args[0] = monomials[0];
      args[1] = monomials[1];
    }
    return mgr->do_make_term(eqleq(mgr, s, args), args);
  }
  const Term_* lhs;
  if (n == 1) {
    // The leading coefficient is positive by now, so dividing by it keeps the direction of the
    // bound.
    r /= c1;
    lhs = monomials[0];
  } else {
    TermList scratch;
    lhs = poly_to_term(mgr, monomials, coeffs, scratch);
  }
  const Term_* rhs = mgr->make_number(r);
  // A lower bound is written as r <= sum; no separate symbol for >= is used.
  if (leq && negated) {
    args[0] = rhs;
    args[1] = lhs;
  } else {
    args[0] = lhs;
    args[1] = rhs;
  }
  return mgr->do_make_term(eqleq(mgr, s, args), args);
}

// Brings a ≡ b modulo m into the form sum ≡ remainder, with a positive leading coefficient and the
// smallest modulus a common divisor allows. The modulus is part of the symbol s, not an argument.
const Term_* IntModCongrSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  QNumber m;
  mgr->is_int_modular_congruence(s, &m);
  if (m == QNumber(1)) return mgr->true_term;
  const Term_* a = args[0];
  const Term_* b = args[1];
  if (is_numeral(mgr, a) && is_numeral(mgr, b)) {
    return divisible(numeral_value(mgr, a) - numeral_value(mgr, b), m) ? mgr->true_term
                                                                       : mgr->false_term;
  }
  TermList monomials;
  CoeffMap coeffs;
  QNumber k;
  bool all_int;
  // No scaling here: multiplying or dividing both sides changes a congruence unless the modulus is
  // changed with them.
  poly_norm(mgr, a, b, false, monomials, coeffs, k, all_int);
  if (monomials.empty()) return divisible(k, m) ? mgr->true_term : mgr->false_term;
  QNumber r;
  if (coeffs[monomials[0]].sign() < 0) {
    for (const Term_* x : monomials) coeffs[x] = coeffs[x].neg();
    r = k;
  } else {
    r = k.neg();
  }
  QNumber q, rem;
  // Replacing r by its remainder merges congruences that differ by a multiple of m: x ≡ 7 and x ≡
  // 2 are the same atom modulo 5.
  r.divmod(m, q, rem);
  // A common divisor g of the modulus and every coefficient divides the
  // sum, so g·P ≡ r (mod g·m') is P ≡ r/g (mod m') when g divides r and
  // false otherwise. Without this, each variable eliminated from a
  // congruence scales its modulus and coefficients again, and literals that
  // always hold (2·x ≡ 0 mod 2) are carried along with ever larger numbers.
  QNumber g = m;
  // The common-divisor step is sound only for integer coefficients and remainder; with a fraction
  // among them it is skipped.
  bool integral = rem.is_integer();
  for (const Term_* x : monomials) {
    integral = integral && coeffs[x].is_integer();
    g = gcd(g, coeffs[x]);
  }
  if (integral && !(g == QNumber(1))) {
    // For 4x ≡ 6 modulo 10, g is 2 and the result is 2x ≡ 3 modulo 5. For 4x ≡ 3 modulo 10, g does
    // not divide 3, so no x satisfies it.
    if (!divisible(rem, g)) return mgr->false_term;
    const QNumber reduced = m / g;
    if (reduced == QNumber(1)) return mgr->true_term;
    for (const Term_* x : monomials) coeffs[x] /= g;
    rem /= g;
    // The smaller modulus needs its own symbol; keeping the old one would state a different
    // congruence.
    s = mgr->make_int_modular_congruence_symbol(reduced);
  }
  TermList scratch;
  const Term_* p = poly_to_term(mgr, monomials, coeffs, scratch);
  return build(mgr, s, p, mgr->make_number(rem));
}

}  // namespace brox::termsimpl
