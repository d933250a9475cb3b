#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bdp_fixture.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr int ReorderNV = 8;

// The full truth table of f over ReorderNV variables.
std::vector<bool> table_of(BdpManager* dd, BdpNode* f) {
  std::vector<bool> t(1u << ReorderNV);
  for (uint64_t a = 0; a < t.size(); a++) t[a] = bdd_eval(dd, f, a);
  return t;
}

class ReorderTest : public BdpTest {
 protected:
  std::mt19937_64 rng{2024};
  std::vector<BdpNode*> fs;
  std::vector<std::vector<bool>> tables;

  void SetUp() override { make_manager(ReorderNV); }

  // Functions whose size depends on the order: sums of products of
  // variable pairs far apart in the initial order, plus random terms.
  void build_functions(int count) {
    for (int k = 0; k < count; k++) {
      BdpNode* f = F();
      Bdp_Ref(f);
      for (int i = 0; i < ReorderNV / 2; i++) {
        int a = static_cast<int>(rng() % ReorderNV), b = static_cast<int>(rng() % ReorderNV);
        BdpNode* lit = Bdp_bddAnd(dd, var(a), (rng() & 1) ? var(b) : Bdp_Not(var(b)));
        Bdp_Ref(lit);
        BdpNode* g = Bdp_bddOr(dd, f, lit);
        Bdp_Ref(g);
        Bdp_RecursiveDeref(dd, lit);
        Bdp_RecursiveDeref(dd, f);
        f = g;
      }
      held.push_back(f);
      fs.push_back(f);
      tables.push_back(table_of(dd, f));
    }
  }

  void expect_functions_kept() {
    for (size_t k = 0; k < fs.size(); k++) EXPECT_EQ(table_of(dd, fs[k]), tables[k]) << k;
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    EXPECT_EQ(Bdp_CheckKeys(dd), 0);
    // Rebuilt in the new order, each function is the very same diagram.
    for (size_t k = 0; k < fs.size(); k++) {
      BdpNode* rebuilt = F();
      Bdp_Ref(rebuilt);
      for (uint64_t a = 0; a < tables[k].size(); a++) {
        if (!tables[k][a]) continue;
        BdpNode* m = T();
        Bdp_Ref(m);
        for (int v = 0; v < ReorderNV; v++) {
          BdpNode* n = Bdp_bddAnd(dd, m, ((a >> v) & 1) ? var(v) : Bdp_Not(var(v)));
          Bdp_Ref(n);
          Bdp_RecursiveDeref(dd, m);
          m = n;
        }
        BdpNode* r = Bdp_bddOr(dd, rebuilt, m);
        Bdp_Ref(r);
        Bdp_RecursiveDeref(dd, m);
        Bdp_RecursiveDeref(dd, rebuilt);
        rebuilt = r;
      }
      EXPECT_EQ(rebuilt, fs[k]);
      Bdp_RecursiveDeref(dd, rebuilt);
    }
  }

  // x_i == x_{i+4} for every i: exponential in the initial order, linear
  // once sifting puts each pair side by side.
  void hold_pairs() {
    BdpNode* f = T();
    Bdp_Ref(f);
    for (int i = 0; i < ReorderNV / 2; i++) {
      BdpNode* eq = Bdp_bddXnor(dd, var(i), var(i + ReorderNV / 2));
      Bdp_Ref(eq);
      BdpNode* g = Bdp_bddAnd(dd, f, eq);
      Bdp_Ref(g);
      Bdp_RecursiveDeref(dd, eq);
      Bdp_RecursiveDeref(dd, f);
      f = g;
    }
    held.push_back(f);
  }

  double total_minterms() {
    double s = 0;
    for (BdpNode* f : fs) s += Bdp_CountMinterm(dd, f, ReorderNV);
    return s;
  }
};

