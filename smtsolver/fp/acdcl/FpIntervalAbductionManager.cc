/*
 * Builds the list of bounds that explain why a constraint implies an element or fails. Control
 * enters at abduce, which either negates a clause's other bounds or gathers trail intervals into
 * abduced, lets generalize replace them with weaker ones, and emits each informative end. reason
 * and explained must be set before generalize runs, since its helpers read them from the object.
 * The search edits one working element through push_bound and undo_to_marker, which share the undo
 * stack.
 */
#include "smtsolver/fp/acdcl/FpIntervalAbductionManager.h"

#include <utility>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalChoiceHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalDecisionHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::fp {

// A single_limit of 0 is stored as -1, which fails the > 0 test in generalize_with_search, so the
// frames get budget -1 and never run out.
FpIntervalAbductionManager::FpIntervalAbductionManager(Logger* logger, FpIntervalDomain& domain,
                                                       int generalization, bool generalize_final,
                                                       bool cheap, int single_limit, bool unfair)
    : logger(logger),
      domain(domain),
      tm(domain.tm),
      generalization(generalization),
      generalize_final(generalize_final),
      cheap(cheap),
      single_limit(single_limit == 0 ? -1 : single_limit),
      unfair(unfair),
      icp(logger, domain, generalization > 1, 1),
      counters(&own_stats) {}

namespace {

// Works on a copy because self_complement changes its object in place and callers still need the
// original.
FpBoundElement negation(const FpBoundElement& e) {
  FpBoundElement n = e;
  n.self_complement();
  return n;
}

// The leaves a literal's value depends on: constants and variable-like
// applications, not entered.
struct LeafCollector {
  TermManager* tm;
  hsh::HashSet<const Term_*>& out;
  VisitResult visit(const Term_* t, bool pre) {
    if (!pre) return PROCEED;
    if (t->get_arity() == 0 || is_variable_like(tm, t)) {
      out.insert(t);
      return SKIP;
    }
    return PROCEED;
  }
};

}  // namespace

void FpIntervalAbductionManager::abduce(FpIntervalChoiceHeuristic& choice, FpBoundsTrail& trail,
                                        size_t, const FpBoundElement* const& element,
                                        const FpConstraint& reason, bool final,
                                        std::vector<const FpBoundElement*>& out) {
  ++counters->calls;
  const bool generalizing = final ? generalize_final : generalization != 0;
  const auto* clause = reason.as_bounds();
  if (!generalizing && clause != nullptr) {
    for (const FpBoundElement& b : clause->elements) {
      const FpBoundElement* bp = &b;
      // A bound at or below the element is what the clause derived, so it is no part of the
      // explanation. If x >= 3 follows from "x >= 3 or y <= 1", only the negation of y <= 1 goes
      // out.
      if (domain.leq(bp, element)) continue;
      const FpBoundElement n = negation(b);
      out.push_back(domain.new_FpBoundElement(n.is_lower, n.term, n.value));
    }
    return;
  }
  abduced.clear();
  const TermSet& deps = get_dependencies(&reason);
  for (const auto& [t, interval] : trail.values()) {
    if (!is_variable_like(tm, t)) continue;
    if (deps.contains(t) || t == element->term) abduced[t] = interval;
  }
  if (generalizing) {
    this->reason = &reason;
    explained = element;
    // final doubles as skip_check, so a literal's search then starts without first confirming the
    // conflict.
    generalize(choice, final);
  }
  for (const auto& [t, interval] : abduced) {
    // A NaN lower end and a +oo upper end restrict nothing, so neither yields a bound: [-1, +oo]
    // gives just t >= -1.
    if (!interval.lower().is_nan())
      out.push_back(domain.new_FpBoundElement(true, t, interval.lower()));
    const IEEEFloat& hi = interval.upper();
    if (!(hi.is_inf() && !hi.get_sign())) out.push_back(domain.new_FpBoundElement(false, t, hi));
  }
}

void FpIntervalAbductionManager::generalize(FpIntervalChoiceHeuristic& choice, bool skip_check) {
  const double start = get_cpu_time_sec();
  if (reason->as_tlit() != nullptr) {
    generalize_with_search(choice, skip_check);
  } else {
    generalize_syntactically();
  }
  counters->generalization_time += get_cpu_time_sec() - start;
}

