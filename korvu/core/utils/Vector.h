// Vector: a growable array of pointers. The capacity doubles on push
// (starting at 2) and grows to exactly what is needed elsewhere. Callers read
// the size, the elements and the storage directly from the record.
#ifndef KORVU_CORE_UTILS_VECTOR_H
#define KORVU_CORE_UTILS_VECTOR_H

#include <cstdint>

typedef struct Vector_TAG {
  void** data;  // null until the first growth
  uint64_t size;
  uint64_t capacity;
} Vector;
typedef Vector* Vector_ptr;

// Negative when x comes first.
typedef int (*VectorCmpFun)(void* x, void* y, void* arg);

Vector_ptr Vector_create();
void Vector_destroy(Vector_ptr v);
void Vector_push(Vector_ptr v, void* value);
// The caller reads the last element before popping.
void Vector_pop(Vector_ptr v);
void Vector_reserve(Vector_ptr v, uint64_t n);
uint64_t Vector_append(Vector_ptr v, const Vector* w);
void Vector_resize(Vector_ptr v, uint64_t n, void* fill);
void Vector_shrink(Vector_ptr v, uint64_t n);
void Vector_clear(Vector_ptr v);
void Vector_copy(const Vector* src, Vector_ptr dst);
void Vector_swap(Vector_ptr v, Vector_ptr w);
// Not stable.
void Vector_sort(Vector_ptr v, VectorCmpFun cmp, void* arg);
void Vector_acquire(Vector_ptr v, void** block, uint64_t n);
void** Vector_release(Vector_ptr v);

#endif
