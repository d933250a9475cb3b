// Symmetric sifting: functions survive, the groups found are contiguous
// rings of truly symmetric variables, and the result counts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bdp_fixture.h"
#include "korvu/core/utils/util.h"

namespace {

class SymmTest : public BdpTest {
 protected:
  int nv = 0;
  std::vector<BdpNode*> fs;
  std::vector<std::vector<bool>> tables;

  void use_vars(int n) {
    make_manager(static_cast<unsigned>(n));
    nv = n;
  }

  std::vector<bool> table_of(BdpNode* f) {
    std::vector<bool> t(size_t(1) << nv);
    for (uint64_t a = 0; a < t.size(); a++) t[a] = bdd_eval(dd, f, a);
    return t;
  }

  // Holds f (taking over one reference the caller made) and notes its table.
  void hold(BdpNode* f) {
    ASSERT_NE(f, nullptr);
    held.push_back(f);
    fs.push_back(f);
    tables.push_back(table_of(f));
  }

  // Combines two referenced diagrams, releasing them.
  BdpNode* combine(BdpNode* (*op)(BdpManager*, BdpNode*, BdpNode*), BdpNode* a, BdpNode* b) {
    BdpNode* r = op(dd, a, b);
    EXPECT_NE(r, nullptr);
    Bdp_Ref(r);
    Bdp_RecursiveDeref(dd, a);
    Bdp_RecursiveDeref(dd, b);
    return r;
  }
  BdpNode* ref(BdpNode* f) {
    Bdp_Ref(f);
    return f;
  }

  // At least k of the given variables are true (referenced).
  BdpNode* threshold(const std::vector<int>& vs, int k) {
    // counts[j]: at least j of the variables seen so far.
    std::vector<BdpNode*> at(k + 1);
    at[0] = ref(T());
    for (int j = 1; j <= k; j++) at[j] = ref(F());
    for (int v : vs) {
      for (int j = k; j >= 1; j--) {
        BdpNode* r = Bdp_bddIte(dd, var(v), at[j - 1], at[j]);
        EXPECT_NE(r, nullptr);
        Bdp_Ref(r);
        Bdp_RecursiveDeref(dd, at[j]);
        at[j] = r;
      }
    }
    for (int j = 0; j < k; j++) Bdp_RecursiveDeref(dd, at[j]);
    return at[k];
  }

  // Sum of products of the given pairs (referenced).
  BdpNode* pair_sum(const std::vector<std::pair<int, int>>& pairs) {
    BdpNode* f = ref(F());
    for (auto [a, b] : pairs) f = combine(Bdp_bddOr, f, ref(Bdp_bddAnd(dd, var(a), var(b))));
    return f;
  }

  bool swapped_equal(const std::vector<bool>& t, int a, int b, bool negative) {
    for (uint64_t x = 0; x < t.size(); x++) {
      uint64_t va = (x >> a) & 1, vb = (x >> b) & 1;
      if (negative) {
        va ^= 1;
        vb ^= 1;
      }
      uint64_t y = (x & ~((uint64_t(1) << a) | (uint64_t(1) << b))) | (vb << a) | (va << b);
      if (t[x] != t[y]) return false;
    }
    return true;
  }

  // The rings on the whole order: contiguous, each level pointing to the
  // next down and the bottom to the top; every two neighbours in a ring
  // are symmetric (all positively or all negatively) in every held
  // function. Returns the number of variables in groups.
  int check_groups() {
    int inGroups = 0;
    for (int top = 0; top < dd->size;) {
      int l = top;
      while (static_cast<int>(dd->subtables[l].groupNext) == l + 1) l++;
      EXPECT_EQ(static_cast<int>(dd->subtables[l].groupNext), top) << "ring at " << top;
      if (l > top) inGroups += l - top + 1;
      for (int k = top; k < l; k++) {
        int a = dd->invPerm[k], b = dd->invPerm[k + 1];
        bool pos = true, neg = true;
        for (auto& t : tables) {
          pos = pos && swapped_equal(t, a, b, false);
          neg = neg && swapped_equal(t, a, b, true);
        }
        EXPECT_TRUE(pos || neg) << "variables " << a << " and " << b;
      }
      top = l + 1;
    }
    return inGroups;
  }

