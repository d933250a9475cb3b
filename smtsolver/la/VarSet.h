// Sorted sets of simplex variables. VarSet defers removals: an erase only
// marks the slot, and the vector is rebuilt once three quarters of the slots
// are dead; the tableau's columns change on every pivot. It defers
// insertions below its largest element too: they wait in a short sorted
// side vector (about the square root of the main one's length) that is
// merged in when it fills up or when the set is walked, so that a long
// column gaining a row in its middle on every pivot moves a short tail, not
// the whole column. VarSparseSet is a plain ascending vector.
#ifndef SMTSOLVER_LA_VARSET_H
#define SMTSOLVER_LA_VARSET_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace brox::la {

class VarSet {
 public:
  using VarFlag = int32_t;  // variable << 1, bit 0 set once erased

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;
    iterator(const VarFlag* p, const VarFlag* e) : p_(p), e_(e) { skip(); }
    int operator*() const { return *p_ >> 1; }
    iterator& operator++() {
      ++p_;
      skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return p_ == o.p_; }
    bool operator!=(const iterator& o) const { return p_ != o.p_; }

   private:
    void skip() {
      while (p_ != e_ && (*p_ & 1) != 0) ++p_;
    }
    const VarFlag* p_;
    const VarFlag* e_;
  };

  // True when v was not in the set.
  bool insert(int v);
  void insert(const VarSet& other);
  bool erase(int v);
  void compact();
  bool contains(int v) const;
  size_t size() const { return size_; }
  size_t slots() const { return flags_.size() + side_.size(); }
  bool empty() const { return size_ == 0; }
  void clear() {
    flags_.clear();
    side_.clear();
    size_ = 0;
  }
  // Walking the set merges the deferred insertions first: an iterator stays
  // valid until the set changes.
  iterator begin() const {
    merge_side();
    return iterator(flags_.data(), flags_.data() + flags_.size());
  }
  iterator end() const {
    merge_side();
    return iterator(flags_.data() + flags_.size(), flags_.data() + flags_.size());
  }

 private:
  size_t lower(int v) const;
  void drop_dead();
  // Merges the side vector into the main one, both ascending, from the back.
  void merge_side() const;
  bool side_full() const {
    return side_.size() >= 8 && side_.size() * side_.size() >= flags_.size();
  }

  // Mutable for the merge a walk makes; the set's contents never change.
  mutable std::vector<VarFlag> flags_;
  // Live variables absent from flags_, ascending.
  mutable std::vector<int> side_;
  size_t size_ = 0;
};

class VarSparseSet {
 public:
  // Removes every element of the ascending range [first, last).
  template <class It>
  void erase(It first, It last);
  bool insert(int v) {
    auto it = std::lower_bound(vars_.begin(), vars_.end(), v);
    if (it != vars_.end() && *it == v) return false;
    vars_.insert(it, v);
    return true;
  }
  bool erase(int v) {
    auto it = std::lower_bound(vars_.begin(), vars_.end(), v);
    if (it == vars_.end() || *it != v) return false;
    vars_.erase(it);
    return true;
  }
  bool contains(int v) const { return std::binary_search(vars_.begin(), vars_.end(), v); }
  size_t size() const { return vars_.size(); }
  bool empty() const { return vars_.empty(); }
  void clear() { vars_.clear(); }
  std::vector<int>::const_iterator begin() const { return vars_.begin(); }
  std::vector<int>::const_iterator end() const { return vars_.end(); }

 private:
  std::vector<int> vars_;
};

// In place: the kept elements move down over the erased ones.
template <class It>
void VarSparseSet::erase(It first, It last) {
  auto w = vars_.begin();
  auto s = vars_.begin();
  while (s != vars_.end() && first != last) {
    if (*s < *first) {
      *w++ = *s++;
    } else if (*s == *first) {
      ++s;
      ++first;
    } else {
      ++first;
    }
  }
  if (w == s) return;
  while (s != vars_.end()) *w++ = *s++;
  vars_.erase(w, vars_.end());
}

}  // namespace brox::la

#endif
