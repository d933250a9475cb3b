// Deduction for the interval search: propagates one constraint over the
// trail's intervals and turns what it narrows on leaf terms into new bound
// elements.
#ifndef SMTSOLVER_FP_ACDCL_FPINTERVALDEDUCTIONMANAGER_H
#define SMTSOLVER_FP_ACDCL_FPINTERVALDEDUCTIONMANAGER_H

#include <vector>

#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpIcp.h"

namespace brox {

class Logger;

namespace fp {

class FpBoundElement;
class FpBoundsTrail;

class FpIntervalDeductionManager {
 public:
  FpIntervalDeductionManager(Logger* logger, FpIntervalDomain& domain,
                             int single_propagation_limit);

  // The counters of the solver; the propagator counts into them too.
  void set_stats(FpIcp::stats& s);
  void set_rounding_value(const Term_* t, IEEEFloat::rounding_mode m) {
    icp.set_rounding_value(t, m);
  }
  // False when c is violated; otherwise the implied elements (new domain
  // elements, the caller's) replace out. With a hint (one per watch entry
  // of c), a clause the hint shows held or open is not looked at, and each
  // look that finds it so renews the hint.
  bool deduce(FpBoundsTrail& trail, const FpConstraint& c, std::vector<const FpBoundElement*>& out,
              ClauseHint* hint = nullptr);
  bool is_unit(FpBoundsTrail& trail, const FpConstraint& c);
  // Counts n looks that were skipped as looks made.
  void count_skipped(uint64_t n) {
    if (counters != nullptr) counters->calls += n;
  }

  Logger* logger;
  FpIntervalDomain& domain;
  FpIcp icp;
  FpIcp::stats* counters = nullptr;

 private:
  // Whether the hint shows the clause held or open without a look at it.
  static bool settled(const FpBoundsTrail& trail, ClauseHint& hint);
  // Renews c's hint after a look.
  void note(FpBoundsTrail& trail, const FpConstraint& c, ClauseHint& hint);

  std::vector<const Term_*> narrowed_terms;  // scratch of deduce
};

}  // namespace fp
}  // namespace brox

#endif
