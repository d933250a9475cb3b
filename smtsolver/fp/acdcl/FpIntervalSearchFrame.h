// One bound under relaxation while a conflict explanation is generalized:
// the values it may be relaxed to, one per trail position where it was
// tightened, from the furthest (front) to the nearest (back).
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALSEARCHFRAME_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALSEARCHFRAME_H

#include <deque>
#include <string>
#include <utility>

#include "smtsolver/fp/acdcl/FpConstraint.h"

namespace brox::fp {

class FpIntervalSearchFrame {
 public:
  FpIntervalSearchFrame(bool lower, const Term_* t, const IEEEFloat& v);

  void push_limit(int position, const IEEEFloat& v);
  void set_max_limit(const IEEEFloat& v) { max_limit = v; }
  void set_max_limit_inf() { max_limit = infinite_limit(); }
  // Whether the front limit says nothing (NaN below, +infinity above).
  bool max_limit_inf() const;
  // Makes each limit hold the value the bound had just before its trail
  // position, with the furthest relaxation (max_limit) at the front.
  void fix_limits();
  std::string to_str() const;

  // The packed extreme in the direction of relaxation.
  IEEEFloat infinite_limit() const;
  // The heap order of the search: the nearer back limit first.
  static bool before(const FpIntervalSearchFrame& a, const FpIntervalSearchFrame& b) {
    return a.limits.back().first < b.limits.back().first;
  }

  FpBoundElement bound;
  IEEEFloat max_limit;
  std::deque<std::pair<int, IEEEFloat>> limits;
  int budget = 0;  // -1: unlimited
};

}  // namespace brox::fp

#endif
