// DoubleVector: a growable array of doubles. The capacity doubles on push
// (starting at 2) and grows to exactly what is needed elsewhere. Callers read
// the size, the elements and the storage directly from the record.
#ifndef KORVU_CORE_UTILS_DOUBLEVECTOR_H
#define KORVU_CORE_UTILS_DOUBLEVECTOR_H

#include <cstdint>

typedef struct DoubleVector_TAG {
  double* data;  // null until the first growth
  uint64_t size;
  uint64_t capacity;
} DoubleVector;
typedef DoubleVector* DoubleVector_ptr;

// Negative when x comes first.
typedef int (*DoubleVectorCmpFun)(double x, double y, void* arg);

DoubleVector_ptr DoubleVector_create();
void DoubleVector_destroy(DoubleVector_ptr v);
void DoubleVector_push(DoubleVector_ptr v, double value);
// The caller reads the last element before popping.
void DoubleVector_pop(DoubleVector_ptr v);
void DoubleVector_reserve(DoubleVector_ptr v, uint64_t n);
uint64_t DoubleVector_append(DoubleVector_ptr v, const DoubleVector* w);
void DoubleVector_resize(DoubleVector_ptr v, uint64_t n, double fill);
void DoubleVector_shrink(DoubleVector_ptr v, uint64_t n);
void DoubleVector_clear(DoubleVector_ptr v);
void DoubleVector_copy(const DoubleVector* src, DoubleVector_ptr dst);
void DoubleVector_swap(DoubleVector_ptr v, DoubleVector_ptr w);
// Not stable.
void DoubleVector_sort(DoubleVector_ptr v, DoubleVectorCmpFun cmp, void* arg);
void DoubleVector_acquire(DoubleVector_ptr v, double* block, uint64_t n);
double* DoubleVector_release(DoubleVector_ptr v);

#endif
