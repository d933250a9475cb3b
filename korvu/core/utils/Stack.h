// An array stack of pointers that doubles when full and halves (down to the
// default capacity) when mostly empty. Popping or reading the top of an empty
// stack is outside the contract.
#ifndef KORVU_CORE_UTILS_STACK_H
#define KORVU_CORE_UTILS_STACK_H

#include <cstdint>

#define STACK_DEFAULT_CAPACITY 128

typedef struct Stack_TAG {
  uint64_t allocated;
  uint64_t index;  // the size
  void** array;
} Stack;
typedef Stack* Stack_ptr;

#define STACK(x) (reinterpret_cast<Stack_ptr>(x))

Stack_ptr Stack_create();
// capacity must be positive.
Stack_ptr Stack_create_with_param(uint64_t capacity);
void Stack_destroy(Stack_ptr self);
Stack_ptr Stack_copy(const Stack* self);
void Stack_push(Stack_ptr self, const void* element);
void* Stack_pop(Stack_ptr self);
void* Stack_top(const Stack* self);
uint64_t Stack_get_size(const Stack* self);
bool Stack_is_empty(const Stack* self);

#endif
