/*
 * Binds the shared vector_impl templates to 32-bit ints, with V as the record type and T as the
 * element type. Storage handling is left to those templates; only the decrement in pop and the
 * size check in sort are written out here.
 */
#include "korvu/core/utils/IntVector.h"

#include "korvu/core/utils/vector_impl.h"

using V = IntVector;
using T = int;

IntVector_ptr IntVector_create() {
  return vector_impl::create<V, T>();
}
void IntVector_destroy(IntVector_ptr v) {
  vector_impl::destroy(v);
}
void IntVector_push(IntVector_ptr v, T value) {
  vector_impl::push<V, T>(v, value);
}
// The vector must not be empty: size is unsigned, so decrementing 0 would wrap to the largest
// uint64_t.
void IntVector_pop(IntVector_ptr v) {
  --v->size;
}
void IntVector_reserve(IntVector_ptr v, uint64_t n) {
  vector_impl::reserve<V, T>(v, n);
}
uint64_t IntVector_append(IntVector_ptr v, const IntVector* w) {
  return vector_impl::append<V, T>(v, w);
}
void IntVector_resize(IntVector_ptr v, uint64_t n, T fill) {
  vector_impl::resize<V, T>(v, n, fill);
}
void IntVector_shrink(IntVector_ptr v, uint64_t n) {
  vector_impl::shrink<V, T>(v, n);
}
void IntVector_clear(IntVector_ptr v) {
  vector_impl::release(v);
}
void IntVector_copy(const IntVector* src, IntVector_ptr dst) {
  vector_impl::copy<V, T>(src, dst);
}
void IntVector_swap(IntVector_ptr v, IntVector_ptr w) {
  vector_impl::swap(v, w);
}
// With size 0 or 1 nothing is called, so null data never reaches the sort.
void IntVector_sort(IntVector_ptr v, IntVectorCmpFun cmp, void* arg) {
  if (v->size > 1) vector_impl::sort(v->data, v->size, cmp, arg);
}
void IntVector_acquire(IntVector_ptr v, T* block, uint64_t n) {
  vector_impl::acquire<V, T>(v, block, n);
}
T* IntVector_release(IntVector_ptr v) {
  return vector_impl::take<V, T>(v);
}
