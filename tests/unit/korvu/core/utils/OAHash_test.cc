#include "korvu/core/utils/OAHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/utils/OAHash_private.h"
#include "tests/unit/korvu/core/utils/word_ptr.h"

namespace {

using utils_test::P;

// Records every entry handed to the free function.
struct OAHashFreeLog {
  std::vector<std::pair<void*, void*>> freed;
  static void fun(void* key, void* value, void* arg) {
    static_cast<OAHashFreeLog*>(arg)->freed.emplace_back(key, value);
  }
};

OAHash_ptr new_pointer_table(OAHashFreeLog* log = nullptr) {
  return OAHash_create(OAHash_pointer_eq_fun, OAHash_pointer_hash_fun,
                       log != nullptr ? OAHashFreeLog::fun : nullptr, log);
}

// Every live entry, by key, as the iteration sees them.
std::map<uintptr_t, uintptr_t> entries(OAHash_ptr t) {
  std::map<uintptr_t, uintptr_t> seen;
  OAHASH_FOREACH(t, it) {
    void* key;
    void* value;
    OAHash_iter_values(t, it, &key, &value);
    EXPECT_TRUE(
        seen.emplace(reinterpret_cast<uintptr_t>(key), reinterpret_cast<uintptr_t>(value)).second);
  }
  return seen;
}

TEST(OAHash, SmallTableStaysInlineUntilTwoThirdsFull) {
  OAHash_ptr t = new_pointer_table();
  for (uintptr_t k = 1; k <= 5; ++k) EXPECT_FALSE(OAHash_insert(t, P(k), P(k * 10)));
  EXPECT_EQ(t->table, t->inline_table);
  EXPECT_EQ(t->mask, 7u);

  EXPECT_FALSE(OAHash_insert(t, P(6), P(60)));  // 3 * 6 >= 2 * 8
  EXPECT_NE(t->table, t->inline_table);
  EXPECT_EQ(t->mask, 31u);  // first power of two above 4 * 6
  EXPECT_EQ(OAHash_get_size(t), 6u);
  for (uintptr_t k = 1; k <= 6; ++k) EXPECT_EQ(OAHash_lookup(t, P(k)), P(k * 10));
  OAHash_destroy(t);
}

TEST(OAHash, RemovedKeyLeavesDummyThatIsReused) {
  OAHash_ptr t = new_pointer_table();
  OAHash_insert(t, P(1), P(10));
  OAHash_insert(t, P(2), P(20));
  EXPECT_TRUE(OAHash_remove(t, P(1)));
  EXPECT_FALSE(OAHash_remove(t, P(1)));
  EXPECT_EQ(t->used, 1u);
  EXPECT_EQ(t->fill, 2u);
  EXPECT_FALSE(OAHash_has_key(t, P(1)));
  EXPECT_EQ(OAHash_lookup(t, P(1)), nullptr);

  EXPECT_FALSE(OAHash_insert(t, P(1), P(11)));
  EXPECT_EQ(t->used, 2u);
  EXPECT_EQ(t->fill, 2u);
  EXPECT_EQ(OAHash_lookup(t, P(1)), P(11));
  OAHash_destroy(t);
}

TEST(OAHash, ReplacingAKeyFreesTheOldEntryOnce) {
  OAHashFreeLog log;
  OAHash_ptr t = new_pointer_table(&log);
  OAHash_insert(t, P(7), P(70));
  EXPECT_TRUE(OAHash_insert(t, P(7), P(71)));
  ASSERT_EQ(log.freed.size(), 1u);
  EXPECT_EQ(log.freed[0], std::make_pair(P(7), P(70)));
  EXPECT_EQ(OAHash_get_size(t), 1u);
  EXPECT_EQ(OAHash_lookup(t, P(7)), P(71));

  EXPECT_TRUE(OAHash_remove(t, P(7)));
  ASSERT_EQ(log.freed.size(), 2u);
  EXPECT_EQ(log.freed[1], std::make_pair(P(7), P(71)));
  OAHash_destroy(t);
  EXPECT_EQ(log.freed.size(), 2u);
}

TEST(OAHash, ReplacementTakesTheNewKeyOfEqualText) {
  OAHashFreeLog log;
  OAHash_ptr t =
      OAHash_create(OAHash_string_eq_fun, OAHash_string_hash_fun, OAHashFreeLog::fun, &log);
  char a[] = "key";
  char b[] = "key";
  OAHash_insert(t, a, P(1));
  EXPECT_TRUE(OAHash_insert(t, b, P(2)));
  ASSERT_EQ(log.freed.size(), 1u);
  EXPECT_EQ(log.freed[0].first, static_cast<void*>(a));
  void* key = nullptr;
  OAHash_iter_values(t, OAHash_get_first_iter(t), &key, nullptr);
  EXPECT_EQ(key, static_cast<void*>(b));
  EXPECT_EQ(OAHash_lookup(t, "key"), P(2));
  EXPECT_EQ(OAHash_lookup(t, "kex"), nullptr);
  OAHash_destroy(t);
}

TEST(OAHash, GrowthQuadruplesUpTo50000EntriesThenDoubles) {
  // Each rebuild happens when 3 * fill reaches 2 * slots; (entries, slots)
  // after it.
  const std::pair<uint64_t, uint64_t> steps[] = {{6, 32},         {22, 128},      {86, 512},
                                                 {342, 2048},     {1366, 8192},   {5462, 32768},
                                                 {21846, 131072}, {87382, 262144}};
  OAHash_ptr t = new_pointer_table();
  uint64_t k = 1;
  for (const auto& [entries, slots] : steps) {
    for (; k < entries; ++k) OAHash_insert(t, P(k), P(k));
    ASSERT_LT(t->mask + 1, slots) << entries;
    OAHash_insert(t, P(k), P(k));
    ++k;
    EXPECT_EQ(t->mask + 1, slots) << entries;
  }
  for (uint64_t i = 1; i < k; ++i) ASSERT_EQ(OAHash_lookup(t, P(i)), P(i));
  OAHash_destroy(t);
}

// With the key as its own hash, keys below the slot count sit in their own
// slots, so removals leave dummies exactly where expected and one fresh key
// lands in an empty slot: a rebuild with exactly `used` live entries.
uint64_t slots_after_rebuild_with(uint64_t used) {
  OAHash_ptr t = new_pointer_table();
  for (uint64_t k = 1; k <= 87381; ++k) OAHash_insert(t, P(k), P(k));
  EXPECT_EQ(t->mask + 1, 131072u);
  EXPECT_EQ(t->fill, 87381u);
  for (uint64_t k = 1; k <= 87381 - (used - 1); ++k) OAHash_remove(t, P(k));
  OAHash_insert(t, P(100000), P(1));
  EXPECT_EQ(t->used, used);
  EXPECT_EQ(t->fill, used);  // dummies are gone after the rebuild
  uint64_t slots = t->mask + 1;
  OAHash_destroy(t);
  return slots;
}

TEST(OAHash, RebuildTargetDependsOnLiveEntries) {
  EXPECT_EQ(slots_after_rebuild_with(50000), 262144u);  // above 4 * 50000
  EXPECT_EQ(slots_after_rebuild_with(50001), 131072u);  // above 2 * 50001
}

TEST(OAHash, InlineTableFullOfDummiesIsCleanedInPlace) {
  OAHash_ptr t = new_pointer_table();
  // Insert and remove until five dummies sit in the inline slots.
  for (uintptr_t k = 1; k <= 5; ++k) {
    OAHash_insert(t, P(k), P(k));
    OAHash_remove(t, P(k));
  }
  EXPECT_EQ(t->fill, 5u);
  OAHash_insert(t, P(6), P(6));  // fill 6, used 1: rebuild to 8 slots
  EXPECT_EQ(t->table, t->inline_table);
  EXPECT_EQ(t->fill, 1u);
  EXPECT_EQ(t->used, 1u);
  EXPECT_EQ(OAHash_lookup(t, P(6)), P(6));
  OAHash_destroy(t);
}

TEST(OAHash, IterationVisitsEveryLiveEntryOnce) {
  OAHash_ptr t = new_pointer_table();
  EXPECT_TRUE(OAHash_iter_is_end(t, OAHash_get_first_iter(t)));
  EXPECT_EQ(OAHash_get_first_iter(t), 8u);
  for (uintptr_t k = 1; k <= 40; ++k) OAHash_insert(t, P(k * 16), P(k));
  for (uintptr_t k = 1; k <= 40; k += 3) OAHash_remove(t, P(k * 16));
  const std::map<uintptr_t, uintptr_t> seen = entries(t);
  EXPECT_EQ(seen.size(), OAHash_get_size(t));
  for (auto [key, value] : seen) EXPECT_EQ(key, value * 16);
  OAHash_destroy(t);
}

TEST(OAHash, ClearFreesInSlotOrderAndReturnsToInline) {
  OAHashFreeLog log;
  OAHash_ptr t = new_pointer_table(&log);
  for (uintptr_t k = 1; k <= 20; ++k) OAHash_insert(t, P(k), P(k));
  std::vector<std::pair<void*, void*>> order;
  OAHASH_FOREACH(t, it) {
    void* key;
    void* value;
    OAHash_iter_values(t, it, &key, &value);
    order.emplace_back(key, value);
  }
  OAHash_clear(t);
  EXPECT_EQ(log.freed, order);
  EXPECT_EQ(t->table, t->inline_table);
  EXPECT_EQ(t->mask, 7u);
  EXPECT_EQ(t->fill, 0u);
  EXPECT_EQ(OAHash_get_size(t), 0u);
  EXPECT_EQ(OAHash_lookup(t, P(3)), nullptr);
  OAHash_insert(t, P(3), P(30));
  EXPECT_EQ(OAHash_lookup(t, P(3)), P(30));
  OAHash_destroy(t);
  EXPECT_EQ(log.freed.size(), 21u);
}

TEST(OAHash, CopyIsIndependentOfTheOriginal) {
  for (uintptr_t n : {3u, 50u}) {  // inline and allocated tables
    OAHash_ptr t = new_pointer_table();
    for (uintptr_t k = 1; k <= n; ++k) OAHash_insert(t, P(k), P(k + 1));
    OAHash_ptr c = OAHash_copy(t);
    EXPECT_EQ(c->table == c->inline_table, t->table == t->inline_table);
    EXPECT_EQ(OAHash_get_size(c), n);
    OAHash_remove(t, P(1));
    OAHash_insert(c, P(1000), P(1));
    EXPECT_EQ(OAHash_lookup(c, P(1)), P(2));
    EXPECT_EQ(OAHash_lookup(t, P(1000)), nullptr);
    OAHash_destroy(t);
    for (uintptr_t k = 1; k <= n; ++k) EXPECT_EQ(OAHash_lookup(c, P(k)), P(k + 1));
    OAHash_destroy(c);
  }
}

// The same keys through the function pointers: the probe the pointer
// functions skip.
bool identity_eq(const void* a, const void* b, void*) {
  return a == b;
}
uint64_t identity_hash(const void* key, void*) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
}

