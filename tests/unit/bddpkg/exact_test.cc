#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bdp_fixture.h"
#include "order_search.h"

namespace {

class ExactTest : public SmallCacheTest {
 protected:
  std::vector<BdpNode*> fs;
  std::vector<std::vector<bool>> tables;
  int nvars = 0;

  std::vector<bool> table_of(BdpNode* f) {
    std::vector<bool> t(size_t(1) << nvars);
    for (uint64_t a = 0; a < t.size(); a++) t[a] = bdd_eval(dd, f, a);
    return t;
  }

  // Functions over the variables listed, from random truth tables mixed
  // with sums of products of pairs, which depend most on the order.
  void build(int n, const std::vector<int>& support, int count, uint64_t seed) {
    make_small_manager(static_cast<unsigned>(n));
    nvars = n;
    fs.clear();
    tables.clear();
    std::mt19937_64 r(seed);
    int m = static_cast<int>(support.size());
    for (int k = 0; k < count; k++) {
      BdpNode* f;
      if (k % 2 == 0) {
        f = random_pair_sum(dd, r, support, m);
      } else {
        // A random function of (at most six variables of) the support.
        int w = std::min(m, 6);
        BdpNode* local = from_truth(dd, r() & table_mask(w), w);
        Bdp_Ref(local);
        std::vector<BdpNode*> vec(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) vec[i] = var(i < w ? support[i] : i);
        f = Bdp_bddVectorCompose(dd, local, vec.data());
        Bdp_Ref(f);
        Bdp_RecursiveDeref(dd, local);
      }
      held.push_back(f);
      fs.push_back(f);
      tables.push_back(table_of(f));
    }
    // Start from a scrambled order.
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) order[i] = i;
    std::shuffle(order.begin(), order.end(), r);
    ASSERT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
  }

  void expect_kept() {
    for (size_t k = 0; k < fs.size(); k++) EXPECT_EQ(table_of(fs[k]), tables[k]);
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  }
};

TEST_F(ExactTest, FindsTheSmallestOrder) {
  struct Case {
    int n;
    std::vector<int> support;
    int count;
    std::vector<uint64_t> seeds;
  } cases[] = {
      {4, {0, 1, 2, 3}, 2, {1, 2, 3, 4}},
      {5, {0, 1, 2, 3, 4}, 3, {1, 2, 3, 4}},
      // Seed 119 once fooled a bound taken from the manager's order rather
      // than from the set being extended.
      {6, {0, 1, 2, 3, 4, 5}, 2, {1, 2, 3, 4, 119}},
      {6, {0, 1, 2, 3, 4, 5}, 4, {1, 2, 3, 4}},
      // Unused variables inside the range and at its ends.
      {6, {0, 1, 3, 4, 5}, 3, {1, 2, 3, 4}},
      {6, {1, 2, 3, 4}, 3, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    for (uint64_t seed : c.seeds) {
      build(c.n, c.support, c.count, seed * 31 + c.n);
      int optimum = brute_force_min(dd, 0, c.n - 1);
      ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_EXACT, 0), 1);
      EXPECT_EQ(live_size(dd), optimum) << "n " << c.n << " seed " << seed;
      expect_kept();
      release_all();
    }
  }
}

// Too many variables for trying every order: exact reordering must still
// match or beat every heuristic from the same start.
TEST_F(ExactTest, IsNoWorseThanTheHeuristics) {
  std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  build(9, all, 4, 5);
  std::vector<int> start = current_order(dd);
  int heuristic = live_size(dd);
  for (BdpReorderMethod m :
       {BDP_REORDER_SIFT_CONVERGE, BDP_REORDER_WINDOW4_CONV, BDP_REORDER_SYMM_SIFT_CONV}) {
    ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
    heuristic = std::min(heuristic, live_size(dd));
  }
  ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_EXACT, 0), 1);
  EXPECT_LE(live_size(dd), heuristic);
  expect_kept();
  expect_clean();
}

// A range below an unused variable: every set must still be extended by
// its last candidate.
TEST_F(ExactTest, FindsTheSmallestOrderBelowAnUnusedLevel) {
  for (uint64_t seed = 1; seed <= 6; seed++) {
    build(6, {1, 2, 3, 4, 5}, 3, seed);
    std::vector<int> order = current_order(dd);
    std::iter_swap(order.begin(), std::find(order.begin(), order.end(), 0));
    ASSERT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
    int optimum = brute_force_min(dd, 1, 5);
    ASSERT_EQ(run_on_range(dd, [&] { return bdpExact(dd, 1, 5); }), 1);
    EXPECT_EQ(live_size(dd), optimum) << seed;
    EXPECT_EQ(Bdp_ReadPerm(dd, 0), 0);
    expect_kept();
    release_all();
  }
}

TEST_F(ExactTest, KeepsFixedGroupsTogether) {
  build(6, {0, 1, 2, 3, 4, 5}, 3, 9);
  ASSERT_NE(Bdp_MakeTreeNode(dd, Bdp_ReadInvPerm(dd, 1), 2, GTR_FIXED), nullptr);
  int a = Bdp_ReadInvPerm(dd, 1), b = Bdp_ReadInvPerm(dd, 2);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_EXACT, 0), 1);
  EXPECT_EQ(Bdp_ReadPerm(dd, b), Bdp_ReadPerm(dd, a) + 1);
  expect_kept();
  expect_clean();
}

TEST_F(ExactTest, UnusedLevelsAloneNeedNoWork) {
  make_small_manager(5);
  BdpNode* f = keep(var(4));
  (void)f;
  std::vector<int> start = current_order(dd);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_EXACT, 0), 1);
  EXPECT_EQ(current_order(dd), start);
  expect_clean();
}

TEST_F(ExactTest, RefusesMoreThan33UsedVariables) {
  make_small_manager(34);
  std::vector<int> all(34);
  for (int i = 0; i < 34; i++) all[i] = i;
  BdpNode* cube = keep(Bdp_IndicesToCube(dd, all.data(), 34));
  (void)cube;
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_EXACT, 0), 0);
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpMemoryOut);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  expect_clean();
}

}  // namespace
