/*
 * Implements a stack of untyped pointers in one resizable array, where index is both the element
 * count and the next free slot. Only the pointers are stored, so copying shares what they point to
 * and destroying leaves it alone.
 */
#include "korvu/core/utils/Stack.h"

#include <cstring>

#include "korvu/core/utils/util.h"

Stack_ptr Stack_create() {
  return Stack_create_with_param(STACK_DEFAULT_CAPACITY);
}

Stack_ptr Stack_create_with_param(uint64_t capacity) {
  Stack_ptr self = ALLOC(Stack, 1);
  self->allocated = capacity;
  self->index = 0;
  self->array = ALLOC(void*, capacity);
  return self;
}

void Stack_destroy(Stack_ptr self) {
  MMfree(self->array);
  MMfree(self);
}

Stack_ptr Stack_copy(const Stack* self) {
  Stack_ptr copy = ALLOC(Stack, 1);
  copy->allocated = self->allocated;
  copy->index = self->index;
  copy->array = ALLOC(void*, self->allocated);
  // Only the live part has defined contents.
  memcpy(copy->array, self->array, self->index * sizeof(void*));
  return copy;
}

void Stack_push(Stack_ptr self, const void* element) {
  if (self->index == self->allocated) {
    self->allocated *= 2;
    self->array = REALLOC(void*, self->array, self->allocated);
  }
  self->array[self->index++] = const_cast<void*>(element);
}

void* Stack_pop(Stack_ptr self) {
  // Tested before the removal: above the default capacity, 15 elements in 64 slots shrink the
  // array to 32. That leaves over half of it free, so alternating pushes and pops do not
  // reallocate each time.
  if (self->allocated > STACK_DEFAULT_CAPACITY &&
      static_cast<double>(self->index) / static_cast<double>(self->allocated) < 0.25) {
    self->allocated /= 2;
    self->array = REALLOC(void*, self->array, self->allocated);
  }
  return self->array[--self->index];
}

void* Stack_top(const Stack* self) {
  return self->array[self->index - 1];
}
uint64_t Stack_get_size(const Stack* self) {
  return self->index;
}
bool Stack_is_empty(const Stack* self) {
  return self->index == 0;
}
