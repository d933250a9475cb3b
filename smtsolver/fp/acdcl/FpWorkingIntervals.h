// The working intervals of the interval propagator: the terms one check
// narrowed, each with its interval, found by term id. A check makes, reads
// and drops them at nearly every projection, so each of these is an index
// into a vector, and the intervals' buffers are reused from check to check.
//
// The deductions of a check leave in the order in which a chained table
// keyed by terms walks its entries (hsh::HashMap: by bucket of the terms'
// structural hashes, newest entry first within a bucket, the buckets
// growing with the most entries the table ever held). The search depends on that order through the
// trail, so `in_table_order` reproduces it: each entry keeps a rank that orders it within its
// bucket, and a growth of the buckets re-ranks the entries as moving them to the new buckets would
// have.
//
// Intervals live at fixed addresses until their entry is erased or cleared.
#ifndef SMTSOLVER_FP_ACDCL_FPWORKINGINTERVALS_H
#define SMTSOLVER_FP_ACDCL_FPWORKINGINTERVALS_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::fp {

class FpWorkingIntervals {
 public:
  FpWorkingIntervals();

  size_t size() const { return live.size(); }
  bool empty() const { return live.empty(); }
  // Null when t has no working interval.
  FpValueInterval* find(const Term_* t) const {
    const uint64_t id = t->get_id();
    return id < by_id.size() ? by_id[id].interval : nullptr;
  }
  bool contains(const Term_* t) const { return find(t) != nullptr; }
  // A new entry for t, which must have none: the interval [lower, upper],
  // one bound of each kind.
  FpValueInterval& add(const Term_* t, const IEEEFloat& lower, const IEEEFloat& upper);
  void erase(const Term_* t);
  void clear();
  // The terms with an entry, in the table's order (see above).
  void in_table_order(std::vector<const Term_*>& out) const;

 private:
  struct Entry {
    FpValueInterval* interval = nullptr;  // null: no entry
    uint64_t rank = 0;                    // higher: nearer its bucket's head
    size_t position = 0;                  // in live
  };
  uint64_t bucket_of(const Term_* t) const { return t->get_shape() % buckets; }
  void grow();

  std::vector<Entry> by_id;
  std::vector<const Term_*> live;
  std::deque<FpValueInterval> storage;
  std::vector<FpValueInterval*> spare;
  uint64_t buckets;
  size_t grow_at;  // the entry count at which the next addition grows the table
  uint64_t next_rank = 0;
};

}  // namespace brox::fp

#endif
