// The one implementation behind Vector, IntVector, DoubleVector and LLVector:
// growable arrays with an explicit capacity policy and an in-place sort.
// Included only by their implementation files.
#ifndef KORVU_CORE_UTILS_VECTOR_IMPL_H
#define KORVU_CORE_UTILS_VECTOR_IMPL_H

#include <cstdint>
#include <cstring>
#include <utility>

#include "korvu/core/utils/util.h"

namespace vector_impl {

// Sets the capacity to exactly this many elements and leaves size alone, so a caller that goes
// below the current size has to lower size itself, as shrink does.
template <typename V, typename T>
inline void set_capacity(V* v, uint64_t capacity) {
  v->data = static_cast<T*>(MMrealloc(v->data, capacity * sizeof(T)));
  v->capacity = capacity;
}

// Leaves an empty vector that can be used again: push then starts from capacity 0.
template <typename V>
inline void release(V* v) {
  MMfree(v->data);
  v->data = nullptr;
  v->size = 0;
  v->capacity = 0;
}

template <typename V, typename T>
inline V* create() {
  V* v = static_cast<V*>(MMalloc(sizeof(V)));
  v->data = nullptr;
  v->size = 0;
  v->capacity = 0;
  return v;
}

template <typename V>
inline void destroy(V* v) {
  MMfree(v->data);
  MMfree(v);
}

// Doubles the capacity when full: from 0 it goes to 2, 4, 8, and a vector reserved at 3 goes to 6.
template <typename V, typename T>
inline void push(V* v, T value) {
  if (v->size >= v->capacity) {
    uint64_t capacity = v->capacity;
    while (v->size >= capacity) capacity = capacity == 0 ? 2 : 2 * capacity;
    set_capacity<V, T>(v, capacity);
  }
  v->data[v->size++] = value;
}

template <typename V, typename T>
inline void reserve(V* v, uint64_t n) {
  if (n > v->capacity) set_capacity<V, T>(v, n);
}

// Grows to the exact total, not by doubling, and returns the number of elements added.
template <typename V, typename T>
inline uint64_t append(V* v, const V* w) {
  const uint64_t total = v->size + w->size;
  if (total > v->capacity) set_capacity<V, T>(v, total);
  if (w->size > 0) memcpy(v->data + v->size, w->data, w->size * sizeof(T));
  v->size = total;
  return w->size;
}

// Going down keeps the block and its capacity; shrink is the one that gives memory back.
template <typename V, typename T>
inline void resize(V* v, uint64_t n, T fill) {
  if (n > v->size) {
    if (n > v->capacity) set_capacity<V, T>(v, n);
    for (uint64_t i = v->size; i < n; ++i) v->data[i] = fill;
  }
  v->size = n;
}

// Does nothing when n is not below the size, except that 0 always frees the block.
template <typename V, typename T>
inline void shrink(V* v, uint64_t n) {
  if (n == 0) {
    release(v);
  } else if (n < v->size) {
    set_capacity<V, T>(v, n);
    v->size = n;
  }
}

template <typename V, typename T>
inline void copy(const V* src, V* dst) {
  if (dst->capacity < src->size) set_capacity<V, T>(dst, src->size);
  if (src->size > 0) memcpy(dst->data, src->data, src->size * sizeof(T));
  dst->size = src->size;
}

template <typename V>
inline void swap(V* v, V* w) {
  std::swap(v->data, w->data);
  std::swap(v->size, w->size);
  std::swap(v->capacity, w->capacity);
}

// The vector now owns the block and later passes it to MMrealloc or MMfree, so it has to come from
// that allocator.
template <typename V, typename T>
inline void acquire(V* v, T* block, uint64_t n) {
  MMfree(v->data);
  v->data = block;
  v->size = n;
  v->capacity = n;
}

template <typename V, typename T>
inline T* take(V* v) {
  T* block = v->data;
  v->data = nullptr;
  v->size = 0;
  v->capacity = 0;
  return block;
}

// Quicksort with a middle pivot down to runs of 15, finished by selection
// sort; neither stable nor allocating. Recursion goes into the left part
// only, the right part is handled by the loop.
template <typename T, typename Cmp>
void sort(T* v, uint64_t n, Cmp cmp, void* arg) {
  while (n > 15) {
    // A copy, because the swaps below may move the element.
    const T pivot = v[n / 2];
    int64_t i = -1;
    int64_t j = static_cast<int64_t>(n);
    for (;;) {
      do ++i;
      while (cmp(v[i], pivot, arg) < 0);
      do --j;
      while (cmp(pivot, v[j], arg) < 0);
      // Here 0 < i < n, so both parts are shorter than the run and the loop ends.
      if (i >= j) break;
      std::swap(v[i], v[j]);
    }
    sort(v, static_cast<uint64_t>(i), cmp, arg);
    v += i;
    n -= static_cast<uint64_t>(i);
  }
  // Written as k + 1 < n because n is unsigned and may be 0.
  for (uint64_t k = 0; k + 1 < n; ++k) {
    uint64_t m = k;
    for (uint64_t l = k + 1; l < n; ++l) {
      if (cmp(v[l], v[m], arg) < 0) m = l;
    }
    std::swap(v[k], v[m]);
  }
}

}  // namespace vector_impl

#endif
