// The EnvObject record and the routines subclasses chain to.
#ifndef KORVU_CORE_UTILS_ENV_OBJECT_PRIVATE_H
#define KORVU_CORE_UTILS_ENV_OBJECT_PRIVATE_H

#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/object_private.h"

struct EnvObject_TAG {
  Object_TAG parent;
  KorvuEnv_ptr environment;  // borrowed
};

void env_object_init(EnvObject_ptr self, KorvuEnv_ptr env);
void env_object_deinit(EnvObject_ptr self);
void env_object_copy_aux(const EnvObject_ptr self, EnvObject_ptr copy);

#endif
