/*
 * Checks the growable containers: the generic array with its macros, the typed vectors, the
 * pointer stack and the heap. Besides contents, the tests read internal fields such as capacity,
 * because the growth and shrink policies are part of what they fix. Sorting is compared with the
 * standard library on sizes around the point where the algorithm changes. Misuse of the array ends
 * the process, so those cases run in death tests.
 */
#include "korvu/core/utils/array.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "korvu/core/utils/DoubleVector.h"
#include "korvu/core/utils/IntVector.h"
#include "korvu/core/utils/LLVector.h"
#include "korvu/core/utils/Stack.h"
#include "korvu/core/utils/Vector.h"
#include "korvu/core/utils/heap.h"
#include "korvu/core/utils/util.h"

namespace {

int int_cmp(const void* a, const void* b) {
  int x = *static_cast<const int*>(a);
  int y = *static_cast<const int*>(b);
  // Yields -1, 0 or 1 by comparing; a subtraction could overflow for operands of opposite sign.
  return (x > y) - (x < y);
}

std::vector<int> contents(array_t* a) {
  std::vector<int> v;
  for (int i = 0; i < array_n(a); ++i) v.push_back(array_fetch(int, a, i));
  return v;
}

TEST(Array, AllocAndInsertBeyondTheEndZeroFill) {
  array_t* a = array_alloc(int, 0);
  // A request for 0 elements still gets room for 3.
  EXPECT_EQ(a->n_size, 3);
  EXPECT_EQ(a->grow_status, 0);
  // Writing at index 10 raises both count and capacity to 11 and clears the ten skipped slots, so
  // they can be read as 0.
  array_insert(int, a, 10, 7);
  EXPECT_EQ(a->n_size, 11);
  EXPECT_EQ(array_n(a), 11);
  EXPECT_EQ(a->grow_status, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(array_fetch(int, a, i), 0);
  EXPECT_EQ(array_fetch_last(int, a), 7);
  array_insert_last(int, a, 8);
  EXPECT_EQ(array_n(a), 12);
  EXPECT_EQ(a->n_size, 22);  // twice the capacity beats i + 1
  EXPECT_EQ(array_fetch(int, a, 11), 8);
  array_insert(int, a, 0, 5);  // overwrite inside the count
  EXPECT_EQ(array_n(a), 12);
  EXPECT_EQ(array_fetch(int, a, 0), 5);
  array_free(a);
  array_free(nullptr);
}

TEST(Array, DupJoinAppendAndData) {
  array_t* a = array_alloc(int, 2);
  for (int i = 1; i <= 4; ++i) array_insert_last(int, a, i);
  array_t* d = array_dup(a);
  // The copy is sized to the element count, not to the source's capacity.
  EXPECT_EQ(d->n_size, 4);
  EXPECT_EQ(contents(d), (std::vector<int>{1, 2, 3, 4}));

  array_t* j = array_join(a, d);
  EXPECT_EQ(j->n_size, 8);
  EXPECT_EQ(contents(j), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));

  // Read before the append, which changes it; the expected capacity is the larger of twice this
  // value and the 12 elements needed.
  const int cap = a->n_size;
  EXPECT_EQ(array_append(a, j), 1);
  EXPECT_EQ(a->n_size, std::max(2 * cap, 12));
  EXPECT_EQ(array_n(a), 12);
  int* data = array_data(int, a);
  EXPECT_EQ(data[11], 4);
  // array_data hands out a separate block that the caller must free; the array keeps its own
  // space.
  MMfree(data);

  array_t* none = array_alloc(int, 0);
  // Growth has to work from capacity 0, where doubling alone would stay at 0.
  array_t* empty = array_dup(none);  // capacity 0
  array_free(none);
  array_insert_last(int, empty, 9);
  EXPECT_EQ(contents(empty), (std::vector<int>{9}));
  array_free(empty);
  array_free(a);
  array_free(d);
  array_free(j);
}

TEST(Array, SortAndUniqKeepTheLastOfEachRun) {
  array_t* a = array_alloc(int, 0);
  for (int v : {2, 1, 3, 2, 1, 2}) array_insert_last(int, a, v);
  array_sort(a, int_cmp);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 1, 2, 2, 2, 3}));
  static std::vector<int> freed_offsets;
  freed_offsets.clear();
  // Static, like the offsets vector, so that the lambda can use it without a capture and still
  // convert to a plain function pointer. It is read after the sort and turns the element addresses
  // into indices: in 1 1 2 2 2 3 the slots 0, 2 and 3 are released, and 1, 4 and 5 survive.
  static const char* base;
  base = a->space;
  array_uniq(a, int_cmp, [](void* e) {
    freed_offsets.push_back(static_cast<int>((static_cast<char*>(e) - base) / sizeof(int)));
  });
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(freed_offsets, (std::vector<int>{0, 2, 3}));  // earlier members of each run
  array_free(a);
}

