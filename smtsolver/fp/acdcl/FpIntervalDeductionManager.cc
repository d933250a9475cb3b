#include "smtsolver/fp/acdcl/FpIntervalDeductionManager.h"

#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

FpIntervalDeductionManager::FpIntervalDeductionManager(Logger* logger, FpIntervalDomain& domain,
                                                       int single_propagation_limit)
    : logger(logger), domain(domain), icp(logger, domain, true, 1) {
  icp.set_single_propoagation_limit(single_propagation_limit);
}

void FpIntervalDeductionManager::set_stats(FpIcp::stats& s) {
  counters = &s;
  icp.counters = &s;
}

bool FpIntervalDeductionManager::deduce(FpBoundsTrail& trail, const FpConstraint& c,
                                        std::vector<const FpBoundElement*>& out) {
  if (counters != nullptr) ++counters->calls;
  if (trail.conflict_term() != nullptr) return false;
  if (!icp.check_sat(trail.values(), c, 1, true)) return false;
  out.clear();
  TermManager* tm = domain.tm;
  for (const auto& [t, narrowed] : icp.working) {
    const bool numeral = t->get_arity() == 0 && tm->number_values.contains(t->get_symbol());
    if (numeral || (t->get_arity() != 0 && !is_variable_like(tm, t))) continue;
    FpValueInterval& now = trail.values()[t];
    if (!now.initialised()) now.init(tm, t);
    if (!same_bits(narrowed.lower(), now.lower()))
      out.push_back(domain.new_FpBoundElement(true, t, narrowed.lower()));
    if (!same_bits(narrowed.upper(), now.upper()))
      out.push_back(domain.new_FpBoundElement(false, t, narrowed.upper()));
  }
  return true;
}

bool FpIntervalDeductionManager::is_unit(FpBoundsTrail& trail, const FpConstraint& c) {
  if (trail.conflict_term() != nullptr) return false;
  return icp.is_unit(trail.values(), c);
}

}  // namespace brox::fp
