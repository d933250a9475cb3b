// A max-priority queue of pointers keyed by single-precision numbers, as a
// binary heap in an array. heap_getmax on an empty heap is outside the
// contract.
#ifndef KORVU_CORE_UTILS_HEAP_H
#define KORVU_CORE_UTILS_HEAP_H

typedef struct heap_entry {
  float key;
  void* item;
} heap_entry;

typedef struct heap_TAG {
  int length;  // capacity
  int count;
  heap_entry* array;
} * heap;

heap heap_create();
void heap_destroy(heap h);
void heap_add(heap h, const void* element, float key);
void* heap_getmax(heap h);
int heap_isempty(heap h);

#endif
