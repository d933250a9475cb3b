// The trail of the interval search: the asserted bound elements, oldest
// first, and the interval of every term they produce. Each element tightens
// at most one bound and records one undo entry for it, so popping restores
// every interval exactly. An element that empties its term's interval makes
// that term the conflict term until it is popped.
#ifndef SMTSOLVER_FP_ACDCL_FPBOUNDSTRAIL_H
#define SMTSOLVER_FP_ACDCL_FPBOUNDSTRAIL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "smtsolver/fp/acdcl/FpValueInterval.h"

namespace brox {

class TermManager;

namespace fp {

class FpBoundElement;
class FpIntervalDomain;

// A mark of a trail as it was at one moment. Elements are only pushed on
// top and popped from it, and each push only narrows, so whatever held for
// the intervals when the mark was taken holds while the mark is current:
// until an element at or below its top is popped. The default mark is
// never current.
struct TrailMark {
  size_t size = SIZE_MAX;
  uint64_t stamp = 0;
};

// What one look at a clause over a trail's intervals says about later
// looks. A bound that held goes on holding while the trail keeps the mark.
// An undecided bound (t >= v with v inside t's interval, or t <= v) stays
// undecided while t is not narrowed, popping only widens; so a clause with
// two undecided bounds stays open while neither of their terms is narrowed
// again, which each interval's count of narrowings tells, and after that
// the two bounds are looked at again before the whole clause.
struct ClauseHint {
  TrailMark held;
  const FpValueInterval* open[2] = {nullptr, nullptr};
  const FpBoundElement* bound[2] = {nullptr, nullptr};
  uint64_t narrowings[2] = {0, 0};

  bool still_open() const {
    return open[0] != nullptr && open[0]->narrowings == narrowings[0] &&
           open[1]->narrowings == narrowings[1];
  }
};

// Told of every narrowing the trail makes, after the interval changed: the
// lower (lower_side) or upper end of t's interval moved from before to now.
class FpNarrowingListener {
 public:
  virtual ~FpNarrowingListener() = default;
  virtual void narrowed(const Term_* t, bool lower_side, const IEEEFloat& before,
                        const IEEEFloat& now) = 0;
};

class FpBoundsTrail {
 public:
  explicit FpBoundsTrail(FpIntervalDomain& domain);
  FpBoundsTrail(const FpBoundsTrail&) = delete;
  FpBoundsTrail& operator=(const FpBoundsTrail&) = delete;

  // e comes from the domain and is never a sentinel; the trail holds it
  // until it is popped.
  void push_elem(const FpBoundElement* e);
  // Removes the newest element, undoes its tightening and hands it back:
  // the caller releases it to the domain. The trail must not be empty.
  const FpBoundElement* pop_elem();

  size_t size() const { return elems.size(); }
  // The engine may overwrite an entry (with the domain's bottom) to keep
  // the element past its pop; the intervals are not touched by that.
  const FpBoundElement*& elem(size_t i) { return elems[i]; }
  FpValueElement& values() { return values_; }
  const Term_* conflict_term() const { return conflict_term_; }

  TrailMark mark() const { return {elems.size(), elems.empty() ? 0 : stamps.back()}; }
  bool current(const TrailMark& m) const {
    return m.size <= elems.size() && (m.size == 0 || stamps[m.size - 1] == m.stamp);
  }
  // For a bound that holds on the intervals now: the mark of the shortest
  // prefix of the trail on which it already held. A pop only widens, so it
  // holds while that mark is current, which outlives pops that keep the
  // narrowing it rests on.
  TrailMark holding_mark(const FpBoundElement& b) const;
  // The smallest size the trail had since the last call (or since it was
  // made): marks of larger sizes may have been lost since, smaller ones
  // were not.
  size_t take_low_water() {
    const size_t low = low_water;
    low_water = elems.size();
    return low;
  }

  // At most one listener; null for none.
  void set_listener(FpNarrowingListener* l) { listener = l; }

  // The intervals by ascending term id on standard output; with vars_only,
  // only those of the variable-like terms.
  void debug_dump(bool vars_only) const;

  FpIntervalDomain& domain;
  TermManager* tm;

 private:
  void update_elem();

  FpValueElement values_;
  // Per term, the trail positions of the elements that pushed each lower
  // and upper end above the interval's first.
  struct Pushers {
    std::vector<size_t> lowers, uppers;
  };
  hsh::HashMap<const Term_*, Pushers> pushers;
  size_t low_water = 0;
  std::vector<size_t> marks;
  std::vector<const Term_*> undo_log;
  const Term_* conflict_term_ = nullptr;
  std::vector<const FpBoundElement*> elems;
  // A number per element, distinct over the trail's life.
  std::vector<uint64_t> stamps;
  uint64_t pushes = 0;
  FpNarrowingListener* listener = nullptr;
};

}  // namespace fp
}  // namespace brox

#endif