TEST_F(ReorderTest, SwappingAPairTwiceRestoresTheOrder) {
  build_functions(6);
  // As a reordering does: nodes freed by swaps must not stay in the cache.
  bdpCacheFlush(dd);
  (void)bdpGarbageCollect(dd, 0);
  ASSERT_EQ(bdpInitInteract(dd), 1);
  dd->isolated = bdpCountIsolated(dd);
  int before = static_cast<int>(dd->keys) - dd->isolated;
  std::vector<int> perm(dd->perm, dd->perm + ReorderNV);
  for (int x = 0; x + 1 < ReorderNV; x++) {
    int s1 = bdpSwapInPlace(dd, x, x + 1);
    ASSERT_GT(s1, 0);
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    int s2 = bdpSwapInPlace(dd, x, x + 1);
    EXPECT_EQ(s2, before);
    EXPECT_EQ(std::vector<int>(dd->perm, dd->perm + ReorderNV), perm);
  }
  MMfree(dd->interact);
  dd->interact = nullptr;
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, SwappingIndependentVariablesTouchesNoNode) {
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), var(1)));
  (void)f;
  bdpCacheFlush(dd);
  ASSERT_EQ(bdpInitInteract(dd), 1);
  dd->isolated = bdpCountIsolated(dd);
  EXPECT_FALSE(bdpTestInteract(dd, 5, 6));
  EXPECT_TRUE(bdpTestInteract(dd, 1, 0));
  unsigned keys = dd->keys;
  BdpSubtable s5 = dd->subtables[5];
  int size = bdpSwapInPlace(dd, 5, 6);
  EXPECT_EQ(size, static_cast<int>(keys) - dd->isolated);
  EXPECT_EQ(dd->subtables[6].buckets, s5.buckets);
  EXPECT_EQ(Bdp_ReadPerm(dd, 5), 6);
  MMfree(dd->interact);
  dd->interact = nullptr;
  expect_clean();
}

TEST_F(ReorderTest, SiftingKeepsEveryFunction) {
  build_functions(10);
  double minterms = total_minterms();
  testing::internal::CaptureStdout();
  ASSERT_EQ(Bdp_EnableReorderingReporting(dd), 1);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  fflush(stdout);
  std::string report = testing::internal::GetCapturedStdout();
  EXPECT_EQ(report.rfind("BDD reordering with sifting: from ", 0), 0u) << report;
  EXPECT_NE(report.find(" nodes in "), std::string::npos);
  EXPECT_EQ(report.back(), '\n');
  EXPECT_EQ(Bdp_ReadReorderings(dd), 1);
  EXPECT_EQ(dd->reordered, 1);
  EXPECT_EQ(total_minterms(), minterms);
  EXPECT_EQ(dd->tree, nullptr);
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, OtherMethodsKeepEveryFunction) {
  build_functions(8);
  const BdpReorderMethod methods[] = {BDP_REORDER_RANDOM,          BDP_REORDER_RANDOM_PIVOT,
                                      BDP_REORDER_SIFT_CONVERGE,   BDP_REORDER_GROUP_SIFT,
                                      BDP_REORDER_GROUP_SIFT_CONV, BDP_REORDER_LAZY_SIFT};
  Bdp_Srandom(7);
  for (BdpReorderMethod m : methods) {
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1) << m;
    for (size_t k = 0; k < fs.size(); k++) ASSERT_EQ(table_of(dd, fs[k]), tables[k]) << m;
    ASSERT_EQ(Bdp_DebugCheck(dd), 0) << m;
  }
  Bdp_SetGroupcheck(dd, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_GROUP_SIFT, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown group ckecking method\n");
  // The converging form reports the check but its pass still ends with
  // window 4, whose result counts.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_GROUP_SIFT_CONV, 0), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown group ckecking method\n"),
            std::string::npos);
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, ReduceHeapSkipsSmallHeapsAndMethodNone) {
  build_functions(2);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 1 << 30), 1);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_NONE, 0), 1);
  Bdp_AutodynEnable(dd, BDP_REORDER_NONE);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SAME, 0), 1);
  EXPECT_EQ(Bdp_ReadReorderings(dd), 0);
  expect_clean();
}

int refuse(BdpManager*, const char*, void*) {
  return 0;
}

