/*
 * Runs the propagator on one constraint and reports the narrowed intervals as new bound elements,
 * leaving it to the caller to put them on the trail. For clauses, a hint kept between calls lets
 * deduce() skip the propagator: settled() tests it beforehand and note() refills it after each
 * look that finds no violation.
 */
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

// When the result is false, out keeps its former content, so it must be read only after true.
bool FpIntervalDeductionManager::deduce(FpBoundsTrail& trail, const FpConstraint& c,
                                        std::vector<const FpBoundElement*>& out, ClauseHint* hint) {
  if (counters != nullptr) ++counters->calls;
  if (trail.conflict_term() != nullptr) return false;
  // A clause is looked at after every new bound on any of its terms, and
  // learnt clauses share their few terms: most looks find a clause as it
  // was the last time.
  if (hint != nullptr && settled(trail, *hint)) {
    // Without this, icp.working would still show the narrowing of an earlier constraint.
    icp.clear_working();
    out.clear();
    return true;
  }
  if (!icp.check_sat(trail.values(), c, 1, true)) return false;
  if (hint != nullptr) note(trail, c, *hint);
  out.clear();
  if (icp.working.empty()) return true;
  TermManager* tm = domain.tm;
  icp.working.in_table_order(narrowed_terms);
  for (const Term_* t : narrowed_terms) {
    // Numerals and applications that are not variable-like get no elements, even if the propagator
    // narrowed them.
    const bool numeral = t->get_arity() == 0 && tm->number_values.contains(t->get_symbol());
    if (numeral || (t->get_arity() != 0 && !is_variable_like(tm, t))) continue;
    const FpValueInterval& narrowed = *icp.working.find(t);
    FpValueInterval& now = trail.values()[t];
    if (!now.initialised()) now.init(tm, t);
    // Each end is compared by bits, so -0 and +0 count as different and a NaN end equals itself.
    // With [0, 8] on the trail and [2, 8] in working, only a lower bound of 2 is made.
    if (!same_bits(narrowed.lower(), now.lower()))
      out.push_back(domain.new_FpBoundElement(true, t, narrowed.lower()));
    if (!same_bits(narrowed.upper(), now.upper()))
      out.push_back(domain.new_FpBoundElement(false, t, narrowed.upper()));
  }
  return true;
}

// Two undecided elements are enough to skip a clause, as it can then neither be violated nor force
// a bound. If one is false and the other undecided, the rest of the clause matters and a full look
// is needed. A true element renews the held mark instead.
bool FpIntervalDeductionManager::settled(const FpBoundsTrail& trail, ClauseHint& hint) {
  if (trail.current(hint.held)) return true;
  if (hint.open[0] == nullptr) return false;
  if (hint.still_open()) return true;
  const lbool a = hint.open[0]->eval(*hint.bound[0]);
  const lbool b = hint.open[1]->eval(*hint.bound[1]);
  if (a == l_True || b == l_True) {
    hint.held = trail.holding_mark(*hint.bound[a == l_True ? 0 : 1]);
    return true;
  }
  if (a != l_Undef || b != l_Undef) return false;
  hint.narrowings[0] = hint.open[0]->narrowings;
  hint.narrowings[1] = hint.open[1]->narrowings;
  return true;
}

void FpIntervalDeductionManager::note(FpBoundsTrail& trail, const FpConstraint& c,
                                      ClauseHint& hint) {
  // Cleared first, so that any outcome other than OPEN leaves no old pair for settled() to rely
  // on.
  hint.open[0] = nullptr;
  if (icp.clause_seen == FpIcp::HELD) {
    hint.held = trail.holding_mark(*icp.clause_held_by);
  } else if (icp.clause_seen == FpIcp::OPEN) {
    const FpBoundsConstraint& clause = *c.as_bounds();
    for (int k = 0; k < 2; ++k) {
      // The hint keeps bare pointers into the clause and into the trail's values, so both must
      // stay at their addresses while the hint is in use.
      hint.bound[k] = &clause.elements[clause.open[k]];
      hint.open[k] = &trail.values().find(hint.bound[k]->term)->second;
      hint.narrowings[k] = hint.open[k]->narrowings;
    }
  }
}

bool FpIntervalDeductionManager::is_unit(FpBoundsTrail& trail, const FpConstraint& c) {
  if (trail.conflict_term() != nullptr) return false;
  return icp.is_unit(trail.values(), c);
}

}  // namespace brox::fp