// A clause's set lives in bound_terms and is overwritten by the next clause asked about. A
// literal's set is cached by atom, so a literal and its negation share one walk. The cast below
// relies on c being one of these two kinds.
const FpIntervalAbductionManager::TermSet& FpIntervalAbductionManager::get_dependencies(
    const FpConstraint* c) {
  if (const auto* clause = c->as_bounds()) {
    bound_terms.clear();
    for (const FpBoundElement& b : clause->elements) bound_terms.insert(b.term);
    return bound_terms;
  }
  const Term_* atom = static_cast<const FpTLitConstraint*>(c)->lit.atom();
  auto cached = dependency_cache.find(atom);
  if (cached != dependency_cache.end()) return cached->second;
  TermSet& deps = dependency_cache[atom];
  LeafCollector cb{tm, deps};
  TermVisitor<LeafCollector> walk(cb, true);
  walk.visit(atom, true);
  return deps;
}

void FpIntervalAbductionManager::generalize_syntactically() {
  const auto& clause = static_cast<const FpBoundsConstraint&>(*reason);
  // The bound that produced the explained element is left out.
  const FpBoundElement* skipped = nullptr;
  // Finds the deriving bound by contradiction: the probe holds the values where the element is
  // false, and the clause bound on the same term that fails there is the one skipped. For bottom
  // nothing is skipped, as each bound has to be refuted.
  if (explained != domain.bottom()) {
    const FpBoundElement n = negation(*explained);
    FpValueInterval probe;
    probe.init(n.value.get_format());
    if (n.is_lower) {
      probe.lower() = n.value;
    } else {
      probe.upper() = n.value;
    }
    for (const FpBoundElement& b : clause.elements) {
      if (b.term == n.term && probe.eval(b) == l_False) {
        skipped = &b;
        break;
      }
    }
  }
  FpValueElement g;
  for (const FpBoundElement& b : clause.elements) {
    if (&b == skipped) continue;
    FpValueInterval& have = abduced[b.term];
    // A term the trail has no interval for starts with the full range of its format.
    if (!have.initialised()) have.init(*tm->get_fp_format(b.term->get_type()));
    FpValueInterval& out = g[b.term];
    if (!out.initialised()) out.init(have.lower().get_format());
    const FpBoundElement weakest = negation(b);
    if (b.is_lower) {
      // For t >= 5 and a trail upper end of 2, out first takes 2, then moves up to the value just
      // below 5, the loosest end that still refutes this bound. The other branch mirrors this for
      // t <= v.
      if (packed_lt(have.upper(), out.upper())) out.upper() = have.upper();
      if (packed_lt(have.upper(), weakest.value)) {
        ++counters->syntactic_generalizations;
        out.upper() = weakest.value;
      }
    } else {
      if (packed_lt(out.lower(), have.lower())) out.lower() = have.lower();
      if (packed_lt(weakest.value, have.lower())) {
        ++counters->syntactic_generalizations;
        out.lower() = weakest.value;
      }
    }
  }
  abduced = g;
}

// Only a strict tightening is pushed and logged, so each undo entry matches exactly one pushed
// value. On [1, 5], t >= 3 is pushed while t >= 0 leaves no trace.
void FpIntervalAbductionManager::push_bound(FpValueElement& elem, const FpBoundElement& b) {
  FpValueInterval& i = elem[b.term];
  if (!i.initialised()) i.init(*tm->get_fp_format(b.term->get_type()));
  if (b.is_lower && packed_lt(i.lower(), b.value)) {
    i.lowers.push_back(b.value);
    i.info.push_back(FpValueInterval::INFO_LOWER);
    undo.push_back(b.term);
  } else if (!b.is_lower && packed_lt(b.value, i.upper())) {
    i.uppers.push_back(b.value);
    i.info.push_back(FpValueInterval::INFO_UPPER);
    undo.push_back(b.term);
  }
}

