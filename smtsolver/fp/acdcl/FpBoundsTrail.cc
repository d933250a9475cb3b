/*
 * Keeps, for each term, stacks of lower and upper ends in step with the stack of bound elements. A
 * push adds an end only if it is strictly tighter and logs the term; a pop unwinds that log to the
 * size saved at the push. The recorded pusher positions and stamps let holding_mark turn a bound
 * into the trail prefix it rests on.
 */
#include "smtsolver/fp/acdcl/FpBoundsTrail.h"

#include <algorithm>
#include <iostream>

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

FpBoundsTrail::FpBoundsTrail(FpIntervalDomain& domain) : domain(domain), tm(domain.tm) {}

void FpBoundsTrail::push_elem(const FpBoundElement* e) {
  // Taken before the update, so an element that narrows nothing still has a mark and its pop
  // undoes nothing.
  marks.push_back(undo_log.size());
  elems.push_back(e);
  stamps.push_back(++pushes);
  update_elem();
}

void FpBoundsTrail::update_elem() {
  const FpBoundElement* e = elems.back();
  const Term_* t = e->term;
  FpValueInterval& i = values_[t];
  if (!i.initialised()) i.init(tm, t);
  if (e->is_lower && packed_lt(i.lower(), e->value)) {
    i.info.push_back(FpValueInterval::INFO_LOWER);
    i.lowers.push_back(e->value);
    pushers[t].lowers.push_back(elems.size() - 1);
    undo_log.push_back(t);
    ++i.narrowings;
    // The interval starts with one end per side, so after the push the end before the last exists.
    if (listener != nullptr) listener->narrowed(t, true, i.lowers[i.lowers.size() - 2], e->value);
  } else if (!e->is_lower && packed_lt(e->value, i.upper())) {
    i.info.push_back(FpValueInterval::INFO_UPPER);
    i.uppers.push_back(e->value);
    pushers[t].uppers.push_back(elems.size() - 1);
    undo_log.push_back(t);
    ++i.narrowings;
    if (listener != nullptr) listener->narrowed(t, false, i.uppers[i.uppers.size() - 2], e->value);
  }
  if (i.empty()) conflict_term_ = t;
}

const FpBoundElement* FpBoundsTrail::pop_elem() {
  const size_t m = marks.back();
  marks.pop_back();
  while (undo_log.size() > m) {
    FpValueInterval& i = values_.find(undo_log.back())->second;
    Pushers& by = pushers.find(undo_log.back())->second;
    undo_log.pop_back();
    // The log names only the term; the interval's own info stack tells which side to shorten.
    if (i.info.back() == FpValueInterval::INFO_UPPER) {
      i.uppers.pop_back();
      by.uppers.pop_back();
    } else {
      i.lowers.pop_back();
      by.lowers.pop_back();
    }
    i.info.pop_back();
  }
  const FpBoundElement* e = elems.back();
  elems.pop_back();
  stamps.pop_back();
  low_water = std::min(low_water, elems.size());
  conflict_term_ = nullptr;
  return e;
}

TrailMark FpBoundsTrail::holding_mark(const FpBoundElement& b) const {
  const FpValueInterval& i = values_.find(b.term)->second;
  // Lower ends only rise along the stack and upper ends only fall: the
  // first end past the bound's value is the narrowing it rests on.
  const std::vector<IEEEFloat>& ends = b.is_lower ? i.lowers : i.uppers;
  auto past = [&](const IEEEFloat& end) {
    return b.is_lower ? packed_le(b.value, end) : packed_le(end, b.value);
  };
  // The last end is never tested, so the bound must already hold. With lower ends 0, 2, 5 and t >=
  // 1, the search stops at index 1, the end 2.
  size_t lo = 0, hi = ends.size() - 1;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (past(ends[mid])) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  // The interval's first ends hold on the empty prefix.
  if (lo == 0) return {0, 0};
  auto by = pushers.find(b.term);
  // The first end has no pusher, hence the shift by one: end 1 belongs to pusher 0. If that sits
  // at position 3, the mark has size 4 and goes stale once element 3 is popped.
  const size_t p = (b.is_lower ? by->second.lowers : by->second.uppers)[lo - 1];
  return {p + 1, stamps[p]};
}

void FpBoundsTrail::debug_dump(bool vars_only) const {
  std::vector<const Term_*> terms;
  for (const auto& entry : values_) {
    if (!vars_only || is_variable_like(tm, entry.first)) terms.push_back(entry.first);
  }
  std::sort(terms.begin(), terms.end(),
            [](const Term_* a, const Term_* b) { return a->get_id() < b->get_id(); });
  std::cout << "BEGIN VALUE DOMAIN\n";
  for (const Term_* t : terms) {
    std::cout << " " << t->to_shallow_str() << " := " << values_.find(t)->second << std::endl;
  }
  std::cout << "END VALUE DOMAIN" << std::endl;
}

}  // namespace brox::fp
