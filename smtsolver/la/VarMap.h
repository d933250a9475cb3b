// Dense maps keyed by simplex variable. A tracked map also keeps a presence
// flag per slot, so that iteration visits only the keys that were touched
// (tableau rows); an untracked one is a plain growable vector (assignments,
// bounds) whose iteration visits every index.
#ifndef SMTSOLVER_LA_VARMAP_H
#define SMTSOLVER_LA_VARMAP_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brox::la {

// In the tracked form present_ has the same length as values_, and operator[] and erase keep
// count_ equal to the number of set flags. The untracked form leaves present_ empty and decides
// membership by length alone.
template <class T, bool Dense = true, bool Tracked = false>
class VarMap {
  static_assert(Dense, "only the dense form of the map exists");

 public:
  class VarMapIterator {
   public:
    VarMapIterator(const VarMap* m, size_t i) : m_(m), i_(i) { skip(); }
    std::pair<int, T> operator*() const { return {static_cast<int>(i_), m_->values_[i_]}; }
    int key() const { return static_cast<int>(i_); }
    const T& value() const { return m_->values_[i_]; }
    VarMapIterator& operator++() {
      ++i_;
      skip();
      return *this;
    }
    bool operator==(const VarMapIterator& o) const { return i_ == o.i_; }
    bool operator!=(const VarMapIterator& o) const { return i_ != o.i_; }

   private:
    void skip() {
      if constexpr (Tracked) {
        while (i_ < m_->values_.size() && m_->present_[i_] == 0) ++i_;
      }
    }
    const VarMap* m_;
    size_t i_;
  };

  // On a tracked map even a read through this operator marks the key present, and it then shows up
  // in iteration. The key must not be negative. Growth can move the storage, so references
  // obtained earlier may dangle afterwards.
  T& operator[](int key) {
    const size_t k = static_cast<size_t>(key);
    if (k >= values_.size()) grow(k);
    if constexpr (Tracked) {
      if (present_[k] == 0) {
        present_[k] = 1;
        ++count_;
      }
    }
    return values_[k];
  }
  // Reads without growing or marking; the key must be below size().
  const T& at(int key) const { return values_[static_cast<size_t>(key)]; }
  // Writes without marking: on a tracked map, a value stored this way under an absent key stays
  // out of iteration and of count().
  T& slot(int key) { return values_[static_cast<size_t>(key)]; }

  void reserve(size_t n) {
    values_.reserve(n);
    if constexpr (Tracked) present_.reserve(n);
  }
  void resize(size_t n) {
    values_.resize(n);
    if constexpr (Tracked) present_.resize(n, 0);
  }
  size_t size() const { return values_.size(); }
  // Without tracking, nothing but set_count changes this number from 0.
  size_t count() const { return count_; }
  void set_count(size_t n) { count_ = n; }

  bool contains(int key) const {
    const size_t k = static_cast<size_t>(key);
    if (key < 0 || k >= values_.size()) return false;
    if constexpr (Tracked) return present_[k] != 0;
    return true;
  }
  VarMapIterator find(int key) const { return contains(key) ? VarMapIterator(this, key) : end(); }

  bool key_erase(int key) { return erase(key); }
  bool erase(int key) {
    if constexpr (!Tracked) {
      return false;
    } else {
      if (!contains(key)) return false;
      // A stored pointer is overwritten with null and its object is not deleted, so freeing it is
      // up to the caller.
      values_[static_cast<size_t>(key)] = T();
      present_[static_cast<size_t>(key)] = 0;
      --count_;
      return true;
    }
  }

  VarMapIterator begin() const {
    if constexpr (Tracked) {
      if (count_ == 0) return end();
    }
    return VarMapIterator(this, 0);
  }
  VarMapIterator end() const { return VarMapIterator(this, values_.size()); }

 private:
  void grow(size_t k) {
    // With 4 slots, key 5 gives max(6, 8) = 8 slots. Keys 6 and 7 come along too: absent in a
    // tracked map, but contained in an untracked one.
    const size_t n = std::max(k + 1, 2 * values_.size());
    values_.resize(n);
    if constexpr (Tracked) present_.resize(n, 0);
  }

  std::vector<T> values_;
  std::vector<uint8_t> present_;
  size_t count_ = 0;
};

}  // namespace brox::la

#endif
