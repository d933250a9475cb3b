/*
 * Tests a chained hash table and the association functions built on the same table type, which is
 * why st and assoc calls are mixed on one table. Much of it reads the bins directly, since bin
 * counts, growth points and the order inside a bin are part of what is checked. Keys and values
 * are mostly integers cast to pointers. A long random run against std::map then covers insertion,
 * replacement and deletion together.
 */
#include "korvu/core/utils/st.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/utils/assoc.h"
#include "tests/unit/korvu/core/utils/word_ptr.h"

namespace {

using utils_test::P;
uintptr_t StN(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// Lists the keys of one bin from its head, which makes insertion order and reordering visible.
std::vector<uintptr_t> chain(const st_table* t, int bin) {
  std::vector<uintptr_t> keys;
  for (const st_table_entry* e = t->bins[bin]; e != nullptr; e = e->next)
    keys.push_back(StN(e->key));
  return keys;
}

TEST(Assoc, GrowsFrom127BinsWhenTheAverageChainReachesFive) {
  hash_ptr t = new_assoc();
  EXPECT_EQ(t->num_bins, 127);
  // The keys are multiples of 8 because st_ptrhash drops the low three bits, so neighbouring k
  // hash to different values. 635 is 127 * 5, the most the table takes without growing.
  for (uintptr_t k = 1; k <= 635; ++k) insert_assoc(t, P(k * 8), P(k));
  EXPECT_EQ(t->num_bins, 127);
  insert_assoc(t, P(636 * 8), P(636));  // 635 / 127 = 5 before adding
  // Doubling gives 254, which is even, so the table gets 255 bins.
  EXPECT_EQ(t->num_bins, 255);
  EXPECT_EQ(t->num_entries, 636);

  uintptr_t k = 637;
  for (; t->num_bins == 255; ++k) insert_assoc(t, P(k * 8), P(k));
  // The loop steps k once more after the insertion that grew the table, so k - 1 = 1276 is the
  // last key number added.
  EXPECT_EQ(k - 1, 255u * 5 + 1);  // the entry that found 1275 / 255 = 5
  EXPECT_EQ(t->num_bins, 511);
  // Every entry must still be found after being redistributed twice.
  for (uintptr_t i = 1; i < k; ++i) ASSERT_EQ(find_assoc(t, P(i * 8)), P(i));
  free_assoc(t);
}

TEST(St, AnEmptyTableWorksBeforeItsBinsExist) {
  // The bins come with the first entry: every operation on a table that
  // never had one, and on its copy, must behave as on an empty table.
  st_table* t = st_init_table(st_ptrcmp, st_ptrhash);
  void* value = P(7);
  EXPECT_EQ(st_lookup(t, P(8), &value), 0);
  void** slot = nullptr;
  EXPECT_EQ(st_find(t, P(8), &slot), 0);
  void* key = P(8);
  EXPECT_EQ(st_delete(t, &key, &value), 0);
  int visits = 0;
  // A walk that is not stopped returns 1, even when there is nothing to visit.
  EXPECT_EQ(st_foreach(
                t, [](void*, void*, void* arg) { return ++*static_cast<int*>(arg), ST_CONTINUE; },
                &visits),
            1);
  EXPECT_EQ(visits, 0);
  st_generator* gen = st_init_gen(t);
  EXPECT_EQ(st_gen(gen, &key, &value), 0);
  st_free_gen(gen);
  clear_assoc(t);
  st_table* copy = st_copy(t);
  EXPECT_EQ(copy->num_bins, t->num_bins);
  EXPECT_EQ(st_insert(copy, P(16), P(1)), 0);
  EXPECT_EQ(find_assoc(copy, P(16)), P(1));
  // The insertion into the copy must not reach the original, although neither had bins when the
  // copy was made.
  EXPECT_EQ(find_assoc(t, P(16)), nullptr);
  EXPECT_EQ(st_add_direct(t, P(24), P(2)), 1);
  EXPECT_EQ(find_assoc(t, P(24)), P(2));
  st_free_table(copy);
  st_free_table(t);
  // A table that is created and freed without any use has to work as well.
  st_free_table(st_init_table(st_ptrcmp, st_ptrhash));
}

TEST(St, InsertReplacesButAddDirectDuplicates) {
  st_table* t = st_init_table(st_ptrcmp, st_ptrhash);
  EXPECT_EQ(t->num_bins, 11);
  // The result tells whether the key was already there: 0 for a new entry, 1 for a replaced value.
  EXPECT_EQ(st_insert(t, P(8), P(1)), 0);
  EXPECT_EQ(st_insert(t, P(8), P(2)), 1);
  EXPECT_EQ(t->num_entries, 1);
  void* v = nullptr;
  EXPECT_EQ(st_lookup(t, P(8), &v), 1);
  EXPECT_EQ(v, P(2));

  // This call does not look for an existing key, so it should be used only when the key is known
  // to be absent; here it leaves two entries for 8.
  EXPECT_EQ(st_add_direct(t, P(8), P(3)), 1);
  EXPECT_EQ(t->num_entries, 2);
  EXPECT_EQ(st_lookup(t, P(8), &v), 1);
  EXPECT_EQ(v, P(3));  // the newest entry heads the bin
  // A null value pointer asks only whether the key exists.
  EXPECT_EQ(st_lookup(t, P(16), nullptr), 0);
  st_free_table(t);
}

TEST(St, FindOrAddGivesAWritableSlot) {
  st_table* t = st_init_table(st_numcmp, st_numhash);
  void** slot = nullptr;
  // Returns 0 because the key was added, and its value starts as null. The slot points into the
  // entry, so writing through it changes the table without another insertion.
  EXPECT_EQ(st_find_or_add(t, P(5), &slot), 0);
  EXPECT_EQ(*slot, nullptr);
  *slot = P(50);
  EXPECT_EQ(st_find_or_add(t, P(5), &slot), 1);
  EXPECT_EQ(*slot, P(50));
  EXPECT_EQ(st_find(t, P(6), &slot), 0);
  EXPECT_EQ(st_find(t, P(5), &slot), 1);
  *slot = P(51);
  int value = 0;
  EXPECT_EQ(st_lookup_int(t, P(5), &value), 1);
  EXPECT_EQ(value, 51);
  st_free_table(t);
}

int text_cmp(const void* a, const void* b) {
  return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

TEST(St, DeleteReturnsTheStoredKey) {
  st_table* t = st_init_table(text_cmp, st_strhash);
  // An array has an address of its own, different from the literal used for the lookup, so the
  // test can tell which pointer comes back.
  char stored[] = "alpha";
  st_insert(t, stored, P(1));
  void* key = const_cast<char*>("alpha");
  void* value = nullptr;
  // The key goes in as the one to look for and comes out as the pointer held by the table, which
  // lets a caller release it.
  EXPECT_EQ(st_delete(t, &key, &value), 1);
  EXPECT_EQ(key, static_cast<void*>(stored));
  EXPECT_EQ(value, P(1));
  EXPECT_EQ(st_delete(t, &key, &value), 0);
  EXPECT_EQ(t->num_entries, 0);

  st_insert(t, stored, P(7));
  int n = 0;
  EXPECT_EQ(st_delete_int(t, &key, &n), 1);
  EXPECT_EQ(n, 7);
  st_free_table(t);
}

TEST(St, SizeBelowOneMakesOneBin) {
  for (int size : {0, -5}) {
    // The size is raised to 1. With a limit of 5 entries per bin, the sixth insertion finds 5 / 1
    // = 5 and triggers the growth.
    st_table* t = st_init_table_with_params(st_ptrcmp, st_ptrhash, size, 5, 2.0, 0);
    EXPECT_EQ(t->num_bins, 1);
    for (uintptr_t k = 1; k <= 6; ++k) st_insert(t, P(k * 8), P(k));
    EXPECT_EQ(t->num_bins, 3);  // 2 * 1 is even: 3
    for (uintptr_t k = 1; k <= 6; ++k) EXPECT_EQ(st_lookup(t, P(k * 8), nullptr), 1);
    st_free_table(t);
  }
}

TEST(St, MoveToFrontPutsAFoundEntryAtTheHead) {
  // One bin keeps all the keys in a single chain, and the limit of 100 prevents growth. The last
  // argument turns moving to the front on.
  st_table* t = st_init_table_with_params(st_ptrcmp, st_ptrvalhash, 1, 100, 2.0, 1);
  for (uintptr_t k = 1; k <= 3; ++k) st_insert(t, P(k), P(k));
  EXPECT_EQ(chain(t, 0), (std::vector<uintptr_t>{3, 2, 1}));
  st_lookup(t, P(1), nullptr);
  EXPECT_EQ(chain(t, 0), (std::vector<uintptr_t>{1, 3, 2}));
  st_lookup(t, P(1), nullptr);  // already at the head
  EXPECT_EQ(chain(t, 0), (std::vector<uintptr_t>{1, 3, 2}));
  st_table* plain = st_init_table_with_params(st_ptrcmp, st_ptrvalhash, 1, 100, 2.0, 0);
  for (uintptr_t k = 1; k <= 3; ++k) st_insert(plain, P(k), P(k));
  st_lookup(plain, P(1), nullptr);
  // With the option off, a lookup leaves the order as it was.
  EXPECT_EQ(chain(plain, 0), (std::vector<uintptr_t>{3, 2, 1}));
  st_free_table(plain);
  st_free_table(t);
}

TEST(St, CopyReversesEachBin) {
  st_table* t = st_init_table_with_params(st_ptrcmp, st_ptrvalhash, 2, 100, 2.0, 0);
  for (uintptr_t k = 1; k <= 6; ++k) st_insert(t, P(k), P(k * 10));
  st_table* c = st_copy(t);
  for (int b = 0; b < 2; ++b) {
    // Each copied bin runs the other way round, so code that depends on chain order sees a
    // different order in a copy.
    std::vector<uintptr_t> reversed = chain(t, b);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(chain(c, b), reversed);
  }
  EXPECT_EQ(c->num_entries, 6);
  st_insert(c, P(7), P(70));
  EXPECT_EQ(st_lookup(t, P(7), nullptr), 0);
  st_free_table(t);
  st_free_table(c);
}

// Counts the entry and asks for its removal; a walk with this callback empties the table.
enum st_retval st_delete_all(void*, void*, void* count) {
  ++*static_cast<int*>(count);
  return ST_DELETE;
}

enum st_retval stop_at_three(void* key, void*, void*) {
  return StN(key) == 3 ? ST_STOP : ST_CONTINUE;
}

TEST(St, ForeachDeletesAndStops) {
  st_table* t = st_init_table(st_ptrcmp, st_ptrvalhash);
  for (uintptr_t k = 1; k <= 30; ++k) st_insert(t, P(k), P(k));
  // A stopped walk returns 0, and the 30 visits that follow show that it removed nothing.
  EXPECT_EQ(st_foreach(t, stop_at_three, nullptr), 0);
  int visited = 0;
  EXPECT_EQ(st_foreach(t, st_delete_all, &visited), 1);
  EXPECT_EQ(visited, 30);
  EXPECT_EQ(t->num_entries, 0);
  EXPECT_EQ(st_lookup(t, P(4), nullptr), 0);
  st_free_table(t);
}

TEST(St, GeneratorVisitsEveryEntryInTableOrder) {
  st_table* t = st_init_table(st_ptrcmp, st_ptrhash);
  std::set<uintptr_t> keys;
  for (uintptr_t k = 1; k <= 200; ++k) {
    st_insert(t, P(k * 24), P(k));
    keys.insert(k * 24);
  }
  // Walking the bins in order, each from its head, gives the sequence the generator has to
  // reproduce.
  std::vector<uintptr_t> walk;
  for (int b = 0; b < t->num_bins; ++b)
    for (uintptr_t k : chain(t, b)) walk.push_back(k);

  st_generator* gen = st_init_gen(t);
  std::vector<uintptr_t> generated;
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) {
    EXPECT_EQ(StN(key), StN(value) * 24);
    generated.push_back(StN(key));
  }
  // An exhausted generator keeps answering 0 when it is asked again.
  EXPECT_EQ(st_gen(gen, &key, nullptr), 0);
  st_free_gen(gen);
  EXPECT_EQ(generated, walk);
  EXPECT_EQ(std::set<uintptr_t>(generated.begin(), generated.end()), keys);

  // A new generator is needed, since the first one is used up and freed.
  gen = st_init_gen(t);
  int n;
  int count = 0;
  while (st_gen_int(gen, &key, &n)) ++count;
  st_free_gen(gen);
  st_free_gen(nullptr);
  EXPECT_EQ(count, 200);
  st_free_table(t);
}

TEST(St, BuiltinHashesStayInRange) {
  // The string hashes can reach INT32_MIN-like values; every result must be a
  // valid bin, including for negative numbers and high-bit characters.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    // Random bytes include high-bit characters and also zeros; a zero just ends the text early for
    // the hash.
    for (int j = rng() % 12; j > 0; --j) s.push_back(static_cast<char>(rng()));
    for (int bins : {1, 11, 127, 255}) {
      int a = st_strhash(s.c_str(), bins);
      int b = assoc_string_key_hash(s.c_str(), bins);
      ASSERT_TRUE(a >= 0 && a < bins && b >= 0 && b < bins) << s;
    }
  }
  // The magnitude is used: 14 % 11 = 3. Reading the bits of -14 as an unsigned number would give
  // 2.
  EXPECT_EQ(st_numhash(P(static_cast<uintptr_t>(-14)), 11), 3);
  // The most negative value has no positive signed counterpart, so its magnitude must be taken as
  // the unsigned 2^63, which gives 1 modulo 7.
  EXPECT_EQ(st_numhash(reinterpret_cast<void*>(INTPTR_MIN), 7),
            static_cast<int>((static_cast<uint64_t>(1) << 63) % 7));
  // The shifted key is 0x100000001, whose low half is 1; keeping all the bits would give 2 modulo
  // 5.
  EXPECT_EQ(st_ptrhash(P(0x800000008), 5), 1);  // low 32 bits of key >> 3
  // The sum is 96807, below the bin count, so the modulus leaves the raw hash visible.
  EXPECT_EQ(st_strhash("ab", 100000), 97 * 997 + 98);
}

TEST(St, AgreesWithAReferenceMap) {
  std::mt19937 rng(99);
  using Funs = std::pair<ST_PFICPCP, ST_PFICPI>;
  for (auto [cmp, hash] :
       {Funs{st_ptrcmp, st_ptrhash}, Funs{st_numcmp, st_numhash}, Funs{st_ptrcmp, st_ptrvalhash}}) {
    st_table* t = st_init_table(cmp, hash);
    std::map<uintptr_t, uintptr_t> ref;
    for (int step = 0; step < 5000; ++step) {
      // With 1500 possible keys and 5000 steps, both replacements and deletions of absent keys
      // occur.
      uintptr_t key = rng() % 1500 + 1;
      if (rng() % 4 != 0) {
        uintptr_t value = rng();
        // The expected result is worked out before the map is updated, while it still shows the
        // state ahead of the insertion.
        EXPECT_EQ(st_insert(t, P(key), P(value)), ref.count(key) ? 1 : 0);
        ref[key] = value;
      } else {
        void* k = P(key);
        // erase returns how many keys it removed, so one call updates the map and supplies the
        // expected result.
        EXPECT_EQ(st_delete(t, &k, nullptr), ref.erase(key) ? 1 : 0);
      }
    }
    EXPECT_EQ(t->num_entries, static_cast<int>(ref.size()));
    for (auto [key, value] : ref) EXPECT_EQ(find_assoc(t, P(key)), P(value));
    st_free_table(t);
  }
}

TEST(Assoc, MissingKeysGiveNull) {
  hash_ptr t = new_assoc();
  EXPECT_EQ(find_assoc(t, P(8)), nullptr);
  EXPECT_EQ(remove_assoc(t, P(8)), nullptr);
  insert_assoc(t, P(8), P(1));
  EXPECT_EQ(remove_assoc(t, P(8)), P(1));
  EXPECT_EQ(find_assoc(t, P(8)), nullptr);
  free_assoc(t);
}

TEST(Assoc, StringKeysMatchByText) {
  hash_ptr t = new_assoc_string_key();
  std::string a = "counter";
  insert_assoc(t, a.c_str(), P(1));
  std::string b = "counter";
  // The two strings have separate buffers, so a match proves that the text is compared and not the
  // address.
  EXPECT_EQ(find_assoc(t, b.c_str()), P(1));
  EXPECT_EQ(find_assoc(t, "count"), nullptr);
  insert_assoc(t, b.c_str(), P(2));
  EXPECT_EQ(t->num_entries, 1);
  EXPECT_EQ(find_assoc(t, a.c_str()), P(2));
  free_assoc(t);
}

// The callback does the copying itself, so it decides which entries reach the target; here the odd
// keys are left out.
enum st_retval copy_even(void* key, void* value, void* target) {
  if (StN(key) % 2 == 0) insert_assoc(static_cast<hash_ptr>(target), key, value);
  return ST_CONTINUE;
}

TEST(Assoc, ClearCopyAndDeepCopy) {
  hash_ptr t = new_assoc_with_size(3);
  EXPECT_EQ(t->num_bins, 3);
  for (uintptr_t k = 1; k <= 40; ++k) insert_assoc(t, P(k), P(k + 100));
  const int grown = t->num_bins;

  // The callback sees keys 1 to 40 and passes on the 20 even ones.
  hash_ptr deep = assoc_deep_copy(t, copy_even);
  EXPECT_EQ(deep->num_entries, 20);
  EXPECT_EQ(deep->hash, t->hash);
  EXPECT_EQ(find_assoc(deep, P(4)), P(104));
  EXPECT_EQ(find_assoc(deep, P(5)), nullptr);

  hash_ptr copy = copy_assoc(t);
  clear_assoc(t);
  EXPECT_EQ(t->num_entries, 0);
  // Clearing removes the entries but keeps the grown bin array for reuse.
  EXPECT_EQ(t->num_bins, grown);
  EXPECT_EQ(find_assoc(t, P(1)), nullptr);
  EXPECT_EQ(find_assoc(copy, P(1)), P(101));
  insert_assoc(t, P(1), P(1));
  EXPECT_EQ(find_assoc(t, P(1)), P(1));
  // Few entries in grown bins, one of them in the last bin: every one goes.
  insert_assoc(t, P(grown - 1), P(2));
  clear_assoc(t);
  EXPECT_EQ(t->num_entries, 0);
  for (int i = 0; i < t->num_bins; ++i) EXPECT_EQ(t->bins[i], nullptr) << "bin " << i;

  int freed = 0;
  // The callback is called for all 40 entries, which the cleared original t no longer holds but
  // the copy still does.
  clear_assoc_and_free_entries_arg(copy, st_delete_all, &freed);
  EXPECT_EQ(freed, 40);
  EXPECT_EQ(copy->num_entries, 0);
  free_assoc(copy);
  free_assoc(deep);
  free_assoc(t);
}

}  // namespace
