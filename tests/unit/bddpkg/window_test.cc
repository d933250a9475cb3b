/*
 * Puts the window, annealing, genetic and exact reordering methods through small BDD managers and
 * checks that functions survive, that sizes do not grow and that small cases reach the true
 * optimum. The larger tests build random functions, note a truth table for each, reorder through
 * Bdp_ReduceHeap and evaluate the tables again. The narrow ones make a smaller manager and compare
 * the live size with a minimum found by trying the orders. Starting orders are set with
 * Bdp_ShuffleHeap and random draws with Bdp_Srandom, both before the reordering they are meant to
 * govern.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bdp_fixture.h"
#include "order_search.h"

namespace {

constexpr int WindowNV = 8;

class ReorderMethodTest : public SmallCacheTest {
 protected:
  // The seed is fixed and gtest makes a new fixture object for each test, so every test begins
  // with the same sequence.
  std::mt19937_64 rng{77};
  std::vector<BdpNode*> fs;
  // Runs parallel to fs: tables[k] is the table of fs[k], taken before any reordering.
  std::vector<std::vector<bool>> tables;

  void SetUp() override { make_small_manager(WindowNV); }

  std::vector<bool> table_of(BdpNode* f) {
    // One entry per assignment, 2^8 = 256. The index is an assignment to variables, not to levels,
    // so tables taken under different orders can be compared. The size assumes the manager from
    // SetUp, not a narrower one made inside a test.
    std::vector<bool> t(1u << WindowNV);
    for (uint64_t a = 0; a < t.size(); a++) t[a] = bdd_eval(dd, f, a);
    return t;
  }

  // Sums of products of variable pairs picked at random: their size
  // depends much on the order.
  void build_functions(int count) {
    std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int k = 0; k < count; k++) {
      BdpNode* f = random_pair_sum(dd, rng, all, WindowNV / 2);
      // No Bdp_Ref here, unlike in far_pairs: the list takes over the reference that comes with f.
      held.push_back(f);
      fs.push_back(f);
      tables.push_back(table_of(f));
    }
  }

  // The argument only labels failures; one caller passes a population size instead of a method.
  void expect_functions_kept(int method) {
    for (size_t k = 0; k < fs.size(); k++) EXPECT_EQ(table_of(fs[k]), tables[k]) << method;
    EXPECT_EQ(Bdp_DebugCheck(dd), 0) << method;
    EXPECT_EQ(Bdp_CheckKeys(dd), 0) << method;
  }

  // The x1 x2 + x3 x4 + ... pattern written with partners far apart in the
  // initial order: 0-4, 1-5, 2-6, 3-7.
  BdpNode* far_pairs() {
    BdpNode* f = F();
    Bdp_Ref(f);
    for (int i = 0; i < WindowNV / 2; i++) {
      BdpNode* t = Bdp_bddAnd(dd, var(i), var(i + WindowNV / 2));
      Bdp_Ref(t);
      BdpNode* g = Bdp_bddOr(dd, f, t);
      // The new sum is referenced before its operands are released, because it may share nodes
      // with them.
      Bdp_Ref(g);
      Bdp_RecursiveDeref(dd, t);
      Bdp_RecursiveDeref(dd, f);
      f = g;
    }
    // Drops the reference of the loop without freeing nodes, so keep gets f in the same state as a
    // fresh result of Bdp_bddAnd.
    Bdp_Deref(f);
    return keep(f);
  }
};

const BdpReorderMethod kMethods[] = {
    BDP_REORDER_WINDOW2,      BDP_REORDER_WINDOW3,      BDP_REORDER_WINDOW4,
    BDP_REORDER_WINDOW2_CONV, BDP_REORDER_WINDOW3_CONV, BDP_REORDER_WINDOW4_CONV,
    BDP_REORDER_ANNEALING,    BDP_REORDER_GENETIC,      BDP_REORDER_EXACT};

TEST_F(ReorderMethodTest, EveryMethodKeepsTheFunctionsAndNeverGrows) {
  build_functions(6);
  for (BdpReorderMethod m : kMethods) {
    // Each method starts from the same scattered order.
    std::vector<int> start(WindowNV);
    // Since 3 and 8 have no common factor this is a permutation: 0, 3, 6, 1, 4, 7, 2, 5.
    for (int l = 0; l < WindowNV; l++) start[l] = (l * 3) % WindowNV;
    ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
    Bdp_Srandom(11);
    // Measured after the shuffle, because the bound is the size of the scattered order and not
    // what the previous method left.
    int before = live_size(dd);
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1) << m;
    EXPECT_LE(live_size(dd), before) << m;
    expect_functions_kept(m);
  }
  expect_clean();
}

TEST_F(ReorderMethodTest, WindowsImproveAScatteredOrder) {
  far_pairs();
  int before = live_size(dd);
  for (BdpReorderMethod m :
       {BDP_REORDER_WINDOW2_CONV, BDP_REORDER_WINDOW3_CONV, BDP_REORDER_WINDOW4_CONV}) {
    // Puts the partners four levels apart again; otherwise the second method would start from the
    // improved order of the first.
    std::vector<int> start = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
    EXPECT_LT(live_size(dd), before) << m;
  }
  expect_clean();
}

// A window as wide as the range tries every order of it, so it must find
// the optimum; ties keep the starting order.
TEST_F(ReorderMethodTest, AWindowAsWideAsTheRangeFindsItsOptimum) {
  struct Case {
    BdpReorderMethod method;
    int width;
  } cases[] = {{BDP_REORDER_WINDOW2, 2},      {BDP_REORDER_WINDOW3, 3},
               {BDP_REORDER_WINDOW4, 4},      {BDP_REORDER_WINDOW2_CONV, 2},
               {BDP_REORDER_WINDOW3_CONV, 3}, {BDP_REORDER_WINDOW4_CONV, 4},
               {BDP_REORDER_WINDOW4, 2},      {BDP_REORDER_WINDOW4_CONV, 3}};
  std::mt19937_64 r(5);
  for (const Case& c : cases) {
    for (int trial = 0; trial < 6; trial++) {
      make_small_manager(static_cast<unsigned>(c.width));
      uint64_t t = r() & table_mask(c.width);
      BdpNode* f = from_truth(dd, t, c.width);
      Bdp_Ref(f);
      BdpNode* g = from_truth(dd, r() & table_mask(c.width), c.width);
      Bdp_Ref(g);
      // The minimum is for f and g together, as they share one order and possibly nodes.
      int optimum = brute_force_min(dd, 0, c.width - 1);
      ASSERT_EQ(Bdp_ReduceHeap(dd, c.method, 0), 1);
      EXPECT_EQ(live_size(dd), optimum) << c.method << " width " << c.width;
      EXPECT_EQ(truth(dd, f, c.width), t);
      // Neither function was put in held, so both are released by hand before the next trial
      // replaces the manager.
      Bdp_RecursiveDeref(dd, f);
      Bdp_RecursiveDeref(dd, g);
    }
  }
}

// Functions of four variables with a single smallest order: from every
// starting order the window of four must walk to it and come back to it.
TEST_F(ReorderMethodTest, AWindowOfFourReachesEveryOrder) {
  make_small_manager(4);
  std::mt19937_64 r(17);
  std::vector<int> best;
  int optimum = 0;
  // An empty best means that no suitable pair of functions has been found yet.
  while (best.empty()) {
    // A rejected pair must go first, or its nodes would count in live_size for the next one.
    release_all();
    keep(from_truth(dd, r() & table_mask(4), 4));
    keep(from_truth(dd, r() & table_mask(4), 4));
    // Must start sorted: next_permutation then passes through all 24 orders before it returns
    // false.
    std::vector<int> order = {0, 1, 2, 3};
    int count = 0;
    optimum = -1;
    do {
      ASSERT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
      int s = live_size(dd);
      if (optimum < 0 || s < optimum) {
        optimum = s;
        // The line after this block counts the new minimum itself. Sizes 9, 7, 7 give counts 1, 1,
        // 2, and the final 2 rejects the pair as tied.
        count = 0;
        best = order;
      }
      count += s == optimum;
    } while (std::next_permutation(order.begin(), order.end()));
    if (count != 1) best.clear();
  }
  std::vector<int> start = {0, 1, 2, 3};
  do {
    for (BdpReorderMethod m : {BDP_REORDER_WINDOW4, BDP_REORDER_WINDOW4_CONV}) {
      ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
      ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
      // Comparing orders and not just sizes is valid only because the optimum is unique.
      EXPECT_EQ(current_order(dd), best) << m;
    }
  } while (std::next_permutation(start.begin(), start.end()));
  expect_clean();
}

TEST_F(ReorderMethodTest, WindowsKeepTheOrderWhenEveryOrderIsAsGood) {
  make_small_manager(4);
  // A conjunction of four variables has one node per variable in any order, so no window can find
  // a strictly smaller one.
  BdpNode* f = keep(cube_of(dd, {0, 1, 2, 3}));
  (void)f;
  std::vector<int> start = {2, 0, 3, 1};
  ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
  for (BdpReorderMethod m : {BDP_REORDER_WINDOW3, BDP_REORDER_WINDOW4, BDP_REORDER_WINDOW4_CONV}) {
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
    EXPECT_EQ(current_order(dd), start) << m;
  }
  expect_clean();
}

TEST_F(ReorderMethodTest, WindowsNeedTwoLevelsAndAWindowMethod) {
  far_pairs();
  std::vector<int> start = current_order(dd);
  for (BdpReorderMethod m :
       {BDP_REORDER_WINDOW2, BDP_REORDER_WINDOW3, BDP_REORDER_WINDOW4, BDP_REORDER_WINDOW2_CONV,
        BDP_REORDER_WINDOW3_CONV, BDP_REORDER_WINDOW4_CONV})
    EXPECT_EQ(run_on_range(dd, [&] { return bdpWindowReorder(dd, 3, 3, m); }), 0) << m;
  EXPECT_EQ(run_on_range(dd, [&] { return bdpWindowReorder(dd, 0, 7, BDP_REORDER_SIFT); }), 0);
  EXPECT_EQ(current_order(dd), start);
  expect_clean();
}

TEST_F(ReorderMethodTest, GroupsStayTogether) {
  build_functions(6);
  ASSERT_NE(Bdp_MakeTreeNode(dd, 1, 3, GTR_FIXED), nullptr);
  ASSERT_NE(Bdp_MakeTreeNode(dd, 4, 4, GTR_DEFAULT), nullptr);
  Bdp_Srandom(3);
  for (BdpReorderMethod m : kMethods) {
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1) << m;
    int p1 = Bdp_ReadPerm(dd, 1);
    // The fixed group must keep its inner order 1, 2, 3, while the default group below need only
    // stay contiguous.
    EXPECT_EQ(Bdp_ReadPerm(dd, 2), p1 + 1) << m;
    EXPECT_EQ(Bdp_ReadPerm(dd, 3), p1 + 2) << m;
    int lo = WindowNV, hi = -1;
    for (int v = 4; v < 8; v++) {
      lo = std::min(lo, Bdp_ReadPerm(dd, v));
      hi = std::max(hi, Bdp_ReadPerm(dd, v));
    }
    // Four distinct levels spanning a difference of 3 leave no room for an outside variable.
    EXPECT_EQ(hi - lo, 3) << m;
    expect_functions_kept(m);
  }
  expect_clean();
}

// Annealing and the genetic method draw from the package's generator: the
// same seed gives the same order.
TEST_F(ReorderMethodTest, RandomMethodsRepeatWithTheSameSeed) {
  build_functions(6);
  std::vector<int> start = current_order(dd);
  for (BdpReorderMethod m : {BDP_REORDER_ANNEALING, BDP_REORDER_GENETIC}) {
    std::vector<int> first;
    for (int run = 0; run < 2; run++) {
      // Both the order and the seed are restored, since the result depends on each.
      ASSERT_EQ(Bdp_ShuffleHeap(dd, start.data()), 1);
      Bdp_Srandom(2026);
      ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
      if (run == 0)
        first = current_order(dd);
      else
        EXPECT_EQ(current_order(dd), first) << m;
    }
  }
  expect_clean();
}

TEST_F(ReorderMethodTest, GeneticRunsWithSmallAndGivenPopulations) {
  build_functions(6);
  for (int pop : {1, 2, 7}) {
    for (int xovers : {0, 3}) {
      Bdp_SetPopulationSize(dd, pop);
      Bdp_SetNumberXovers(dd, xovers);
      Bdp_Srandom(pop * 10 + xovers);
      // Read anew each round, as every setting starts from the order the previous one left.
      int before = live_size(dd);
      ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_GENETIC, 0), 1);
      EXPECT_LE(live_size(dd), before);
      expect_functions_kept(pop);
    }
  }
  expect_clean();
}

// On two levels annealing must stop, and at the better of the two orders.
TEST_F(ReorderMethodTest, AnnealingOnTwoLevelsEndsAtTheBetterOrder) {
  make_small_manager(2);
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), var(1)));
  BdpNode* g = keep(Bdp_bddXor(dd, var(0), var(1)));
  BdpNode* h = keep(Bdp_bddOr(dd, var(1), Bdp_Not(var(0))));
  (void)f, (void)g, (void)h;
  int optimum = brute_force_min(dd, 0, 1);
  for (int seed = 1; seed <= 4; seed++) {
    Bdp_Srandom(seed);
    ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_ANNEALING, 0), 1);
    EXPECT_EQ(live_size(dd), optimum);
  }
  expect_clean();
}

}  // namespace
