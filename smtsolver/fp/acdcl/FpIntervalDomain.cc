/*
 * Makes, recycles and compares the bound elements of the interval search. Elements come from the
 * free list first and then from fixed-size chunks, so growing the storage never moves a live one.
 * Comparison works per term and direction, and get_constraint() copies elements into a clause,
 * which therefore outlives their release.
 */
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"

#include <optional>
#include <utility>

#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox::fp {

FpIntervalDomain::FpIntervalDomain(TermManager* tm) : tm(tm) {}

const FpBoundElement* FpIntervalDomain::new_FpBoundElement(bool is_lower, const Term_* t,
                                                           const IEEEFloat& v) {
  FpBoundElement* e;
  if (!free_list.empty()) {
    e = free_list.back();
    free_list.pop_back();
  } else {
    // used_in_chunk starts at chunk_size, so the first request allocates a chunk before
    // chunks.back() is touched.
    if (used_in_chunk == chunk_size) {
      chunks.push_back(std::make_unique<FpBoundElement[]>(chunk_size));
      used_in_chunk = 0;
    }
    e = &chunks.back()[used_in_chunk++];
  }
  e->term = t;
  e->is_lower = is_lower;
  e->value = v;
  return e;
}

// An element must be released only once: a second entry in the free list would hand the same
// address to two callers.
void FpIntervalDomain::release_FpBoundElement(const FpBoundElement* e) {
  if (e == top() || e == bottom()) return;
  // The elements are the domain's own; callers get them read-only.
  auto* own = const_cast<FpBoundElement*>(e);
  own->value = IEEEFloat();
  own->term = nullptr;
  free_list.push_back(own);
}

bool FpIntervalDomain::leq(const FpBoundElement* const& a, const FpBoundElement* const& b) const {
  if (a == bottom() || b == top()) return true;
  if (a->term != b->term || a->is_lower != b->is_lower) return false;
  // The tighter bound implies the looser: x >= 3 implies x >= 1, and x <= 1 implies x <= 3.
  return a->is_lower ? packed_le(b->value, a->value) : packed_le(a->value, b->value);
}

uint64_t FpIntervalDomain::leq_key(const FpBoundElement* e) const {
  if (e == top() || e == bottom()) return 0;
  return reinterpret_cast<uintptr_t>(e->term) | (e->is_lower ? 1 : 0);
}

void FpIntervalDomain::remove_redundant(std::vector<const FpBoundElement*>& clause,
                                        const RedundancyReport& report) const {
  struct Weakest {
    std::optional<IEEEFloat> lower, upper;
  };
  hsh::HashMap<const Term_*, Weakest> weakest;
  for (const FpBoundElement* e : clause) {
    Weakest& entry = weakest[e->term];
    std::optional<IEEEFloat>& w = e->is_lower ? entry.lower : entry.upper;
    if (!w) {
      w = e->value;
      continue;
    }
    // A clause is a disjunction, so the weaker bound absorbs the stronger: x >= 3 or x >= 1 is
    // just x >= 1.
    const bool weaker = e->is_lower ? packed_lt(e->value, *w) : packed_lt(*w, e->value);
    if (report) {
      // Only the value is remembered, so an element is rebuilt for the report; its pointer is
      // valid only during the call. For lower bounds 3, 2, 1 the reports are 3 by 2, then 2 by 1,
      // so a kept bound may itself be dropped later.
      const FpBoundElement stored(e->is_lower, e->term, *w);
      if (weaker) {
        report(&stored, e);
      } else {
        report(e, &stored);
      }
    }
    if (weaker) w = e->value;
  }
  size_t kept = 0;
  for (const FpBoundElement* e : clause) {
    const Weakest& entry = weakest.find(e->term)->second;
    // Compacting in place is sound because kept never passes the element being read.
    if (same_bits(e->value, e->is_lower ? *entry.lower : *entry.upper)) clause[kept++] = e;
  }
  clause.resize(kept);
}

FpBoundsConstraint* FpIntervalDomain::get_constraint(
    const std::vector<const FpBoundElement*>& elems) const {
  auto* c = new FpBoundsConstraint();
  c->elements.reserve(elems.size());
  for (const FpBoundElement* e : elems) c->elements.push_back(*e);
  return c;
}

}  // namespace brox::fp
