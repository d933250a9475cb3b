/*
 * Objects carry their own operations as function pointers: Object_destroy and Object_copy dispatch
 * through them, and object_init fills in defaults that stop the program until a class replaces
 * them.
 */
#include "korvu/core/utils/object.h"

#include <cstdio>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/object_private.h"

bool Object_destroy(Object_ptr self, void* arg) {
  // A pre_finalize that returns false vetoes the destruction: finalize is not run and the caller
  // gets false.
  if (self->pre_finalize != nullptr && !self->pre_finalize(self, arg)) return false;
  self->finalize(self, arg);
  return true;
}

Object_ptr Object_copy(const Object_ptr self) {
  return self->copy(self);
}

void object_init(Object_ptr self) {
  self->pre_finalize = nullptr;
  self->finalize = object_finalize;
  self->copy = object_copy;
}

void object_deinit(Object_ptr self) {
  self->pre_finalize = nullptr;
  self->finalize = nullptr;
  self->copy = nullptr;
}

void object_copy_aux(const Object_ptr self, Object_ptr copy) {
  copy->pre_finalize = self->pre_finalize;
  copy->finalize = self->finalize;
  copy->copy = self->copy;
}

// A class that leaves an operation abstract stops the program naming it.
[[noreturn]] static void pure_virtual(const char* operation, const char* file, int line) {
  // Flushing first lets pending normal output appear ahead of the error message.
  fflush(stdout);
  fprintf(stderr, "%s: Pure virtual method not implemented\n", operation);
  util_reached_invalid_code(file, line, operation);
}

void object_finalize(Object_ptr, void*) {
  pure_virtual(__func__, __FILE__, __LINE__);
}

Object_ptr object_copy(const Object_ptr) {
  // No return value is needed, as pure_virtual never returns.
  pure_virtual(__func__, __FILE__, __LINE__);
}
