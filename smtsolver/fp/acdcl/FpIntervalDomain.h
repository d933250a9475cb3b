// The factory of bound elements for one check of the interval search: it
// owns every element it makes (recycled through a free list, at fixed
// addresses while live) and the two sentinels, orders elements by
// implication and turns bound lists into clauses.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALDOMAIN_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALDOMAIN_H

#include <functional>
#include <memory>
#include <vector>

#include "smtsolver/fp/acdcl/FpConstraint.h"

namespace brox {

class TermManager;

namespace fp {

class FpIntervalDomain {
 public:
  // Called for every bound that redundancy removal drops: the dropped bound
  // and the bound of the clause that subsumes it.
  using RedundancyReport =
      std::function<void(const FpBoundElement* dropped, const FpBoundElement* kept)>;

  explicit FpIntervalDomain(TermManager* tm);
  FpIntervalDomain(const FpIntervalDomain&) = delete;
  FpIntervalDomain& operator=(const FpIntervalDomain&) = delete;

  // Elements are not interned: equal arguments give distinct elements.
  const FpBoundElement* new_FpBoundElement(bool is_lower, const Term_* t, const IEEEFloat& v);
  // Returns e to the free list; the sentinels are left alone.
  void release_FpBoundElement(const FpBoundElement* e);

  const FpBoundElement* top() const { return &top_elem; }
  const FpBoundElement* bottom() const { return &bottom_elem; }

  // Whether a implies b.
  bool leq(const FpBoundElement* const& a, const FpBoundElement* const& b) const;
  // Elements of different keys never imply each other (the sentinels
  // aside, whose key is 0): the term with the direction in bit 0.
  uint64_t leq_key(const FpBoundElement* e) const;
  // Keeps, per term and direction, only the weakest bounds of the clause.
  void remove_redundant(std::vector<const FpBoundElement*>& clause,
                        const RedundancyReport& report = {}) const;
  // A new clause of copies of the elements; the caller owns it.
  FpBoundsConstraint* get_constraint(const std::vector<const FpBoundElement*>& elems) const;

  TermManager* tm;

 private:
  static constexpr size_t chunk_size = 1024;

  FpBoundElement top_elem;
  FpBoundElement bottom_elem;
  std::vector<std::unique_ptr<FpBoundElement[]>> chunks;
  size_t used_in_chunk = chunk_size;
  std::vector<FpBoundElement*> free_list;
};

}  // namespace fp
}  // namespace brox

#endif
