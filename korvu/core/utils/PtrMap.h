// A map from non-null pointers to non-null pointers, by pointer identity:
// open addressing with linear probing in one power-of-two array, removal by
// shifting the following entries back (no tombstones). An entry costs two
// words and no allocation of its own, which matters for the symbol tables:
// a deep hierarchy declares millions of prefixed symbols, each of them in the
// table's store and in its layer.
//
// The all-zero record is the empty map, so the map can live inside records
// that are allocated and cleared as raw memory; PtrMap_free releases the
// array and leaves the map empty again. Keys and values are never owned.
#ifndef KORVU_CORE_UTILS_PTRMAP_H
#define KORVU_CORE_UTILS_PTRMAP_H

#include <cstdint>

struct PtrMapSlot {
  const void* key;  // null: a free slot
  void* value;
};

struct PtrMap {
  PtrMapSlot* slots;  // null until the first insertion
  uint32_t mask;      // number of slots minus one
  uint32_t size;
  uint32_t shift;  // 64 minus log2 of the number of slots
};

// Grows the array; the entries keep their values.
void PtrMap_grow(PtrMap* map);
// Makes room for the given number of entries in all, so that filling the
// map up to it rebuilds nothing.
void PtrMap_reserve(PtrMap* map, uint32_t entries);
// The value of the key, or null when absent.
void* PtrMap_find(const PtrMap* map, const void* key);
// Enters the key with the value, replacing the value of a present key.
void PtrMap_insert(PtrMap* map, const void* key, void* value);
// Removes the key; the value it had, or null when absent.
void* PtrMap_remove(PtrMap* map, const void* key);
void PtrMap_free(PtrMap* map);

// fun(key, value) on every entry, in slot order (which is no order to rely
// on); the map must not change meanwhile.
template <typename Fun>
void PtrMap_foreach(const PtrMap* map, Fun fun) {
  if (map->slots == nullptr) return;
  for (uint32_t i = 0; i <= map->mask; ++i) {
    if (map->slots[i].key != nullptr) fun(map->slots[i].key, map->slots[i].value);
  }
}

#endif
