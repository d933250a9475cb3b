// array_t: a growable array of fixed-size elements, reached mostly through
// the inline operations below. A guard catches an element type that does not
// match the array's and re-entrant use of one array from a callback; misuse
// stops the program through array_abort. Storage beyond the count is always
// zero-filled, so inserting past the end leaves zero elements in between.
#ifndef KORVU_CORE_UTILS_ARRAY_H
#define KORVU_CORE_UTILS_ARRAY_H

#include <cstring>

#define ARRAY_OUT_OF_MEM -10000

typedef struct array_t {
  char* space;
  int num;          // elements in use
  int n_size;       // elements allocated
  int obj_size;     // bytes per element
  int index;        // -obj_size when idle; the index being written during an insertion
  int e_index;      // index of the last fetch, for the error message
  int grow_status;  // 1 or ARRAY_OUT_OF_MEM after growth by an insertion; 0 after allocation
} array_t;

array_t* array_do_alloc(int size, int number);
void array_free(array_t* array);
array_t* array_dup(array_t* array);
int array_append(array_t* array1, array_t* array2);
array_t* array_join(array_t* array1, array_t* array2);
int array_resize(array_t* array, int new_size);
void* array_do_data(array_t* array);
void array_sort(array_t* array, int (*compare)(const void*, const void*));
void array_uniq(array_t* array, int (*compare)(const void*, const void*), void (*free_func)(void*));
[[noreturn]] void array_abort(const array_t* array, int error);

template <typename T>
inline void array_do_insert(array_t* a, int i, const T& datum) {
  if (a->index != -static_cast<int>(sizeof(T))) array_abort(a, 4);
  a->index = i;
  if (i < 0) array_abort(a, 0);
  if (i >= a->n_size) a->grow_status = array_resize(a, i + 1);
  if (a->grow_status == ARRAY_OUT_OF_MEM) return;
  memcpy(a->space + static_cast<size_t>(i) * sizeof(T), &datum, sizeof(T));
  if (i >= a->num) a->num = i + 1;
  a->index = -static_cast<int>(sizeof(T));
}

template <typename T>
inline T array_do_fetch(array_t* a, int i) {
  a->e_index = i;
  if (static_cast<unsigned>(i) >= static_cast<unsigned>(a->num)) array_abort(a, 1);
  T value;
  memcpy(&value, a->space + static_cast<size_t>(i) * sizeof(T), sizeof(T));
  return value;
}

#define array_alloc(type, number) array_do_alloc(static_cast<int>(sizeof(type)), (number))
#define array_n(array) ((array)->num)
#define array_insert(type, a, i, datum) array_do_insert<type>((a), (i), (datum))
#define array_insert_last(type, a, datum) array_do_insert<type>((a), (a)->num, (datum))
#define array_fetch(type, a, i) array_do_fetch<type>((a), (i))
#define array_fetch_last(type, a) array_do_fetch<type>((a), (a)->num - 1)
#define array_data(type, array) (static_cast<type*>(array_do_data(array)))

#endif
