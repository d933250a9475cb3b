/*
 * Provides the 64-bit vector by forwarding each operation to the vector_impl templates,
 * instantiated with V as the record and T as int64_t. Pop alone works on the record directly, and
 * sort adds a size check before forwarding.
 */
#include "korvu/core/utils/LLVector.h"

#include "korvu/core/utils/vector_impl.h"

using V = LLVector;
using T = int64_t;

LLVector_ptr LLVector_create() {
  return vector_impl::create<V, T>();
}
void LLVector_destroy(LLVector_ptr v) {
  vector_impl::destroy(v);
}
void LLVector_push(LLVector_ptr v, T value) {
  vector_impl::push<V, T>(v, value);
}
// Lowers the size from, say, 3 to 2 and leaves data and capacity alone. Needs size of at least 1,
// since the unsigned count would wrap below 0.
void LLVector_pop(LLVector_ptr v) {
  --v->size;
}
void LLVector_reserve(LLVector_ptr v, uint64_t n) {
  vector_impl::reserve<V, T>(v, n);
}
uint64_t LLVector_append(LLVector_ptr v, const LLVector* w) {
  return vector_impl::append<V, T>(v, w);
}
void LLVector_resize(LLVector_ptr v, uint64_t n, T fill) {
  vector_impl::resize<V, T>(v, n, fill);
}
void LLVector_shrink(LLVector_ptr v, uint64_t n) {
  vector_impl::shrink<V, T>(v, n);
}
void LLVector_clear(LLVector_ptr v) {
  vector_impl::release(v);
}
void LLVector_copy(const LLVector* src, LLVector_ptr dst) {
  vector_impl::copy<V, T>(src, dst);
}
void LLVector_swap(LLVector_ptr v, LLVector_ptr w) {
  vector_impl::swap(v, w);
}
void LLVector_sort(LLVector_ptr v, LLVectorCmpFun cmp, void* arg) {
  if (v->size > 1) vector_impl::sort(v->data, v->size, cmp, arg);
}
void LLVector_acquire(LLVector_ptr v, T* block, uint64_t n) {
  vector_impl::acquire<V, T>(v, block, n);
}
T* LLVector_release(LLVector_ptr v) {
  return vector_impl::take<V, T>(v);
}
