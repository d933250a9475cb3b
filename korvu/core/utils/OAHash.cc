#include "korvu/core/utils/OAHash.h"

#include <cstdio>
#include <cstring>

#include "korvu/core/utils/OAHash_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Above this many live entries a rebuild only doubles, to bound the memory of
// very large tables; below it the table grows fourfold to amortise rebuilds.
static const uint64_t kQuadGrowthLimit = 50000;

static inline bool slot_is_live(const OAHashSlot* s) {
  return s->key != nullptr && s->key != OAHASH_DUMMY_KEY;
}

// Records are at least 8-byte aligned: without those bits, records of one
// size made one after the other (symbols, nodes) have hashes that step by a
// small odd number, so they take distinct first slots and are met in the
// table's memory order when visited in their order of making. Keys far
// apart that share a first slot part at the next probes, which mix in the
// high bits.
static inline uint64_t address_hash(const void* key) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 3;
}

// Tables keyed by identity need no calls to probe: the hash is computed
// here, and identity, tested first anyway, is their equality. The symbol
// tables look up millions of names through such tables.
static inline bool is_identity_table(const OAHash* t) {
  return t->eq == OAHash_pointer_eq_fun &&
         (t->hash == OAHash_pointer_hash_fun || t->hash == OAHash_address_hash_fun);
}

static inline uint64_t hash_of(const OAHash* t, const void* key) {
  if (t->hash == OAHash_pointer_hash_fun) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
  }
  if (t->hash == OAHash_address_hash_fun) return address_hash(key);
  return t->hash(key, t->key_arg);
}

// The perturbed probe: returns the slot holding the key, else the first
// dummy on the path, else the empty slot that ended the search. Identity is
// tested before the stored hash so interned keys never reach the equality
// function on a hit.
template <bool kIdentity>
static inline OAHashSlot* probe(OAHash* t, const void* key, uint64_t h) {
  OAHashSlot* const table = t->table;
  const uint64_t mask = t->mask;
  OAHashSlot* first_dummy = nullptr;
  uint64_t i = h;
  uint64_t perturb = h;
  for (;;) {
    OAHashSlot* s = &table[i & mask];
    if (s->key == nullptr) return first_dummy != nullptr ? first_dummy : s;
    if (s->key == key) return s;
    if (s->key == OAHASH_DUMMY_KEY) {
      if (first_dummy == nullptr) first_dummy = s;
    } else if constexpr (!kIdentity) {
      if (s->hash == h && t->eq(s->key, key, t->key_arg)) return s;
    }
    i = 5 * i + perturb + 1;
    perturb >>= 5;
  }
}

static inline OAHashSlot* find_slot(OAHash* t, const void* key, uint64_t h) {
  return is_identity_table(t) ? probe<true>(t, key, h) : probe<false>(t, key, h);
}

// Probe for a free slot of a key known to be absent from a table without
// dummies (used while rebuilding).
static OAHashSlot* find_empty_slot(OAHashSlot* table, uint64_t mask, uint64_t h) {
  uint64_t i = h;
  uint64_t perturb = h;
  for (;;) {
    OAHashSlot* s = &table[i & mask];
    if (s->key == nullptr) return s;
    i = 5 * i + perturb + 1;
    perturb >>= 5;
  }
}

static void reinsert_all(OAHash* t, const OAHashSlot* old, uint64_t old_slots) {
  uint64_t live = 0;
  for (uint64_t i = 0; i < old_slots; ++i) {
    if (!slot_is_live(&old[i])) continue;
    *find_empty_slot(t->table, t->mask, old[i].hash) = old[i];
    ++live;
  }
  t->fill = live;
  t->used = live;
}

// Moves the live entries into a table of the given number of slots, which
// leaves no dummies.
static void rebuild_to(OAHash* t, uint64_t slots) {
  OAHashSlot* const old = t->table;
  const uint64_t old_slots = t->mask + 1;
  const bool old_inline = old == t->inline_table;

  if (slots == OAHASH_INLINE_SLOTS) {
    // A table of mostly dummies: clean it up in the inline slots, which an
    // allocated table shrinking to the minimum also moves back into.
    if (old_inline && t->fill == t->used) return;
    OAHashSlot aside[OAHASH_INLINE_SLOTS];
    const OAHashSlot* source = old;
    if (old_inline) {
      memcpy(aside, old, sizeof(aside));
      source = aside;
    }
    memset(t->inline_table, 0, sizeof(t->inline_table));
    t->table = t->inline_table;
    t->mask = OAHASH_INLINE_SLOTS - 1;
    reinsert_all(t, source, old_slots);
    if (!old_inline) MMfree(old);
    return;
  }

  OAHashSlot* table = static_cast<OAHashSlot*>(MMalloc(slots * sizeof(OAHashSlot)));
  memset(table, 0, slots * sizeof(OAHashSlot));
  t->table = table;
  t->mask = slots - 1;
  reinsert_all(t, old, old_slots);
  if (!old_inline) MMfree(old);
}

static void rebuild(OAHash* t) {
  const uint64_t target = t->used <= kQuadGrowthLimit ? 4 * t->used : 2 * t->used;
  uint64_t slots = OAHASH_INLINE_SLOTS;
  while (slots <= target) slots <<= 1;
  rebuild_to(t, slots);
}

static void reset_to_inline(OAHash* t) {
  if (t->table != t->inline_table) MMfree(t->table);
  memset(t->inline_table, 0, sizeof(t->inline_table));
  t->table = t->inline_table;
  t->mask = OAHASH_INLINE_SLOTS - 1;
  t->fill = 0;
  t->used = 0;
}

