// IntVector: a growable array of 32-bit ints. The capacity doubles on push
// (starting at 2) and grows to exactly what is needed elsewhere. Callers read
// the size, the elements and the storage directly from the record.
#ifndef KORVU_CORE_UTILS_INTVECTOR_H
#define KORVU_CORE_UTILS_INTVECTOR_H

#include <cstdint>

typedef struct IntVector_TAG {
  int* data;  // null until the first growth
  uint64_t size;
  uint64_t capacity;
} IntVector;
typedef IntVector* IntVector_ptr;

// Negative when x comes first.
typedef int (*IntVectorCmpFun)(int x, int y, void* arg);

IntVector_ptr IntVector_create();
void IntVector_destroy(IntVector_ptr v);
void IntVector_push(IntVector_ptr v, int value);
// The caller reads the last element before popping.
void IntVector_pop(IntVector_ptr v);
void IntVector_reserve(IntVector_ptr v, uint64_t n);
uint64_t IntVector_append(IntVector_ptr v, const IntVector* w);
void IntVector_resize(IntVector_ptr v, uint64_t n, int fill);
void IntVector_shrink(IntVector_ptr v, uint64_t n);
void IntVector_clear(IntVector_ptr v);
void IntVector_copy(const IntVector* src, IntVector_ptr dst);
void IntVector_swap(IntVector_ptr v, IntVector_ptr w);
// Not stable.
void IntVector_sort(IntVector_ptr v, IntVectorCmpFun cmp, void* arg);
void IntVector_acquire(IntVector_ptr v, int* block, uint64_t n);
int* IntVector_release(IntVector_ptr v);

#endif
