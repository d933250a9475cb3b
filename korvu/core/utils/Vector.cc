/*
 * Binds the shared vector templates to void* elements behind a plain function interface. Growth,
 * copying and the hand-over of storage happen in the templates; popping only lowers the size, so
 * the storage and the pointed-to object stay as they were.
 */
#include "korvu/core/utils/Vector.h"

#include "korvu/core/utils/vector_impl.h"

using V = Vector;
using T = void*;

Vector_ptr Vector_create() {
  return vector_impl::create<V, T>();
}
void Vector_destroy(Vector_ptr v) {
  vector_impl::destroy(v);
}
void Vector_push(Vector_ptr v, T value) {
  vector_impl::push<V, T>(v, value);
}
void Vector_pop(Vector_ptr v) {
  // The vector must not be empty: size is unsigned, so 0 would wrap to 2^64 - 1.
  --v->size;
}
void Vector_reserve(Vector_ptr v, uint64_t n) {
  vector_impl::reserve<V, T>(v, n);
}
uint64_t Vector_append(Vector_ptr v, const Vector* w) {
  return vector_impl::append<V, T>(v, w);
}
void Vector_resize(Vector_ptr v, uint64_t n, T fill) {
  vector_impl::resize<V, T>(v, n, fill);
}
void Vector_shrink(Vector_ptr v, uint64_t n) {
  vector_impl::shrink<V, T>(v, n);
}
void Vector_clear(Vector_ptr v) {
  vector_impl::release(v);
}
void Vector_copy(const Vector* src, Vector_ptr dst) {
  vector_impl::copy<V, T>(src, dst);
}
void Vector_swap(Vector_ptr v, Vector_ptr w) {
  vector_impl::swap(v, w);
}
void Vector_sort(Vector_ptr v, VectorCmpFun cmp, void* arg) {
  // Below two elements there is nothing to order, and data may still be null.
  if (v->size > 1) vector_impl::sort(v->data, v->size, cmp, arg);
}
void Vector_acquire(Vector_ptr v, T* block, uint64_t n) {
  vector_impl::acquire<V, T>(v, block, n);
}
T* Vector_release(Vector_ptr v) {
  return vector_impl::take<V, T>(v);
}
