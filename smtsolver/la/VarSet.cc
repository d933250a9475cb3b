#include "smtsolver/la/VarSet.h"

#include <vector>

#include "smtsolver/la/Capacity.h"

namespace brox::la {

size_t VarSet::lower(int v) const {
  auto it = std::lower_bound(flags_.begin(), flags_.end(), v,
                             [](VarFlag f, int x) { return (f >> 1) < x; });
  return static_cast<size_t>(it - flags_.begin());
}

std::pair<size_t, bool> VarSet::insert(int v) {
  const size_t i = lower(v);
  if (i == flags_.size() || (flags_[i] >> 1) != v) {
    reserve_for(flags_, flags_.size() + 1);
    flags_.insert(flags_.begin() + static_cast<std::ptrdiff_t>(i), v << 1);
    ++size_;
    return {i, true};
  }
  if ((flags_[i] & 1) == 0) return {i, false};
  flags_[i] &= ~1;
  ++size_;
  return {i, true};
}

bool VarSet::contains(int v) const {
  const size_t i = lower(v);
  return i < flags_.size() && flags_[i] == (v << 1);
}

bool VarSet::erase(int v) {
  const size_t i = lower(v);
  if (i == flags_.size() || flags_[i] != (v << 1)) return false;
  flags_[i] |= 1;
  --size_;
  compact();
  return true;
}

void VarSet::compact() {
  if (size_ * 4 >= flags_.size()) return;
  drop_dead();
}

void VarSet::drop_dead() {
  std::erase_if(flags_, [](VarFlag f) { return (f & 1) != 0; });
}

// Merged from the back in place, as the rows are: the storage grows only past
// its capacity.
void VarSet::insert(const VarSet& other) {
  if (&other == this || other.empty()) return;
  drop_dead();
  size_t added = 0;
  auto a = flags_.begin();
  for (VarFlag f : other.flags_) {
    if ((f & 1) != 0) continue;
    while (a != flags_.end() && *a < f) ++a;
    if (a == flags_.end() || *a != f) ++added;
  }
  if (added == 0) return;
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(flags_.size()) - 1;
  std::ptrdiff_t j = static_cast<std::ptrdiff_t>(other.flags_.size()) - 1;
  reserve_for(flags_, flags_.size() + added);
  flags_.resize(flags_.size() + added);
  std::ptrdiff_t w = static_cast<std::ptrdiff_t>(flags_.size());
  while (j >= 0 && w > i + 1) {
    const VarFlag f = other.flags_[static_cast<size_t>(j)];
    if ((f & 1) != 0) {
      --j;
    } else if (i >= 0 && flags_[static_cast<size_t>(i)] > f) {
      flags_[static_cast<size_t>(--w)] = flags_[static_cast<size_t>(i--)];
    } else {
      if (i >= 0 && flags_[static_cast<size_t>(i)] == f) --i;
      flags_[static_cast<size_t>(--w)] = f;
      --j;
    }
  }
  size_ = flags_.size();
}

}  // namespace brox::la
