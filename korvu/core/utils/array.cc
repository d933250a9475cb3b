/*
 * Manages arrays whose elements are raw bytes of a size fixed at allocation, so copies are shallow
 * and pointer elements end up shared. The allocating functions go through one helper that sets up
 * an idle record, and growth goes through array_resize. The index field links this code to the
 * inline insertion: it is negative while idle and holds the target position during an insertion,
 * which is how freeing or appending in the middle of one is detected.
 */
#include "korvu/core/utils/array.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Widens before multiplying: 70000 elements of 40000 bytes would overflow an int product.
static inline size_t bytes(int count, int size) {
  return static_cast<size_t>(count) * static_cast<size_t>(size);
}

// A new idle array; the first count elements are left for the caller to fill,
// the rest of the storage is zero.
static array_t* new_array(int size, int capacity, int count) {
  array_t* a = ALLOC(array_t, 1);
  a->num = count;
  a->n_size = capacity;
  a->obj_size = size;
  // The idle mark carries the element size, so an insertion detects both a wrong type and a nested
  // call with one comparison against -sizeof(T).
  a->index = -size;
  a->e_index = 0;
  a->grow_status = 0;
  a->space = static_cast<char*>(MMalloc(bytes(capacity, size)));
  memset(a->space + bytes(count, size), 0, bytes(capacity - count, size));
  return a;
}

array_t* array_do_alloc(int size, int number) {
  return new_array(size, std::max(number, 3), 0);
}

void array_free(array_t* array) {
  if (array == nullptr) return;
  if (array->index >= 0) array_abort(array, 4);
  MMfree(array->space);
  MMfree(array);
}

array_t* array_dup(array_t* old) {
  // The copy gets exactly num slots, dropping spare capacity, and starts idle whatever the state
  // of the source.
  array_t* a = new_array(old->obj_size, old->num, old->num);
  memcpy(a->space, old->space, bytes(old->num, old->obj_size));
  return a;
}

int array_append(array_t* array1, array_t* array2) {
  if (array1->index >= 0) array_abort(array1, 4);
  if (array1->obj_size != array2->obj_size) array_abort(array1, 2);
  const int total = array1->num + array2->num;
  if (total > array1->n_size) {
    if (array_resize(array1, total) == ARRAY_OUT_OF_MEM) return ARRAY_OUT_OF_MEM;
  }
  // array2's fields are read after the growth and before num changes, so appending an array to
  // itself works.
  memcpy(array1->space + bytes(array1->num, array1->obj_size), array2->space,
         bytes(array2->num, array2->obj_size));
  array1->num = total;
  return 1;
}

array_t* array_join(array_t* array1, array_t* array2) {
  if (array1->obj_size != array2->obj_size) array_abort(array1, 3);
  const int total = array1->num + array2->num;
  array_t* a = new_array(array1->obj_size, total, total);
  memcpy(a->space, array1->space, bytes(array1->num, a->obj_size));
  memcpy(a->space + bytes(array1->num, a->obj_size), array2->space,
         bytes(array2->num, a->obj_size));
  return a;
}

int array_resize(array_t* array, int new_size) {
  const int old_size = array->n_size;
  // Doubling keeps repeated insertions cheap, and a far index gets just what it needs: from
  // capacity 3, a request for 4 gives 6 and a request for 10 gives 10.
  const int size = std::max(2 * old_size, new_size);
  char* space = static_cast<char*>(MMrealloc(array->space, bytes(size, array->obj_size)));
  // The record still describes the old block here, as its fields change only after success.
  if (space == nullptr) return ARRAY_OUT_OF_MEM;
  memset(space + bytes(old_size, array->obj_size), 0, bytes(size - old_size, array->obj_size));
  array->space = space;
  array->n_size = size;
  return 1;
}

void* array_do_data(array_t* array) {
  const size_t n = bytes(array->num, array->obj_size);
  void* data = MMalloc(n);
  if (n > 0) memcpy(data, array->space, n);
  return data;
}

void array_sort(array_t* array, int (*compare)(const void*, const void*)) {
  if (array->num > 1) {
    qsort(array->space, static_cast<size_t>(array->num), static_cast<size_t>(array->obj_size),
          compare);
  }
}

// Compares neighbours only, so equal elements must already be adjacent, as after array_sort. The
// last of each equal run survives: 5 5 7 drops the first 5, moves the second to slot 0 and 7 to
// slot 1, leaving num at 2.
void array_uniq(array_t* array, int (*compare)(const void*, const void*),
                void (*free_func)(void*)) {
  if (array->num < 2) return;
  const size_t size = static_cast<size_t>(array->obj_size);
  char* kept = array->space;  // where the next survivor goes
  char* current = array->space;
  const int last = array->num - 1;
  int removed = 0;
  for (int i = 0; i < last; ++i, current += size) {
    if (compare(current, current + size) != 0) {
      if (kept != current) memcpy(kept, current, size);
      kept += size;
    } else {
      // free_func receives the address of the slot, not the element's value. The slot is not
      // compared again afterwards.
      if (free_func != nullptr) free_func(current);
      ++removed;
    }
  }
  if (kept != current) memcpy(kept, current, size);  // the last element always survives
  array->num -= removed;
}

void array_abort(const array_t* array, int error) {
  fflush(stdout);
  switch (error) {
    case 0:
      printf("array_t: insert of %d\n", array->index);
      break;
    case 1:
      printf("array_t: fetch index %d not in [0,%d]\n", array->e_index, array->num - 1);
      break;
    case 2:
      printf("array_t: append undefined for arrays of different sizes\n");
      break;
    case 3:
      printf("array_t: join not defined for arrays of different sizes\n");
      break;
    case 4:
      // Error 4 covers two cases: a negative index means the array was idle, so the sizes must
      // differ.
      if (array->index < 0) {
        printf("array_t: object size mismatch\n");
      } else {
        printf("array_t: nested insert, append, or free operations\n");
      }
      break;
    default:
      printf("array_t: unknown error");
      break;
  }
  fflush(stdout);
  UTIL_REACHED_INVALID_CODE();
}