// The messages go to standard output before the stop; check them in a child
// that redirects its standard output onto the error stream.
TEST(ArrayDeathTest, MisuseMessages) {
  array_t* a = array_alloc(int, 0);
  array_insert_last(int, a, 1);
  array_insert_last(int, a, 2);
  auto run = [](auto f) {
    dup2(2, 1);
    f();
  };
  // Each statement runs in a child process, so the arrays here stay usable after every stop.
  EXPECT_EXIT(run([&] { array_fetch(int, a, -1); }), testing::ExitedWithCode(4),
              "array_t: fetch index -1 not in \\[0,1\\]");
  EXPECT_EXIT(run([&] { array_fetch(int, a, 2); }), testing::ExitedWithCode(4),
              "array_t: fetch index 2 not in \\[0,1\\]");
  // The check is on element size: a double does not have the size of the int elements.
  EXPECT_EXIT(run([&] { array_insert(double, a, 0, 1.0); }), testing::ExitedWithCode(4),
              "array_t: object size mismatch");
  EXPECT_EXIT(run([&] { array_insert(int, a, -3, 1); }), testing::ExitedWithCode(4),
              "array_t: insert of -3");
  array_t* d = array_alloc(double, 0);
  EXPECT_EXIT(run([&] { array_append(a, d); }), testing::ExitedWithCode(4),
              "array_t: append undefined for arrays of different sizes");
  EXPECT_EXIT(run([&] { array_join(a, d); }), testing::ExitedWithCode(4),
              "array_t: join not defined for arrays of different sizes");
  a->index = 0;  // as if an insertion were under way
  EXPECT_EXIT(run([&] { array_free(a); }), testing::ExitedWithCode(4),
              "array_t: nested insert, append, or free operations");
  // The resting value is minus the element size. Without restoring it, the array_free below would
  // stop the test itself.
  a->index = -static_cast<int>(sizeof(int));
  array_free(d);
  array_free(a);
}

// Pushing grows by doubling from 2, while reserve and large resizes or appends take exactly what
// is needed: 2 elements plus 12 exceed capacity 10 and give 14, not 20. Reserve and shrink do
// nothing when asked to go the other way, and resizing downwards changes only the count.
TEST(Vector, CapacityPolicy) {
  Vector_ptr v = Vector_create();
  EXPECT_EQ(v->data, nullptr);
  Vector_push(v, reinterpret_cast<void*>(1));
  EXPECT_EQ(v->capacity, 2u);
  Vector_push(v, reinterpret_cast<void*>(2));
  Vector_push(v, reinterpret_cast<void*>(3));
  EXPECT_EQ(v->capacity, 4u);
  Vector_reserve(v, 10);
  EXPECT_EQ(v->capacity, 10u);
  Vector_reserve(v, 5);
  EXPECT_EQ(v->capacity, 10u);
  Vector_pop(v);
  EXPECT_EQ(v->size, 2u);

  Vector_ptr w = Vector_create();
  Vector_resize(w, 12, reinterpret_cast<void*>(9));
  EXPECT_EQ(w->capacity, 12u);
  // Answers the number of elements appended, not the new size.
  EXPECT_EQ(Vector_append(v, w), 12u);
  EXPECT_EQ(v->size, 14u);
  EXPECT_EQ(v->capacity, 14u);
  EXPECT_EQ(v->data[13], reinterpret_cast<void*>(9));

  Vector_shrink(v, 3);
  EXPECT_EQ(v->size, 3u);
  EXPECT_EQ(v->capacity, 3u);
  Vector_shrink(v, 5);
  EXPECT_EQ(v->capacity, 3u);
  Vector_resize(v, 1, nullptr);
  EXPECT_EQ(v->size, 1u);
  EXPECT_EQ(v->capacity, 3u);

  // The source comes first and the destination second, so v loses its old contents and takes the
  // 12 elements of w.
  Vector_copy(w, v);
  EXPECT_EQ(v->size, 12u);
  EXPECT_EQ(v->capacity, 12u);
  Vector_swap(v, w);
  Vector_shrink(w, 0);
  EXPECT_EQ(w->data, nullptr);
  // Release hands the block to the caller and leaves the vector empty; acquire then gives it to w,
  // which frees it. Exactly one party owns the block at any time.
  void** block = Vector_release(v);
  EXPECT_EQ(v->size, 0u);
  EXPECT_EQ(v->data, nullptr);
  Vector_acquire(w, block, 12);
  EXPECT_EQ(w->capacity, 12u);
  Vector_clear(w);
  EXPECT_EQ(w->capacity, 0u);
  Vector_destroy(v);
  Vector_destroy(w);
}