  void expect_functions_kept() {
    for (size_t k = 0; k < fs.size(); k++) EXPECT_EQ(table_of(fs[k]), tables[k]) << k;
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  }

  std::string profile(int lower, int upper) {
    FILE* fp = tmpfile();
    EXPECT_NE(fp, nullptr);
    FILE* saved = Bdp_ReadStdout(dd);
    Bdp_SetStdout(dd, fp);
    Bdp_SymmProfile(dd, lower, upper);
    Bdp_SetStdout(dd, saved);
    std::string s;
    rewind(fp);
    for (int c; (c = fgetc(fp)) != EOF;) s.push_back(static_cast<char>(c));
    fclose(fp);
    return s;
  }

  // As a reordering prepares the manager: no dead nodes, no cached ones.
  void prepare() {
    bdpCacheFlush(dd);
    bdpLocalCacheClearAll(dd);
    (void)bdpGarbageCollect(dd, 0);
  }

  // One pass over the whole order in the frame a reordering sets up; its
  // result counts the variables in groups.
  int run_pass(BdpReorderMethod m) { return run_pass(m, 0, dd->size - 1); }
  int run_pass(BdpReorderMethod m, int lower, int upper) {
    prepare();
    dd->isolated = bdpCountIsolated(dd);
    EXPECT_EQ(bdpInitInteract(dd), 1);
    dd->totalNumberSwapping = 0;
    int r = m == BDP_REORDER_SYMM_SIFT ? bdpSymmSifting(dd, lower, upper)
                                       : bdpSymmSiftingConv(dd, lower, upper);
    MMfree(dd->interact);
    dd->interact = nullptr;
    return r;
  }
};

TEST_F(SymmTest, CheckSeesXorSymmetryAndRejectsBypassesAndOuterArcs) {
  use_vars(4);
  BdpNode* x01 = ref(Bdp_bddXor(dd, var(0), var(1)));
  prepare();
  // Only the projections and the exclusive or: symmetric.
  EXPECT_EQ(bdpSymmCheck(dd, 0, 1), 1);
  // The projection function of x1 is used, and it bypasses level 2.
  EXPECT_EQ(bdpSymmCheck(dd, 1, 2), 0);
  EXPECT_EQ(bdpSymmCheck(dd, 2, 3), 0);  // lone isolated projection functions

  // x0 AND x2 bypasses level 1 from level 0.
  BdpNode* bypass = ref(Bdp_bddAnd(dd, var(0), var(2)));
  prepare();
  EXPECT_EQ(bdpSymmCheck(dd, 0, 1), 0);
  Bdp_RecursiveDeref(dd, bypass);
  Bdp_RecursiveDeref(dd, x01);

  // x1 XOR x2 is symmetric, but x0 AND x2 reaches level 2 from above 1.
  BdpNode* x12 = ref(Bdp_bddXor(dd, var(1), var(2)));
  prepare();
  EXPECT_EQ(bdpSymmCheck(dd, 1, 2), 1);
  bypass = ref(Bdp_bddAnd(dd, var(0), var(2)));
  prepare();
  EXPECT_EQ(bdpSymmCheck(dd, 1, 2), 0);
  Bdp_RecursiveDeref(dd, bypass);
  Bdp_RecursiveDeref(dd, x12);
  expect_clean();
}

TEST_F(SymmTest, NegativeSymmetryCounts) {
  use_vars(2);
  hold(ref(Bdp_bddAnd(dd, var(0), Bdp_Not(var(1)))));
  prepare();
  EXPECT_EQ(bdpSymmCheck(dd, 0, 1), 1);
  hold(ref(Bdp_bddAnd(dd, var(0), var(1))));
  prepare();
  EXPECT_EQ(bdpSymmCheck(dd, 0, 1), 0);  // positive in one, negative in the other
  expect_clean();
}

TEST_F(SymmTest, XorPairBecomesOneGroup) {
  use_vars(2);
  hold(ref(Bdp_bddXor(dd, var(0), var(1))));
  // Through the public entry point: the rings stay for the profile.
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SYMM_SIFT, 0), 3);  // 1 + two grouped variables
  EXPECT_EQ(check_groups(), 2);
  EXPECT_EQ(profile(0, 1), "Group:  " + std::to_string(dd->invPerm[0]) + "  " +
                               std::to_string(dd->invPerm[1]) +
                               "\nTotal Symmetric = 2\nTotal Groups = 1\n");
  expect_functions_kept();
  expect_clean();
}