TEST_F(ReorderTest, RefusingHookStopsTheReordering) {
  build_functions(3);
  std::vector<int> perm(dd->perm, dd->perm + ReorderNV);
  Bdp_AddHook(dd, refuse, BDP_PRE_REORDERING_HOOK);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 0);
  EXPECT_EQ(Bdp_ReadReorderings(dd), 1);
  EXPECT_EQ(std::vector<int>(dd->perm, dd->perm + ReorderNV), perm);
  expect_clean();
}

TEST_F(ReorderTest, GroupsStayTogetherAndFixedGroupsKeepTheirOrder) {
  build_functions(10);
  ASSERT_NE(Bdp_MakeTreeNode(dd, 2, 3, GTR_FIXED), nullptr);
  ASSERT_NE(Bdp_MakeTreeNode(dd, 5, 2, GTR_DEFAULT), nullptr);
  for (BdpReorderMethod m : {BDP_REORDER_SIFT, BDP_REORDER_GROUP_SIFT}) {
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
    int p2 = Bdp_ReadPerm(dd, 2);
    EXPECT_EQ(Bdp_ReadPerm(dd, 3), p2 + 1);
    EXPECT_EQ(Bdp_ReadPerm(dd, 4), p2 + 2);
    EXPECT_EQ(std::abs(Bdp_ReadPerm(dd, 5) - Bdp_ReadPerm(dd, 6)), 1);
    // The tree follows the order.
    GtrNode* g = Gtr_FindGroup(dd->tree, static_cast<unsigned>(p2), 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->index, 2u);
  }
  // A permutation that splits the fixed group is refused.
  std::vector<int> order(dd->invPerm, dd->invPerm + ReorderNV);
  std::vector<int> split;
  for (int i : {2, 0, 3, 4, 1, 5, 6, 7}) split.push_back(i);
  EXPECT_EQ(Bdp_ShuffleHeap(dd, split.data()), 0);
  EXPECT_EQ(std::vector<int>(dd->invPerm, dd->invPerm + ReorderNV), order);
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, ShuffleImposesAnOrder) {
  build_functions(6);
  std::vector<int> order = {7, 6, 5, 4, 3, 2, 1, 0};
  ASSERT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
  EXPECT_EQ(std::vector<int>(dd->invPerm, dd->invPerm + ReorderNV), order);
  EXPECT_EQ(Bdp_ReadReorderings(dd), 0);
  EXPECT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, BoundVariablesAreNotSifted) {
  build_functions(8);
  Bdp_bddBindVar(dd, 3);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(Bdp_bddVarIsBound(dd, 3), 1);
  expect_functions_kept();
  expect_clean();
}

// Interleaved comparator x_i == x_{i+6} over the first 12 variables, built
// with automatic reordering by the method from a trigger of 60 nodes: small
// only when the pairs are close (127 nodes in the initial order).
BdpNode* build_comparator(BdpManager* dd, BdpReorderMethod method) {
  Bdp_AutodynEnable(dd, method);
  Bdp_SetNextReordering(dd, 60);
  BdpNode* f = Bdp_ReadTrue(dd);
  Bdp_Ref(f);
  for (int i = 0; i < 6; i++) {
    BdpNode* eq = Bdp_bddXnor(dd, Bdp_bddIthVar(dd, i), Bdp_bddIthVar(dd, i + 6));
    if (eq == nullptr) return nullptr;
    Bdp_Ref(eq);
    BdpNode* g = Bdp_bddAnd(dd, f, eq);
    if (g == nullptr) return nullptr;
    Bdp_Ref(g);
    Bdp_RecursiveDeref(dd, eq);
    Bdp_RecursiveDeref(dd, f);
    f = g;
  }
  return f;
}

TEST_F(ReorderTest, AutomaticReorderingRetriesInterruptedOperations) {
  make_manager(12);
  BdpNode* f = build_comparator(dd, BDP_REORDER_SIFT);
  ASSERT_NE(f, nullptr);
  held.push_back(f);
  EXPECT_GT(Bdp_ReadReorderings(dd), 0);
  EXPECT_EQ(Bdp_CountMinterm(dd, f, 12), 64.0);
  EXPECT_LE(Bdp_DagSize(f), 30);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  expect_clean();
}

