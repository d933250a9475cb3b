// The Object record and the init/deinit/copy routines subclasses chain to.
#ifndef KORVU_CORE_UTILS_OBJECT_PRIVATE_H
#define KORVU_CORE_UTILS_OBJECT_PRIVATE_H

#include "korvu/core/utils/object.h"

typedef bool (*ObjectPreFinalizer)(Object_ptr self, void* arg);
typedef void (*ObjectFinalizer)(Object_ptr self, void* arg);
typedef Object_ptr (*ObjectCopier)(const Object_ptr self);

struct Object_TAG {
  ObjectPreFinalizer pre_finalize;
  ObjectFinalizer finalize;
  ObjectCopier copy;
};

void object_init(Object_ptr self);
void object_deinit(Object_ptr self);
void object_copy_aux(const Object_ptr self, Object_ptr copy);

// The defaults a class must override: reaching them is an internal error.
void object_finalize(Object_ptr self, void* arg);
Object_ptr object_copy(const Object_ptr self);

#endif