// Random insertions, overwrites and removals against an ordered map, with
// both pointer hashes (probed inline) and with the key as its hash called
// through the function pointers. Keys come from small sets of aligned
// addresses, so probe paths collide, pass dummies and end in reused ones; a
// dummy taken for an end of the path hides a later key, and dummies that
// are never dropped leave no empty slot to end a search.
TEST(OAHash, AgreesWithAnOrderedMapThroughInsertionsAndRemovals) {
  const struct {
    const char* name;
    OAHashEqFun eq;
    OAHashHashFun hash;
  } tables[] = {{"pointer", OAHash_pointer_eq_fun, OAHash_pointer_hash_fun},
                {"address", OAHash_pointer_eq_fun, OAHash_address_hash_fun},
                {"called", identity_eq, identity_hash}};
  for (const auto& table : tables) {
    for (const uintptr_t universe : {5u, 40u, 300u, 3000u}) {
      SCOPED_TRACE(testing::Message() << table.name << " universe " << universe);
      std::mt19937 random(static_cast<unsigned>(universe));
      OAHash_ptr t = OAHash_create(table.eq, table.hash, nullptr, nullptr);
      std::map<uintptr_t, uintptr_t> expected;
      for (int step = 0; step < 20000; ++step) {
        const uintptr_t key = 16 * (1 + random() % universe);
        const uintptr_t value = 1 + random() % 1000;
        if (random() % 3 == 0) {
          ASSERT_EQ(OAHash_remove(t, P(key)), expected.erase(key) == 1);
        } else {
          ASSERT_EQ(OAHash_insert(t, P(key), P(value)), expected.count(key) == 1);
          expected[key] = value;
        }
        ASSERT_EQ(OAHash_get_size(t), expected.size());
        ASSERT_LT(3 * t->fill, 2 * (t->mask + 1));
        if (step % 97 == 0) {
          for (uintptr_t k = 1; k <= universe; ++k) {
            auto found = expected.find(16 * k);
            ASSERT_EQ(OAHash_lookup(t, P(16 * k)),
                      found == expected.end() ? nullptr : P(found->second));
            ASSERT_EQ(OAHash_has_key(t, P(16 * k)), found != expected.end());
          }
        }
      }
      EXPECT_EQ(entries(t), expected);
      OAHash_clear(t);
      EXPECT_TRUE(entries(t).empty());
      EXPECT_EQ(OAHash_lookup(t, P(16)), nullptr);
      OAHash_destroy(t);
    }
  }
}