// A sifting pass over thousands of variables costs far more than diagrams of
// a few nodes a level can gain: the automatic trigger waits for live nodes in
// proportion to the swaps the pass may make. Methods that do not sift every
// variable across all levels keep the usual trigger.
TEST_F(ReorderTest, AutomaticSiftingWaitsForNodesInProportionToItsSwaps) {
  struct Case {
    unsigned vars;
    BdpReorderMethod method;
    bool reorders;
  };
  const Case cases[] = {
      {12, BDP_REORDER_SIFT, true},         {12, BDP_REORDER_GROUP_SIFT, true},
      {2000, BDP_REORDER_SIFT, false},      {2000, BDP_REORDER_GROUP_SIFT, false},
      {2000, BDP_REORDER_SYMM_SIFT, false}, {2000, BDP_REORDER_LINEAR, false},
      {2000, BDP_REORDER_WINDOW2, true},    {2000, BDP_REORDER_RANDOM, true},
  };
  for (const Case& c : cases) {
    make_manager(c.vars);
    BdpNode* f = build_comparator(dd, c.method);
    ASSERT_NE(f, nullptr) << c.vars << " " << c.method;
    held.push_back(f);
    EXPECT_EQ(Bdp_ReadReorderings(dd) > 0, c.reorders) << c.vars << " " << c.method;
    EXPECT_EQ(Bdp_CountMinterm(dd, f, 12), 64.0) << c.vars << " " << c.method;
    EXPECT_EQ(Bdp_DebugCheck(dd), 0) << c.vars << " " << c.method;
    expect_clean();
  }
}

}  // namespace

namespace {

// Every operation gives the same function whether or not automatic
// reordering interrupts it: checked against truth tables over 8 variables.
TEST_F(ReorderTest, OperationsAreCorrectUnderAutomaticReordering) {
  Bdp_AutodynEnable(dd, BDP_REORDER_SIFT);
  Bdp_SetNextReordering(dd, 40);
  std::vector<BdpNode*> pool;
  std::vector<std::vector<bool>> ref;
  auto add = [&](BdpNode* f, std::vector<bool> t) {
    ASSERT_NE(f, nullptr);
    Bdp_Ref(f);
    pool.push_back(f);
    ref.push_back(std::move(t));
  };
  for (int i = 0; i < ReorderNV; i++) add(var(i), table_of(dd, var(i)));
  std::mt19937_64 r(31);
  for (int step = 0; step < 150; step++) {
    size_t a = r() % pool.size(), b = r() % pool.size(), c = r() % pool.size();
    std::vector<bool> t(1u << ReorderNV);
    BdpNode* res = nullptr;
    int op = static_cast<int>(r() % 6);
    int v = static_cast<int>(r() % ReorderNV);
    for (uint64_t x = 0; x < t.size(); x++) {
      uint64_t x0 = x & ~(uint64_t(1) << v), x1 = x | (uint64_t(1) << v);
      switch (op) {
        case 0:
          t[x] = ref[a][x] && ref[b][x];
          break;
        case 1:
          t[x] = ref[a][x] != ref[b][x];
          break;
        case 2:
          t[x] = ref[a][x] ? ref[b][x] : ref[c][x];
          break;
        case 3:
          t[x] = ref[a][x0] || ref[a][x1];
          break;
        case 4:
          t[x] = (ref[a][x0] && ref[b][x0]) || (ref[a][x1] && ref[b][x1]);
          break;
        case 5:
          t[x] = ref[b][x] ? ref[a][x1] : ref[a][x0];
          break;
      }
    }
    switch (op) {
      case 0:
        res = Bdp_bddAnd(dd, pool[a], pool[b]);
        break;
      case 1:
        res = Bdp_bddXor(dd, pool[a], pool[b]);
        break;
      case 2:
        res = Bdp_bddIte(dd, pool[a], pool[b], pool[c]);
        break;
      case 3:
        res = Bdp_bddExistAbstract(dd, pool[a], var(v));
        break;
      case 4:
        res = Bdp_bddAndAbstract(dd, pool[a], pool[b], var(v));
        break;
      case 5:
        res = Bdp_bddCompose(dd, pool[a], pool[b], v);
        break;
    }
    add(res, t);
    if (pool.size() > 40) {
      Bdp_RecursiveDeref(dd, pool[ReorderNV]);
      pool.erase(pool.begin() + ReorderNV);
      ref.erase(ref.begin() + ReorderNV);
    }
  }
  EXPECT_GT(Bdp_ReadReorderings(dd), 0);
  for (size_t k = 0; k < pool.size(); k++) EXPECT_EQ(table_of(dd, pool[k]), ref[k]) << k;
  // Permutation keeps its local memo across reorderings too.
  int perm[ReorderNV];
  for (int i = 0; i < ReorderNV; i++) perm[i] = ReorderNV - 1 - i;
  BdpNode* p = Bdp_bddPermute(dd, pool.back(), perm);
  ASSERT_NE(p, nullptr);
  Bdp_Ref(p);
  std::vector<bool> pt = table_of(dd, p);
  for (uint64_t x = 0; x < pt.size(); x++) {
    uint64_t y = 0;
    for (int i = 0; i < ReorderNV; i++) y |= ((x >> perm[i]) & 1) << i;
    EXPECT_EQ(pt[x], ref.back()[y]);
  }
  Bdp_RecursiveDeref(dd, p);
  for (BdpNode* f : pool) Bdp_RecursiveDeref(dd, f);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(Bdp_CheckZeroRef(dd), 0);
}

}  // namespace

