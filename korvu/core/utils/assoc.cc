/*
 * Wraps the st hash tables with fixed density, growth and reorder settings, so that callers pick
 * just the kind of key and sometimes the initial size. Creation ends the process when no table is
 * obtained, hence constructors here return a usable table without a check by the caller. Lookup
 * and removal fold "absent" into a null result, and the walking functions leave the treatment of
 * keys and values to a visitor.
 */
#include "korvu/core/utils/assoc.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Line and function come from the caller so that the failure is reported there, not in this
// helper.
[[noreturn]] static void constructor_failed(const char* message, int line, const char* function) {
  printf("%s\n", message);
  util_reached_invalid_code(__FILE__, line, function);
}

static hash_ptr make(ST_PFICPCP compare, ST_PFICPI hash, int size) {
  return st_init_table_with_params(compare, hash, size, ASSOC_MAX_DENSITY, ASSOC_GROW_FACTOR,
                                   ASSOC_REORDER_FLAG);
}

hash_ptr new_assoc() {
  hash_ptr t = make(st_ptrcmp, st_ptrvalhash, ASSOC_HASH_SIZE);
  if (t == nullptr)
    constructor_failed("new_assoc: Out of Memory", __LINE__, "new_assoc_with_params");
  return t;
}

hash_ptr new_assoc_with_size(int initial_size) {
  hash_ptr t = make(st_ptrcmp, st_ptrvalhash, initial_size);
  if (t == nullptr) constructor_failed("new_assoc: Out of Memory", __LINE__, __func__);
  return t;
}

hash_ptr new_assoc_with_params(ST_PFICPCP compare, ST_PFICPI hash) {
  hash_ptr t = make(compare, hash, ASSOC_HASH_SIZE);
  if (t == nullptr) constructor_failed("new_assoc: Out of Memory", __LINE__, __func__);
  return t;
}

// Keys match by their text, so equal strings at different addresses find the same entry; the other
// default tables match by address.
hash_ptr new_assoc_string_key() {
  hash_ptr t = make(assoc_string_key_cmp, assoc_string_key_hash, ASSOC_HASH_SIZE);
  if (t == nullptr) constructor_failed("new_assoc_string_key: Out of Memory", __LINE__, __func__);
  return t;
}

void* find_assoc(hash_ptr table, const void* key) {
  void* value;
  // value is set only on success. A stored null looks the same as a missing key.
  return st_lookup(table, key, &value) ? value : nullptr;
}

void insert_assoc(hash_ptr table, const void* key, const void* value) {
  (void)st_insert(table, key, value);
}

void* remove_assoc(hash_ptr table, const void* key) {
  // st_delete takes the key by address, so it gets a local copy and the caller's pointer stays
  // unchanged.
  void* k = const_cast<void*>(key);
  void* value;
  return st_delete(table, &k, &value) ? value : nullptr;
}

void free_assoc(hash_ptr table) {
  st_free_table(table);
}

void clear_assoc(hash_ptr table) {
  // Entries are released directly; the bins keep the size the table grew to.
  // Tables cleared after every use (memos of one walk) are often empty or
  // nearly so in bins grown large once: the walk stops at the last entry.
  int left = table->num_entries;
  for (int i = 0; left > 0 && i < table->num_bins; ++i) {
    st_table_entry* next;
    for (st_table_entry* e = table->bins[i]; e != nullptr; e = next) {
      // Read the link before the entry is freed. Keys and values are not freed, so their owner
      // must release them.
      next = e->next;
      MMfree(e);
      --left;
    }
    table->bins[i] = nullptr;
  }
  table->num_entries = 0;
}

hash_ptr copy_assoc(hash_ptr table) {
  return st_copy(table);
}

// Creates an empty table with the same functions and bin count; the visitor receives it as its
// argument and must insert the duplicated entries itself.
hash_ptr assoc_deep_copy(hash_ptr table, ST_PFSR visitor) {
  hash_ptr copy =
      st_init_table_with_params(table->compare, table->hash, table->num_bins, table->max_density,
                                table->grow_factor, table->reorder_flag);
  if (copy == nullptr) constructor_failed("new_assoc: Out of Memory", __LINE__, __func__);
  st_foreach(table, visitor, copy);
  return copy;
}

// Frees nothing itself: releasing keys and values is up to the visitor, which gets a null
// argument.
void clear_assoc_and_free_entries(hash_ptr table, ST_PFSR visitor) {
  st_foreach(table, visitor, nullptr);
}

void clear_assoc_and_free_entries_arg(hash_ptr table, ST_PFSR visitor, void* arg) {
  st_foreach(table, visitor, arg);
}

void assoc_foreach(hash_ptr table, ST_PFSR visitor, void* arg) {
  st_foreach(table, visitor, arg);
}

// Bytes count as signed on every platform, so 0xE9 adds -23. For "a", 97 * 1025 = 99425, and xor
// with 99425 >> 6 = 1553 gives 98928. The final steps yield 3392050242, negative as a signed
// number, so its magnitude 902917054 is used: bin 6 of 11. The modulus must be positive.
int assoc_string_key_hash(const void* key, int modulus) {
  // 32-bit two's-complement arithmetic: wrapping products on the unsigned
  // image, arithmetic right shifts on the signed one.
  uint32_t h = 0;
  for (const signed char* s = static_cast<const signed char*>(key); *s != 0; ++s) {
    h += static_cast<uint32_t>(static_cast<int32_t>(*s));
    h *= 1025;
    h ^= static_cast<uint32_t>(static_cast<int32_t>(h) >> 6);
  }
  h *= 9;
  h ^= static_cast<uint32_t>(static_cast<int32_t>(h) >> 11);
  h *= 32769;
  // |INT32_MIN| taken unsigned, so the most negative hash still has a bin.
  const uint32_t magnitude = static_cast<int32_t>(h) < 0 ? 0 - h : h;
  return static_cast<int>(magnitude % static_cast<uint32_t>(modulus));
}

// Tells equal (0) from different (1) without giving an order, so it cannot serve for sorting.
// Identical pointers skip the text comparison.
int assoc_string_key_cmp(const void* a, const void* b) {
  return a != b && strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) != 0;
}
