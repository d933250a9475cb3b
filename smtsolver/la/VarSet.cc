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
// its capacity. Each element is looked up by binary search, erased slots are
// revived in place, and the merge moves only the tail behind the smallest new
// element: adding a row or two to a long column (a variable that a long chain
// of rows shares) costs no walk over the whole column.
void VarSet::insert(const VarSet& other) {
  if (&other == this || other.empty()) return;
  size_t added = 0;
  for (VarFlag f : other.flags_) {
    if ((f & 1) != 0) continue;
    const size_t i = lower(f >> 1);
    if (i < flags_.size() && (flags_[i] >> 1) == (f >> 1)) {
      // Present, or erased and kept in place: revive it.
      if ((flags_[i] & 1) != 0) {
        flags_[i] &= ~1;
        ++size_;
      }
      continue;
    }
    ++added;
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
    } else if (i >= 0 && (flags_[static_cast<size_t>(i)] >> 1) > (f >> 1)) {
      flags_[static_cast<size_t>(--w)] = flags_[static_cast<size_t>(i--)];
    } else if (i >= 0 && (flags_[static_cast<size_t>(i)] >> 1) == (f >> 1)) {
      // Present: kept or revived above.
      --j;
    } else {
      flags_[static_cast<size_t>(--w)] = f;
      --j;
    }
  }
  size_ += added;
}

}  // namespace brox::la
