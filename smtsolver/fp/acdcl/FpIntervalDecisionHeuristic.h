// The next decision of the interval search: a bound that splits the interval
// of one undecided term, taking terms in the dependency order. It first
// splits off NaN, then the infinities, then the sign, and only then a
// midpoint, so that arithmetic on the midpoints stays finite.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALDECISIONHEURISTIC_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALDECISIONHEURISTIC_H

#include <cstdint>
#include <functional>
#include <vector>

#include "smtsolver/foundation/IEEEFloat.h"

namespace brox {

class Term_;

namespace fp {

class FpBoundElement;
class FpBoundsTrail;
class FpDecDepManager;
class FpIntervalDomain;
class FpValueInterval;

namespace utils {

// A point between a and b by arithmetic (rounded toward -infinity, the
// difference saturating at the largest finite value); by packed position
// when either is NaN.
IEEEFloat pick_mid_avg(IEEEFloat a, IEEEFloat b);
// A point between a and b by position in the packed order, at least one
// step above a when a is the lower end (or b equals a).
IEEEFloat pick_mid_packed(const IEEEFloat& a, const IEEEFloat& b);
// Stops the process with a trap; a debugging aid.
[[noreturn]] void abort_segfault();

}  // namespace utils

class FpIntervalDecisionHeuristic {
 public:
  FpIntervalDecisionHeuristic(FpIntervalDomain& domain, FpBoundsTrail& trail,
                              FpDecDepManager& dependencies)
      : domain(domain), trail(trail), dependencies(dependencies) {}

  // A new element of the domain, or the domain's top when every term is a
  // single value.
  const FpBoundElement* decide();
  bool singleton(const Term_* t);
  IEEEFloat pick_mid_point(const Term_* t);

  FpIntervalDomain& domain;
  FpBoundsTrail& trail;
  FpDecDepManager& dependencies;
  // Asked before each decision: true when the owner found values that
  // satisfy the problem, which ends the search as satisfiable.
  std::function<bool()> probe;
  // The state of a 48-bit linear congruential generator.
  uint64_t seed = 42;

 private:
  uint32_t draw();
  const FpValueInterval& interval(const Term_* t);
  const FpBoundElement* decision(bool is_lower, const Term_* t, const IEEEFloat& v);

  std::vector<const Term_*> candidates;
  const Term_* last_term = nullptr;  // null while no decision was made
  bool last_is_lower = false;
  IEEEFloat last_decision_value;
};

}  // namespace fp
}  // namespace brox

#endif
