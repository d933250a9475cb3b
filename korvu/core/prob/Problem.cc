/*
 * Implements the base object for verification problems, with a count of owners that decides when
 * it may be freed. Creation installs the print, copy and finalize hooks; destruction goes through
 * Object_destroy, where the pre-finalize hook refuses while the count is not zero. A database
 * raises the count with problem_acquire and gives it up with problem_release, which also attempts
 * the destruction.
 */
#include "korvu/core/prob/Problem.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/Problem_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"

static bool problem_pre_finalize(Object_ptr object, void*) {
  return PROBLEM(object)->owners == 0;
}

static void problem_finalize(Object_ptr object, void*) {
  Problem_ptr self = PROBLEM(object);
  problem_deinit(self);
  FREE(self);
}

// Allocates a plain Problem_TAG, so a derived type with extra fields needs its own copy hook.
static Object_ptr problem_copy(const Object_ptr object) {
  Problem_ptr copy = ALLOC(Problem_TAG, 1);
  problem_copy_aux(PROBLEM(object), copy);
  return OBJECT(copy);
}

static void problem_print(Problem_ptr self, OStream_ptr) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  ErrorMgr_internal_error(node_env_error_mgr(env),
                          "Virtual Method Problem_print had to be implemented in derived class");
}

Problem_ptr Problem_create(KorvuEnv_ptr env) {
  Problem_ptr self = ALLOC(Problem_TAG, 1);
  problem_init(self, env);
  return self;
}

void Problem_destroy(Problem_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void Problem_print(Problem_ptr self, OStream_ptr stream) {
  self->print(self, stream);
}

void problem_init(Problem_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  self->owners = 0;
  self->print = problem_print;
  OBJECT(self)->pre_finalize = problem_pre_finalize;
  OBJECT(self)->finalize = problem_finalize;
  OBJECT(self)->copy = problem_copy;
}

void problem_deinit(Problem_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

void problem_copy_aux(const Problem_ptr self, Problem_ptr copy) {
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  // The copy is held by no database yet, whatever the original's count.
  copy->owners = 0;
  copy->print = self->print;
}

void problem_acquire(Problem_ptr self) {
  ++self->owners;
}

void problem_release(Problem_ptr self) {
  // Must come before the destroy call, or the pre-finalize hook would still see this owner. With
  // two owners, 2 becomes 1 and the problem survives; the next release reaches 0 and frees it.
  --self->owners;
  Problem_destroy(self);
}

int problem_owners(Problem_ptr self) {
  return self->owners;
}
