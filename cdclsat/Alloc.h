// Bump allocator of 32-bit words: clauses live here and are addressed by
// offsets, so the whole region can be compacted by copying.
#ifndef CDCLSAT_ALLOC_H
#define CDCLSAT_ALLOC_H

#include <cstdint>

#include "cdclsat/Vec.h"

namespace Cdcl {

template <class T>
class RegionAllocator {
  T* memory = nullptr;
  uint32_t sz = 0;
  uint32_t cap = 0;
  uint32_t wasted_ = 0;

  RegionAllocator(const RegionAllocator&) = delete;
  RegionAllocator& operator=(const RegionAllocator&) = delete;

 public:
  typedef uint32_t Ref;
  enum { Ref_Undef = UINT32_MAX };
  enum { Unit_Size = sizeof(T) };

  explicit RegionAllocator(uint32_t startCap = 1024) { capacity(startCap); }
  ~RegionAllocator() { ::free(memory); }

  uint32_t size() const { return sz; }
  uint32_t wasted() const { return wasted_; }
  uint32_t cap_() const { return cap; }

  void capacity(uint32_t minCap) {
    if (cap >= minCap) return;
    uint32_t prevCap = cap;
    while (cap < minCap) {
      // Grow by about 5/8 each round; an overflow shows as a smaller value.
      uint32_t delta = ((cap >> 1) + (cap >> 3) + 2) & ~1u;
      cap += delta;
      if (cap <= prevCap) throw OutOfMemoryException();
      prevCap = cap;
    }
    memory = static_cast<T*>(xrealloc(memory, size_t(cap) * sizeof(T)));
  }

  Ref alloc(int size) {
    if (uint64_t(sz) + uint64_t(size) >= uint64_t(UINT32_MAX)) throw OutOfMemoryException();
    uint32_t prevSz = sz;
    capacity(sz + uint32_t(size));
    sz += uint32_t(size);
    return prevSz;
  }
  void free(int size) { wasted_ += uint32_t(size); }

  T& operator[](Ref r) { return memory[r]; }
  const T& operator[](Ref r) const { return memory[r]; }
  T* lea(Ref r) { return &memory[r]; }
  const T* lea(Ref r) const { return &memory[r]; }
  Ref ael(const T* t) const { return Ref(t - &memory[0]); }

  void moveTo(RegionAllocator& to) {
    ::free(to.memory);
    to.memory = memory;
    to.sz = sz;
    to.cap = cap;
    to.wasted_ = wasted_;
    memory = nullptr;
    sz = cap = wasted_ = 0;
  }
};

}  // namespace Cdcl

#endif
