#include "smtsolver/na/ExpAxioms.h"

#include <algorithm>
#include <utility>

#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

std::vector<std::pair<std::string, std::string>> ExpAxioms::get_stats() const {
  return {{"trans_exp_num_initial_lemmas", std::to_string(num_initial_lemmas)},
          {"trans_exp_num_tangent_lemmas", std::to_string(num_tangent_lemmas)},
          {"trans_exp_num_secant_lemmas", std::to_string(num_secant_lemmas)},
          {"trans_exp_num_monotonicity_lemmas", std::to_string(num_monotonicity_lemmas)}};
}

uint64_t ExpAxioms::make_initial_lemma(const Term_* p, LemmaList& out, ProofList* proofs) {
  if (filter != nullptr && filter->filter(p)) return 0;
  const Term_* x = p->get_child(0);
  const Term_* zero = number(0);
  const Term_* one = number(1);
  const TheoryLit x0 = eq(x, zero);
  const TheoryLit p1 = eq(p, one);
  const TheoryLit x_nonneg = leq(zero, x);
  const TheoryLit p_ge1 = leq(one, p);
  const TheoryLit p_tangent = leq(p, manager->make_plus(x, one));
  const TheoryLit positive = ~leq(p, zero);
  uint64_t& c = num_initial_lemmas;
  auto emit = [&](const Clause& lits) {
    return emit_if<ExpLemma>(default_test(lits), lits, out, proofs, c);
  };
  uint64_t n = emit_if<ExpLemma>(definite_test(positive), {positive}, out, proofs, c);
  n += emit({~x0, p1});
  n += emit({~p1, x0});
  n += emit({x_nonneg, ~p_ge1});
  n += emit({p_ge1, ~x_nonneg});
  n += emit({x0, ~p_tangent});
  n += emit({p_tangent, ~x0});
  return n;
}

namespace {

// The bits of the longest coefficient of a·x + b scaled to integers.
size_t line_bits(const QNumber& a, const QNumber& b) {
  const mpq_class qa = a.to_mpq();
  const mpq_class qb = b.to_mpq();
  mpz_class den;
  mpz_lcm(den.get_mpz_t(), qa.get_den_mpz_t(), qb.get_den_mpz_t());
  auto bits = [](const mpz_class& z) { return mpz_sizeinbase(z.get_mpz_t(), 2); };
  const mpz_class sa = abs(qa.get_num()) * (den / qa.get_den());
  const mpz_class sb = abs(qb.get_num()) * (den / qb.get_den());
  return std::max({bits(den), bits(sa), bits(sb)});
}

}  // namespace

uint64_t ExpAxioms::make_tangent_lemma(const Term_* p, const QNumber& c, const Bounds& value,
                                       const Bounds& derivative, int precision, LemmaList& out,
                                       ProofList* proofs) {
  if (filter != nullptr && filter->filter(p)) return 0;
  QNumber slope = derivative.first;
  QNumber intercept = value.first - slope * c;
  if (precision != 0) {
    const auto n = static_cast<unsigned>(precision);
    const QNumber lower = approximator->approx(intercept, n, -1);
    const QNumber shortened = approximator->approx(slope, n, QNumber(0) < intercept ? 1 : -1);
    if (no_exp_intersection(shortened, intercept)) {
      slope = shortened;
    } else {
      intercept = lower;
    }
  }
  const Term_* x = p->get_child(0);
  auto below = [&](const QNumber& b) {
    const Term_* line = manager->make_plus(manager->make_times(number(slope), x), number(b));
    // Only the tangent at 0 touches the curve: every other line lies
    // strictly below it.
    return b == QNumber(1) ? leq(line, p) : ~leq(p, line);
  };
  // The intercept holds the enclosure's exact partial sum, whose
  // denominator grows with every term of the series, and the next model
  // solved from the line inherits it. Lowered to a short rational within
  // half the enclosure's width the line stays below the curve; it is kept
  // only when it still excludes the model.
  const QNumber width = value.second - value.first;
  if (QNumber(0) < width) {
    const QNumber lowered = PowerSeriesApproximator::round_within(intercept, width, false);
    // Far from 0 a shortened convergent of the slope still has a
    // denominator about as long as e^-c is small, and no factor in common
    // with the lowered intercept: the line's coefficients take both. The
    // slope rounded as short on the intercept's grid is taken instead when
    // that line is shorter and still stays below the curve.
    const QNumber dwidth = derivative.second - derivative.first;
    if (precision != 0 && QNumber(0) < dwidth) {
      const QNumber grid_slope =
          PowerSeriesApproximator::round_within(derivative.first, dwidth, QNumber(0) < intercept);
      if (line_bits(grid_slope, lowered) < line_bits(slope, lowered) &&
          no_exp_intersection(grid_slope, lowered)) {
        const QNumber kept = std::exchange(slope, grid_slope);
        const TheoryLit l = below(lowered);
        if (default_test({l})) return emit_if<ExpLemma>(true, {l}, out, proofs, num_tangent_lemmas);
        slope = kept;
      }
    }
    const TheoryLit l = below(lowered);
    if (lowered != intercept && default_test({l})) {
      return emit_if<ExpLemma>(true, {l}, out, proofs, num_tangent_lemmas);
    }
  }
  const TheoryLit l = below(intercept);
  return emit_if<ExpLemma>(default_test({l}), {l}, out, proofs, num_tangent_lemmas);
}

