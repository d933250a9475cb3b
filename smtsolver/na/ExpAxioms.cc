#include "smtsolver/na/ExpAxioms.h"

#include <algorithm>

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
  const Term_* line = manager->make_plus(manager->make_times(number(slope), x), number(intercept));
  // Only the tangent at 0 touches the curve: every other line lies strictly
  // below it.
  const TheoryLit l = intercept == QNumber(1) ? leq(line, p) : ~leq(p, line);
  return emit_if<ExpLemma>(default_test({l}), {l}, out, proofs, num_tangent_lemmas);
}

namespace {

// y rounded down to a multiple of 2^-bits; y itself when it is one already.
QNumber round_down(const QNumber& y, mp_bitcnt_t bits) {
  const mpq_class q = y.to_mpq();
  if (mpz_sizeinbase(q.get_den_mpz_t(), 2) <= bits) return y;
  mpz_class num;
  mpz_mul_2exp(num.get_mpz_t(), q.get_num_mpz_t(), bits);
  mpz_fdiv_q(num.get_mpz_t(), num.get_mpz_t(), q.get_den_mpz_t());
  mpz_class den;
  mpz_ui_pow_ui(den.get_mpz_t(), 2, bits);
  return QNumber(num, den);
}

}  // namespace

bool ExpAxioms::no_exp_intersection(const QNumber& a, const QNumber& b) {
  if (!(QNumber(0) < a)) return false;
  // The curve's slope is a at x = ln a, where the line stays below exactly
  // when a < e^(1 - b/a). Only the lower end of an enclosure of that power
  // shows it: a below its upper end may still meet the curve.
  const QNumber y = QNumber(1) - b / a;
  // y inherits the long numerator and denominator of a tangent's intercept,
  // and every term of the series over it multiplies them again. Rounded
  // down, y gives a power that is still below e^y, short in the series, and
  // off by less than e^y·2^-bits: with e^y < 2^(3y/2) that is below 10^-4,
  // a tenth of the enclosure's own width. No series reaches a y past 2^40.
  if (!(y < QNumber(int64_t{1} << 40))) return false;
  const mpq_class magnitude = y.to_mpq() * mpq_class(3, 2);
  const mpz_class whole = magnitude.get_num() / magnitude.get_den();
  const auto bits = static_cast<mp_bitcnt_t>(std::max<long>(whole.get_si(), 0) + 16);
  PowerSeriesApproximator series(*approximator);
  series.set_termination_test(termination_test);
  return a < series.maclaurin_exp_bounds(round_down(y, bits), 3).first;
}

uint64_t ExpAxioms::make_secant_lemma(const Term_* p, const QNumber& a, const Bounds& at_a,
                                      const QNumber& b, const Bounds& at_b, int precision,
                                      LemmaList& out, ProofList* proofs) {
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
  return emit_if<ExpLemma>(default_test(lits), lits, out, proofs, num_secant_lemmas);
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