namespace {

TEST_F(ReorderTest, SiftingLimitsLeaveTheOrderAlone) {
  build_functions(8);
  std::vector<int> order(dd->invPerm, dd->invPerm + ReorderNV);
  Bdp_SetSiftMaxVar(dd, 0);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(std::vector<int>(dd->invPerm, dd->invPerm + ReorderNV), order);
  Bdp_SetSiftMaxVar(dd, 1000);
  Bdp_SetSiftMaxSwap(dd, 0);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(std::vector<int>(dd->invPerm, dd->invPerm + ReorderNV), order);
  expect_clean();
}

TEST_F(ReorderTest, ThresholdAndGrowthCycle) {
  build_functions(4);
  Bdp_SetReorderingCycle(dd, 3);
  // A reordering that does not shrink the functions by a tenth makes
  // the next wait longer: each such one in a row (up to three) quadruples it.
  int fruitless = 0;
  for (int k = 0; k < 22; k++) {
    unsigned before = Bdp_ReadNextReordering(dd);
    const unsigned live = dd->keys - dd->dead;
    ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
    EXPECT_EQ(Bdp_ReadMaxGrowth(dd), 1.2);
    fruitless = dd->keys * 10 > live * 9 ? std::min(fruitless + 1, 3) : 0;
    const unsigned wait = 2u << (2 * fruitless);
    unsigned n = wait * (dd->keys - dd->constants.keys + 1) + dd->constants.keys;
    if (Bdp_ReadReorderings(dd) < 20 || n > before) {
      EXPECT_EQ(Bdp_ReadNextReordering(dd), n);
    } else {
      EXPECT_EQ(Bdp_ReadNextReordering(dd), before + 20);
    }
  }
  expect_clean();
}

TEST_F(ReorderTest, AFruitfulReorderingBringsTheTriggerBackToTwiceTheLiveNodes) {
  hold_pairs();
  auto trigger = [&](unsigned wait) {
    return wait * (dd->keys - dd->constants.keys + 1) + dd->constants.keys;
  };
  (void)bdpGarbageCollect(dd, 0);
  const unsigned before = dd->keys;
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  ASSERT_LT(dd->keys * 20, before * 19);
  EXPECT_EQ(Bdp_ReadNextReordering(dd), trigger(2));
  // Nothing is left to gain: the next reordering waits four times longer.
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(Bdp_ReadNextReordering(dd), trigger(8));
  expect_clean();
}

TEST_F(ReorderTest, ForgettingFruitlessReorderingsRestoresTheDoublingTrigger) {
  hold_pairs();
  auto trigger = [&](unsigned wait) {
    return wait * (dd->keys - dd->constants.keys + 1) + dd->constants.keys;
  };
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  ASSERT_EQ(Bdp_ReadNextReordering(dd), trigger(32));
  Bdp_ForgetFruitlessReorderings(dd);
  EXPECT_EQ(Bdp_ReadNextReordering(dd), trigger(2));
  // The count of fruitless ones starts again: the next waits only four
  // times longer, not 128 times.
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(Bdp_ReadNextReordering(dd), trigger(8));
  // A trigger already below the doubling one stays where it is.
  const unsigned lower = trigger(2) - 1;
  Bdp_SetNextReordering(dd, lower);
  Bdp_ForgetFruitlessReorderings(dd);
  EXPECT_EQ(Bdp_ReadNextReordering(dd), lower);
  expect_clean();
}

// Sifting moved the variable the root was anchored on away from the top:
// the root then started at that variable's new level and reached past the
// bottom, and a group asked for above that start was refused.
TEST_F(ReorderTest, TheRootHoldsTheWholeOrderWhateverSiftingPutsOnTop) {
  build_functions(10);
  GtrNode* pair = Bdp_MakeTreeNode(dd, 6, 2, GTR_DEFAULT);
  ASSERT_NE(pair, nullptr);
  const unsigned top = Bdp_ReadTree(dd)->index;
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  ASSERT_NE(Bdp_ReadPerm(dd, static_cast<int>(top)), 0) << "the case needs the top to move";
  GtrNode* root = Bdp_ReadTree(dd);
  EXPECT_EQ(root->low, 0u);
  EXPECT_EQ(root->index, static_cast<unsigned>(Bdp_ReadInvPerm(dd, 0)));
  EXPECT_EQ(root->size, static_cast<unsigned>(ReorderNV));
  ASSERT_NE(Gtr_DissolveGroup(pair), nullptr);
  // The two variables now on top make a group.
  GtrNode* first =
      Bdp_MakeTreeNode(dd, static_cast<unsigned>(Bdp_ReadInvPerm(dd, 0)), 2, GTR_FIXED);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->low, 0u);
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, InsertingVariablesPatchesTheGroupTree) {
  ASSERT_NE(Bdp_MakeTreeNode(dd, 4, 2, GTR_FIXED), nullptr);
  ASSERT_NE(Bdp_bddNewVarAtLevel(dd, 1), nullptr);
  GtrNode* tree = Bdp_ReadTree(dd);
  EXPECT_EQ(tree->size, static_cast<unsigned>(ReorderNV + 1));
  GtrNode* g = tree->child;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->index, 4u);
  EXPECT_EQ(g->low, static_cast<unsigned>(Bdp_ReadPerm(dd, 4)));
  EXPECT_EQ(g->low, 5u);
  // A tree given by indices is turned into levels.
  GtrNode* t = Gtr_InitGroupTree(0, ReorderNV + 1);
  ASSERT_NE(Gtr_MakeGroup(t, 2, 2, GTR_DEFAULT), nullptr);
  Bdp_SetTree(dd, t);
  EXPECT_EQ(t->child->index, 2u);
  EXPECT_EQ(t->child->low, static_cast<unsigned>(Bdp_ReadPerm(dd, 2)));
  Bdp_FreeTree(dd);
  EXPECT_EQ(Bdp_ReadTree(dd), nullptr);
  expect_clean();
}