TEST_F(SymmTest, ThreeAndTwoSymmetricVariablesGiveSix) {
  use_vars(5);
  // maj(x0, x1, x2) AND (x3 XOR x4): groups {0, 1, 2} and {3, 4}.
  hold(combine(Bdp_bddAnd, threshold({0, 1, 2}, 2), ref(Bdp_bddXor(dd, var(3), var(4)))));
  for (BdpReorderMethod m : {BDP_REORDER_SYMM_SIFT, BDP_REORDER_SYMM_SIFT_CONV}) {
    ASSERT_EQ(run_pass(m), 6) << m;
    EXPECT_EQ(check_groups(), 5);
    std::string p = profile(0, 4);
    EXPECT_NE(p.find("Total Symmetric = 5\nTotal Groups = 2\n"), std::string::npos) << p;
    EXPECT_EQ(std::abs(Bdp_ReadPerm(dd, 3) - Bdp_ReadPerm(dd, 4)), 1);
    expect_functions_kept();
  }
  expect_clean();
}

TEST_F(SymmTest, TotallySymmetricFunctionIsOneGroup) {
  use_vars(7);
  hold(threshold({0, 1, 2, 3, 4, 5, 6}, 4));
  ASSERT_EQ(run_pass(BDP_REORDER_SYMM_SIFT), 8);
  EXPECT_EQ(check_groups(), 7);
  std::string p = profile(0, 6);
  EXPECT_EQ(p.rfind("Group:", 0), 0u);
  EXPECT_NE(p.find("\nTotal Symmetric = 7\nTotal Groups = 1\n"), std::string::npos) << p;
  // A range starting inside the group still lists it once.
  EXPECT_NE(profile(3, 6).find("Total Symmetric = 7\nTotal Groups = 1\n"), std::string::npos);
  expect_functions_kept();
  expect_clean();
}

