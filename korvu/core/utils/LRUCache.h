// A bounded cache over OAHash that evicts the least recently used entry.
// The cache record starts with its hash table, so the OAHash iteration
// operations work on OAHASH(cache); read entries with LRUCache_iter_values.
#ifndef KORVU_CORE_UTILS_LRUCACHE_H
#define KORVU_CORE_UTILS_LRUCACHE_H

#include <cstdint>

#include "korvu/core/utils/OAHash.h"

typedef struct LRUCache_TAG* LRUCache_ptr;

#define LRU_CACHE(x) (reinterpret_cast<LRUCache_ptr>(x))

// The free function receives (key, value, argument) for every value that
// leaves the cache: replaced, evicted, removed, cleared or destroyed.
// Capacity must be at least 1.
LRUCache_ptr LRUCache_create(uint64_t capacity, OAHashEqFun eq, OAHashHashFun hash,
                             OAHashFreeFun free_fun, void* arg);
void LRUCache_destroy(LRUCache_ptr c);
void LRUCache_clear(LRUCache_ptr c);

// True when the key was present.
bool LRUCache_insert(LRUCache_ptr c, const void* key, const void* value);
// A found entry becomes the most recent one.
void* LRUCache_lookup(LRUCache_ptr c, const void* key);
bool LRUCache_remove(LRUCache_ptr c, const void* key);

void LRUCache_iter_values(LRUCache_ptr c, uint64_t index, void** key, void** value);

#endif
