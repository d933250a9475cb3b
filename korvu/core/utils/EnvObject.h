// An Object that remembers the environment it was created in: the base of
// every manager and of most classes of the model layers.
#ifndef KORVU_CORE_UTILS_ENV_OBJECT_H
#define KORVU_CORE_UTILS_ENV_OBJECT_H

#include "korvu/core/utils/object.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct EnvObject_TAG* EnvObject_ptr;

#define ENV_OBJECT(x) (reinterpret_cast<EnvObject_ptr>(x))
#define ENV_OBJECT_CHECK_INSTANCE(x) ((x) != nullptr)

EnvObject_ptr EnvObject_create(KorvuEnv_ptr env);
void EnvObject_destroy(EnvObject_ptr self);
KorvuEnv_ptr EnvObject_get_environment(const EnvObject_ptr self);

#endif
