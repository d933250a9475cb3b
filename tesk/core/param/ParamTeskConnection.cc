#include "tesk/core/param/ParamTeskConnection.h"

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

struct ParamTeskConnection_TAG {
  EnvObject_TAG __parent__;
  node_ptr left;
  node_ptr right;
  bool big_or;
  bool big_and;
  Olist_ptr bounds;
  node_ptr guard;
};

static void destroy_bounds(Olist_ptr bounds) {
  if (bounds == nullptr) return;
  OLIST_FOREACH(bounds, it) IterationBound_destroy(ITERATION_BOUND(Oiter_element(it)));
  Olist_destroy(bounds);
}

static void param_tesk_connection_finalize(Object_ptr object, void*) {
  ParamTeskConnection_ptr self = PARAM_TESK_CONNECTION(object);
  destroy_bounds(self->bounds);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

static void param_tesk_connection_init(ParamTeskConnection_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = param_tesk_connection_finalize;
  self->left = nullptr;
  self->right = nullptr;
  self->big_or = false;
  self->big_and = false;
  self->bounds = Olist_create();
  self->guard = nullptr;
}

ParamTeskConnection_ptr ParamTeskConnection_create(KorvuEnv_ptr env, node_ptr left, node_ptr right,
                                                   node_ptr guard, Olist_ptr ranges) {
  ParamTeskConnection_ptr self = ALLOC(ParamTeskConnection_TAG, 1);
  param_tesk_connection_init(self, env);
  self->left = left;
  self->right = right;
  self->guard = guard;
  self->big_or = TeskNode_contains_node_type(right, TESK_BIG_OR);
  self->big_and = TeskNode_contains_node_type(right, TESK_BIG_AND);
  if (ranges != nullptr) {
    OLIST_FOREACH(ranges, it) {
      Olist_append(self->bounds,
                   IterationBound_create(env, static_cast<node_ptr>(Oiter_element(it))));
    }
    Olist_destroy(ranges);
  }
  return self;
}

ParamTeskConnection_ptr ParamTeskConnection_copy(const ParamTeskConnection_ptr self) {
  ParamTeskConnection_ptr copy = ALLOC(ParamTeskConnection_TAG, 1);
  param_tesk_connection_init(copy, node_env_of(self));
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->left = self->left;
  copy->right = self->right;
  copy->guard = self->guard;
  copy->big_or = self->big_or;
  copy->big_and = self->big_and;
  OLIST_FOREACH(self->bounds, it) {
    Olist_append(copy->bounds, IterationBound_copy(ITERATION_BOUND(Oiter_element(it))));
  }
  return copy;
}

void ParamTeskConnection_destroy(ParamTeskConnection_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

node_ptr ParamTeskConnection_get_left_side(const ParamTeskConnection_ptr self) {
  return self->left;
}

node_ptr ParamTeskConnection_get_right_side(const ParamTeskConnection_ptr self) {
  return self->right;
}

node_ptr ParamTeskConnection_get_guard(const ParamTeskConnection_ptr self) {
  return self->guard;
}

Olist_ptr ParamTeskConnection_get_iteration_bounds(const ParamTeskConnection_ptr self) {
  return self->bounds;
}

void ParamTeskConnection_set_left_side(ParamTeskConnection_ptr self, node_ptr left) {
  self->left = left;
}

void ParamTeskConnection_set_right_side(ParamTeskConnection_ptr self, node_ptr right) {
  self->right = right;
}

void ParamTeskConnection_set_guard(ParamTeskConnection_ptr self, node_ptr guard) {
  self->guard = guard;
}

void ParamTeskConnection_set_iteration_bounds(ParamTeskConnection_ptr self, Olist_ptr bounds) {
  self->bounds = bounds;
}

bool ParamTeskConnection_contains_big_or(const ParamTeskConnection_ptr self) {
  return self->big_or;
}

bool ParamTeskConnection_contains_big_and(const ParamTeskConnection_ptr self) {
  return self->big_and;
}

bool ParamTeskConnection_has_iterators(const ParamTeskConnection_ptr self) {
  return self->bounds != nullptr && !Olist_is_empty(self->bounds);
}

static node_ptr normalize_at(KorvuEnv_ptr env, node_ptr n, int line) {
  node_ptr result = tesk_normalize(env, n);
  if (result != nullptr) node_set_lineno(result, line);
  return result;
}

void ParamTeskConnection_normalize(ParamTeskConnection_ptr self) {
  KorvuEnv_ptr env = node_env_of(self);
  const int line = self->left != nullptr ? node_get_lineno(self->left) : 0;
  self->left = normalize_at(env, self->left, line);
  self->right = normalize_at(env, self->right, line);
  self->guard = normalize_at(env, self->guard, line);
}
