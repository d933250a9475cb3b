/*
 * Checks an AVL table, a sorted set with elements and a two-way node map, through small fixed
 * cases and through long pseudo-random runs mirrored in a standard container. Keys and values are
 * mostly integers cast to pointers, so they need no freeing and can be compared as numbers. During
 * the random runs, recursive checkers walk the internal nodes to confirm heights, balance and
 * parent links, which the public calls would not reveal. The generators have fixed seeds, so a
 * failing run repeats exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/Sset.h"
#include "korvu/core/utils/avl.h"

namespace {

// The result is a number in pointer form and must never be dereferenced. I() turns it back,
// negative values included.
void* TreesP(intptr_t n) {
  return reinterpret_cast<void*>(n);
}
intptr_t I(const void* p) {
  return reinterpret_cast<intptr_t>(p);
}
node_ptr TreesN(uintptr_t n) {
  return reinterpret_cast<node_ptr>(n);
}

// avl ---------------------------------------------------------------------

// Checks heights and balance; returns the height.
int check_avl(const avl_node* n) {
  // An empty subtree counts as -1, so a leaf gets max(-1, -1) + 1 = 0 and a node above a single
  // leaf gets 1.
  if (n == nullptr) return -1;
  int hl = check_avl(n->left);
  int hr = check_avl(n->right);
  EXPECT_LE(std::abs(hl - hr), 1);
  EXPECT_EQ(n->height, std::max(hl, hr) + 1);
  return n->height;
}

// Collects the keys in generator order, duplicates included. The null argument skips the values.
std::vector<intptr_t> avl_keys(avl_table* t, int direction) {
  std::vector<intptr_t> keys;
  avl_generator* gen = avl_init_gen(t, direction);
  void* key;
  while (avl_gen(gen, &key, nullptr)) keys.push_back(I(key));
  avl_free_gen(gen);
  return keys;
}

TEST(Avl, DuplicatesFindOrAddAndNumericOrder) {
  avl_table* t = avl_init_table(avl_numcmp);
  EXPECT_EQ(avl_insert(t, TreesP(1), TreesP(10)), 0);
  EXPECT_EQ(avl_insert(t, TreesP(-1), TreesP(20)), 0);
  // An equal key is still added. The result 1 only reports that the key was already there, which
  // is why the count below is 3.
  EXPECT_EQ(avl_insert(t, TreesP(1), TreesP(30)), 1);
  EXPECT_EQ(avl_count(t), 3);
  void* v = nullptr;
  EXPECT_EQ(avl_lookup(t, TreesP(1), &v), 1);
  // Either entry for key 1 may be reached, since the order among equal keys is not fixed here.
  EXPECT_TRUE(I(v) == 10 || I(v) == 30);
  EXPECT_EQ(avl_keys(t, AVL_FORWARD), (std::vector<intptr_t>{-1, 1, 1}));
  EXPECT_EQ(avl_keys(t, AVL_BACKWARD), (std::vector<intptr_t>{1, 1, -1}));

  void** slot = nullptr;
  // The slot points at the value cell inside the table. A new entry starts with null there, and
  // writing through the slot sets the value that the next lookup finds.
  EXPECT_EQ(avl_find_or_add(t, TreesP(5), &slot), 0);
  EXPECT_EQ(*slot, nullptr);
  *slot = TreesP(50);
  EXPECT_EQ(avl_lookup(t, TreesP(5), &v), 1);
  EXPECT_EQ(I(v), 50);
  EXPECT_EQ(avl_find_or_add(t, TreesP(5), &slot), 1);
  EXPECT_EQ(I(*slot), 50);

  void* key;
  EXPECT_EQ(avl_first(t, &key, &v), 1);
  EXPECT_EQ(I(key), -1);
  EXPECT_EQ(avl_last(t, &key, &v), 1);
  EXPECT_EQ(I(key), 5);
  // Key 5 was added after the last generator was used, so the flag is set; opening and freeing
  // another generator clears it.
  EXPECT_EQ(t->modified, 1);
  avl_free_gen(avl_init_gen(t, AVL_FORWARD));
  EXPECT_EQ(t->modified, 0);
  avl_free_table(t, nullptr, nullptr);

  avl_table* empty = avl_init_table(avl_numcmp);
  EXPECT_EQ(avl_first(empty, &key, &v), 0);
  EXPECT_EQ(avl_last(empty, &key, &v), 0);
  EXPECT_EQ(avl_keys(empty, AVL_FORWARD), std::vector<intptr_t>{});
  avl_free_table(empty, nullptr, nullptr);
}

TEST(Avl, StringKeysAndFreeFunctions) {
  // A lambda without captures converts to the plain function pointer that the table takes.
  auto cmp = [](const void* a, const void* b) {
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
  };
  avl_table* t = avl_init_table(cmp);
  for (const char* name : {"source", "alias", "quit", "help", "echo"}) {
    // Key and value are separate allocations because avl_free_table calls free on both.
    avl_insert(t, strdup(name), strdup(name));
  }
  // The key goes both ways: the search text goes in, and the pointer stored in the table comes
  // out. Removal passes the stored key and value to the caller, who must free them.
  void* key = const_cast<char*>("quit");
  void* value = nullptr;
  EXPECT_EQ(avl_delete(t, &key, &value), 1);
  EXPECT_STREQ(static_cast<char*>(key), "quit");
  EXPECT_NE(key, static_cast<void*>(const_cast<char*>("quit")));  // the stored key
  free(key);
  free(value);
  // The callback cannot capture, so the list has to be static. Clearing it keeps a repeated run of
  // the test from seeing old names.
  static std::vector<std::string> seen;
  seen.clear();
  avl_foreach(
      t, [](void* k, void*) { seen.push_back(static_cast<char*>(k)); }, AVL_FORWARD);
  EXPECT_EQ(seen, (std::vector<std::string>{"alias", "echo", "help", "source"}));
  avl_free_table(t, free, free);
}

TEST(Avl, AgreesWithAMultimapAndStaysBalanced) {
  std::mt19937 rng(31);
  avl_table* t = avl_init_table(avl_numcmp);
  std::multiset<intptr_t> ref;
  for (int step = 0; step < 6000; ++step) {
    // The cast comes before the subtraction because the generator's numbers are unsigned and would
    // wrap below zero. Keys run from -200 to 199, few enough for many duplicates in 6000 steps.
    intptr_t key = static_cast<intptr_t>(rng() % 400) - 200;
    if (rng() % 3 != 0) {
      // The reference is updated only after this check, so count() still describes the table
      // before the insertion.
      EXPECT_EQ(avl_insert(t, TreesP(key), TreesP(key)), ref.count(key) > 0 ? 1 : 0);
      ref.insert(key);
    } else {
      void* k = TreesP(key);
      auto it = ref.find(key);
      EXPECT_EQ(avl_delete(t, &k, nullptr), it != ref.end() ? 1 : 0);
      // Erasing by iterator removes one entry, as avl_delete does. Erasing by key would drop all
      // equal ones.
      if (it != ref.end()) ref.erase(it);
    }
    if (step % 500 == 0) check_avl(t->root);
  }
  check_avl(t->root);
  EXPECT_EQ(avl_count(t), static_cast<int>(ref.size()));
  EXPECT_EQ(avl_keys(t, AVL_FORWARD), std::vector<intptr_t>(ref.begin(), ref.end()));
  avl_free_table(t, nullptr, nullptr);
}

TEST(Avl, DeletingANodeWithTwoChildrenKeepsTheOrder) {
  avl_table* t = avl_init_table(avl_numcmp);
  // Fifteen keys fill four levels completely, so the root is sure to have two children and
  // deleting it forces another entry into its place.
  for (intptr_t k = 1; k <= 15; ++k) avl_insert(t, TreesP(k), nullptr);
  void* root_key = t->root->key;  // has two children in a full tree
  ASSERT_NE(t->root->left, nullptr);
  ASSERT_NE(t->root->right, nullptr);
  EXPECT_EQ(avl_delete(t, &root_key, nullptr), 1);
  std::vector<intptr_t> expected;
  for (intptr_t k = 1; k <= 15; ++k) {
    if (k != I(root_key)) expected.push_back(k);
  }
  EXPECT_EQ(avl_keys(t, AVL_FORWARD), expected);
  check_avl(t->root);
  avl_free_table(t, nullptr, nullptr);
}

// Sset --------------------------------------------------------------------

int sset_balance(const Ssnode* n) {
  // The two low bits of the parent word carry the balance, with 3 standing for -1. Node alignment
  // leaves those bits free in the address.
  uintptr_t b = n->parent & 3;
  return b == 3 ? -1 : static_cast<int>(b);
}

int check_sset(const Ssnode* n, const Ssnode* parent) {
  if (n == nullptr) return -1;
  // Clearing the two balance bits gives the parent's address, which is null for the root.
  EXPECT_EQ(reinterpret_cast<const Ssnode*>(n->parent & ~static_cast<uintptr_t>(3)), parent);
  int hl = check_sset(n->left, n);
  int hr = check_sset(n->right, n);
  // The balance is right minus left, so a node with only a right leaf has 0 - (-1) = 1.
  EXPECT_EQ(sset_balance(n), hr - hl);
  return std::max(hl, hr) + 1;
}

TEST(Sset, InsertFindAndNearestKeys) {
  Sset_ptr s = Sset_create();
  for (intptr_t k : {10, 20, 30}) EXPECT_TRUE(Sset_insert(s, TreesP(k), TreesP(k * 2)));
  // A key already present is refused, and its element stays 40 instead of becoming 99.
  EXPECT_FALSE(Sset_insert(s, TreesP(20), TreesP(99)));
  EXPECT_EQ(I(Ssiter_element(Sset_find(s, TreesP(20)))), 40);
  bool found = true;
  // A missing key is inserted at once with a null element, to be filled in through the iterator.
  // Starting found at true shows that the call really writes false.
  Ssiter it = Sset_find_insert(s, TreesP(25), &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(Ssiter_element(it), nullptr);
  Ssiter_set_element(it, TreesP(50));
  EXPECT_EQ(Sset_get_size(s), 4u);

  EXPECT_EQ(Sset_find_le(s, TreesP(5)), nullptr);
  EXPECT_EQ(Sset_find_ge(s, TreesP(35)), nullptr);
  EXPECT_EQ(I(Ssiter_key(Sset_find_le(s, TreesP(20)))), 20);
  EXPECT_EQ(I(Ssiter_key(Sset_find_ge(s, TreesP(20)))), 20);
  // 24 lies between the stored keys 20 and 25, so the two searches part here, while an exact match
  // satisfies both.
  EXPECT_EQ(I(Ssiter_key(Sset_find_le(s, TreesP(24)))), 20);
  EXPECT_EQ(I(Ssiter_key(Sset_find_ge(s, TreesP(24)))), 25);
  EXPECT_EQ(Ssiter_next(Sset_last(s)), nullptr);
  EXPECT_EQ(Ssiter_prev(Sset_first(s)), nullptr);
  EXPECT_EQ(Sset_find(s, TreesP(11)), nullptr);

  // The default order reads keys as signed 32-bit numbers.
  Sset_insert(s, TreesP(-5), nullptr);
  EXPECT_EQ(I(Ssiter_key(Sset_first(s))), -5);
  Sset_destroy(s);
}

TEST(Sset, AgreesWithAMapBothWaysAndStaysBalanced) {
  std::mt19937 rng(41);
  Sset_ptr s = Sset_create_with_param([](const void* a, const void* b) {
    intptr_t x = I(a), y = I(b);
    // Gives 1, 0 or -1 without a subtraction that could overflow.
    return (x > y) - (x < y);
  });
  std::map<intptr_t, intptr_t> ref;
  for (int step = 0; step < 8000; ++step) {
    intptr_t key = static_cast<intptr_t>(rng() % 500);
    if (rng() % 2 == 0) {
      bool added = Sset_insert(s, TreesP(key), TreesP(step));
      // emplace leaves an existing entry alone just as Sset_insert does, so the stored step
      // numbers must agree as well as the results.
      EXPECT_EQ(added, ref.emplace(key, step).second);
    } else {
      bool found = false;
      // The separate flag is needed because an element may itself be null, as the one made from
      // step 0 would be.
      void* e = Sset_delete(s, TreesP(key), &found);
      auto it = ref.find(key);
      ASSERT_EQ(found, it != ref.end());
      if (found) {
        EXPECT_EQ(I(e), it->second);
        ref.erase(it);
      }
    }
    if (step % 400 == 0) check_sset(s->root, nullptr);
  }
  check_sset(s->root, nullptr);
  EXPECT_EQ(Sset_get_size(s), ref.size());
  std::vector<intptr_t> forward, backward;
  SSET_FOREACH(s, it) forward.push_back(I(Ssiter_key(it)));
  for (Ssiter it = Sset_last(s); Ssiter_is_valid(it); it = Ssiter_prev(it)) {
    // Inserting at the front turns the backward walk into ascending order, so both walks compare
    // with the same list.
    backward.insert(backward.begin(), I(Ssiter_key(it)));
  }
  std::vector<intptr_t> keys;
  for (auto [k, v] : ref) keys.push_back(k);
  EXPECT_EQ(forward, keys);
  EXPECT_EQ(backward, keys);

  // The callback makes each element of the copy from the original one, here one larger, while the
  // keys stay the same.
  Sset_ptr copy = Sset_copy_func(
      s, [](void* e, void*) { return TreesP(I(e) + 1); }, nullptr);
  check_sset(copy->root, nullptr);
  for (auto [k, v] : ref) EXPECT_EQ(I(Ssiter_element(Sset_find(copy, TreesP(k)))), v + 1);
  while (!Sset_is_empty(s)) Sset_delete_iter(s, Sset_first(s));
  EXPECT_EQ(s->root, nullptr);
  Sset_destroy(s);
  Sset_destroy(copy);
}

// BiMap -------------------------------------------------------------------

TEST(BiMap, BothDirectionsAndTheCache) {
  BiMap_ptr m = BiMap_create();
  EXPECT_TRUE(BiMap_is_empty(m));
  BiMap_put(m, TreesN(1), TreesN(10));
  BiMap_put(m, TreesN(2), TreesN(20));
  EXPECT_EQ(BiMap_get(m, TreesN(1)), TreesN(10));
  EXPECT_EQ(BiMap_inverse_get(m, TreesN(20)), TreesN(2));
  EXPECT_TRUE(BiMap_domain_contains(m, TreesN(2)));
  EXPECT_TRUE(BiMap_codomain_contains(m, TreesN(10)));

  EXPECT_EQ(BiMap_get(m, TreesN(3)), nullptr);
  EXPECT_FALSE(BiMap_domain_contains(m, TreesN(3)));  // answered from the cache
  // A missed lookup must not make null look like a partner of 3.
  EXPECT_EQ(BiMap_inverse_get(m, nullptr), nullptr);
  EXPECT_FALSE(BiMap_codomain_contains(m, TreesN(30)));
  // The failed lookups above must not have added any pairs.
  EXPECT_EQ(BiMap_size(m), 2);

  BiMapIter it;
  std::vector<std::pair<node_ptr, node_ptr>> pairs;
  BI_MAP_FOREACH(m, it) {
    pairs.emplace_back(BiMap_iter_get_domain_element(m, &it),
                       BiMap_iter_get_codomain_element(m, &it));
  }
  EXPECT_EQ(pairs, (std::vector<std::pair<node_ptr, node_ptr>>{{TreesN(1), TreesN(10)},
                                                               {TreesN(2), TreesN(20)}}));

  // Putting 1 again keeps the older inverse entry and adds list cells.
  BiMap_put(m, TreesN(1), TreesN(11));
  EXPECT_EQ(BiMap_get(m, TreesN(1)), TreesN(11));
  EXPECT_EQ(BiMap_inverse_get(m, TreesN(10)), TreesN(1));
  // Size and list length count every put, giving 3, while the forward table holds only the
  // distinct keys 1 and 2.
  EXPECT_EQ(BiMap_size(m), 3);
  EXPECT_EQ(NodeList_get_length(BiMap_domain(m)), 3u);
  EXPECT_EQ(BiMap_map(m)->num_entries, 2);

  BiMap_clear(m);
  EXPECT_TRUE(BiMap_is_empty(m));
  // Key 1 was looked up before the clear, so a remembered answer must not survive it.
  EXPECT_EQ(BiMap_get(m, TreesN(1)), nullptr);
  EXPECT_TRUE(NodeList_is_empty(BiMap_codomain(m)));
  BiMap_put(m, TreesN(4), TreesN(40));
  EXPECT_EQ(BiMap_inverse_get(m, TreesN(40)), TreesN(4));
  EXPECT_EQ(BiMap_inverse_map(m)->num_entries, 1);
  BiMap_destroy(m);
}

}  // namespace