TEST(Vector, SortsEveryTypeAcrossTheSelectionSortThreshold) {
  std::mt19937 rng(3);
  // The sort passes its last argument through to the comparison, used here to count calls.
  auto icmp = [](int x, int y, void* calls) {
    ++*static_cast<int*>(calls);
    return (x > y) - (x < y);
  };
  for (uint64_t n : {0, 1, 2, 15, 16, 17, 100, 1000}) {
    IntVector_ptr iv = IntVector_create();
    DoubleVector_ptr dv = DoubleVector_create();
    LLVector_ptr lv = LLVector_create();
    Vector_ptr pv = Vector_create();
    std::vector<int> ref;
    for (uint64_t i = 0; i < n; ++i) {
      int x = static_cast<int>(rng() % 50) - 25;  // many duplicates
      ref.push_back(x);
      IntVector_push(iv, x);
      DoubleVector_push(dv, x / 2.0);
      // Moves the values beyond 32 bits, so any truncation to int would show.
      LLVector_push(lv, static_cast<int64_t>(x) << 40);
      // The offset makes the values 75 to 124, so their order as pointers matches the order of the
      // reference.
      Vector_push(pv, reinterpret_cast<void*>(static_cast<uintptr_t>(x + 100)));
    }
    std::sort(ref.begin(), ref.end());
    int calls = 0;
    IntVector_sort(iv, icmp, &calls);
    DoubleVector_sort(
        dv, [](double x, double y, void*) { return (x > y) - (x < y); }, nullptr);
    LLVector_sort(
        lv, [](int64_t x, int64_t y, void*) { return (x > y) - (x < y); }, nullptr);
    Vector_sort(
        pv, [](void* x, void* y, void*) { return (x > y) - (x < y); }, nullptr);
    for (uint64_t i = 0; i < n; ++i) {
      ASSERT_EQ(iv->data[i], ref[i]) << n;
      ASSERT_EQ(dv->data[i], ref[i] / 2.0) << n;
      ASSERT_EQ(lv->data[i], static_cast<int64_t>(ref[i]) << 40) << n;
      ASSERT_EQ(pv->data[i], reinterpret_cast<void*>(static_cast<uintptr_t>(ref[i] + 100))) << n;
    }
    if (n == 15) {
      // Selection sort compares each pair once, 105 times for 15 elements, whatever their order.
      EXPECT_EQ(calls, 15 * 14 / 2);  // selection sort alone
    }
    if (n == 16) {
      EXPECT_NE(calls, 16 * 15 / 2);  // a partition step first
    }
    IntVector_destroy(iv);
    DoubleVector_destroy(dv);
    LLVector_destroy(lv);
    Vector_destroy(pv);
  }
}

TEST(Stack, GrowsAndShrinksByPolicy) {
  Stack_ptr s = Stack_create();
  EXPECT_EQ(s->allocated, 128u);
  // Capacity doubles from 128 through 256 to 512 on the way to 300 elements.
  for (uintptr_t i = 1; i <= 300; ++i) Stack_push(s, reinterpret_cast<void*>(i));
  EXPECT_EQ(s->allocated, 512u);
  Stack_ptr c = Stack_copy(s);
  EXPECT_EQ(c->allocated, 512u);
  EXPECT_EQ(Stack_get_size(c), 300u);
  EXPECT_EQ(Stack_top(c), reinterpret_cast<void*>(300));

  while (Stack_get_size(s) > 128) Stack_pop(s);
  EXPECT_EQ(s->allocated, 512u);  // 128 / 512 is not below a quarter
  // The shrink test looks at the size before the element is removed: at 128 of 512 nothing
  // happens, at 127 the capacity halves.
  EXPECT_EQ(Stack_pop(s), reinterpret_cast<void*>(128));
  EXPECT_EQ(s->allocated, 512u);
  EXPECT_EQ(Stack_pop(s), reinterpret_cast<void*>(127));  // popped while holding 127
  EXPECT_EQ(s->allocated, 256u);
  while (!Stack_is_empty(s)) Stack_pop(s);
  EXPECT_EQ(s->allocated, 128u);  // never below the default
  Stack_destroy(s);
  Stack_destroy(c);
}

TEST(Heap, ReturnsElementsByDecreasingKey) {
  heap h = heap_create();
  int a = 0, b = 0, c = 0;
  heap_add(h, &a, 3);
  heap_add(h, &b, 1);
  heap_add(h, &c, 3);
  void* first = heap_getmax(h);
  void* second = heap_getmax(h);
  // The order of equal keys is left open, so both answers are accepted.
  EXPECT_TRUE((first == &a && second == &c) || (first == &c && second == &a));
  EXPECT_EQ(heap_getmax(h), &b);
  EXPECT_TRUE(heap_isempty(h));

  std::mt19937 rng(5);
  std::vector<float> keys;
  for (int i = 0; i < 500; ++i) {
    float k = static_cast<float>(rng() % 100);
    keys.push_back(k);
    heap_add(h, &a, k);
  }
  EXPECT_GE(h->length, 500);
  std::sort(keys.rbegin(), keys.rend());
  for (float k : keys) {
    // The root holds the largest key and is read before heap_getmax removes it. The keys are small
    // whole numbers, which float stores exactly.
    ASSERT_EQ(h->array[0].key, k);
    heap_getmax(h);
  }
  EXPECT_TRUE(heap_isempty(h));
  heap_destroy(h);
}

}  // namespace