// A null marker must be on the stack, or the loop would run past its start. info tells which end
// of the term was tightened last, so ends come off in reverse order.
void FpIntervalAbductionManager::undo_to_marker(FpValueElement& elem) {
  for (;;) {
    const Term_* t = undo.back();
    undo.pop_back();
    if (t == nullptr) return;
    FpValueInterval& i = elem.find(t)->second;
    if (i.info.back() == FpValueInterval::INFO_LOWER) {
      i.lowers.pop_back();
    } else {
      i.uppers.pop_back();
    }
    i.info.pop_back();
  }
}

bool FpIntervalAbductionManager::still_conflicts(const Frames& frames, size_t skip,
                                                 FpValueElement& work) {
  undo.push_back(nullptr);
  for (size_t k = 0; k < frames.size(); ++k) {
    if (k != skip) push_bound(work, frames[k].bound);
  }
  // A bound may go only when propagation still refutes the constraint without it; a true result
  // counts as no conflict found.
  const bool sat = icp.check_sat(work, *reason, propagation_rounds, false);
  undo_to_marker(work);
  return !sat;
}

bool FpIntervalAbductionManager::debug_is_conflict(const Frames& frames, FpValueElement& work) {
  return still_conflicts(frames, frames.size(), work);
}

bool FpIntervalAbductionManager::debug_is_generalization(const Frames& frames,
                                                         const FpValueElement& elem) const {
  // A frame's bound must follow from elem's interval: t >= 2 follows from [3, 5] because 2 <= 3. A
  // term without an interval implies nothing.
  for (const FpIntervalSearchFrame& f : frames) {
    auto i = elem.find(f.bound.term);
    if (i == elem.end()) return false;
    const bool implied = f.bound.is_lower ? packed_le(f.bound.value, i->second.lower())
                                          : packed_le(i->second.upper(), f.bound.value);
    if (!implied) return false;
  }
  return true;
}

// A max-heap under the frame order over the first n frames, built by
// sifting up each frame in turn.
void FpIntervalAbductionManager::heapify(Frames& frames, size_t n) const {
  for (size_t k = 1; k < n; ++k) {
    // Frames before k already form a heap, so frame k only has to rise through its parents: from
    // index 5 to 2, then 0.
    for (size_t j = k; j > 0;) {
      const size_t parent = (j - 1) / 2;
      if (!FpIntervalSearchFrame::before(frames[parent], frames[j])) break;
      std::swap(frames[parent], frames[j]);
      j = parent;
    }
  }
}

IEEEFloat FpIntervalAbductionManager::pick_mid(FpIntervalSearchFrame& f) {
  const IEEEFloat& target = cheap ? f.limits.back().second : f.limits.front().second;
  // Once the budget is spent the search stops bisecting and jumps straight to the front limit. A
  // budget of -1 never gets here.
  if (cheap || f.budget == 0) return target;
  IEEEFloat m = utils::pick_mid_avg(f.bound.value, target);
  // An average that lands on the current value would make no progress, so a midpoint in packed
  // order is taken instead.
  if (same_bits(m, f.bound.value)) m = utils::pick_mid_packed(f.bound.value, target);
  return m;
}

void FpIntervalAbductionManager::try_relaxing(FpValueElement& work, Frames& frames, size_t i) {
  ++counters->search_attempts;
  undo.push_back(nullptr);
  for (size_t k = 0; k < frames.size(); ++k) {
    if (k != i) push_bound(work, frames[k].bound);
  }
  FpIntervalSearchFrame& f = frames[i];
  IEEEFloat m = pick_mid(f);
  if (FpIcp::logs(logger, 3)) {
    (*logger)("FPACDCL") << loglevel(3) << "FPABD - Try relaxing from: " << f.bound.to_str()
                         << " to: " << m.to_str()
                         << ", constr: " << static_cast<const void*>(reason) << endlog;
  }
  // max_limit holds the old value during the try, so that a refusal can restore the bound from it.
  f.max_limit = f.bound.value;
  f.bound.value = m;
  if (f.budget > 0) --f.budget;
  push_bound(work, f.bound);
  const bool sat = icp.check_sat(work, *reason, propagation_rounds, false);
  undo_to_marker(work);
  if (FpIcp::logs(logger, 3))
    (*logger)("FPACDCL") << loglevel(3) << "FPABD -    " << (sat ? "FAIL" : "OK") << endlog;
  if (!sat) {
    ++counters->search_generalizations;
    f.max_limit = m;
    return;
  }
  // A refused point becomes the nearest limit; a refused jump to the
  // nearest limit turns it into the bound's own value, to be dropped.
  if (same_bits(m, f.limits.back().second)) m = f.max_limit;
  // With t >= 8, a single limit 0 and 4 refused, the limit becomes 4 and the bound returns to 8.
  // If a jump to 4 is then refused too, the limit becomes 8, which the caller sees as reached.
  f.limits.back().second = m;
  f.bound.value = f.max_limit;
}

