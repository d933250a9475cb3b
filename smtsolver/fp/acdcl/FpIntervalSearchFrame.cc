/*
 * Keeps the list of values to which one bound may be relaxed, filled by push_limit and then
 * shifted into place by fix_limits.
 */
#include "smtsolver/fp/acdcl/FpIntervalSearchFrame.h"

#include <sstream>

namespace brox::fp {

FpIntervalSearchFrame::FpIntervalSearchFrame(bool lower, const Term_* t, const IEEEFloat& v)
    : bound(lower, t, v) {
  max_limit = infinite_limit();
}

IEEEFloat FpIntervalSearchFrame::infinite_limit() const {
  IEEEFloat v = bound.value;
  if (bound.is_lower) {
    v.self_nan();
  } else {
    v.self_inf(false);
  }
  return v;
}

void FpIntervalSearchFrame::push_limit(int position, const IEEEFloat& v) {
  // Later calls land nearer the front, so positions have to be pushed from the latest to the
  // earliest.
  limits.emplace_front(position, v);
  max_limit = v;
}

bool FpIntervalSearchFrame::max_limit_inf() const {
  const IEEEFloat& v = limits.front().second;
  return bound.is_lower ? v.is_nan() : v.is_inf() && !v.get_sign();
}

void FpIntervalSearchFrame::fix_limits() {
  limits.emplace_front(-1, infinite_limit());
  limits.front().second = max_limit;
  // Going from back to front reads each value before it is overwritten. With max_limit m, (3, a),
  // (7, b) becomes (-1, m), (3, m), (7, a).
  for (size_t k = limits.size() - 1; k >= 1; --k) limits[k].second = limits[k - 1].second;
}

std::string FpIntervalSearchFrame::to_str() const {
  std::ostringstream out;
  out << "S[";
  bound.print(out);
  if (!limits.empty()) out << ", " << limits.back().second.to_str() << ", " << limits.back().first;
  out << ", " << limits.size() << ", " << budget << "]";
  return out.str();
}

}  // namespace brox::fp
