#include "korvu/core/utils/PtrMap.h"

#include <cstring>

#include "korvu/core/utils/util.h"

enum : uint32_t { FIRST_SLOTS = 8 };

// Fibonacci hashing: the high bits of the product spread pointers that
// differ only in their low, aligned bits.
static inline uint32_t home_of(const PtrMap* map, const void* key) {
  const uint64_t word = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
  return static_cast<uint32_t>((word * 0x9E3779B97F4A7C15ull) >> map->shift);
}

static PtrMapSlot* new_slots(uint32_t count) {
  auto* slots = static_cast<PtrMapSlot*>(MMalloc(sizeof(PtrMapSlot) * count));
  memset(slots, 0, sizeof(PtrMapSlot) * count);
  return slots;
}

// The slot of the key, or the free slot where it would go.
static inline uint32_t probe(const PtrMap* map, const void* key) {
  uint32_t i = home_of(map, key);
  while (map->slots[i].key != nullptr && map->slots[i].key != key) i = (i + 1) & map->mask;
  return i;
}

static void rebuild(PtrMap* map, uint32_t count) {
  PtrMapSlot* old = map->slots;
  const uint32_t old_count = old == nullptr ? 0 : map->mask + 1;
  map->slots = new_slots(count);
  map->mask = count - 1;
  map->shift = 64;
  for (uint32_t c = count; c > 1; c >>= 1) --map->shift;
  for (uint32_t i = 0; i < old_count; ++i) {
    if (old[i].key != nullptr) map->slots[probe(map, old[i].key)] = old[i];
  }
  MMfree(old);
}

void PtrMap_grow(PtrMap* map) {
  rebuild(map, map->slots == nullptr ? static_cast<uint32_t>(FIRST_SLOTS) : 2 * (map->mask + 1));
}

void PtrMap_reserve(PtrMap* map, uint32_t entries) {
  uint32_t count = map->slots == nullptr ? static_cast<uint32_t>(FIRST_SLOTS) : map->mask + 1;
  while (4 * static_cast<uint64_t>(entries) > 3 * static_cast<uint64_t>(count)) count *= 2;
  if (map->slots == nullptr || count > map->mask + 1) rebuild(map, count);
}

void* PtrMap_find(const PtrMap* map, const void* key) {
  if (map->slots == nullptr) return nullptr;
  return map->slots[probe(map, key)].value;
}

void PtrMap_insert(PtrMap* map, const void* key, void* value) {
  // At most three quarters full, so probes stay short.
  if (map->slots == nullptr || 4 * (map->size + 1) > 3 * (map->mask + 1)) {
    if (map->slots == nullptr || map->slots[probe(map, key)].key == nullptr) PtrMap_grow(map);
  }
  PtrMapSlot& slot = map->slots[probe(map, key)];
  if (slot.key == nullptr) ++map->size;
  slot.key = key;
  slot.value = value;
}

void* PtrMap_remove(PtrMap* map, const void* key) {
  if (map->slots == nullptr) return nullptr;
  uint32_t hole = probe(map, key);
  if (map->slots[hole].key == nullptr) return nullptr;
  void* value = map->slots[hole].value;
  // Move back every later entry of the run whose home does not lie
  // cyclically after the hole, so that no probe meets a gap before its key.
  for (uint32_t j = (hole + 1) & map->mask; map->slots[j].key != nullptr; j = (j + 1) & map->mask) {
    const uint32_t home = home_of(map, map->slots[j].key);
    const bool stays = ((j - home) & map->mask) < ((j - hole) & map->mask);
    if (stays) continue;
    map->slots[hole] = map->slots[j];
    hole = j;
  }
  map->slots[hole].key = nullptr;
  map->slots[hole].value = nullptr;
  --map->size;
  return value;
}

void PtrMap_free(PtrMap* map) {
  MMfree(map->slots);
  memset(map, 0, sizeof(*map));
}