static void free_live_entries(OAHash* t) {
  if (t->free_fun == nullptr) return;
  const uint64_t slots = t->mask + 1;
  for (uint64_t i = 0; i < slots; ++i) {
    OAHashSlot* s = &t->table[i];
    if (slot_is_live(s)) t->free_fun(s->key, s->value, t->free_arg);
  }
}

void oa_hash_init(OAHash_ptr t, OAHashEqFun eq, OAHashHashFun hash, OAHashFreeFun free_fun,
                  void* arg) {
  memset(t->inline_table, 0, sizeof(t->inline_table));
  t->fill = 0;
  t->used = 0;
  t->mask = OAHASH_INLINE_SLOTS - 1;
  t->table = t->inline_table;
  t->key_arg = arg;
  t->free_arg = arg;
  t->eq = eq;
  t->hash = hash;
  t->free_fun = free_fun;
}

void oa_hash_deinit(OAHash_ptr t) {
  free_live_entries(t);
  if (t->table != t->inline_table) MMfree(t->table);
  t->table = t->inline_table;
}

OAHash_ptr OAHash_create(OAHashEqFun eq, OAHashHashFun hash, OAHashFreeFun free_fun, void* arg) {
  OAHash_ptr t = ALLOC(OAHash, 1);
  oa_hash_init(t, eq, hash, free_fun, arg);
  return t;
}

void OAHash_destroy(OAHash_ptr t) {
  oa_hash_deinit(t);
  MMfree(t);
}

OAHash_ptr OAHash_copy(OAHash_ptr t) {
  OAHash_ptr c = ALLOC(OAHash, 1);
  *c = *t;
  if (t->table == t->inline_table) {
    c->table = c->inline_table;
  } else {
    const size_t bytes = (t->mask + 1) * sizeof(OAHashSlot);
    c->table = static_cast<OAHashSlot*>(MMalloc(bytes));
    memcpy(c->table, t->table, bytes);
  }
  return c;
}

void OAHash_clear(OAHash_ptr t) {
  free_live_entries(t);
  reset_to_inline(t);
}

bool OAHash_insert(OAHash_ptr t, const void* key, const void* value) {
  if (key == OAHASH_DUMMY_KEY) {
    printf("Inserting key that conflicts with dummy value\n");
    UTIL_REACHED_INVALID_CODE();
  }
  const uint64_t h = hash_of(t, key);
  OAHashSlot* s = find_slot(t, key, h);
  if (slot_is_live(s)) {
    void* old_key = s->key;
    void* old_value = s->value;
    s->hash = h;
    s->key = const_cast<void*>(key);
    s->value = const_cast<void*>(value);
    if (t->free_fun != nullptr) t->free_fun(old_key, old_value, t->free_arg);
    return true;
  }
  if (s->key == nullptr) ++t->fill;
  ++t->used;
  s->hash = h;
  s->key = const_cast<void*>(key);
  s->value = const_cast<void*>(value);
  if (3 * t->fill >= 2 * (t->mask + 1)) rebuild(t);
  return false;
}

void* OAHash_lookup(OAHash_ptr t, const void* key) {
  OAHashSlot* s = find_slot(t, key, hash_of(t, key));
  return slot_is_live(s) ? s->value : nullptr;
}

bool OAHash_has_key(OAHash_ptr t, const void* key) {
  return slot_is_live(find_slot(t, key, hash_of(t, key)));
}

bool OAHash_remove(OAHash_ptr t, const void* key) {
  OAHashSlot* s = find_slot(t, key, hash_of(t, key));
  if (!slot_is_live(s)) return false;
  void* old_key = s->key;
  void* old_value = s->value;
  s->key = OAHASH_DUMMY_KEY;
  s->value = nullptr;
  s->hash = 0;
  --t->used;
  if (t->free_fun != nullptr) t->free_fun(old_key, old_value, t->free_arg);
  return true;
}

void OAHash_reserve(OAHash_ptr t, uint64_t entries) {
  // An insertion rebuilds once 3 * fill reaches 2 * slots.
  uint64_t slots = t->mask + 1;
  while (3 * entries >= 2 * slots) slots <<= 1;
  if (slots > t->mask + 1) rebuild_to(t, slots);
}

uint64_t OAHash_get_size(OAHash_ptr t) {
  return t->used;
}

uint64_t OAHash_iter_next(OAHash_ptr t, uint64_t index) {
  const uint64_t slots = t->mask + 1;
  for (++index; index < slots; ++index) {
    if (slot_is_live(&t->table[index])) return index;
  }
  return slots;
}

uint64_t OAHash_get_first_iter(OAHash_ptr t) {
  if (slot_is_live(&t->table[0])) return 0;
  return OAHash_iter_next(t, 0);
}

bool OAHash_iter_is_end(OAHash_ptr t, uint64_t index) {
  return index > t->mask;
}

void OAHash_iter_values(OAHash_ptr t, uint64_t index, void** key, void** value) {
  const OAHashSlot* s = &t->table[index];
  if (key != nullptr) *key = s->key;
  if (value != nullptr) *value = s->value;
}

bool OAHash_pointer_eq_fun(const void* a, const void* b, void*) {
  return a == b;
}

uint64_t OAHash_pointer_hash_fun(const void* key, void*) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
}

uint64_t OAHash_address_hash_fun(const void* key, void*) {
  return address_hash(key);
}

bool OAHash_string_eq_fun(const void* a, const void* b, void*) {
  return a == b || strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

uint64_t OAHash_string_hash_fun(const void* key, void*) {
  const signed char* s = static_cast<const signed char*>(key);
  uint64_t h = 0;
  for (; *s != 0; ++s) {
    h += static_cast<uint64_t>(static_cast<int64_t>(*s));
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}