// Records of one size made one after the other: each takes the first slot
// of its probe, so visiting them in order walks the table's memory in order.
TEST(OAHash, AddressHashGivesConsecutiveRecordsDistinctFirstSlots) {
  EXPECT_EQ(OAHash_address_hash_fun(P(40 * 7), nullptr), 35u);
  OAHash_ptr t = OAHash_create(OAHash_pointer_eq_fun, OAHash_address_hash_fun, nullptr, nullptr);
  OAHash_reserve(t, 1000);
  const uintptr_t base = 0x10000;
  for (uintptr_t k = 0; k < 1000; ++k) OAHash_insert(t, P(base + 40 * k), P(k + 1));
  OAHASH_FOREACH(t, it) {
    void* key;
    OAHash_iter_values(t, it, &key, nullptr);
    ASSERT_EQ(it, (reinterpret_cast<uintptr_t>(key) >> 3) & t->mask);
  }
  for (uintptr_t k = 0; k < 1000; ++k) ASSERT_EQ(OAHash_lookup(t, P(base + 40 * k)), P(k + 1));
  OAHash_destroy(t);
}

TEST(OAHash, EmptyTableAnswersFromItsInlineSlots) {
  OAHash_ptr t = new_pointer_table();
  EXPECT_EQ(OAHash_lookup(t, P(8)), nullptr);
  EXPECT_FALSE(OAHash_has_key(t, P(8)));
  EXPECT_FALSE(OAHash_remove(t, P(8)));
  EXPECT_TRUE(entries(t).empty());
  EXPECT_EQ(t->table, t->inline_table);
  EXPECT_EQ(t->fill, 0u);
  OAHash_destroy(t);
}

