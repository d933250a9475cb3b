/*
 * Expands a rational into partial quotients, folds a prefix of them back into a fraction, and
 * lengthens the prefix until the result lies on the wanted side.
 */
#include "smtsolver/na/RationalApproximator.h"

namespace brox::na {

RationalApproximator::ContinuedFraction RationalApproximator::get_cf(const QNumber& value,
                                                                     unsigned precision) {
  ContinuedFraction cf(value);
  auto known = cf_cache.find(value);
  if (known != cf_cache.end()) cf = known->second;
  // 43/30 expands to 1, 2, 3, 4; a zero tail ends it, having no inverse.
  while (cf.terms.size() < precision && !cf.tail.is_zero()) {
    cf.terms.push_back(cf.tail.self_decompose());
    if (!cf.tail.is_zero()) cf.tail.self_inv();
  }
  if (known == cf_cache.end()) cf_cache.insert({value, cf});
  return cf;
}

QNumber RationalApproximator::do_approx(const QNumber& value, unsigned precision) {
  if (value.is_integer()) return value;
  const std::pair<QNumber, unsigned> key{value, precision};
  auto known = approx_cache.find(key);
  if (known != approx_cache.end()) return known->second;
  const ContinuedFraction cf = get_cf(value, precision);
  const size_t n = std::min<size_t>(cf.terms.size(), precision);
  QNumber r = cf.terms[n - 1];
  // Folded from the last quotient: three of 43/30 give 2 + 1/3 = 7/3, then 1 + 3/7 = 10/7.
  for (size_t i = n - 1; i-- > 0;) r = cf.terms[i] + r.inv();
  approx_cache[key] = r;
  return r;
}

QNumber RationalApproximator::approx(const QNumber& value, unsigned precision, int mode) {
  QNumber r = do_approx(value, precision);
  unsigned k = precision + 1;
  // Terminates because the full expansion yields the value itself, which passes either test.
  if (mode > 0) {
    while (r < value) r = do_approx(value, k++);
  } else if (mode < 0) {
    while (value < r) r = do_approx(value, k++);
  }
  return r;
}

}  // namespace brox::na
