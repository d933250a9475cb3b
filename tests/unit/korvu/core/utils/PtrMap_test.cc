#include "korvu/core/utils/PtrMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace {

void* P(uintptr_t n) {
  return reinterpret_cast<void*>(n);
}

// Every entry of the map, by key, as the iteration sees them.
std::map<uintptr_t, uintptr_t> entries(const PtrMap& map) {
  std::map<uintptr_t, uintptr_t> seen;
  PtrMap_foreach(&map, [&](const void* key, void* value) {
    EXPECT_TRUE(
        seen.emplace(reinterpret_cast<uintptr_t>(key), reinterpret_cast<uintptr_t>(value)).second);
  });
  return seen;
}

// Random insertions, overwrites and removals against an ordered map. Keys
// come from a small set of aligned addresses, so that runs of probes form,
// wrap around the end of the array and are cut by removals: a wrong shift
// after a removal hides a later key of its run.
TEST(PtrMap, AgreesWithAnOrderedMapThroughInsertionsAndRemovals) {
  for (const uintptr_t universe : {5u, 40u, 300u}) {
    std::mt19937 random(static_cast<unsigned>(universe));
    PtrMap map{};
    std::map<uintptr_t, uintptr_t> expected;
    for (int step = 0; step < 20000; ++step) {
      const uintptr_t key = 16 * (1 + random() % universe);
      const uintptr_t value = 1 + random() % 1000;
      if (random() % 3 == 0) {
        auto found = expected.find(key);
        EXPECT_EQ(PtrMap_remove(&map, P(key)),
                  found == expected.end() ? nullptr : P(found->second));
        if (found != expected.end()) expected.erase(found);
      } else {
        PtrMap_insert(&map, P(key), P(value));
        expected[key] = value;
      }
      ASSERT_EQ(map.size, expected.size());
      if (step % 97 == 0) {
        for (uintptr_t k = 1; k <= universe; ++k) {
          auto found = expected.find(16 * k);
          ASSERT_EQ(PtrMap_find(&map, P(16 * k)),
                    found == expected.end() ? nullptr : P(found->second));
        }
      }
    }
    EXPECT_EQ(entries(map), expected);
    PtrMap_free(&map);
    EXPECT_EQ(map.slots, nullptr);
    EXPECT_EQ(map.size, 0u);
    EXPECT_EQ(PtrMap_find(&map, P(16)), nullptr);
  }
}

TEST(PtrMap, EmptyMapAnswersWithoutAnArray) {
  PtrMap map{};
  EXPECT_EQ(PtrMap_find(&map, P(8)), nullptr);
  EXPECT_EQ(PtrMap_remove(&map, P(8)), nullptr);
  EXPECT_TRUE(entries(map).empty());
  EXPECT_EQ(map.slots, nullptr);
}

TEST(PtrMap, ReservedRoomIsFilledWithoutRebuilding) {
  PtrMap map{};
  PtrMap_insert(&map, P(8), P(1));
  PtrMap_reserve(&map, 1000);
  const PtrMapSlot* slots = map.slots;
  EXPECT_LE(4 * 1000u, 3 * (map.mask + 1));
  for (uintptr_t k = 2; k <= 1000; ++k) PtrMap_insert(&map, P(8 * k), P(k));
  EXPECT_EQ(map.slots, slots);
  EXPECT_EQ(map.size, 1000u);
  for (uintptr_t k = 1; k <= 1000; ++k) EXPECT_EQ(PtrMap_find(&map, P(8 * k)), P(k));
  PtrMap_reserve(&map, 10);  // never shrinks
  EXPECT_EQ(map.slots, slots);
  PtrMap_free(&map);
}

}  // namespace