TEST_F(SymmTest, InterleavedPairsAreBroughtTogether) {
  use_vars(10);
  // x0x5 + x1x6 + x2x7 + x3x8 + x4x9: exponential in this order, linear
  // with each pair adjacent, and each pair is symmetric.
  hold(pair_sum({{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}));
  int before = Bdp_DagSize(fs[0]);
  int r = run_pass(BDP_REORDER_SYMM_SIFT_CONV);
  ASSERT_GT(r, 0);
  EXPECT_EQ(r, 1 + check_groups());
  EXPECT_LT(Bdp_DagSize(fs[0]), before);
  EXPECT_LE(Bdp_DagSize(fs[0]), 11);
  expect_functions_kept();
  expect_clean();
}

// A variable that meets its symmetric partner while moving takes the
// partner along and the grown group is sifted back the other way: from the
// top level, from the bottom level of the range, and from the lower half.
TEST_F(SymmTest, GroupsGrownWhileMovingMoveAsBlocks) {
  struct Case {
    int vars, partnerA, partnerB, other, upper;
  };
  // f = (xA XOR xB) AND x_other (no other when -1), sifted on 0..upper.
  const Case cases[] = {{3, 0, 2, -1, 2}, {4, 0, 2, 3, 2}, {5, 0, 3, 4, 4}};
  for (const Case& c : cases) {
    use_vars(c.vars);
    fs.clear();
    tables.clear();
    BdpNode* f = ref(Bdp_bddXor(dd, var(c.partnerA), var(c.partnerB)));
    if (c.other >= 0) f = combine(Bdp_bddAnd, f, ref(var(c.other)));
    hold(f);
    ASSERT_EQ(run_pass(BDP_REORDER_SYMM_SIFT, 0, c.upper), 3) << c.vars;
    EXPECT_EQ(check_groups(), 2);
    EXPECT_EQ(std::abs(Bdp_ReadPerm(dd, c.partnerA) - Bdp_ReadPerm(dd, c.partnerB)), 1);
    for (int i = c.upper + 1; i < c.vars; i++) EXPECT_EQ(Bdp_ReadPerm(dd, i), i);
    expect_functions_kept();
    release_all();
  }
}

// The first variable sifted sits low in the order: before it moves down it
// gathers its symmetric neighbours above.
TEST_F(SymmTest, NeighboursAboveJoinBeforeMovingDown) {
  use_vars(6);
  hold(threshold({3, 4, 5}, 2));
  ASSERT_EQ(run_pass(BDP_REORDER_SYMM_SIFT), 4);
  EXPECT_EQ(check_groups(), 3);
  expect_functions_kept();
  expect_clean();
}

TEST_F(SymmTest, NoSymmetryGivesOneAndEmptyProfile) {
  use_vars(6);
  // Two multiplexers: no two variables are symmetric.
  hold(ref(Bdp_bddIte(dd, var(0), var(1), var(2))));
  hold(ref(Bdp_bddIte(dd, var(3), var(4), var(5))));
  for (BdpReorderMethod m : {BDP_REORDER_SYMM_SIFT, BDP_REORDER_SYMM_SIFT_CONV}) {
    ASSERT_EQ(run_pass(m), 1) << m;
    EXPECT_EQ(check_groups(), 0);
    EXPECT_EQ(profile(0, 5), "Total Symmetric = 0\nTotal Groups = 0\n");
  }
  expect_functions_kept();
  expect_clean();
}

TEST_F(SymmTest, ManagerWithOnlyProjectionsReorders) {
  use_vars(4);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SYMM_SIFT, 0), 1);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SYMM_SIFT_CONV, 0), 1);
  expect_clean();
}

TEST_F(SymmTest, RandomFunctionsKeptAndGroupsTrulySymmetric) {
  use_vars(10);
  std::mt19937_64 rng(77);
  // Random sums of products of pairs, a threshold and an exclusive or:
  // some symmetries, some not.
  for (int k = 0; k < 6; k++) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 4; i++)
      pairs.push_back({static_cast<int>(rng() % 10), static_cast<int>(rng() % 10)});
    hold(pair_sum(pairs));
  }
  hold(threshold({1, 4, 7, 8}, 2));
  hold(ref(Bdp_bddXor(dd, var(2), var(9))));
  double minterms = 0;
  for (BdpNode* f : fs) minterms += Bdp_CountMinterm(dd, f, nv);
  for (BdpReorderMethod m : {BDP_REORDER_SYMM_SIFT, BDP_REORDER_SYMM_SIFT_CONV}) {
    int r = run_pass(m);
    ASSERT_GT(r, 0) << m;
    EXPECT_EQ(r, 1 + check_groups()) << m;
    expect_functions_kept();
    ASSERT_GT(Bdp_ReduceHeap(dd, m, 0), 0) << m;
    check_groups();
    expect_functions_kept();
  }
  double after = 0;
  for (BdpNode* f : fs) after += Bdp_CountMinterm(dd, f, nv);
  EXPECT_EQ(after, minterms);
  expect_clean();
}