// Groups made after a reordering moved the groups before them: the tree's
// sibling lists must follow the levels again, or a group is put beside the
// groups it holds and a later sifting exchanges levels across its border.
TEST_F(ReorderTest, GroupsMadeAfterAReorderingHoldTheGroupsBelowThem) {
  build_functions(6);
  for (unsigned pair = 0; pair < ReorderNV; pair += 2) {
    ASSERT_NE(Bdp_MakeTreeNode(dd, pair, 2, GTR_DEFAULT), nullptr);
  }
  std::vector<int> reversed = {6, 7, 4, 5, 2, 3, 0, 1};
  ASSERT_EQ(Bdp_ShuffleHeap(dd, reversed.data()), 1);
  std::vector<unsigned> lows;
  for (GtrNode* c = Bdp_ReadTree(dd)->child; c != nullptr; c = c->younger) lows.push_back(c->low);
  EXPECT_EQ(lows, (std::vector<unsigned>{0, 2, 4, 6}));
  // Variables 6, 7, 4 and 5 now fill levels 0 to 3.
  GtrNode* block = Bdp_MakeTreeNode(dd, 6, 4, GTR_DEFAULT);
  ASSERT_NE(block, nullptr);
  std::vector<unsigned> held;
  for (GtrNode* c = block->child; c != nullptr; c = c->younger) held.push_back(c->index);
  EXPECT_EQ(held, (std::vector<unsigned>{6, 4}));
  for (BdpReorderMethod m : {BDP_REORDER_GROUP_SIFT, BDP_REORDER_SIFT}) {
    ASSERT_EQ(Bdp_ReduceHeap(dd, m, 0), 1);
    for (int pair = 0; pair < ReorderNV; pair += 2) {
      EXPECT_EQ(std::abs(Bdp_ReadPerm(dd, pair) - Bdp_ReadPerm(dd, pair + 1)), 1) << pair;
    }
    int levels[] = {Bdp_ReadPerm(dd, 4), Bdp_ReadPerm(dd, 5), Bdp_ReadPerm(dd, 6),
                    Bdp_ReadPerm(dd, 7)};
    EXPECT_EQ(*std::max_element(levels, levels + 4) - *std::min_element(levels, levels + 4), 3);
  }
  expect_functions_kept();
  expect_clean();
}

