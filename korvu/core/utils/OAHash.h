// An open-addressing hash table from keys to values, with caller-supplied
// equality, hash and free functions. Small tables live entirely inside the
// record (eight inline slots); larger ones get an allocated power-of-two
// table. Keys must be neither null nor the pointer value -1 (the marker of a
// removed entry). Keys and values are never owned: the free function, when
// set, is told about every entry that leaves the table. A table made with
// OAHash_pointer_eq_fun and OAHash_pointer_hash_fun or OAHash_address_hash_fun
// probes without calling them, which is the fast way to key by identity.
#ifndef KORVU_CORE_UTILS_OAHASH_H
#define KORVU_CORE_UTILS_OAHASH_H

#include <cstdint>

typedef struct OAHash_TAG* OAHash_ptr;

#define OAHASH(x) (reinterpret_cast<OAHash_ptr>(x))

// (stored key, looked-up key, key argument) -> are they the same key.
typedef bool (*OAHashEqFun)(const void* stored, const void* key, void* arg);
// (key, key argument) -> hash.
typedef uint64_t (*OAHashHashFun)(const void* key, void* arg);
// (key, value, free argument): the entry leaves the table.
typedef void (*OAHashFreeFun)(void* key, void* value, void* arg);

// The argument serves both as key argument and as free argument.
OAHash_ptr OAHash_create(OAHashEqFun eq, OAHashHashFun hash, OAHashFreeFun free_fun, void* arg);
void OAHash_destroy(OAHash_ptr t);
OAHash_ptr OAHash_copy(OAHash_ptr t);
void OAHash_clear(OAHash_ptr t);

// True when the key was already present (its entry takes the new key and
// value, and the free function sees the old ones); false for a new entry.
bool OAHash_insert(OAHash_ptr t, const void* key, const void* value);
void* OAHash_lookup(OAHash_ptr t, const void* key);
bool OAHash_has_key(OAHash_ptr t, const void* key);
bool OAHash_remove(OAHash_ptr t, const void* key);
uint64_t OAHash_get_size(OAHash_ptr t);
// Makes room for the given number of live entries in all, so that filling
// the table up to it rebuilds nothing; never shrinks. Dummies are dropped
// when it rebuilds.
void OAHash_reserve(OAHash_ptr t, uint64_t entries);

// Iteration in slot order; inserting while iterating may rebuild the table.
uint64_t OAHash_get_first_iter(OAHash_ptr t);
uint64_t OAHash_iter_next(OAHash_ptr t, uint64_t index);
bool OAHash_iter_is_end(OAHash_ptr t, uint64_t index);
// Either output may be null.
void OAHash_iter_values(OAHash_ptr t, uint64_t index, void** key, void** value);

bool OAHash_pointer_eq_fun(const void* a, const void* b, void* arg);
uint64_t OAHash_pointer_hash_fun(const void* key, void* arg);
// The key's address without its three alignment bits, for keys that are
// records: as their own hashes, 8-byte aligned keys would start all probes
// on one slot in eight.
uint64_t OAHash_address_hash_fun(const void* key, void* arg);
bool OAHash_string_eq_fun(const void* a, const void* b, void* arg);
uint64_t OAHash_string_hash_fun(const void* key, void* arg);

#define OAHASH_FOREACH(t, iter)                                                \
  for (uint64_t iter = OAHash_get_first_iter(t); !OAHash_iter_is_end(t, iter); \
       iter = OAHash_iter_next(t, iter))

#endif
