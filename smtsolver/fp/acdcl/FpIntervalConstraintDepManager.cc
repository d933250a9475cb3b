/*
 * Lists the constraints under each term they mention and lets the engine pass over clauses that
 * cannot deduce anything. Registration fills the lists and, once a trail is attached, gives each
 * clause of two or more bounds a record with two watches. The trail reports narrowings to
 * narrowed, which finds the failed watches by value and has rewatch move them. A record's quiet
 * flag and the to_look bits of its list entries change together in set_quiet.
 */
#include "smtsolver/fp/acdcl/FpIntervalConstraintDepManager.h"

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

// Clauses registered before attach get no record and so never become quiet.
void FpIntervalConstraintDepManager::register_constraint(const FpConstraint* c) {
  if (const auto* clause = c->as_bounds()) {
    uint32_t r = no_record;
    if (trail != nullptr && clause->elements.size() >= 2) {
      r = static_cast<uint32_t>(records_.size());
      records_.emplace_back();
      records_.back().clause = clause;
      records_.back().intervals.assign(clause->elements.size(), nullptr);
      quiet_.push_back(0);
    }
    for (const FpBoundElement& e : clause->elements) add(e.term, c, r);
    // Comes after the adds, because set_quiet reaches the list entries through the record.
    if (r != no_record) rewatch_all(r);
    return;
  }
  const auto* lit = static_cast<const FpTLitConstraint*>(c);
  DepVisitor cb(*this, c);
  TermVisitor<DepVisitor> walk(cb, true);
  walk.visit(lit->lit.atom(), true);
}

const FpIntervalConstraintDepManager::ConstraintList* FpIntervalConstraintDepManager::watch(
    const Term_* t) const {
  auto it = watch_.find(t);
  return it == watch_.end() ? nullptr : &it->second.constraints;
}

FpIntervalConstraintDepManager::Watches* FpIntervalConstraintDepManager::watches(const Term_* t) {
  auto it = watch_.find(t);
  return it == watch_.end() ? nullptr : &it->second;
}

void FpIntervalConstraintDepManager::add(const Term_* t, const FpConstraint* c, uint32_t record) {
  Watches& w = watch_[t];
  w.constraints.push_back(c);
  w.hints.emplace_back();
  w.records.push_back(record);
  const size_t k = w.constraints.size() - 1;
  // Entry 64 opens a second word in both bit sets, which must exist before its bit is set.
  if (k % 64 == 0) {
    w.to_look.push_back(0);
    w.held.push_back(0);
  }
  w.set_to_look(k, true);
  if (record != no_record) records_[record].entries.emplace_back(&w, static_cast<uint32_t>(k));
}

void FpIntervalConstraintDepManager::set_quiet(uint32_t r, bool quiet) {
  quiet_[r] = quiet ? 1 : 0;
  for (const auto& [w, k] : records_[r].entries) w->set_to_look(k, !quiet);
}

void FpIntervalConstraintDepManager::hold(Watches& w, size_t k, const TrailMark& m) {
  // Unattached, nothing is skipped.
  if (trail == nullptr) return;
  // Pops that came earlier are settled first; otherwise a later release would count them against
  // this new entry.
  release_held();
  Watches::set_bit(w.held, k, true);
  if (held_.size() <= m.size) held_.resize(m.size + 1);
  held_[m.size].push_back({&w, k});
}

void FpIntervalConstraintDepManager::attach(FpBoundsTrail& t) {
  trail = &t;
  t.set_listener(this);
}

// The address of numeral_bound marks a numeral in the cache; its contents are never evaluated. The
// false returned for a numeral only keeps it from being watched and does not mean that the bound
// fails.
bool FpIntervalConstraintDepManager::holds_or_open(Record& rec, uint32_t bound) const {
  const FpBoundElement& e = rec.clause->elements[bound];
  const FpValueInterval*& known = rec.intervals[bound];
  if (known == &numeral_bound) return false;
  if (known != nullptr) return known->eval(e) != l_False;
  if (e.term->get_arity() == 0 && tm->number_values.contains(e.term->get_symbol())) {
    known = &numeral_bound;
    return false;
  }
  // The trail's intervals stay where they are once made.
  auto i = trail->values().find(e.term);
  if (i != trail->values().end() && i->second.initialised()) {
    known = &i->second;
    return known->eval(e) != l_False;
  }
  // Without an interval the term gets every value of its format first.
  FpValueInterval all;
  // The full range is not cached, since the trail may give the term an interval later.
  all.init(e.value.get_format());
  return all.eval(e) != l_False;
}

