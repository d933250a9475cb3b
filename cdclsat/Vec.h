// Growable arrays of the SAT solver package. Buffers are moved with realloc,
// so element types must be relocatable by a plain byte copy (all the
// solver's element types are).
#ifndef CDCLSAT_VEC_H
#define CDCLSAT_VEC_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

namespace Cdcl {

// Thrown whenever the package cannot obtain memory or a size would overflow.
class OutOfMemoryException {};

// Thrown on a bad option value or a file that cannot be written; the text is
// the message for the caller to show. A library must not end its host.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// realloc that reports exhaustion by throwing instead of returning null.
inline void* xrealloc(void* ptr, size_t size) {
  void* mem = ::realloc(ptr, size);
  if (mem == nullptr && size != 0) throw OutOfMemoryException();
  return mem;
}

template <class T>
class vec {
  T* data_ = nullptr;
  int sz = 0;
  int cap = 0;

  vec(const vec&) = delete;
  vec& operator=(const vec&) = delete;

 public:
  vec() = default;
  explicit vec(int size) { growTo(size); }
  vec(int size, const T& pad) { growTo(size, pad); }
  ~vec() { clear(true); }

  operator T*() { return data_; }
  operator const T*() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + sz; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + sz; }

  int size() const { return sz; }
  int capacity() const { return cap; }
  void shrink(int n) {
    for (int i = 0; i < n; i++) data_[--sz].~T();
  }
  void shrink_(int n) { sz -= n; }

  void capacity(int minCap) {
    if (cap >= minCap) return;
    // Grow by at least a quarter so that repeated pushes are amortised.
    long add = std::max<long>((long(minCap) - cap + 1) & ~1L, 2L * (cap / 4) + 2);
    if (add > long(INT_MAX) - cap) throw OutOfMemoryException();
    int newCap = cap + int(add);
    data_ = static_cast<T*>(xrealloc(static_cast<void*>(data_), size_t(newCap) * sizeof(T)));
    cap = newCap;
  }

  void push() {
    if (sz == cap) capacity(sz + 1);
    new (&data_[sz]) T();
    sz++;
  }
  void push(const T& elem) {
    if (sz == cap) capacity(sz + 1);
    new (&data_[sz]) T(elem);
    sz++;
  }
  // Push without a capacity check; the caller reserved room.
  void push_(const T& elem) { new (&data_[sz++]) T(elem); }
  void pop() { data_[--sz].~T(); }
  T& last() { return data_[sz - 1]; }
  const T& last() const { return data_[sz - 1]; }

  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }

  void growTo(int size) {
    if (sz >= size) return;
    capacity(size);
    for (int i = sz; i < size; i++) new (&data_[i]) T();
    sz = size;
  }
  void growTo(int size, const T& pad) {
    if (sz >= size) return;
    capacity(size);
    for (int i = sz; i < size; i++) new (&data_[i]) T(pad);
    sz = size;
  }

  void clear(bool dealloc = false) {
    if (data_ == nullptr) return;
    for (int i = 0; i < sz; i++) data_[i].~T();
    sz = 0;
    if (dealloc) {
      ::free(static_cast<void*>(data_));
      data_ = nullptr;
      cap = 0;
    }
  }

  void copyTo(vec& copy) const {
    copy.clear();
    copy.growTo(sz);
    for (int i = 0; i < sz; i++) copy[i] = data_[i];
  }
  void moveTo(vec& dest) {
    dest.clear(true);
    dest.data_ = data_;
    dest.sz = sz;
    dest.cap = cap;
    data_ = nullptr;
    sz = 0;
    cap = 0;
  }
};

// Removes the first occurrence of elem, keeping the order of the rest.
template <class V, class T>
static inline void remove(V& ts, const T& elem) {
  int j = 0;
  for (; j < ts.size() && !(ts[j] == elem); j++) {
  }
  if (j == ts.size()) return;
  for (; j < ts.size() - 1; j++) ts[j] = ts[j + 1];
  ts.pop();
}

template <class V, class T>
static inline bool find(V& ts, const T& elem) {
  for (int j = 0; j < ts.size(); j++)
    if (ts[j] == elem) return true;
  return false;
}

}  // namespace Cdcl

#endif