// Runs in stages: confirm the conflict, drop whole bounds, relax the rest towards their limits,
// then rebuild abduced from the frames.
void FpIntervalAbductionManager::generalize_with_search(FpIntervalChoiceHeuristic& choice,
                                                        bool skip_check) {
  FpValueElement work;
  const Term_* protected_term = nullptr;
  if (explained != domain.bottom()) {
    const FpBoundElement n = negation(*explained);
    // Pushed without a marker beneath it, so no undo_to_marker takes it off and it takes part in
    // every check of this search.
    push_bound(work, n);
    if (n.is_lower && static_cast<const FpTLitConstraint*>(reason)->lit.negative())
      protected_term = explained->term;
  }
  // This is the heuristic's own vector, edited in place, so the heuristic must not be asked for
  // candidates again during the search.
  Frames& frames = choice.get_search_candidates(abduced);
  for (FpIntervalSearchFrame& f : frames) {
    // The budget grows with the number of limits: 10 per limit and 3 limits allow 30 bisecting
    // tries.
    f.budget = single_limit > 0 ? single_limit * static_cast<int>(f.limits.size()) : -1;
  }
  if (!unfair) heapify(frames, frames.size());
  if (frames.empty()) return;
  // Without a confirmed conflict a later refusal would mean nothing, so abduced keeps the trail's
  // intervals.
  if (!skip_check && !debug_is_conflict(frames, work)) return;
  for (size_t i = 0; i < frames.size();) {
    const FpIntervalSearchFrame& f = frames[i];
    // A protected lower bound is not dropped here, but the loop below may still relax it.
    const bool is_protected = f.bound.is_lower && f.bound.term == protected_term;
    if (f.max_limit_inf() && !is_protected) {
      ++counters->search_attempts;
      if (still_conflicts(frames, i, work)) {
        ++counters->search_generalizations;
        if (FpIcp::logs(logger, 3)) {
          (*logger)("FPACDCL") << loglevel(3) << "FPABD - REMOVED: " << i << ", "
                               << f.bound.to_str() << endlog;
        }
        // The last frame fills the gap, so i stays put to examine it. Later checks run without the
        // dropped bound.
        frames[i] = frames.back();
        frames.pop_back();
        continue;
      }
    }
    ++i;
  }
  if (frames.empty()) return;
  // The first e frames are still open. Finished ones sit behind them, yet their bounds still take
  // part in each check, because try_relaxing pushes all frames.
  for (size_t e = frames.size(); e > 0;) {
    FpIntervalSearchFrame& f = frames[0];
    const IEEEFloat& v = f.bound.value;
    const IEEEFloat& b = f.limits.back().second;
    // Lower bounds relax downwards and upper bounds upwards, so the frame has reached its current
    // limit when its value is at or beyond it.
    const bool done = f.bound.is_lower ? packed_le(v, b) : packed_le(b, v);
    if (!done) {
      try_relaxing(work, frames, 0);
      continue;
    }
    if (f.limits.size() > 1) {
      f.limits.pop_back();
    } else {
      std::swap(frames[0], frames[e - 1]);
      --e;
    }
    // Frame 0 was replaced or has a new limit, so the order is restored. After a mere try the loop
    // stays on the same frame.
    if (!unfair && e >= 2) heapify(frames, e);
  }
  // Ends without a frame stay unrestricted, which is how dropped bounds leave the explanation.
  abduced.clear();
  for (const FpIntervalSearchFrame& f : frames) {
    FpValueInterval& i = abduced[f.bound.term];
    if (!i.initialised()) i.init(f.bound.value.get_format());
    if (f.bound.is_lower) {
      i.lower() = f.bound.value;
    } else {
      i.upper() = f.bound.value;
    }
  }
}

}  // namespace brox::fp
