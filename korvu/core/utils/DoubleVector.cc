/*
 * Gives the shared vector templates a plain function interface for doubles. Growth, copying and
 * ownership of the storage are handled in vector_impl.
 */
#include "korvu/core/utils/DoubleVector.h"

#include "korvu/core/utils/vector_impl.h"

using V = DoubleVector;
using T = double;

DoubleVector_ptr DoubleVector_create() {
  return vector_impl::create<V, T>();
}
void DoubleVector_destroy(DoubleVector_ptr v) {
  vector_impl::destroy(v);
}
void DoubleVector_push(DoubleVector_ptr v, T value) {
  vector_impl::push<V, T>(v, value);
}
void DoubleVector_pop(DoubleVector_ptr v) {
  // The size is unsigned, so popping an empty vector would wrap it to a huge number; callers check
  // first. The storage is kept.
  --v->size;
}
void DoubleVector_reserve(DoubleVector_ptr v, uint64_t n) {
  vector_impl::reserve<V, T>(v, n);
}
uint64_t DoubleVector_append(DoubleVector_ptr v, const DoubleVector* w) {
  return vector_impl::append<V, T>(v, w);
}
void DoubleVector_resize(DoubleVector_ptr v, uint64_t n, T fill) {
  vector_impl::resize<V, T>(v, n, fill);
}
void DoubleVector_shrink(DoubleVector_ptr v, uint64_t n) {
  vector_impl::shrink<V, T>(v, n);
}
void DoubleVector_clear(DoubleVector_ptr v) {
  // The template's release serves clearing; handing the block to the caller is its take, used by
  // DoubleVector_release below.
  vector_impl::release(v);
}
void DoubleVector_copy(const DoubleVector* src, DoubleVector_ptr dst) {
  vector_impl::copy<V, T>(src, dst);
}
void DoubleVector_swap(DoubleVector_ptr v, DoubleVector_ptr w) {
  vector_impl::swap(v, w);
}
void DoubleVector_sort(DoubleVector_ptr v, DoubleVectorCmpFun cmp, void* arg) {
  // Skips vectors with nothing to order, including an empty one whose data is still null.
  if (v->size > 1) vector_impl::sort(v->data, v->size, cmp, arg);
}
void DoubleVector_acquire(DoubleVector_ptr v, T* block, uint64_t n) {
  vector_impl::acquire<V, T>(v, block, n);
}
T* DoubleVector_release(DoubleVector_ptr v) {
  return vector_impl::take<V, T>(v);
}
