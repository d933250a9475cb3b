// Builds, for a conflict, one search frame per bound key (term and
// direction) on the trail: the values the bound had before each tightening
// above the root level, which conflict generalization may relax it to.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALCHOICEHEURISTIC_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALCHOICEHEURISTIC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/fp/acdcl/FpIntervalSearchFrame.h"

namespace brox::fp {

class FpBoundsTrail;
class FpIntervalDomain;
class FpValueElement;

class FpIntervalChoiceHeuristic {
 public:
  FpIntervalChoiceHeuristic(FpIntervalDomain& domain, FpBoundsTrail& trail)
      : domain(domain), trail(trail) {}

  // The frames of the trail's bounds on terms elem has an interval for;
  // valid until the next call.
  std::vector<FpIntervalSearchFrame>& get_search_candidates(const FpValueElement& elem);

  FpIntervalDomain& domain;
  FpBoundsTrail& trail;
  // Trail elements enqueued while no decision level was open; set by the engine.
  size_t root_size = 0;

 private:
  // The term pointer with the direction in bit 0 (1: lower bound).
  using BoundKey = uint64_t;
  // Hashed by the term's identifier and the direction, not by the address:
  // the frames are handed out in the table's order, and the search that
  // relaxes them must not depend on where the terms were allocated.
  struct BoundKeyHash {
    uint64_t operator()(BoundKey key) const;
  };

  std::vector<FpIntervalSearchFrame> candidates;
  hsh::HashMap<BoundKey, FpIntervalSearchFrame*, BoundKeyHash> frames;
  std::vector<FpIntervalSearchFrame> storage;
  hsh::HashSet<BoundKey, BoundKeyHash> rooted;
};

}  // namespace brox::fp

#endif
