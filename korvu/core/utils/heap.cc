/*
 * Adding sifts a new last entry up, and taking the maximum moves the last entry to the root and
 * sifts it down, so no parent's key stays below a child's.
 */
#include "korvu/core/utils/heap.h"

#include <utility>

#include "korvu/core/utils/util.h"

heap heap_create() {
  heap h = ALLOC(struct heap_TAG, 1);
  h->length = 31;
  h->count = 0;
  h->array = ALLOC(heap_entry, h->length);
  return h;
}

void heap_destroy(heap h) {
  MMfree(h->array);
  MMfree(h);
}

void heap_add(heap h, const void* element, float key) {
  if (h->count == h->length) {
    // A full array of 31 entries grows to 63, then to 127.
    h->length = 2 * h->count + 1;
    h->array = REALLOC(heap_entry, h->array, h->length);
  }
  int i = h->count++;
  h->array[i].key = key;
  h->array[i].item = const_cast<void*>(element);
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (!(h->array[parent].key < h->array[i].key)) break;
    std::swap(h->array[parent], h->array[i]);
    i = parent;
  }
}

void* heap_getmax(heap h) {
  void* top = h->array[0].item;
  --h->count;
  if (h->count == 0) return top;
  h->array[0] = h->array[h->count];
  if (h->count < 2) return top;
  int i = 0;
  for (int l = 1; l < h->count; l = 2 * i + 1) {
    const int r = l + 1;
    const float k = h->array[i].key;
    const bool left_above = h->array[l].key > k;
    const bool right_above = r < h->count && h->array[r].key > k;
    if (!left_above && !right_above) break;
    // Swapping with the larger child keeps the order: keys 9, 7, 8, 3 lose 9, 3 moves to the root
    // and swaps with 8, leaving 8, 7, 3.
    const int child = (r >= h->count || h->array[l].key >= h->array[r].key) ? l : r;
    std::swap(h->array[i], h->array[child]);
    i = child;
  }
  return top;
}

int heap_isempty(heap h) {
  return h->count == 0;
}
