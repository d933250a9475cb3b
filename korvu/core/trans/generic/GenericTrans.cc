/*
 * Implements the base class of transition relations in a C style, with function pointers in the
 * object standing in for virtual methods. Creation allocates the record and runs
 * generic_trans_init, which initialises the parent part first and then installs the finalize and
 * copy hooks. The type names share one table that serves both directions of the conversion.
 */
#include "korvu/core/trans/generic/GenericTrans_private.h"

#include <cstring>

namespace {

// Indexed by the TransType value, so the order must follow the enum, and kTransTypeCount must grow
// with it.
const char* const kTransTypeNames[] = {"Monolithic", "Threshold", "Iwls95CP"};
constexpr int kTransTypeCount = 3;

// Frees a plain GenericTrans_TAG, so a subclass with a larger record needs its own hook, installed
// after generic_trans_init.
void generic_trans_finalize(Object_ptr object, void*) {
  GenericTrans_ptr self = GENERIC_TRANS(object);
  generic_trans_deinit(self);
  delete self;
}

Object_ptr generic_trans_copy(const Object_ptr object) {
  GenericTrans_ptr copy = new GenericTrans_TAG();
  generic_trans_copy_aux(GENERIC_TRANS(object), copy);
  return OBJECT(copy);
}

}  // namespace

GenericTrans_ptr GenericTrans_create(KorvuEnv_ptr env, TransType trans_type) {
  GenericTrans_ptr self = new GenericTrans_TAG();
  generic_trans_init(self, env, trans_type);
  return self;
}

TransType GenericTrans_get_type(const GenericTrans_ptr self) {
  return self->type;
}

// The match is exact and case-sensitive: "Threshold" gives 1, "threshold" gives
// TRANS_TYPE_INVALID. The name must not be null.
TransType TransType_from_string(const char* name) {
  for (int i = 0; i < kTransTypeCount; ++i) {
    if (strcmp(name, kTransTypeNames[i]) == 0) return static_cast<TransType>(i);
  }
  return TRANS_TYPE_INVALID;
}

const char* TransType_to_string(int trans_type) {
  // The range test also catches TRANS_TYPE_INVALID, which is -1 and would index before the table.
  if (trans_type < 0 || trans_type >= kTransTypeCount) return "Unknown";
  return kTransTypeNames[trans_type];
}

void generic_trans_init(GenericTrans_ptr self, KorvuEnv_ptr env, TransType trans_type) {
  env_object_init(ENV_OBJECT(self), env);
  self->type = trans_type;
  OBJECT(self)->finalize = generic_trans_finalize;
  OBJECT(self)->copy = generic_trans_copy;
}

void generic_trans_deinit(GenericTrans_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

void generic_trans_copy_aux(const GenericTrans_ptr self, GenericTrans_ptr copy) {
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->type = self->type;
}
