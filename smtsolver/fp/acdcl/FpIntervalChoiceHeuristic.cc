/*
 * Walks the trail from newest to oldest, gathers the values of each term and direction into one
 * frame, and hands out copies that the search may edit.
 */
#include "smtsolver/fp/acdcl/FpIntervalChoiceHeuristic.h"

#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "smtsolver/terms/TermBank.h"

namespace brox::fp {

uint64_t FpIntervalChoiceHeuristic::BoundKeyHash::operator()(BoundKey key) const {
  // Bit 0 carries the direction, so it is cleared to recover the pointer. Identifier 7 hashes to
  // 15 for a lower bound and 14 for an upper.
  const auto* t = reinterpret_cast<const Term_*>(static_cast<uintptr_t>(key & ~BoundKey(1)));
  return 2 * t->get_id() + (key & 1);
}

std::vector<FpIntervalSearchFrame>& FpIntervalChoiceHeuristic::get_search_candidates(
    const FpValueElement& elem) {
  rooted.clear();
  frames.clear();
  // Frames live in one vector, indexed through the map; reserving keeps
  // their addresses while it fills.
  storage.clear();
  storage.reserve(trail.size());
  for (size_t k = trail.size(); k-- > 0;) {
    const FpBoundElement* e = trail.elem(k);
    if (e->term == nullptr || !elem.contains(e->term)) continue;
    const int position = static_cast<int>(k + 1);
    const BoundKey key =
        static_cast<BoundKey>(reinterpret_cast<uintptr_t>(e->term)) | (e->is_lower ? 1u : 0u);
    FpIntervalSearchFrame*& frame = frames[key];
    if (frame == nullptr) {
      storage.emplace_back(e->is_lower, e->term, e->value);
      frame = &storage.back();
    }
    // Positions count from 1: with root_size 3, index 2 is still root and index 3 is not. Only the
    // newest root value is kept.
    if (static_cast<size_t>(position) > root_size) {
      frame->push_limit(position, e->value);
    } else if (!rooted.contains(key)) {
      rooted.insert(key);
      frame->set_max_limit(e->value);
    }
  }
  candidates.clear();
  for (const auto& [key, frame] : frames) {
    candidates.push_back(*frame);
    // Without a root value the bound may be dropped entirely.
    if (!rooted.contains(key)) candidates.back().set_max_limit_inf();
    candidates.back().fix_limits();
  }
  return candidates;
}

}  // namespace brox::fp