TEST_F(ReorderTest, GroupBeyondTheVariablesIsSkipped) {
  build_functions(4);
  ASSERT_NE(Bdp_MakeTreeNode(dd, ReorderNV + 2, 3, GTR_DEFAULT), nullptr);
  EXPECT_EQ(Bdp_ReadTree(dd)->size, static_cast<unsigned>(ReorderNV + 5));
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  expect_functions_kept();
  expect_clean();
}

// Levels of a thousand nodes shrink to a few and others fill up while
// sifting: the swaps resize both lists of a pair (from tiny initial
// subtables) and must keep every chain sorted and every count right.
TEST_F(ReorderTest, SiftingThroughLargeLevelsResizesTheirLists) {
  constexpr int W = 10;
  make_manager(2 * W, 0, 8);
  // x_i AND x_{i+W} for each i, ORed: exponential in the initial order,
  // linear once each pair sits together.
  auto value = [&](uint64_t a) {
    for (int i = 0; i < W; i++)
      if (((a >> i) & 1) && ((a >> (i + W)) & 1)) return true;
    return false;
  };
  BdpNode* f = keep(F());
  for (int i = 0; i < W; i++) f = keep(Bdp_bddOr(dd, f, keep(Bdp_bddAnd(dd, var(i), var(i + W)))));
  int before = Bdp_DagSize(f);
  EXPECT_GT(before, 2000);
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_LT(Bdp_DagSize(f), 4 * W);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  std::mt19937_64 r(5);
  for (int k = 0; k < 4096; k++) {
    uint64_t a = r() & ((uint64_t(1) << (2 * W)) - 1);
    ASSERT_EQ(bdd_eval(dd, f, a), value(a)) << a;
  }
  // And back to the initial order by a shuffle, through the same lists.
  std::vector<int> identity(2 * W);
  for (int i = 0; i < 2 * W; i++) identity[i] = i;
  ASSERT_EQ(Bdp_ShuffleHeap(dd, identity.data()), 1);
  EXPECT_EQ(Bdp_DagSize(f), before);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  expect_clean();
}

}  // namespace
