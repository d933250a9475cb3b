#include "smtsolver/na/Enclosures.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brox::na {

namespace {

// The decimal precision of the exponential's series that certifies the
// bounds of a logarithm.
constexpr unsigned kLogPrecision = 16;

}  // namespace

QNumber sin_shift(const QNumber& y, const QNumber& p) {
  return ((y + p) / (p * 2)).floor();
}

bool log_bounds(PowerSeriesApproximator& approximator, const QNumber& c,
                std::pair<QNumber, QNumber>* out) {
  if (c.sign() <= 0) return false;
  if (c == QNumber(1)) {
    *out = {QNumber(0), QNumber(0)};
    return true;
  }
  // Below 1, log c = -log(1/c): the series then runs over positive points,
  // where its terms do not cancel.
  if (c < QNumber(1)) {
    std::pair<QNumber, QNumber> b;
    if (!log_bounds(approximator, c.inv(), &b)) return false;
    *out = {b.second.neg(), b.first.neg()};
    return true;
  }
  // Beyond the range of a double, log c = log(c / 2^e) + e·log 2 with
  // c / 2^e near 1.
  const mpq_class q = c.to_mpq();
  const long e = static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2)) -
                 static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2));
  double d = std::log(q.get_d());
  if (e > 1000) {
    mpq_class scaled;
    mpq_div_2exp(scaled.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    d = std::log(scaled.get_d()) + static_cast<double>(e) * std::log(2.0);
  }
  // Farther out exp is not enclosed; such a value stays unbounded.
  if (!std::isfinite(d) || d > PowerSeriesApproximator::max_exp_argument) return false;
  // A floating-point guess of log c, widened until the series confirms
  // exp(l) <= c <= exp(u) with rationals.
  for (double width = 1e-12; width < 1e-2; width *= 1e3) {
    const double margin = width * std::max(1.0, d);
    const QNumber l(mpq_class(std::max(0.0, d - margin)));
    const QNumber u(mpq_class(d + margin));
    if (c < approximator.maclaurin_exp_bounds(l, kLogPrecision).second) continue;
    if (approximator.maclaurin_exp_bounds(u, kLogPrecision).first < c) continue;
    *out = {l, u};
    return true;
  }
  return false;
}

std::pair<QNumber, QNumber> interval_product(const std::pair<QNumber, QNumber>& a,
                                             const std::pair<QNumber, QNumber>& b) {
  const QNumber p[] = {a.first * b.first, a.first * b.second, a.second * b.first,
                       a.second * b.second};
  return {*std::min_element(std::begin(p), std::end(p)),
          *std::max_element(std::begin(p), std::end(p))};
}

Enclosure TrigEnclosures::sine(const QNumber& x) const {
  const auto at = [&](const QNumber& p) {
    return approximator->maclaurin_sin_bounds(x - sin_shift(x, p) * 2 * p, precision);
  };
  const PowerSeriesApproximator::Bounds b1 = at(pl);
  const PowerSeriesApproximator::Bounds b2 = at(pu);
  if (b1.first == b1.second && b2.first == b2.second && b1.first == b2.first) {
    return Enclosure{b1.first, b1.first, false};
  }
  const QNumber lower = b1.first < b2.first ? b1.first : b2.first;
  const QNumber upper = b2.second < b1.second ? b1.second : b2.second;
  return Enclosure{lower, upper, true};
}

// cos x = 1 - 2 sin^2(y/2), with y = x - 2n pi in [-pi, pi) and so
// |y/2| < pi, where the sine series is certified; cos 0 = 1 exactly.
Enclosure TrigEnclosures::cosine(const QNumber& x) const {
  QNumber sq_lo(1);
  QNumber sq_hi(0);
  bool exact = true;
  QNumber point(0);
  int signs = 0;
  const QNumber n_lo = sin_shift(x, pl);
  for (const QNumber& p : {pl, pu}) {
    const QNumber n = sin_shift(x, p);
    const QNumber y = x - n * 2 * p;
    signs |= y.sign() > 0 ? 1 : y.sign() < 0 ? 2 : 0;
    // Reduced with different multiples of pi, x lies near an odd one,
    // where sin^2 reaches 1.
    if (!(n == n_lo)) sq_hi = QNumber(1);
    const PowerSeriesApproximator::Bounds h = approximator->maclaurin_sin_bounds(y / 2, precision);
    exact = exact && h.first == h.second && (p == pl || h.first == point);
    point = h.first;
    for (const QNumber& b : {h.first, h.second}) {
      const QNumber sq = b * b;
      if (sq < sq_lo) sq_lo = sq;
      if (sq_hi < sq) sq_hi = sq;
    }
    if (h.first.sign() <= 0 && h.second.sign() >= 0) sq_lo = QNumber(0);
  }
  if (exact) {
    const QNumber v = QNumber(1) - point * point * 2;
    return Enclosure{v, v, false};
  }
  if (signs == 3) sq_lo = QNumber(0);
  if (QNumber(1) < sq_hi) sq_hi = QNumber(1);
  return Enclosure{QNumber(1) - sq_hi * 2, QNumber(1) - sq_lo * 2, false};
}

// sin (or cos) over [a, b], b - a < 1: between the ends where the
// derivative, cos (or -sin), keeps its sign at both ends and so, over
// less than pi, between them; else the interval may hold a maximum
// (ends positive) or a minimum (ends negative), but not both.
template <class Value, class Slope>
bool TrigEnclosures::wave_over(Value value, Slope slope, QNumber a, QNumber b,
                               Enclosure* out) const {
  if (b < a) std::swap(a, b);
  if (!(b - a < QNumber(1))) return false;
  const Enclosure e1 = value(a);
  const Enclosure e2 = value(b);
  Enclosure e{e1.lo < e2.lo ? e1.lo : e2.lo, e1.hi < e2.hi ? e2.hi : e1.hi, false};
  const Enclosure c1 = slope(a);
  const Enclosure c2 = slope(b);
  const bool monotone =
      (c1.lo.sign() > 0 && c2.lo.sign() > 0) || (c1.hi.sign() < 0 && c2.hi.sign() < 0);
  if (!monotone) {
    if (!(e.lo.sign() > 0)) e.lo = QNumber(-1);
    if (!(e.hi.sign() < 0)) e.hi = QNumber(1);
  }
  *out = e;
  return true;
}

bool TrigEnclosures::sine_over(const QNumber& a, const QNumber& b, Enclosure* out) const {
  return wave_over([this](const QNumber& x) { return sine(x); },
                   [this](const QNumber& x) { return cosine(x); }, a, b, out);
}

bool TrigEnclosures::cosine_over(const QNumber& a, const QNumber& b, Enclosure* out) const {
  return wave_over([this](const QNumber& x) { return cosine(x); },
                   [this](const QNumber& x) { return sine(x); }, a, b, out);
}

// tan x = sin x / cos x, bounded where the cosine's enclosure keeps clear
// of 0.
bool TrigEnclosures::tangent(const QNumber& x, Enclosure* out) const {
  const Enclosure c = cosine(x);
  if (c.lo.sign() <= 0 && c.hi.sign() >= 0) return false;
  const Enclosure s = sine(x);
  QNumber lo = s.lo / c.lo;
  QNumber hi = lo;
  for (const QNumber& q : {s.lo / c.hi, s.hi / c.lo, s.hi / c.hi}) {
    if (q < lo) lo = q;
    if (hi < q) hi = q;
  }
  *out = Enclosure{lo, hi, false};
  return true;
}

}  // namespace brox::na
