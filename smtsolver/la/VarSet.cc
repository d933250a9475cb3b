#include "smtsolver/la/VarSet.h"

#include <vector>

#include "smtsolver/la/Capacity.h"

namespace brox::la {

size_t VarSet::lower(int v) const {
  auto it = std::lower_bound(flags_.begin(), flags_.end(), v,
                             [](VarFlag f, int x) { return (f >> 1) < x; });
  return static_cast<size_t>(it - flags_.begin());
}

bool VarSet::insert(int v) {
  if (side_.empty() && (flags_.empty() || (flags_.back() >> 1) < v)) {
    reserve_for(flags_, flags_.size() + 1);
    flags_.push_back(v << 1);
    ++size_;
    return true;
  }
  const size_t i = lower(v);
  if (i < flags_.size() && (flags_[i] >> 1) == v) {
    if ((flags_[i] & 1) == 0) return false;
    flags_[i] &= ~1;
    ++size_;
    return true;
  }
  auto s = std::lower_bound(side_.begin(), side_.end(), v);
  if (s != side_.end() && *s == v) return false;
  side_.insert(s, v);
  ++size_;
  if (side_full()) merge_side();
  return true;
}

bool VarSet::contains(int v) const {
  const size_t i = lower(v);
  if (i < flags_.size() && flags_[i] == (v << 1)) return true;
  return std::binary_search(side_.begin(), side_.end(), v);
}

bool VarSet::erase(int v) {
  const size_t i = lower(v);
  if (i < flags_.size() && flags_[i] == (v << 1)) {
    flags_[i] |= 1;
    --size_;
    compact();
    return true;
  }
  auto s = std::lower_bound(side_.begin(), side_.end(), v);
  if (s == side_.end() || *s != v) return false;
  side_.erase(s);
  --size_;
  return true;
}

void VarSet::merge_side() const {
  if (side_.empty()) return;
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(flags_.size()) - 1;
  std::ptrdiff_t j = static_cast<std::ptrdiff_t>(side_.size()) - 1;
  reserve_for(flags_, flags_.size() + side_.size());
  flags_.resize(flags_.size() + side_.size());
  std::ptrdiff_t w = static_cast<std::ptrdiff_t>(flags_.size());
  while (j >= 0) {
    const int v = side_[static_cast<size_t>(j)];
    if (i >= 0 && (flags_[static_cast<size_t>(i)] >> 1) > v) {
      flags_[static_cast<size_t>(--w)] = flags_[static_cast<size_t>(i--)];
    } else {
      flags_[static_cast<size_t>(--w)] = v << 1;
      --j;
    }
  }
  side_.clear();
}

void VarSet::compact() {
  if ((size_ - side_.size()) * 4 >= flags_.size()) return;
  drop_dead();
}

void VarSet::drop_dead() {
  std::erase_if(flags_, [](VarFlag f) { return (f & 1) != 0; });
}

// Merged from the back in place, as the rows are: the storage grows only past
// its capacity. Erased slots are revived in place, and the merge moves only
// the tail behind the smallest new element: adding a few rows to a long
// column (a variable that a long chain of rows shares) costs a binary search
// per row, no walk over the whole column; a union of columns of similar
// length (a pivot row's variables gaining the pivot column) is one walk.
void VarSet::insert(const VarSet& other) {
  if (&other == this || other.empty()) return;
  // A few rows go in one by one, each into the side vector at worst; a
  // longer set is merged in one pass.
  if (other.size() <= 4) {
    for (int v : other) insert(v);
    return;
  }
  merge_side();
  other.merge_side();
  // Present elements (erased ones kept in place revived) are done; the
  // others are counted for the merge.
  size_t added = 0;
  auto revive_or_count = [&](size_t i, VarFlag f) {
    if (i < flags_.size() && (flags_[i] >> 1) == (f >> 1)) {
      if ((flags_[i] & 1) != 0) {
        flags_[i] &= ~1;
        ++size_;
      }
    } else {
      ++added;
    }
  };
  if (other.flags_.size() * 16 >= flags_.size()) {
    size_t i = 0;
    for (VarFlag f : other.flags_) {
      if ((f & 1) != 0) continue;
      while (i < flags_.size() && (flags_[i] >> 1) < (f >> 1)) ++i;
      revive_or_count(i, f);
    }
  } else {
    for (VarFlag f : other.flags_) {
      if ((f & 1) == 0) revive_or_count(lower(f >> 1), f);
    }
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
