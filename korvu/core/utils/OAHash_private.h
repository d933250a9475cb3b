// The record of OAHash, for the tables that embed one (LRUCache) and for
// tests that look at its growth.
#ifndef KORVU_CORE_UTILS_OAHASH_PRIVATE_H
#define KORVU_CORE_UTILS_OAHASH_PRIVATE_H

#include "korvu/core/utils/OAHash.h"

#define OAHASH_INLINE_SLOTS 8

typedef struct OAHashSlot_TAG {
  uint64_t hash;
  void* key;  // null: empty; OAHASH_DUMMY_KEY: removed entry
  void* value;
} OAHashSlot;

#define OAHASH_DUMMY_KEY (reinterpret_cast<void*>(~static_cast<uintptr_t>(0)))

typedef struct OAHash_TAG {
  uint64_t fill;  // live entries plus dummies
  uint64_t used;  // live entries
  uint64_t mask;  // slot count - 1
  OAHashSlot* table;
  OAHashSlot inline_table[OAHASH_INLINE_SLOTS];
  void* key_arg;
  void* free_arg;
  OAHashEqFun eq;
  OAHashHashFun hash;
  OAHashFreeFun free_fun;
} OAHash;

void oa_hash_init(OAHash_ptr t, OAHashEqFun eq, OAHashHashFun hash, OAHashFreeFun free_fun,
                  void* arg);
void oa_hash_deinit(OAHash_ptr t);

#endif
