#include "smtsolver/na/PowerSeriesApproximator.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <gmpxx.h>

#include "smtsolver/foundation/TerminationTest.h"

namespace brox::na {

namespace {

QNumber tolerance(unsigned n) {
  QNumber e(1);
  for (unsigned i = 0; i < n; ++i) e *= QNumber(10);
  return e.inv();
}

// Every so many terms of a series, the termination test.
constexpr int64_t kPollEvery = 64;

void poll(const TerminationTest* t, int64_t k) {
  if (t != nullptr && k % kPollEvery == 0) (*t)();
}

// The convergents of an expansion, order 1, 2, ...: p_k = a_k·p_(k-1) +
// p_(k-2) and likewise q_k, the rationals the partial quotients a_0 ... a_k
// evaluate to. Past the last term, the value itself.
class Convergents {
 public:
  explicit Convergents(RationalApproximator::ContinuedFraction cf) : cf(std::move(cf)) {}
  QNumber next() {
    if (order == cf.terms.size()) return cf.value;
    const QNumber& a = cf.terms[order++];
    QNumber p = a * p1 + p2;
    QNumber q = a * q1 + q2;
    p2 = std::exchange(p1, std::move(p));
    q2 = std::exchange(q1, std::move(q));
    return p1 / q1;
  }

