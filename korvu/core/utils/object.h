// The root of the model layers' single-inheritance object model: a record
// whose first words are the operations every object has. Subclasses embed
// their base as their first member, so a subclass pointer is a base pointer.
#ifndef KORVU_CORE_UTILS_OBJECT_H
#define KORVU_CORE_UTILS_OBJECT_H

typedef struct Object_TAG* Object_ptr;

#define OBJECT(x) (reinterpret_cast<Object_ptr>(x))
#define OBJECT_CHECK_INSTANCE(x) ((x) != nullptr)

// Runs the pre-finalizer when set (stopping, with false, if it declines),
// otherwise the finalize operation; true when the object was finalized.
bool Object_destroy(Object_ptr self, void* arg);
Object_ptr Object_copy(const Object_ptr self);

#endif