namespace {

// Each term of the series below is the last times y/k, and a rounding error
// in it grows with the products of y/k up to about e^|y| < 2^(3|y|/2): the
// fixed-point sums carry that many fractional bits on top of kSumBits. The
// point is rounded to within 2^-kPointBits of e^y.
constexpr mp_bitcnt_t kSumBits = 96;
constexpr mp_bitcnt_t kPointBits = 64;

// A lower bound of e^y, for |y| < 2^40, within 2^-60 of it while the series
// has fewer than 2^16 terms (|y| below some 20000). y is rounded down to a
// multiple of 2^-shift; for y >= 0 the terms of its series are then summed
// in fixed point, each rounded down, and for y < 0 the series of e^-y is
// bounded above, each term rounded up and the remainder bounded by twice
// the next term once the terms at least halve, and inverted. Exact partial
// sums over y would carry denominators that grow by y's own in every term.
QNumber exp_lower_bound(const QNumber& y, const TerminationTest* stop) {
  const mpq_class q = y.to_mpq();
  const mpq_class scaled = abs(q) * mpq_class(3, 2);
  const auto magnitude =
      static_cast<mp_bitcnt_t>(mpz_class(scaled.get_num() / scaled.get_den()).get_ui());
  const mp_bitcnt_t shift = kPointBits + (sgn(q) > 0 ? magnitude : 0);
  mpz_class point;
  mpz_mul_2exp(point.get_mpz_t(), q.get_num_mpz_t(), shift);
  mpz_fdiv_q(point.get_mpz_t(), point.get_mpz_t(), q.get_den_mpz_t());
  const bool negative = sgn(point) < 0;
  const mpz_class step = abs(point);
  mpz_class one;
  mpz_mul_2exp(one.get_mpz_t(), mpz_class(1).get_mpz_t(), kSumBits + magnitude);
  mpz_class term = one;
  mpz_class sum = one;
  for (unsigned long k = 1;; ++k) {
    if (stop != nullptr && k % 64 == 0) (*stop)();
    term *= step;
    if (negative) {
      mpz_cdiv_q_2exp(term.get_mpz_t(), term.get_mpz_t(), shift);
      mpz_cdiv_q_ui(term.get_mpz_t(), term.get_mpz_t(), k);
    } else {
      mpz_fdiv_q_2exp(term.get_mpz_t(), term.get_mpz_t(), shift);
      mpz_fdiv_q_ui(term.get_mpz_t(), term.get_mpz_t(), k);
      if (sgn(term) == 0) break;
    }
    sum += term;
    // The next terms shrink by |y|/(j + 1) <= 1/2 for j >= k + 1 from here.
    if (negative && term <= 1 && mpz_class(mpz_class(k + 2) << shift) >= 2 * step) {
      mpz_class next = term * step;
      mpz_cdiv_q_2exp(next.get_mpz_t(), next.get_mpz_t(), shift);
      mpz_cdiv_q_ui(next.get_mpz_t(), next.get_mpz_t(), k + 1);
      return QNumber(one, sum + 2 * next);
    }
  }
  return QNumber(sum, one);
}

}  // namespace

bool ExpAxioms::no_exp_intersection(const QNumber& a, const QNumber& b) {
  if (!(QNumber(0) < a)) return false;
  // The curve's slope is a at x = ln a, where the line stays below exactly
  // when a < e^(1 - b/a). Only a lower bound of that power shows it: a
  // below an upper one may still meet the curve. y inherits the long
  // numerator and denominator of a tangent's intercept, which an exact
  // series over y would multiply out in every term.
  const QNumber y = QNumber(1) - b / a;
  const QNumber limit(int64_t{1} << 40);
  if (!(abs(y) < limit)) return false;
  return a < exp_lower_bound(y, termination_test);
}

uint64_t ExpAxioms::make_secant_lemma(const Term_* p, const QNumber& a, const Bounds& at_a,
                                      const QNumber& b, const Bounds& at_b, int precision,
                                      LemmaList& out, ProofList* proofs, bool always) {
  if (filter != nullptr && filter->filter(p)) return 0;
  const QNumber& lo = a < b ? a : b;
  const QNumber& hi = a < b ? b : a;
  QNumber fa = at_a.second;
  QNumber fb = at_b.second;
  if (precision != 0) {
    fa = approximator->approx(fa, static_cast<unsigned>(precision), 1);
    fb = approximator->approx(fb, static_cast<unsigned>(precision), 1);
  }
  const Term_* x = p->get_child(0);
  const Term_* secant = make_secant(x, a, fa, b, fb);
  const Term_* zero = number(0);
  // exp(0) = 1 meets an upper end value of 1: the interval is open there.
  const Clause lits{lo.is_zero() ? leq(x, zero) : ~leq(number(lo), x),
                    hi.is_zero() ? leq(zero, x) : ~leq(x, number(hi)), ~leq(secant, p)};
  return emit_if<ExpLemma>(always || default_test(lits), lits, out, proofs, num_secant_lemmas);
}

uint64_t ExpAxioms::make_monotonicity_lemma(const Term_* p1, const Term_* p2, LemmaList& out,
                                            ProofList* proofs) {
  if (filter != nullptr && filter->filter(p1, p2)) return 0;
  const TheoryLit args = leq(p2->get_child(0), p1->get_child(0));
  const TheoryLit values = leq(p2, p1);
  uint64_t& c = num_monotonicity_lemmas;
  uint64_t n = emit_if<ExpLemma>(default_test({args, ~values}), {args, ~values}, out, proofs, c);
  n += emit_if<ExpLemma>(default_test({values, ~args}), {values, ~args}, out, proofs, c);
  return n;
}

}  // namespace brox::na
