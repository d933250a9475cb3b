// In-place, unstable introspective sort. Its exact steps are fixed because
// the order of equal elements reaches the solver's output.
#ifndef SMTSOLVER_FOUNDATION_SORT_H
#define SMTSOLVER_FOUNDATION_SORT_H

#include <cstddef>
#include <utility>

namespace brox::sortimpl {

// Sorts an array in place by a strict order. Up to 15 elements go through selection sort. Longer
// arrays are partitioned around a median of three until blocks are shorter than 16, and one
// insertion pass over the whole array finishes them. A block that uses up its 32 partitioning
// levels goes to heap sort, which relies on sift_down to repair the heap below a root.
template <class T, class Less>
void sift_down(T* a, size_t root, size_t n, Less& less) {
  for (;;) {
    size_t child = 2 * root + 1;
    if (child >= n) return;
    if (child + 1 < n && less(a[child], a[child + 1])) ++child;
    if (!less(a[root], a[child])) return;
    std::swap(a[root], a[child]);
    root = child;
  }
}

template <class T, class Less>
void heap_sort(T* a, size_t n, Less& less) {
  for (size_t i = 1; i < n; ++i) {
    for (size_t k = i; k > 0 && less(a[(k - 1) / 2], a[k]); k = (k - 1) / 2) {
      std::swap(a[(k - 1) / 2], a[k]);
    }
  }
  for (size_t last = n; last > 1; --last) {
    std::swap(a[0], a[last - 1]);
    sift_down(a, 0, last - 1, less);
  }
}

template <class T, class Less>
void do_sort(T* a, size_t n, Less& less, int depth) {
  while (n >= 16) {
    if (depth == 0) {
      heap_sort(a, n, less);
      return;
    }
    const T& first = a[0];
    const T& middle = a[n / 2];
    const T& last = a[n - 1];
    // The pivot is a copy, so the swaps below cannot change it. For keys 5, 9 and 7 at the three
    // places it is 7.
    T pivot = less(first, middle)
                  ? (less(middle, last) ? middle : (less(first, last) ? last : first))
                  : (less(first, last) ? first : (less(middle, last) ? last : middle));
    size_t i = 0;
    size_t j = n - 1;
    for (;;) {
      while (less(a[i], pivot)) ++i;
      while (less(pivot, a[j])) --j;
      if (i >= j) break;
      std::swap(a[i], a[j]);
      ++i;
      --j;
    }
    --depth;
    do_sort(a, i, less, depth);
    a += i;
    n -= i;
  }
}

template <class T, class Less>
void sort(T* a, size_t n, Less less) {
  if (n <= 1) return;
  if (n <= 15) {
    for (size_t i = 0; i + 1 < n; ++i) {
      size_t m = i;
      for (size_t k = i + 1; k < n; ++k) {
        if (less(a[k], a[m])) m = k;
      }
      if (m != i) std::swap(a[i], a[m]);
    }
    return;
  }
  do_sort(a, n, less, 32);
  // Blocks under 16 elements are still unsorted, but no element of a later block is less than one
  // of an earlier block, so the elements move within their own block.
  for (size_t i = 1; i < n; ++i) {
    for (size_t k = i; k > 0 && less(a[k], a[k - 1]); --k) std::swap(a[k], a[k - 1]);
  }
}

}  // namespace brox::sortimpl

#endif
