#include "smtsolver/la/VarSet.h"

namespace brox::la {

size_t VarSet::lower(int v) const {
  auto it = std::lower_bound(flags_.begin(), flags_.end(), v,
                             [](VarFlag f, int x) { return (f >> 1) < x; });
  return static_cast<size_t>(it - flags_.begin());
}

std::pair<size_t, bool> VarSet::insert(int v) {
  const size_t i = lower(v);
  if (i == flags_.size() || (flags_[i] >> 1) != v) {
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
  std::vector<VarFlag> live;
  live.reserve(size_);
  for (VarFlag f : flags_) {
    if ((f & 1) == 0) live.push_back(f);
  }
  flags_.swap(live);
}

void VarSet::insert(const VarSet& other) {
  std::vector<VarFlag> merged;
  merged.reserve(size_ + other.size_);
  auto a = flags_.begin(), ae = flags_.end();
  auto b = other.flags_.begin(), be = other.flags_.end();
  while (a != ae || b != be) {
    if (a != ae && (*a & 1) != 0) {
      ++a;
    } else if (b != be && (*b & 1) != 0) {
      ++b;
    } else if (b == be || (a != ae && *a < *b)) {
      merged.push_back(*a++);
    } else if (a == ae || *b < *a) {
      merged.push_back(*b++);
    } else {
      merged.push_back(*a++);
      ++b;
    }
  }
  flags_.swap(merged);
  size_ = flags_.size();
}

}  // namespace brox::la
