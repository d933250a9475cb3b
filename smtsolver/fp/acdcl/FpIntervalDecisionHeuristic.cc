/*
 * Chooses the bound on which the interval search branches next. decide() gathers the terms whose
 * trail interval is not yet a single value and tries four kinds of split in turn, each over all
 * the candidates before the next kind. The chosen bound goes through decision(), which remembers
 * its term so that the midpoint stage can move on to another candidate. Midpoints come from
 * arithmetic on the ends, or from positions in the packed order when an end is NaN.
 */
#include "smtsolver/fp/acdcl/FpIntervalDecisionHeuristic.h"

#include <algorithm>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/fp/acdcl/FpValueInterval.h"

namespace brox::fp {

namespace utils {

IEEEFloat pick_mid_avg(IEEEFloat a, IEEEFloat b) {
  if (a.is_nan() || b.is_nan()) return pick_mid_packed(a, b);
  // From here a is the upper end and b the lower, so once the case of two infinities is dealt
  // with, an infinite a is +infinity and an infinite b is -infinity.
  if (a < b) std::swap(a, b);
  const IEEEFloat::format f = a.get_format();
  // Between the two infinities lies +0; between an infinity and itself only
  // the infinity.
  if (a.is_inf() && b.is_inf())
    return a.get_sign() == b.get_sign() ? a : IEEEFloat(f, IEEEFloat::ROUND_NEAREST_EVEN);
  if (a.is_inf()) a = IEEEFloat::max_value(f);
  a.rounding = IEEEFloat::ROUND_MINUS_INF;
  if (b.is_inf()) {
    b = IEEEFloat::max_value(f);
    b.self_neg();
  }
  // Half the difference is added to the lower end: 4 and 1 give 3, then 1.5, then 2.5. d is copied
  // after a's rounding is set and so carries that mode.
  IEEEFloat d = a;
  d -= b;
  d /= IEEEFloat::from_number(QNumber(2), f, IEEEFloat::ROUND_NEAREST_EVEN);
  d += b;
  return d;
}

namespace {

// The position of a value in the packed order: +0 at 0, -0 at -1, each
// packed step one apart (NaN right below -infinity).
QNumber packed_position(const IEEEFloat& v, const QNumber& sign_bit) {
  const QNumber bits = v.get_bits();
  return v.get_sign() ? sign_bit - bits - QNumber(1) : bits;
}

// The mapping is its own inverse: position -1 gives sign_bit + 1 - 1 = sign_bit, the bits of -0.
IEEEFloat from_position(const QNumber& pos, const QNumber& sign_bit, const IEEEFloat::format& f) {
  return IEEEFloat::from_bits(pos < QNumber(0) ? sign_bit - pos - QNumber(1) : pos, f);
}

}  // namespace

IEEEFloat pick_mid_packed(const IEEEFloat& a, const IEEEFloat& b) {
  const IEEEFloat::format& f = a.get_format();
  QNumber sign_bit;
  BVNumber::pow2(f.exp_width + f.mant_width, sign_bit);
  const bool below = packed_lt(b, a);
  // Ends that differ only in sign meet at +0. The position formula would give -0: for magnitude
  // bits 5 the ends lie at -6 and 5, floor(11 / 2) = 5 steps, and -6 + 5 = -1.
  if (a.get_sign() != b.get_sign()) {
    IEEEFloat ma = a, mb = b;
    ma.set_sign(false);
    mb.set_sign(false);
    if (same_bits(ma, mb)) return IEEEFloat(f, IEEEFloat::ROUND_NEAREST_EVEN);
  }
  const QNumber pa = packed_position(a, sign_bit), pb = packed_position(b, sign_bit);
  const QNumber& lo = below ? pb : pa;
  const QNumber& hi = below ? pa : pb;
  QNumber steps = ((hi - lo) / QNumber(2)).floor();
  // Neighbours at 7 and 8 give floor(1 / 2) = 0 steps, which would return a itself; one step
  // reaches 8.
  if (!below && steps < QNumber(1)) steps = QNumber(1);
  // Never past +infinity, the top of the packed order.
  IEEEFloat top(f, IEEEFloat::ROUND_NEAREST_EVEN);
  top.self_inf(false);
  return from_position(std::min(lo + steps, packed_position(top, sign_bit)), sign_bit, f);
}

void abort_segfault() {
  __builtin_trap();
}

}  // namespace utils

uint32_t FpIntervalDecisionHeuristic::draw() {
  // The product may wrap at 64 bits without harm, since the mask keeps only the low 48. The lowest
  // 16 bits of the state are dropped because they repeat with short periods, and decide() takes
  // small remainders of the result.
  seed = (seed * 25214903917ull + 11) & ((uint64_t(1) << 48) - 1);
  return static_cast<uint32_t>(seed >> 16);
}

const FpValueInterval& FpIntervalDecisionHeuristic::interval(const Term_* t) {
  // The trail's entry is created and initialised on first use, so even a query such as singleton()
  // can add to the trail's values.
  FpValueInterval& i = trail.values()[t];
  if (!i.initialised()) i.init(trail.tm, t);
  return i;
}

bool FpIntervalDecisionHeuristic::singleton(const Term_* t) {
  return interval(t).singleton();
}

IEEEFloat FpIntervalDecisionHeuristic::pick_mid_point(const Term_* t) {
  const FpValueInterval& i = interval(t);
  return utils::pick_mid_avg(i.lower(), i.upper());
}

const FpBoundElement* FpIntervalDecisionHeuristic::decision(bool is_lower, const Term_* t,
                                                            const IEEEFloat& v) {
  last_term = t;
  last_is_lower = is_lower;
  last_decision_value = v;
  return domain.new_FpBoundElement(is_lower, t, v);
}

const FpBoundElement* FpIntervalDecisionHeuristic::decide() {
  if (probe && probe()) return domain.top();
  candidates.clear();
  const std::vector<const Term_*>& order = dependencies.order();
  const size_t split = dependencies.split();
  // Terms from split onwards are considered only when every term before it is a single value.
  for (size_t k = 0; k < split; ++k) {
    if (!singleton(order[k])) candidates.push_back(order[k]);
  }
  if (candidates.empty()) {
    for (size_t k = split; k < order.size(); ++k) {
      if (!singleton(order[k])) candidates.push_back(order[k]);
    }
  }
  if (candidates.empty()) return domain.top();
  // NaN sits right below -infinity in the packed order, so a lower bound of -infinity cuts off
  // just NaN.
  for (const Term_* t : candidates) {
    const FpValueInterval& i = interval(t);
    if (i.empty() || !(i.lower().is_nan() || i.upper().is_nan())) continue;
    IEEEFloat v = i.lower();
    v.self_inf(true);
    return decision(true, t, v);
  }
  for (const Term_* t : candidates) {
    const FpValueInterval& i = interval(t);
    if (i.lower().is_inf()) {
      IEEEFloat v = i.lower();
      v.packed_next(true);
      return decision(true, t, v);
    }
    if (i.upper().is_inf()) {
      IEEEFloat v = i.upper();
      v.packed_next(false);
      return decision(false, t, v);
    }
  }
  // A lower bound of +0 leaves the non-negative half; -0 falls on the other side, as it is one
  // packed step lower.
  for (const Term_* t : candidates) {
    const FpValueInterval& i = interval(t);
    if (i.lower().get_sign() == i.upper().get_sign()) continue;
    return decision(true, t, IEEEFloat(i.lower().get_format(), IEEEFloat::ROUND_NEAREST_EVEN));
  }
  // Cycle through the candidates after the last decision; draw otherwise.
  auto last = std::find(candidates.begin(), candidates.end(), last_term);
  const size_t n = candidates.size();
  const size_t index = last_term != nullptr && last != candidates.end()
                           ? (static_cast<size_t>(last - candidates.begin()) + 1) % n
                           : draw() % n;
  const Term_* t = candidates[index];
  const IEEEFloat v = pick_mid_point(t);
  // The midpoint serves as a lower or an upper bound by the parity of a fresh draw, so either half
  // may be searched first.
  return decision(draw() % 2 == 1, t, v);
}

}  // namespace brox::fp
