#include "korvu/core/cinit/KorvuEnv.h"

#include <cstdint>
#include <cstdio>

#include "korvu/core/utils/OAHash.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {
// Every character from '!' to 'A' selects its own slot; the rest of the
// printable range is kept so any "+" key stays inside the array.
constexpr int kFixedSlots = 223;
constexpr int kFixedSlotBase = 33;

// Flags are stored as 1 + value so that "set to false" is not "absent".
constexpr intptr_t kFlagFalse = 1;
constexpr intptr_t kFlagTrue = 2;

constexpr int kHandledAssoc = 0;

struct HandledTable {
  int kind;
  hash_ptr table;
};
}  // namespace

struct KorvuEnv_TAG {
  OAHash_ptr values;
  hash_ptr flags;
  UStringMgr_ptr keys;
  void* fixed[kFixedSlots];
  HandledTable* handled;
  int handled_count;
  int handled_capacity;
};

static bool is_fixed_key(const char* key) {
  return key[0] == '+';
}

static void** fixed_slot(KorvuEnv_ptr self, const char* key) {
  int index = static_cast<unsigned char>(key[1]) - kFixedSlotBase;
  if (index < 0 || index >= kFixedSlots) UTIL_REACHED_INVALID_CODE();
  return &self->fixed[index];
}

static const void* intern(KorvuEnv_ptr self, const char* key) {
  return UStringMgr_find_string(self->keys, key);
}

static OAHash_ptr new_identity_table() {
  return OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
}

KorvuEnv_ptr KorvuEnv_create() {
  KorvuEnv_ptr self = ALLOC(KorvuEnv_TAG, 1);
  self->values = new_identity_table();
  self->flags = nullptr;
  self->keys = UStringMgr_create();
  for (void*& slot : self->fixed) slot = nullptr;
  self->handled = nullptr;
  self->handled_count = 0;
  self->handled_capacity = 0;
  KorvuEnv_set_value(self, ENV_TIME_DOMAIN_TYPE, reinterpret_cast<void*>(intptr_t{1}));
  return self;
}

void KorvuEnv_destroy(KorvuEnv_ptr self) {
  for (int i = 0; i < self->handled_count; ++i) {
    if (self->handled[i].kind != kHandledAssoc) {
      fprintf(stdout, "Unhandled structure type");
      UTIL_REACHED_INVALID_CODE();
    }
    free_assoc(self->handled[i].table);
  }
  MMfree(self->handled);
  if (self->values != nullptr) OAHash_destroy(self->values);
  if (self->flags != nullptr) free_assoc(self->flags);
  UStringMgr_destroy(self->keys);
  MMfree(self);
}

void* KorvuEnv_get_value(KorvuEnv_ptr self, const char* key) {
  if (is_fixed_key(key)) return *fixed_slot(self, key);
  if (self->values == nullptr) return nullptr;
  return OAHash_lookup(self->values, intern(self, key));
}

bool KorvuEnv_has_value(KorvuEnv_ptr self, const char* key) {
  return KorvuEnv_get_value(self, key) != nullptr;
}

void KorvuEnv_set_value(KorvuEnv_ptr self, const char* key, void* value) {
  KorvuEnv_set_or_replace_value(self, key, value);
}

void* KorvuEnv_set_or_replace_value(KorvuEnv_ptr self, const char* key, void* value) {
  if (is_fixed_key(key)) {
    void** slot = fixed_slot(self, key);
    void* previous = *slot;
    *slot = value;
    return previous;
  }
  if (self->values == nullptr) self->values = new_identity_table();
  const void* k = intern(self, key);
  void* previous = OAHash_lookup(self->values, k);
  OAHash_insert(self->values, k, value);
  return previous;
}

void* KorvuEnv_remove_value(KorvuEnv_ptr self, const char* key) {
  if (is_fixed_key(key)) return KorvuEnv_set_or_replace_value(self, key, nullptr);
  if (self->values == nullptr) return nullptr;
  const void* k = intern(self, key);
  void* previous = OAHash_lookup(self->values, k);
  OAHash_remove(self->values, k);
  return previous;
}

unsigned long KorvuEnv_get_count(KorvuEnv_ptr self, const char* key) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(KorvuEnv_get_value(self, key)));
}

void KorvuEnv_set_count(KorvuEnv_ptr self, const char* key, unsigned long count) {
  KorvuEnv_set_or_replace_value(self, key, reinterpret_cast<void*>(static_cast<uintptr_t>(count)));
}

unsigned long KorvuEnv_next_count(KorvuEnv_ptr self, const char* key) {
  const unsigned long count = KorvuEnv_get_count(self, key);
  KorvuEnv_set_count(self, key, count + 1);
  return count;
}

static intptr_t flag_code(KorvuEnv_ptr self, const char* name) {
  if (self->flags == nullptr) return 0;
  return reinterpret_cast<intptr_t>(find_assoc(self->flags, intern(self, name)));
}

void KorvuEnv_set_flag(KorvuEnv_ptr self, const char* name, bool value) {
  if (self->flags == nullptr) self->flags = new_assoc();
  intptr_t code = value ? kFlagTrue : kFlagFalse;
  insert_assoc(self->flags, intern(self, name), reinterpret_cast<void*>(code));
}

bool KorvuEnv_get_flag(KorvuEnv_ptr self, const char* name) {
  return flag_code(self, name) == kFlagTrue;
}

bool KorvuEnv_has_flag(KorvuEnv_ptr self, const char* name) {
  return flag_code(self, name) != 0;
}

bool KorvuEnv_remove_flag(KorvuEnv_ptr self, const char* name) {
  intptr_t code = flag_code(self, name);
  if (code != 0) remove_assoc(self->flags, intern(self, name));
  return code == kFlagTrue;
}

hash_ptr KorvuEnv_get_handled_hash_ptr(KorvuEnv_ptr self, const char* key) {
  hash_ptr table = static_cast<hash_ptr>(KorvuEnv_get_value(self, key));
  if (table != nullptr) return table;

  table = new_assoc();
  KorvuEnv_set_value(self, key, table);
  if (self->handled_count == self->handled_capacity) {
    self->handled_capacity = self->handled_capacity == 0 ? 4 : 2 * self->handled_capacity;
    self->handled = REALLOC(HandledTable, self->handled, self->handled_capacity);
  }
  self->handled[self->handled_count++] = HandledTable{kHandledAssoc, table};
  return table;
}
