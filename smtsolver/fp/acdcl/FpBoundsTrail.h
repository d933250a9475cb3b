// The trail of the interval search: the asserted bound elements, oldest
// first, and the interval of every term they produce. Each element tightens
// at most one bound and records one undo entry for it, so popping restores
// every interval exactly. An element that empties its term's interval makes
// that term the conflict term until it is popped.
#ifndef SMTSOLVER_FP_ACDCL_FPBOUNDSTRAIL_H
#define SMTSOLVER_FP_ACDCL_FPBOUNDSTRAIL_H

#include <cstddef>
#include <vector>

#include "smtsolver/fp/acdcl/FpValueInterval.h"

namespace brox {

class TermManager;

namespace fp {

class FpBoundElement;
class FpIntervalDomain;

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

  // The intervals by ascending term id on standard output; with vars_only,
  // only those of the variable-like terms.
  void debug_dump(bool vars_only) const;

  FpIntervalDomain& domain;
  TermManager* tm;

 private:
  void update_elem();

  FpValueElement values_;
  std::vector<size_t> marks;
  std::vector<const Term_*> undo_log;
  const Term_* conflict_term_ = nullptr;
  std::vector<const FpBoundElement*> elems;
};

}  // namespace fp
}  // namespace brox

#endif
