/*
 * Checks the order of entries and the reference counts of justice lists, compassion lists and the
 * BDD machine cache on a real decision-diagram manager. The tests put references they must give
 * back into a shared vector, while lists and caches release their own when destroyed. Tear-down
 * frees the vector and then expects no referenced node, so a reference leaked anywhere in a test
 * shows up there. BDDs are compared by pointer, which suffices because one manager keeps a single
 * node per function.
 */
#include <gtest/gtest.h>

#include <vector>

#include "korvu/core/dd/dd_env.h"
#include "korvu/core/fsm/bdd/BddFsmCache.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node_env.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

// The whole core, as the machine tests in this executable use it.
class FairnessListTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // The manager belongs to the environment, so the base set-up has to come first.
    dd = dd_env_dd_mgr(env);
  }
  void TearDown() override {
    // The count below is meaningful only after these references are gone, and the manager must
    // still exist, so the base tear-down comes last.
    for (bdd_ptr b : owned) bdd_free(dd, b);
    EXPECT_EQ(dd_checkzeroref(dd), 0) << "referenced nodes left";
    CompileTest::TearDown();
  }
  bdd_ptr var(int index) { return bdd_new_var_with_index(dd, index); }
  bdd_ptr v(int i) {
    owned.push_back(var(i));
    return owned.back();
  }
  bdd_ptr keep(bdd_ptr b) {
    owned.push_back(b);
    return b;
  }
  // Reads the list from its head. The getter hands out a reference of its own, hence keep() on
  // every element.
  std::vector<bdd_ptr> justice(JusticeList_ptr list) {
    std::vector<bdd_ptr> result;
    for (FairnessListIterator_ptr it = FairnessList_begin(list); !FairnessListIterator_is_end(it);
         it = FairnessListIterator_next(it)) {
      result.push_back(keep(JusticeList_get_p(list, it)));
    }
    return result;
  }
  std::vector<std::pair<bdd_ptr, bdd_ptr>> compassion(CompassionList_ptr list) {
    std::vector<std::pair<bdd_ptr, bdd_ptr>> result;
    for (FairnessListIterator_ptr it = FairnessList_begin(list); !FairnessListIterator_is_end(it);
         it = FairnessListIterator_next(it)) {
      result.emplace_back(keep(CompassionList_get_p(list, it)),
                          keep(CompassionList_get_q(list, it)));
    }
    return result;
  }
  std::vector<bdd_ptr> owned;
  DDMgr_ptr dd = nullptr;
};

TEST_F(FairnessListTest, JusticeOrderAndProduct) {
  JusticeList_ptr list = JusticeList_create(dd);
  EXPECT_TRUE(FairnessList_is_empty(list));
  EXPECT_TRUE(FairnessListIterator_is_end(FairnessList_begin(list)));
  // Stepping past the end stays at the end instead of failing.
  EXPECT_TRUE(FairnessListIterator_is_end(FairnessListIterator_next(nullptr)));
  bdd_ptr a = v(1), b = v(2), c = v(3);
  JusticeList_append_p(list, a);
  EXPECT_EQ(justice(list), (std::vector<bdd_ptr>{a}));

  JusticeList_ptr other = JusticeList_create(dd);
  JusticeList_append_p(other, b);
  JusticeList_append_p(other, c);  // other: c, b
  // The product walks the other list from its head and puts each element in front: {a} becomes {c,
  // a}, then {b, c, a}. The other list is left unchanged.
  JusticeList_apply_synchronous_product(list, other);
  EXPECT_EQ(justice(list), (std::vector<bdd_ptr>{b, c, a}));
  EXPECT_EQ(justice(other), (std::vector<bdd_ptr>{c, b}));
  Object_destroy(OBJECT(other), nullptr);
  Object_destroy(OBJECT(list), nullptr);
}

