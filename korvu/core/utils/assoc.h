// Association tables: chained hash tables (st_table) with 127 initial bins,
// density limit 5 and growth factor 2, keyed by pointer identity, by C string
// or by the caller's functions, with lookups that answer null for a missing
// key. Keys and values are never owned.
#ifndef KORVU_CORE_UTILS_ASSOC_H
#define KORVU_CORE_UTILS_ASSOC_H

#include "korvu/core/utils/st.h"

typedef st_table* hash_ptr;

typedef enum st_retval assoc_retval;
#define ASSOC_CONTINUE ST_CONTINUE
#define ASSOC_STOP ST_STOP
#define ASSOC_DELETE ST_DELETE

#define ASSOC_HASH_SIZE 127
#define ASSOC_MAX_DENSITY ST_DEFAULT_MAX_DENSITY
#define ASSOC_GROW_FACTOR ST_DEFAULT_GROW_FACTOR
#define ASSOC_REORDER_FLAG ST_DEFAULT_REORDER_FLAG

hash_ptr new_assoc();
hash_ptr new_assoc_with_size(int initial_size);
hash_ptr new_assoc_with_params(ST_PFICPCP compare, ST_PFICPI hash);
hash_ptr new_assoc_string_key();

void* find_assoc(hash_ptr table, const void* key);
void insert_assoc(hash_ptr table, const void* key, const void* value);
// The removed value, or null when the key is absent.
void* remove_assoc(hash_ptr table, const void* key);
void free_assoc(hash_ptr table);
void clear_assoc(hash_ptr table);
hash_ptr copy_assoc(hash_ptr table);
// An empty table like the given one, filled by visitor(key, value, new table)
// for every entry of the given one.
hash_ptr assoc_deep_copy(hash_ptr table, ST_PFSR visitor);

void clear_assoc_and_free_entries(hash_ptr table, ST_PFSR visitor);
void clear_assoc_and_free_entries_arg(hash_ptr table, ST_PFSR visitor, void* arg);
void assoc_foreach(hash_ptr table, ST_PFSR visitor, void* arg);

// The hash and comparison of string-keyed tables.
int assoc_string_key_hash(const void* key, int modulus);
int assoc_string_key_cmp(const void* a, const void* b);

#endif
