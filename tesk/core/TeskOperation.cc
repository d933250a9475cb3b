#include "tesk/core/TeskOperation.h"

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"

struct TeskOperation_TAG {
  EnvObject_TAG __parent__;
  node_ptr name;
};

static void tesk_operation_finalize(Object_ptr object, void* dummy);

static void tesk_operation_init(TeskOperation_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = tesk_operation_finalize;
  self->name = nullptr;
}

TeskOperation_ptr TeskOperation_create(KorvuEnv_ptr env) {
  TeskOperation_ptr self = ALLOC(TeskOperation_TAG, 1);
  tesk_operation_init(self, env);
  return self;
}

TeskOperation_ptr TeskOperation_copy(const TeskOperation_ptr self) {
  TeskOperation_ptr copy = ALLOC(TeskOperation_TAG, 1);
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->name = self->name;
  return copy;
}

void TeskOperation_destroy(TeskOperation_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

node_ptr TeskOperation_get_name(const TeskOperation_ptr self) {
  return self->name;
}

void TeskOperation_set_name(TeskOperation_ptr self, node_ptr name) {
  self->name = name;
}

static void tesk_operation_finalize(Object_ptr object, void*) {
  TeskOperation_ptr self = TESK_OPERATION(object);
  self->name = nullptr;
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}