void FpIntervalConstraintDepManager::place(uint32_t r, uint32_t slot, uint32_t bound) {
  Record& rec = records_[r];
  const FpBoundElement& e = rec.clause->elements[bound];
  std::unique_ptr<TermIndex>& slot_index = index_[e.term];
  if (slot_index == nullptr) slot_index = std::make_unique<TermIndex>();
  TermIndex& ix = *slot_index;
  rec.bound[slot] = bound;
  // The iterator is kept for unplace; a multimap leaves it valid while other entries come and go.
  rec.where[slot] = (e.is_lower ? ix.lowers : ix.uppers).emplace(e.value, WatchRef{r, slot});
  rec.placed[slot] = true;
}

void FpIntervalConstraintDepManager::unplace(uint32_t r, uint32_t slot) {
  Record& rec = records_[r];
  if (!rec.placed[slot]) return;
  const FpBoundElement& e = rec.clause->elements[rec.bound[slot]];
  TermIndex& ix = *index_.find(e.term)->second;
  (e.is_lower ? ix.lowers : ix.uppers).erase(rec.where[slot]);
  rec.placed[slot] = false;
}

// The other watch's bound is excluded as well, so the two watches stay on different bounds. When
// no replacement exists, the watch stays where it is until rewatch_all.
void FpIntervalConstraintDepManager::rewatch(uint32_t r, uint32_t slot) {
  Record& rec = records_[r];
  if (!quiet_[r]) return;
  const auto n = static_cast<uint32_t>(rec.clause->elements.size());
  for (uint32_t k = 0; k < n; ++k) {
    if (k == rec.bound[0] || k == rec.bound[1] || !holds_or_open(rec, k)) continue;
    unplace(r, slot);
    place(r, slot, k);
    return;
  }
  set_quiet(r, false);
}

void FpIntervalConstraintDepManager::rewatch_all(uint32_t r) {
  Record& rec = records_[r];
  const auto size = static_cast<uint32_t>(rec.clause->elements.size());
  uint32_t found[2];
  uint32_t n = 0;
  // The bounds watched now first: they usually still do not fail.
  for (uint32_t slot = 0; slot < 2 && n < 2; ++slot) {
    if (rec.placed[slot] && holds_or_open(rec, rec.bound[slot])) found[n++] = rec.bound[slot];
  }
  for (uint32_t k = 0; k < size && n < 2; ++k) {
    if (n == 1 && found[0] == k) continue;
    // Bounds already watched were tested in the first loop.
    if ((rec.placed[0] && rec.bound[0] == k) || (rec.placed[1] && rec.bound[1] == k)) continue;
    if (holds_or_open(rec, k)) found[n++] = k;
  }
  // The old watches stay in place and the clause is still looked at.
  if (n < 2) return;
  for (uint32_t slot = 0; slot < 2; ++slot) {
    if (rec.placed[slot] && rec.bound[slot] == found[slot]) continue;
    unplace(r, slot);
    place(r, slot, found[slot]);
  }
  set_quiet(r, true);
}

void FpIntervalConstraintDepManager::narrowed(const Term_* t, bool lower_side,
                                              const IEEEFloat& before, const IEEEFloat& now) {
  auto ix = index_.find(t);
  if (ix == index_.end()) return;
  // A raised lower end fails the upper bounds t <= v with before <= v <
  // now; a lowered upper end the lower bounds t >= v with now < v <=
  // before.
  Index& m = lower_side ? ix->second->uppers : ix->second->lowers;
  // For a lower end raised from 2 to 5 the range covers 2 <= v < 5; for an upper end lowered from
  // 5 to 2 it covers 2 < v <= 5.
  auto from = lower_side ? m.lower_bound(before) : m.upper_bound(now);
  auto to = lower_side ? m.lower_bound(now) : m.upper_bound(before);
  failed.clear();
  // Copied out first, because rewatch erases from and inserts into the same map. It also evaluates
  // the trail's intervals, so the narrowing must already be in place there.
  for (auto it = from; it != to; ++it) failed.push_back(it->second);
  for (const WatchRef& w : failed) rewatch(w.record, w.slot);
}

VisitResult FpIntervalConstraintDepManager::DepVisitor::visit(const Term_* t, bool pre) {
  if (!pre) return PROCEED;
  if (t->get_arity() == 0 || is_variable_like(mgr.tm, t)) {
    // Without a record a literal's entry never turns quiet, though hold can still skip it.
    mgr.add(t, c, no_record);
    return SKIP;
  }
  return PROCEED;
}

}  // namespace brox::fp