TEST(OAHash, ReservedRoomIsFilledWithoutRebuilding) {
  OAHash_ptr t = new_pointer_table();
  OAHash_insert(t, P(8), P(1));
  OAHash_reserve(t, 1000);
  const OAHashSlot* table = t->table;
  EXPECT_EQ(t->mask + 1, 2048u);  // the first power of two with 3 * 1000 < 2 * slots
  for (uintptr_t k = 2; k <= 1000; ++k) OAHash_insert(t, P(8 * k), P(k));
  EXPECT_EQ(t->table, table);
  EXPECT_EQ(OAHash_get_size(t), 1000u);
  for (uintptr_t k = 1; k <= 1000; ++k) ASSERT_EQ(OAHash_lookup(t, P(8 * k)), P(k));
  OAHash_reserve(t, 10);  // never shrinks
  EXPECT_EQ(t->table, table);

  // A reserve that rebuilds drops the dummies.
  for (uintptr_t k = 1; k <= 500; ++k) OAHash_remove(t, P(8 * k));
  EXPECT_EQ(t->fill, 1000u);
  OAHash_reserve(t, 2000);
  EXPECT_EQ(t->mask + 1, 4096u);
  EXPECT_EQ(t->fill, 500u);
  for (uintptr_t k = 1; k <= 1000; ++k) {
    ASSERT_EQ(OAHash_lookup(t, P(8 * k)), k <= 500 ? nullptr : P(k));
  }
  OAHash_destroy(t);
}

// Interned keys must be found by identity, without the equality function.
TEST(OAHash, IdentityHitSkipsTheEqualityFunction) {
  static int calls;
  calls = 0;
  auto eq = [](const void* a, const void* b, void*) {
    ++calls;
    return a == b;
  };
  auto hash = [](const void*, void*) -> uint64_t { return 42; };  // all collide
  OAHash_ptr t = OAHash_create(eq, hash, nullptr, nullptr);
  OAHash_insert(t, P(1), P(1));
  calls = 0;
  EXPECT_EQ(OAHash_lookup(t, P(1)), P(1));
  EXPECT_EQ(calls, 0);
  OAHash_insert(t, P(2), P(2));
  EXPECT_EQ(OAHash_lookup(t, P(2)), P(2));
  OAHash_destroy(t);
}

TEST(OAHash, StringHashTreatsCharactersAsSigned) {
  // One character c: h = c * 1025, mixed; a high-bit character must be
  // sign-extended, so it differs from its unsigned reading.
  auto one_char = [](int64_t c) {
    uint64_t h = static_cast<uint64_t>(c);
    h += h << 10;
    h ^= h >> 6;
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
  };
  EXPECT_EQ(OAHash_string_hash_fun("", nullptr), 0u);
  EXPECT_EQ(OAHash_string_hash_fun("a", nullptr), one_char('a'));
  EXPECT_EQ(OAHash_string_hash_fun("\xe9", nullptr), one_char(-23));
}

TEST(OAHashDeathTest, DummyKeyStopsTheProgram) {
  OAHash_ptr t = new_pointer_table();
  EXPECT_EXIT(OAHash_insert(t, OAHASH_DUMMY_KEY, P(1)), testing::ExitedWithCode(4),
              "reached invalid code");
  OAHash_destroy(t);
}

}  // namespace