 private:
  RationalApproximator::ContinuedFraction cf;
  size_t order = 0;
  QNumber p1{1};
  QNumber p2{0};
  QNumber q1{0};
  QNumber q2{1};
};

// Beyond this magnitude the series is summed at x / 2^k and squared back:
// at x itself it takes about e·|x| terms of ever longer rationals (at 1000,
// over a second), where x / 2^k needs a hundred and the squares of short
// bounds are cheap. Up to it, and down to kSeriesFloor, the partial sums
// are the result, as they are.
constexpr int64_t kSeriesReach = 64;

// Below this point the alternating series, held to 10^-n in absolute
// terms, leaves e^x (e^-36 is 2.3·10^-16) no digit at any precision the
// solver takes; 1/e^-x keeps as many digits as e^-x has.
constexpr int64_t kSeriesFloor = -16;

// The significant bits a value keeps at least when it is rounded to a
// short rational: more than the finest enclosure the solver asks for.
constexpr int64_t kRoundBits = 64;

// The halvings before the sum: they bring the point below 2^-8, where
// each term of the series adds at least 8 bits.
constexpr size_t kExtraHalvings = 8;

size_t bits_of(const mpz_class& z) {
  return mpz_sizeinbase(z.get_mpz_t(), 2);
}

// v > 0 rounded down (or up) to a multiple of a power of 2 that leaves it
// about `bits` bits.
QNumber round_to_bits(const QNumber& v, size_t bits, bool up) {
  const mpq_class q = v.to_mpq();
  const mpz_class& num = q.get_num();
  const mpz_class& den = q.get_den();
  const int64_t shift = static_cast<int64_t>(bits) -
                        (static_cast<int64_t>(bits_of(num)) - static_cast<int64_t>(bits_of(den)));
  mpz_class a = num;
  mpz_class b = den;
  if (shift >= 0) {
    a <<= shift;
  } else {
    b <<= -shift;
  }
  mpz_class r;
  if (up) {
    mpz_cdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  } else {
    mpz_fdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  }
  if (shift <= 0) return QNumber(mpz_class(r << -shift), mpz_class(1));
  return QNumber(r, mpz_class(mpz_class(1) << shift));
}

}  // namespace

const PowerSeriesApproximator::ApproxData& PowerSeriesApproximator::exp_entry(const QNumber& x,
                                                                              unsigned n) {
  const std::pair<QNumber, unsigned> key{x, n};
  if (!exp_cache.contains(key)) maclaurin_exp_compute(x, n);
  return exp_cache[key];
}

const PowerSeriesApproximator::ApproxData& PowerSeriesApproximator::sin_entry(const QNumber& x,
                                                                              unsigned n) {
  const std::pair<QNumber, unsigned> key{x, n};
  if (!sin_cache.contains(key)) maclaurin_sin_compute(x, n);
  return sin_cache[key];
}

PowerSeriesApproximator::Bounds PowerSeriesApproximator::maclaurin_exp_bounds(const QNumber& x,
                                                                              unsigned n) {
  return exp_entry(x, n).bounds;
}

PowerSeriesApproximator::Bounds PowerSeriesApproximator::maclaurin_exp_der_bounds(const QNumber& x,
                                                                                  unsigned n) {
  return exp_entry(x, n).der_bounds;
}

PowerSeriesApproximator::Bounds PowerSeriesApproximator::maclaurin_sin_bounds(const QNumber& x,
                                                                              unsigned n) {
  return sin_entry(x, n).bounds;
}

PowerSeriesApproximator::Bounds PowerSeriesApproximator::maclaurin_sin_der_bounds(const QNumber& x,
                                                                                  unsigned n) {
  return sin_entry(x, n).der_bounds;
}

QNumber PowerSeriesApproximator::round_within(const QNumber& v, const QNumber& width, bool up) {
  // 2^-k <= width / 2, with k as small as that allows (negative for widths
  // above 2).
  const mpq_class half = width.to_mpq() / 2;
  int64_t k =
      static_cast<int64_t>(bits_of(half.get_den())) - static_cast<int64_t>(bits_of(half.get_num()));
  // Now 2^(k-1) < den/num < 2^(k+1): one of k, k + 1 is the least with
  // 2^-k <= half.
  auto fits = [&half](int64_t e) {
    mpq_class g(1);
    if (e >= 0) {
      mpz_mul_2exp(g.get_den_mpz_t(), g.get_den_mpz_t(), static_cast<mp_bitcnt_t>(e));
    } else {
      mpz_mul_2exp(g.get_num_mpz_t(), g.get_num_mpz_t(), static_cast<mp_bitcnt_t>(-e));
    }
    return g <= half;
  };
  while (!fits(k)) ++k;
  while (fits(k - 1)) --k;
  const mpq_class q = v.to_mpq();
  // Far below 1 an enclosure can be far finer than any use of it (e^-185
  // from the inverse of e^185 held to 10^-n is 2^-570 wide): such a value
  // keeps kRoundBits significant bits.
  if (sgn(q) != 0) {
    const int64_t below_one =
        static_cast<int64_t>(bits_of(q.get_den())) - static_cast<int64_t>(bits_of(q.get_num()));
    k = std::min(k, kRoundBits + std::max<int64_t>(below_one, 0));
  }
  mpz_class a = q.get_num();
  mpz_class b = q.get_den();
  if (k >= 0) {
    a <<= static_cast<mp_bitcnt_t>(k);
  } else {
    b <<= static_cast<mp_bitcnt_t>(-k);
  }
  mpz_class r;
  if (up) {
    mpz_cdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  } else {
    mpz_fdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  }
  if (k <= 0) return QNumber(mpz_class(r << static_cast<mp_bitcnt_t>(-k)), mpz_class(1));
  return QNumber(r, mpz_class(mpz_class(1) << static_cast<mp_bitcnt_t>(k)));
}

PowerSeriesApproximator::Bounds PowerSeriesApproximator::round_outwards(const Bounds& b) {
  if (!(b.first < b.second)) return b;
  const QNumber width = b.second - b.first;
  return {round_within(b.first, width, false), round_within(b.second, width, true)};
}

PowerSeriesApproximator::Bounds PowerSeriesApproximator::machin_pi_bounds(unsigned n) {
  if (!pi_cache.contains(n)) machin_pi_compute(n);
  return pi_cache[n];
}

void PowerSeriesApproximator::maclaurin_exp_compute(const QNumber& x, unsigned n) {
  // Past 2^31 the bits of the squares would not be counted, and no caller
  // could wait for either way.
  const bool far =
      (QNumber(kSeriesReach) < x || x < QNumber(kSeriesFloor)) && !(QNumber(INT32_MAX) < abs(x));
  const ApproxData d = far ? exp_by_squaring(x, n) : exp_series(x, n);
  exp_cache.insert({{x, n}, d});
}

PowerSeriesApproximator::ApproxData PowerSeriesApproximator::exp_series(const QNumber& x,
                                                                        unsigned n) {
  if (x.is_zero()) return {{1, 1}, {1, 1}};
  const QNumber eps = tolerance(n);
  const QNumber one(1);
  QNumber s(1);
  QNumber p1(0);
  QNumber p2(0);
  QNumber t = x;
  QNumber l(1);
  for (int64_t k = 2;; ++k) {
    poll(termination_test, k);
    p2 = p1;
    p1 = s;
    s += t;
    l = t;
    t *= x / QNumber(k);
    if (x.sign() > 0) {
      if (t < one && p2.sign() > 0 && s / (one - t) - s < eps) {
        return {{s, s / (one - t)}, {p1, p1 / (one - l)}};
      }
    } else if (k % 2 == 0) {
      if (p2.sign() > 0 && abs(t) < eps) return {{s, s + t}, {p1, p1 + l}};
    } else if (p1.sign() > 0 && abs(t) < eps) {
      return {{s + t, s}, {p1 + l, p1}};
    }
  }
}

// e^x = (e^(x/2^k))^(2^k): bounds of e^(x/2^k) to some bits more than the
// result needs, squared k times, each square rounded outwards to that many
// bits. Below 0, e^x = 1/e^-x, whose bounds are finer than those of e^-x.
// The derivative of exp is exp: its pair is the same enclosure.
PowerSeriesApproximator::ApproxData PowerSeriesApproximator::exp_by_squaring(const QNumber& x,
                                                                             unsigned n) {
  if (x.sign() < 0) {
    const Bounds b = exp_by_squaring(x.neg(), n).bounds;
    const Bounds r{b.second.inv(), b.first.inv()};
    return {r, r};
  }
  const QNumber eps = tolerance(n);
  const mpz_class whole = x.floor().to_mpq().get_num() + 1;
  const size_t halvings = bits_of(whole) + kExtraHalvings;
  QNumber y = x;
  for (size_t i = 0; i < halvings; ++i) y /= QNumber(2);
  // e^x < 2^(1.443·x): the bits above the point, then those of eps, then
  // one per squaring, which doubles the relative width.
  size_t bits = static_cast<size_t>(whole.get_si()) * 1443 / 1000 + 10 * n / 3 + halvings + 16;
  for (;;) {
    // Decimal digits for 2^-bits: log10 2 < 0.31.
    const Bounds base = exp_series(y, static_cast<unsigned>(bits * 31 / 100 + 2)).bounds;
    QNumber lo = round_to_bits(base.first, bits, false);
    QNumber hi = round_to_bits(base.second, bits, true);
    for (size_t i = 0; i < halvings; ++i) {
      poll(termination_test, kPollEvery);
      lo = round_to_bits(lo * lo, bits, false);
      hi = round_to_bits(hi * hi, bits, true);
    }
    if (hi - lo < eps) return {{lo, hi}, {lo, hi}};
    bits += 64;
  }
}

void PowerSeriesApproximator::maclaurin_sin_compute(const QNumber& x, unsigned n) {
  ApproxData d;
  if (x.is_zero()) {
    d = {{0, 0}, {1, 1}};
    sin_cache.insert({{x, n}, d});
    return;
  }
  // Outside (-pi, pi) the sign of sin x is never certified: refuse, with
  // pi enclosed as tightly as it takes to separate it from |x|.
  const QNumber ax = abs(x);
  for (unsigned p = 0;; ++p) {
    const Bounds pi = machin_pi_bounds(p);
    if (ax < pi.first) break;
    if (!(ax < pi.second)) throw error("sine enclosure outside (-pi, pi)");
  }
  const QNumber eps = tolerance(n);
  QNumber a(0);
  QNumber b(0);
  QNumber c(0);
  QNumber u = x;
  QNumber v(1);
  QNumber w(0);
  int sigma = 1;
  for (int64_t k = 1;; k += 2) {
    poll(termination_test, k + 1);
    const QNumber s(sigma);
    c += s * w;
    b += s * v;
    a += s * u;
    const QNumber rc = abs(v);
    const QNumber rb = abs(u);
    const QNumber ra = abs(u * x / QNumber(k + 1));
    sigma = -sigma;
    w = u;
    v = w * x / QNumber(k + 1);
    u = v * x / QNumber(k + 2);
    const bool sign_known = x.sign() > 0 ? (c + rc).sign() < 0 : (c - rc).sign() > 0;
    if (ra < eps && sign_known) {
      d = {{a - ra, a + ra}, {b - rb, b + rb}};
      break;
    }
  }
  sin_cache.insert({{x, n}, d});
}

void PowerSeriesApproximator::machin_pi_compute(unsigned n) {
  const QNumber eps = tolerance(n);
  QNumber a(16, 5);
  QNumber b(4, 239);
  QNumber t = a - b;
  QNumber s(0);
  int sigma = 1;
  int64_t j = 0;
  for (;;) {
    poll(termination_test, j);
    s += sigma > 0 ? t : t.neg();
    if (!(eps < t)) break;
    a *= QNumber(1, 25);
    b *= QNumber(1, 57121);
    t = (a - b) / QNumber(2 * j + 3);
    ++j;
    sigma = -sigma;
  }
  const QNumber lo = j % 2 == 0 ? s - t : s;
  const QNumber hi = j % 2 == 0 ? s : s + t;
  // The first order whose convergents of both bounds enclose them within
  // eps. The two expansions agree for many terms, so that order lies deep
  // in them: each is expanded once and its convergents are built one from
  // the last, where a convergent evaluated afresh at every order would
  // cost time quadratic in the order.
  Convergents lower(rational_approximator.get_cf(lo, UINT32_MAX));
  Convergents upper(rational_approximator.get_cf(hi, UINT32_MAX));
  for (;;) {
    const QNumber l = lower.next();
    const QNumber u = upper.next();
    if (!(lo < l) && !(u < hi) && !(eps < u - l)) {
      pi_cache.insert({n, {l, u}});
      return;
    }
  }
}

}  // namespace brox::na
