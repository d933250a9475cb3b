#include "smtsolver/fp/acdcl/FpWorkingIntervals.h"

#include <algorithm>

#include "smtsolver/foundation/Hashtable.h"

namespace brox::fp {

namespace {

// The table grows before an insertion once its load passes 0.7, the
// quotient formed in single precision.
size_t growth_count(uint64_t buckets) {
  auto loaded = [&](size_t n) {
    return static_cast<double>(static_cast<float>(n) / static_cast<float>(buckets)) > 0.7;
  };
  size_t n = static_cast<size_t>(0.7 * static_cast<double>(buckets));
  while (n > 0 && loaded(n - 1)) --n;
  while (!loaded(n)) ++n;
  return n;
}

}  // namespace

FpWorkingIntervals::FpWorkingIntervals()
    : buckets(hsh::primes[0]), grow_at(growth_count(hsh::primes[0])) {}

FpValueInterval& FpWorkingIntervals::add(const Term_* t, const IEEEFloat& lower,
                                         const IEEEFloat& upper) {
  if (live.size() >= grow_at) grow();
  const uint64_t id = t->get_id();
  if (id >= by_id.size()) by_id.resize(std::max<size_t>(id + 1, 2 * by_id.size()));
  FpValueInterval* i;
  if (spare.empty()) {
    i = &storage.emplace_back();
    i->lowers.assign(1, lower);
    i->uppers.assign(1, upper);
    i->info.assign(1, FpValueInterval::INFO_UPPER);
  } else {
    // Entries are only ever made here, so a spare one has one bound of each kind.
    i = spare.back();
    spare.pop_back();
    i->lowers[0] = lower;
    i->uppers[0] = upper;
  }
  by_id[id] = Entry{i, next_rank++, live.size()};
  live.push_back(t);
  return *i;
}

void FpWorkingIntervals::erase(const Term_* t) {
  Entry& e = by_id[t->get_id()];
  spare.push_back(e.interval);
  e.interval = nullptr;
  const Term_* last = live.back();
  live[e.position] = last;
  by_id[last->get_id()].position = e.position;
  live.pop_back();
}

void FpWorkingIntervals::clear() {
  for (const Term_* t : live) {
    Entry& e = by_id[t->get_id()];
    spare.push_back(e.interval);
    e.interval = nullptr;
  }
  live.clear();
}

// Moving to the new buckets walks the old ones in order, each from its head,
// and puts every entry at the head of its new bucket: the entry met last
// ends up first.
void FpWorkingIntervals::grow() {
  const uint64_t* next = std::upper_bound(hsh::primes, hsh::primes + 28, buckets);
  if (next == hsh::primes + 28) return;
  std::vector<const Term_*> walk;
  in_table_order(walk);
  buckets = *next;
  grow_at = growth_count(buckets);
  next_rank = 0;
  for (const Term_* t : walk) by_id[t->get_id()].rank = next_rank++;
}

void FpWorkingIntervals::in_table_order(std::vector<const Term_*>& out) const {
  out = live;
  std::sort(out.begin(), out.end(), [&](const Term_* a, const Term_* b) {
    const uint64_t x = bucket_of(a);
    const uint64_t y = bucket_of(b);
    if (x != y) return x < y;
    return by_id[a->get_id()].rank > by_id[b->get_id()].rank;
  });
}

}  // namespace brox::fp
