/*
 * Drives an LRU cache through insert, lookup, remove, clear and destroy, and watches which entries
 * it gives up and in what order. Entries are fake pointers made from integers, and a logging
 * callback records each key and value the cache releases, so eviction order is read from the log.
 * The entry count is read by viewing the cache as its underlying hash table through OAHASH.
 * Lookups are not neutral here: they refresh an entry and so change which one goes next.
 */
#include "korvu/core/utils/LRUCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "tests/unit/korvu/core/utils/word_ptr.h"

namespace {

using utils_test::P;

// The cache gets a pointer to this log as its callback argument, so a log must outlive its cache:
// LRUCache_destroy still appends to it.
struct FreeLog {
  std::vector<std::pair<void*, void*>> freed;
  static void fun(void* key, void* value, void* arg) {
    static_cast<FreeLog*>(arg)->freed.emplace_back(key, value);
  }
};

LRUCache_ptr new_cache(uint64_t capacity, FreeLog* log) {
  return LRUCache_create(capacity, OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, FreeLog::fun,
                         log);
}

TEST(LRUCache, EvictsTheLeastRecentlyUsed) {
  FreeLog log;
  LRUCache_ptr c = new_cache(2, &log);
  void* a = P(0xa0);
  void* b = P(0xb0);
  void* cc = P(0xc0);
  EXPECT_FALSE(LRUCache_insert(c, a, P(1)));
  EXPECT_FALSE(LRUCache_insert(c, b, P(2)));
  EXPECT_EQ(LRUCache_lookup(c, a), P(1));  // a is now more recent than b
  EXPECT_FALSE(LRUCache_insert(c, cc, P(3)));

  ASSERT_EQ(log.freed.size(), 1u);
  EXPECT_EQ(log.freed[0], std::make_pair(b, P(2)));
  EXPECT_EQ(LRUCache_lookup(c, b), nullptr);
  EXPECT_EQ(LRUCache_lookup(c, a), P(1));
  EXPECT_EQ(LRUCache_lookup(c, cc), P(3));
  EXPECT_EQ(OAHash_get_size(OAHASH(c)), 2u);

  // Now cc was used last: the next insert drops a.
  LRUCache_insert(c, P(0xd0), P(4));
  EXPECT_EQ(log.freed.back(), std::make_pair(a, P(1)));
  LRUCache_destroy(c);
  // Two entries were evicted earlier, b and a; destroying releases the two still held, cc and
  // 0xd0, which makes four.
  EXPECT_EQ(log.freed.size(), 4u);
}

TEST(LRUCache, ReplacingAKeyFreesTheOldValueAndRefreshesIt) {
  FreeLog log;
  LRUCache_ptr c = new_cache(2, &log);
  LRUCache_insert(c, P(0x10), P(1));
  LRUCache_insert(c, P(0x20), P(2));
  // True reports that the key was already present. The table stays at two entries, so the
  // replacement evicts nothing.
  EXPECT_TRUE(LRUCache_insert(c, P(0x10), P(11)));
  ASSERT_EQ(log.freed.size(), 1u);
  EXPECT_EQ(log.freed[0], std::make_pair(P(0x10), P(1)));
  EXPECT_EQ(OAHash_get_size(OAHASH(c)), 2u);

  LRUCache_insert(c, P(0x30), P(3));  // 0x20 is the least recent now
  EXPECT_EQ(log.freed.back(), std::make_pair(P(0x20), P(2)));
  EXPECT_EQ(LRUCache_lookup(c, P(0x10)), P(11));
  LRUCache_destroy(c);
}

TEST(LRUCache, RemoveAndClearReleaseEntries) {
  FreeLog log;
  LRUCache_ptr c = new_cache(3, &log);
  for (uintptr_t k = 1; k <= 3; ++k) LRUCache_insert(c, P(k * 8), P(k));
  EXPECT_TRUE(LRUCache_remove(c, P(16)));
  EXPECT_FALSE(LRUCache_remove(c, P(16)));
  EXPECT_EQ(log.freed.back(), std::make_pair(P(16), P(2)));

  // The removed entry's place is free: two more inserts evict only key 8.
  LRUCache_insert(c, P(32), P(4));
  EXPECT_EQ(log.freed.size(), 1u);
  LRUCache_insert(c, P(40), P(5));
  EXPECT_EQ(log.freed.back(), std::make_pair(P(8), P(1)));

  LRUCache_clear(c);
  // One removal (16), one eviction (8) and the three entries cleared here (24, 32, 40) add up to
  // five.
  EXPECT_EQ(log.freed.size(), 5u);
  EXPECT_EQ(OAHash_get_size(OAHASH(c)), 0u);
  // Usable again after clearing, with a correct recency order.
  for (uintptr_t k = 1; k <= 4; ++k) LRUCache_insert(c, P(k * 8), P(k));
  EXPECT_EQ(log.freed.back(), std::make_pair(P(8), P(1)));
  std::set<uintptr_t> values;
  OAHASH_FOREACH(OAHASH(c), it) {
    void* key;
    void* value;
    LRUCache_iter_values(c, it, &key, &value);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(key), reinterpret_cast<uintptr_t>(value) * 8);
    values.insert(reinterpret_cast<uintptr_t>(value));
  }
  EXPECT_EQ(values, (std::set<uintptr_t>{2, 3, 4}));
  LRUCache_destroy(c);
  // Since the clear, the fourth insert evicted key 8 and destroy released the remaining three: 5 +
  // 1 + 3 = 9.
  EXPECT_EQ(log.freed.size(), 9u);
}

TEST(LRUCache, LargeCacheKeepsExactlyTheNewestEntries) {
  LRUCache_ptr c =
      LRUCache_create(100, OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
  for (uintptr_t k = 1; k <= 1000; ++k) {
    LRUCache_insert(c, P(k), P(k));
    // The touch only hits while k / 2 is among the cached keys, as at k = 196 with key 98. Later
    // ones miss, and the refreshed entries are long evicted by k = 1000, leaving 901 to 1000.
    if (k % 7 == 0) LRUCache_lookup(c, P(k / 2));  // touch an old one now and then
  }
  EXPECT_EQ(OAHash_get_size(OAHASH(c)), 100u);
  for (uintptr_t k = 901; k <= 1000; ++k) EXPECT_EQ(LRUCache_lookup(c, P(k)), P(k)) << k;
  LRUCache_destroy(c);
}

}  // namespace