TEST_F(SymmTest, TreeGroupsAreRespected) {
  use_vars(10);
  hold(pair_sum({{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}));
  hold(threshold({0, 3, 6, 9}, 3));
  ASSERT_NE(Bdp_MakeTreeNode(dd, 2, 3, GTR_FIXED), nullptr);
  ASSERT_NE(Bdp_MakeTreeNode(dd, 6, 3, GTR_DEFAULT), nullptr);
  for (BdpReorderMethod m : {BDP_REORDER_SYMM_SIFT, BDP_REORDER_SYMM_SIFT_CONV}) {
    ASSERT_GT(Bdp_ReduceHeap(dd, m, 0), 0) << m;
    int p2 = Bdp_ReadPerm(dd, 2);
    EXPECT_EQ(Bdp_ReadPerm(dd, 3), p2 + 1);
    EXPECT_EQ(Bdp_ReadPerm(dd, 4), p2 + 2);
    int lo = std::min({Bdp_ReadPerm(dd, 6), Bdp_ReadPerm(dd, 7), Bdp_ReadPerm(dd, 8)});
    int hi = std::max({Bdp_ReadPerm(dd, 6), Bdp_ReadPerm(dd, 7), Bdp_ReadPerm(dd, 8)});
    EXPECT_EQ(hi - lo, 2);
    expect_functions_kept();
  }
  expect_clean();
}

TEST_F(SymmTest, SiftLimitsStopThePass) {
  use_vars(10);
  hold(pair_sum({{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}));
  std::vector<int> order(dd->invPerm, dd->invPerm + nv);
  for (int which = 0; which < 2; which++) {
    if (which == 0)
      Bdp_SetSiftMaxVar(dd, 0);
    else
      Bdp_SetSiftMaxSwap(dd, 0);
    EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SYMM_SIFT, 0), 1);
    EXPECT_EQ(std::vector<int>(dd->invPerm, dd->invPerm + nv), order);
    Bdp_SetSiftMaxVar(dd, 1000);
    Bdp_SetSiftMaxSwap(dd, 2000000);
  }
  expect_functions_kept();
  expect_clean();
}

// A larger random workload: the result must be sound; how long it takes is
// for the benchmarks, not for this test.
TEST_F(SymmTest, LargerRandomWorkloadKeepsFunctions) {
  constexpr int N = 24;
  make_manager(N);
  std::mt19937_64 rng(5);
  std::vector<BdpNode*> roots;
  for (int k = 0; k < 12; k++) {
    BdpNode* f = ref(F());
    for (int t = 0; t < 6; t++) {
      BdpNode* c = ref(T());
      for (int l = 0; l < 3; l++) {
        BdpNode* lit = var(static_cast<int>(rng() % N));
        c = combine(Bdp_bddAnd, c, ref((rng() & 1) ? lit : Bdp_Not(lit)));
      }
      f = combine(Bdp_bddOr, f, c);
    }
    if (k % 3 == 0) f = combine(Bdp_bddXor, f, threshold({k, k + 4, k + 8}, 2));
    held.push_back(f);
    roots.push_back(f);
  }
  std::vector<uint64_t> samples(400);
  for (auto& s : samples) s = rng() & ((uint64_t(1) << N) - 1);
  std::vector<std::vector<bool>> values;
  std::vector<double> counts;
  for (BdpNode* f : roots) {
    std::vector<bool> v;
    for (uint64_t s : samples) v.push_back(bdd_eval(dd, f, s));
    values.push_back(v);
    counts.push_back(Bdp_CountMinterm(dd, f, N));
  }
  long before = Bdp_ReadNodeCount(dd);
  for (BdpReorderMethod m : {BDP_REORDER_SYMM_SIFT, BDP_REORDER_SYMM_SIFT_CONV}) {
    ASSERT_GT(Bdp_ReduceHeap(dd, m, 0), 0) << m;
    ASSERT_EQ(Bdp_DebugCheck(dd), 0);
    for (size_t k = 0; k < roots.size(); k++) {
      EXPECT_EQ(Bdp_CountMinterm(dd, roots[k], N), counts[k]);
      for (size_t i = 0; i < samples.size(); i++)
        ASSERT_EQ(bdd_eval(dd, roots[k], samples[i]), values[k][i]);
    }
  }
  EXPECT_LE(Bdp_ReadNodeCount(dd), before);
  expect_clean();
}

}  // namespace