TEST_F(FairnessListTest, CompassionCopyIsIndependent) {
  CompassionList_ptr list = CompassionList_create(dd);
  bdd_ptr p = v(1), q = v(2), r = v(3);
  CompassionList_append_p_q(list, p, q);
  CompassionList_append_p_q(list, q, r);
  // r occurs in just one pair, so a copy that takes its own references raises this count by
  // exactly one.
  const int refs = bdd_ref_count(dd, r);
  CompassionList_ptr copy = COMPASSION_LIST(Object_copy(OBJECT(list)));
  EXPECT_EQ(bdd_ref_count(dd, r), refs + 1);
  Object_destroy(OBJECT(copy), nullptr);
  EXPECT_EQ(bdd_ref_count(dd, r), refs);
  using Pairs = std::vector<std::pair<bdd_ptr, bdd_ptr>>;
  EXPECT_EQ(compassion(list), (Pairs{{q, r}, {p, q}}));

  CompassionList_ptr merged = CompassionList_create(dd);
  // Prepending one by one into an empty list reverses the order of the pairs.
  CompassionList_apply_synchronous_product(merged, list);
  EXPECT_EQ(compassion(merged), (Pairs{{p, q}, {q, r}}));
  Object_destroy(OBJECT(merged), nullptr);
  Object_destroy(OBJECT(list), nullptr);
}

TEST_F(FairnessListTest, CacheRingsAndSharing) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // Each ring contains the one before it: x1, then x1 | x2, then x1 | x2 | x3.
  bdd_ptr r0 = v(1), r1 = keep(bdd_or(dd, r0, v(2))), r2 = keep(bdd_or(dd, r1, v(3)));
  BddFsmCache_ptr cache = BddFsmCache_create(dd);
  EXPECT_EQ(cache->diameter, -1);
  node_ptr list = nullptr;
  for (bdd_ptr r : {r0, r1, r2}) {
    // The cache takes over these references, so each ring is duplicated; the originals are freed
    // at tear-down.
    list = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(r)), list);
  }
  // The list has the largest ring at its head, whereas layers[0] is the smallest, so the cache
  // fills its array from the back.
  BddFsmCache_set_reachables(cache, list, 3, true);  // list r2, r1, r0
  ASSERT_EQ(cache->diameter, 3);
  EXPECT_EQ(cache->layers[0], r0);
  EXPECT_EQ(cache->layers[1], r1);
  EXPECT_EQ(cache->layers[2], r2);

  cache->fair_states = bdd_dup(r1);
  // A soft copy is the same object with a higher count; a hard copy starts its own count at 1.
  BddFsmCache_ptr soft = BddFsmCache_soft_copy(cache);
  EXPECT_EQ(soft, cache);
  EXPECT_EQ(*cache->shared_count, 2);
  BddFsmCache_ptr hard = BddFsmCache_hard_copy(cache);
  EXPECT_EQ(*hard->shared_count, 1);
  EXPECT_EQ(hard->fair_states, r1);
  EXPECT_EQ(hard->diameter, 3);
  BddFsmCache_reset_not_reusable_fields_after_product(hard);
  EXPECT_EQ(hard->fair_states, nullptr);
  EXPECT_EQ(hard->layers[2], r2);     // rings survive
  EXPECT_EQ(cache->fair_states, r1);  // the sharer keeps its sets

  // A source without an external reachable set leaves none behind.
  BddFsmCache_set_reachable_states(hard, r2);
  BddFsmCache_copy_reachables(hard, cache);
  EXPECT_EQ(hard->reachable_states, nullptr);
  BddFsmCache_copy_reachables(cache, soft);  // same cache: nothing happens
  EXPECT_EQ(cache->diameter, 3);

  // An empty list still counts as a computed result: the diameter becomes 0, as opposed to -1 in a
  // fresh cache.
  BddFsmCache_set_reachables(hard, nullptr, 0, true);
  EXPECT_EQ(hard->diameter, 0);
  EXPECT_TRUE(hard->reachable_computed);
  BddFsmCache_destroy(hard);
  // soft and cache are one pointer with a count of 2, so it takes both calls to release it.
  BddFsmCache_destroy(soft);
  BddFsmCache_destroy(cache);
}

}  // namespace
