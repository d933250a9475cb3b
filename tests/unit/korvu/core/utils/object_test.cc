/*
 * Tests an object model in which a base record holds function pointers for copying and destroying,
 * using a small reference-counted subclass. Creation runs the initialisers from the base outwards
 * and then installs the subclass operations. Object_destroy first asks the pre-finalizer, if one
 * is set, and goes on to the finalizer only when it agrees; the finalizer clears the fields, then
 * the base, and frees the memory. The remaining tests cover the bare environment object and the
 * default operations, which end the process.
 */
#include <gtest/gtest.h>

#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/object.h"
#include "korvu/core/utils/object_private.h"
#include "korvu/core/utils/util.h"

namespace {

// The address is made up: the tests only compare it and do not follow it.
KorvuEnv_ptr fake_env() {
  return reinterpret_cast<KorvuEnv_ptr>(0x1000);
}

// A subclass as every class of the model layers is written: base record
// first, own fields after, init/deinit chained, finalize and copy
// overridden.
struct Counter {
  // It has to stay first, because the casts between Object_ptr and Counter* rely on both having
  // the same address.
  EnvObject_TAG parent;
  int value;
  int* finalized;  // counts finalizations, owned by the test
  int references;
};

void counter_deinit(Counter* self) {
  self->value = 0;
  // The base is torn down last, in the reverse order of counter_init.
  env_object_deinit(ENV_OBJECT(self));
}

void counter_finalize(Object_ptr object, void*) {
  Counter* self = reinterpret_cast<Counter*>(object);
  // The count lives in the test, so it can still be read after self has been freed.
  ++*self->finalized;
  counter_deinit(self);
  MMfree(self);
}

Object_ptr counter_copy(const Object_ptr object) {
  Counter* self = reinterpret_cast<Counter*>(object);
  Counter* copy = ALLOC(Counter, 1);
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->value = self->value;
  copy->finalized = self->finalized;
  // The copy has one owner of its own, however many references the source has.
  copy->references = 1;
  return OBJECT(copy);
}

// Reference counting through the pre-finalizer: destruction goes on only
// when the last reference is dropped.
bool counter_release(Object_ptr object, void*) {
  // With two references the first call leaves 1 and declines; the second reaches 0 and lets
  // destruction proceed.
  return --reinterpret_cast<Counter*>(object)->references == 0;
}

void counter_init(Counter* self, KorvuEnv_ptr env, int value, int* finalized) {
  env_object_init(ENV_OBJECT(self), env);
  // The overrides must follow the base initialisation, which would otherwise put its own
  // operations over them.
  OBJECT(self)->finalize = counter_finalize;
  OBJECT(self)->copy = counter_copy;
  self->value = value;
  self->finalized = finalized;
  self->references = 1;
}

Counter* Counter_create(KorvuEnv_ptr env, int value, int* finalized) {
  Counter* self = ALLOC(Counter, 1);
  counter_init(self, env, value, finalized);
  return self;
}

TEST(ObjectModel, SubclassChainsInitCopyAndFinalize) {
  int finalized = 0;
  Counter* c = Counter_create(fake_env(), 7, &finalized);
  EXPECT_EQ(EnvObject_get_environment(ENV_OBJECT(c)), fake_env());

  Counter* copy = reinterpret_cast<Counter*>(Object_copy(OBJECT(c)));
  ASSERT_NE(copy, c);
  EXPECT_EQ(copy->value, 7);
  EXPECT_EQ(EnvObject_get_environment(ENV_OBJECT(copy)), fake_env());
  // The copy has to carry the finalizer along, or destroying it would bypass counter_finalize.
  EXPECT_EQ(OBJECT(copy)->finalize, OBJECT(c)->finalize);

  EXPECT_TRUE(Object_destroy(OBJECT(c), nullptr));
  EXPECT_TRUE(Object_destroy(OBJECT(copy), nullptr));
  EXPECT_EQ(finalized, 2);
}

TEST(ObjectModel, PreFinalizerThatDeclinesLeavesTheObjectIntact) {
  int finalized = 0;
  Counter* c = Counter_create(fake_env(), 3, &finalized);
  OBJECT(c)->pre_finalize = counter_release;
  c->references = 2;

  EXPECT_FALSE(Object_destroy(OBJECT(c), nullptr));
  EXPECT_EQ(finalized, 0);
  // A finalizer run would have set the value to 0 and freed the object, so reading 3 shows that it
  // was left alone.
  EXPECT_EQ(c->value, 3);
  EXPECT_EQ(EnvObject_get_environment(ENV_OBJECT(c)), fake_env());

  EXPECT_TRUE(Object_destroy(OBJECT(c), nullptr));
  EXPECT_EQ(finalized, 1);
}

TEST(ObjectModel, BareEnvObjectCopiesAndDestroys) {
  EnvObject_ptr obj = EnvObject_create(fake_env());
  EnvObject_ptr copy = ENV_OBJECT(Object_copy(OBJECT(obj)));
  EXPECT_NE(copy, obj);
  EXPECT_EQ(EnvObject_get_environment(copy), fake_env());
  EnvObject_destroy(obj);
  EnvObject_destroy(copy);
}

TEST(ObjectModel, DeinitClearsTheOperations) {
  Object_TAG obj;
  object_init(&obj);
  EXPECT_EQ(obj.pre_finalize, nullptr);
  EXPECT_EQ(obj.finalize, object_finalize);
  EXPECT_EQ(obj.copy, object_copy);
  // The object is on the stack, so it is only deinitialised and not destroyed.
  object_deinit(&obj);
  EXPECT_EQ(obj.finalize, nullptr);
  EXPECT_EQ(obj.copy, nullptr);
}

TEST(ObjectModelDeathTest, DefaultOperationsArePureVirtual) {
  Object_TAG obj;
  object_init(&obj);
  // The statement runs in a child process, so obj is still intact here for the second check. The
  // pattern is matched against what the child writes to stderr.
  EXPECT_EXIT(Object_destroy(&obj, nullptr), testing::ExitedWithCode(4),
              "object_finalize: Pure virtual method not implemented\n"
              ".*:[0-9]+:object_finalize: reached invalid code\n");
  EXPECT_EXIT(Object_copy(&obj), testing::ExitedWithCode(4),
              "object_copy: Pure virtual method not implemented\n"
              ".*:[0-9]+:object_copy: reached invalid code\n");
}

}  // namespace
