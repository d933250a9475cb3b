// In-place sort used for literals, learnt clauses and analysis work lists:
// quicksort down to small ranges, then selection sort.
#ifndef CDCLSAT_SORT_H
#define CDCLSAT_SORT_H

#include "cdclsat/Vec.h"

namespace Cdcl {

template <class T>
struct LessThan_default {
  bool operator()(T x, T y) const { return x < y; }
};

template <class T, class LessThan>
void selectionSort(T* array, int size, LessThan lt) {
  for (int i = 0; i < size - 1; i++) {
    int best_i = i;
    for (int j = i + 1; j < size; j++)
      if (lt(array[j], array[best_i])) best_i = j;
    T tmp = array[i];
    array[i] = array[best_i];
    array[best_i] = tmp;
  }
}

template <class T, class LessThan>
void sort(T* array, int size, LessThan lt) {
  while (size > 15) {
    T pivot = array[size / 2];
    int i = -1;
    int j = size;
    for (;;) {
      do i++;
      while (lt(array[i], pivot));
      do j--;
      while (lt(pivot, array[j]));
      if (i >= j) break;
      T tmp = array[i];
      array[i] = array[j];
      array[j] = tmp;
    }
    // Recurse on the left part, iterate on the right one.
    sort(array, i, lt);
    array += i;
    size -= i;
  }
  selectionSort(array, size, lt);
}

template <class T>
void sort(T* array, int size) {
  sort(array, size, LessThan_default<T>());
}

template <class T, class LessThan>
void sort(vec<T>& v, LessThan lt) {
  sort(static_cast<T*>(v), v.size(), lt);
}
template <class T>
void sort(vec<T>& v) {
  sort(v, LessThan_default<T>());
}

}  // namespace Cdcl

#endif
