// LLVector: a growable array of 64-bit integers. The capacity doubles on push
// (starting at 2) and grows to exactly what is needed elsewhere. Callers read
// the size, the elements and the storage directly from the record.
#ifndef KORVU_CORE_UTILS_LLVECTOR_H
#define KORVU_CORE_UTILS_LLVECTOR_H

#include <cstdint>

typedef struct LLVector_TAG {
  int64_t* data;  // null until the first growth
  uint64_t size;
  uint64_t capacity;
} LLVector;
typedef LLVector* LLVector_ptr;

// Negative when x comes first.
typedef int (*LLVectorCmpFun)(int64_t x, int64_t y, void* arg);

LLVector_ptr LLVector_create();
void LLVector_destroy(LLVector_ptr v);
void LLVector_push(LLVector_ptr v, int64_t value);
// The caller reads the last element before popping.
void LLVector_pop(LLVector_ptr v);
void LLVector_reserve(LLVector_ptr v, uint64_t n);
uint64_t LLVector_append(LLVector_ptr v, const LLVector* w);
void LLVector_resize(LLVector_ptr v, uint64_t n, int64_t fill);
void LLVector_shrink(LLVector_ptr v, uint64_t n);
void LLVector_clear(LLVector_ptr v);
void LLVector_copy(const LLVector* src, LLVector_ptr dst);
void LLVector_swap(LLVector_ptr v, LLVector_ptr w);
// Not stable.
void LLVector_sort(LLVector_ptr v, LLVectorCmpFun cmp, void* arg);
void LLVector_acquire(LLVector_ptr v, int64_t* block, uint64_t n);
int64_t* LLVector_release(LLVector_ptr v);

#endif
