/*
 * Provides the base object that carries an environment pointer. Subclasses chain to
 * env_object_init, env_object_deinit and env_object_copy_aux, while the static functions serve
 * plain instances.
 */
#include "korvu/core/utils/EnvObject.h"

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"

static void env_object_finalize(Object_ptr object, void* dummy);
static Object_ptr env_object_copy(const Object_ptr object);

EnvObject_ptr EnvObject_create(KorvuEnv_ptr env) {
  EnvObject_ptr self = ALLOC(EnvObject_TAG, 1);
  env_object_init(self, env);
  return self;
}

void EnvObject_destroy(EnvObject_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

KorvuEnv_ptr EnvObject_get_environment(const EnvObject_ptr self) {
  return self->environment;
}

void env_object_init(EnvObject_ptr self, KorvuEnv_ptr env) {
  object_init(OBJECT(self));
  self->environment = env;
  // A subclass must set its own finalize after calling this, or the base one would free its record
  // without releasing its members.
  OBJECT(self)->finalize = env_object_finalize;
  OBJECT(self)->copy = env_object_copy;
}

void env_object_deinit(EnvObject_ptr self) {
  object_deinit(OBJECT(self));
}

void env_object_copy_aux(const EnvObject_ptr self, EnvObject_ptr copy) {
  object_copy_aux(OBJECT(self), OBJECT(copy));
  // The copy refers to the same environment, which neither object owns.
  copy->environment = self->environment;
}

static void env_object_finalize(Object_ptr object, void*) {
  EnvObject_ptr self = ENV_OBJECT(object);
  // The base is torn down while its memory is still valid.
  env_object_deinit(self);
  MMfree(self);
}

static Object_ptr env_object_copy(const Object_ptr object) {
  EnvObject_ptr copy = ALLOC(EnvObject_TAG, 1);
  env_object_copy_aux(ENV_OBJECT(object), copy);
  return OBJECT(copy);
}
