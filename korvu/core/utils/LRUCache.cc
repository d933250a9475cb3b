#include "korvu/core/utils/LRUCache.h"

#include "korvu/core/utils/OAHash_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

typedef struct LRUCacheEntry_TAG {
  struct LRUCacheEntry_TAG* more_recent;
  struct LRUCacheEntry_TAG* less_recent;
  void* key;
  void* value;
} LRUCacheEntry;

// What the table's free function does with an entry after telling the user.
enum LRURemovalMode {
  LRU_REUSE = 0,   // the entry is being recycled by insert
  LRU_REMOVE = 1,  // one entry leaves: unlink and free it
  LRU_CLEAR = 2,   // the whole list goes: free without unlinking
};

typedef struct LRUCache_TAG {
  OAHash table;  // first: the cache is used directly as its table
  LRUCacheEntry* least_recent;
  LRUCacheEntry* most_recent;
  uint64_t capacity;
  int removal_mode;
  OAHashFreeFun free_fun;
  void* free_arg;
} LRUCache;

static void unlink_entry(LRUCache* c, LRUCacheEntry* e) {
  if (e->more_recent != nullptr) {
    e->more_recent->less_recent = e->less_recent;
  } else {
    c->most_recent = e->less_recent;
  }
  if (e->less_recent != nullptr) {
    e->less_recent->more_recent = e->more_recent;
  } else {
    c->least_recent = e->more_recent;
  }
  e->more_recent = nullptr;
  e->less_recent = nullptr;
}

static void link_most_recent(LRUCache* c, LRUCacheEntry* e) {
  e->more_recent = nullptr;
  e->less_recent = c->most_recent;
  if (c->most_recent != nullptr) c->most_recent->more_recent = e;
  c->most_recent = e;
  if (c->least_recent == nullptr) c->least_recent = e;
}

static void entry_free(void*, void* value, void* arg) {
  LRUCache* c = static_cast<LRUCache*>(arg);
  LRUCacheEntry* e = static_cast<LRUCacheEntry*>(value);
  if (c->free_fun != nullptr) c->free_fun(e->key, e->value, c->free_arg);
  switch (c->removal_mode) {
    case LRU_REUSE:
      break;
    case LRU_REMOVE:
      unlink_entry(c, e);
      MMfree(e);
      break;
    case LRU_CLEAR:
      MMfree(e);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

LRUCache_ptr LRUCache_create(uint64_t capacity, OAHashEqFun eq, OAHashHashFun hash,
                             OAHashFreeFun free_fun, void* arg) {
  LRUCache* c = ALLOC(LRUCache, 1);
  oa_hash_init(&c->table, eq, hash, entry_free, nullptr);
  // The user's key argument goes to equality and hashing; the cache itself is
  // what the table's free function needs.
  c->table.key_arg = arg;
  c->table.free_arg = c;
  c->least_recent = nullptr;
  c->most_recent = nullptr;
  c->capacity = capacity;
  c->removal_mode = LRU_REUSE;
  c->free_fun = free_fun;
  c->free_arg = arg;
  return c;
}

void LRUCache_destroy(LRUCache_ptr c) {
  c->removal_mode = LRU_CLEAR;
  oa_hash_deinit(&c->table);
  MMfree(c);
}

void LRUCache_clear(LRUCache_ptr c) {
  c->removal_mode = LRU_CLEAR;
  OAHash_clear(&c->table);
  c->least_recent = nullptr;
  c->most_recent = nullptr;
  c->removal_mode = LRU_REUSE;
}

bool LRUCache_insert(LRUCache_ptr c, const void* key, const void* value) {
  LRUCacheEntry* e = static_cast<LRUCacheEntry*>(OAHash_lookup(&c->table, key));
  const bool present = e != nullptr;
  if (present) {
    // Replacing the table entry in place tells the user about the old key and
    // value (mode 0 keeps the entry) without leaving a dummy behind.
    OAHash_insert(&c->table, key, e);
    unlink_entry(c, e);
  } else {
    if (c->table.used < c->capacity) {
      e = ALLOC(LRUCacheEntry, 1);
    } else {
      e = c->least_recent;
      OAHash_remove(&c->table, e->key);
      unlink_entry(c, e);
    }
    OAHash_insert(&c->table, key, e);
  }
  link_most_recent(c, e);
  e->key = const_cast<void*>(key);
  e->value = const_cast<void*>(value);
  return present;
}

void* LRUCache_lookup(LRUCache_ptr c, const void* key) {
  LRUCacheEntry* e = static_cast<LRUCacheEntry*>(OAHash_lookup(&c->table, key));
  if (e == nullptr) return nullptr;
  if (e != c->most_recent) {
    unlink_entry(c, e);
    link_most_recent(c, e);
  }
  return e->value;
}

bool LRUCache_remove(LRUCache_ptr c, const void* key) {
  c->removal_mode = LRU_REMOVE;
  const bool removed = OAHash_remove(&c->table, key);
  c->removal_mode = LRU_REUSE;
  return removed;
}

void LRUCache_iter_values(LRUCache_ptr c, uint64_t index, void** key, void** value) {
  void* k;
  void* entry;
  OAHash_iter_values(&c->table, index, &k, &entry);
  if (key != nullptr) *key = k;
  if (value != nullptr) *value = static_cast<LRUCacheEntry*>(entry)->value;
}
