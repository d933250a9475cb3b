// ZDD reordering: ZDDs are built node by node through the ZDD unique table
// (the package has no ZDD operations) and must denote the same families of
// sets after every method, with the tables consistent.
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bdp_fixture.h"

namespace {

using Family = std::set<uint64_t>;

class ZddReorderTest : public BdpTest {
 protected:
  std::vector<BdpNode*> zdds;
  std::vector<Family> families;

  void make(unsigned nvars, unsigned nzdd) {
    Bdp_Quit(dd);
    dd = Bdp_Init(nvars, nzdd, 256, 262144, 0, zeroV, oneV, falseV, trueV, fake_print, nullptr,
                  fake_type_error, fake_fatal, &log);
    ASSERT_NE(dd, nullptr);
  }

  void TearDown() override {
    for (BdpNode* f : zdds) Bdp_RecursiveDerefZdd(dd, f);
    zdds.clear();
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    BdpTest::TearDown();
  }

  // The ZDD of a family over the current order (not referenced).
  BdpNode* build(const Family& fam, int level) {
    if (level == dd->zddSize) return fam.empty() ? dd->falseLeaf : dd->trueLeaf;
    int var = dd->invPermZdd[level];
    uint64_t bit = uint64_t(1) << var;
    Family with, without;
    for (uint64_t s : fam) {
      if (s & bit)
        with.insert(s & ~bit);
      else
        without.insert(s);
    }
    BdpNode* t = build(with, level + 1);
    Bdp_Ref(t);
    BdpNode* e = build(without, level + 1);
    Bdp_Ref(e);
    BdpNode* r = t == dd->falseLeaf ? e : bdpUniqueInterZdd(dd, var, t, e);
    EXPECT_NE(r, nullptr);
    Bdp_Ref(r);
    Bdp_RecursiveDerefZdd(dd, t);
    Bdp_RecursiveDerefZdd(dd, e);
    Bdp_Deref(r);
    return r;
  }

  BdpNode* hold(const Family& fam) {
    BdpNode* f = build(fam, 0);
    Bdp_Ref(f);
    zdds.push_back(f);
    families.push_back(fam);
    return f;
  }

  void paths(BdpNode* f, uint64_t set, Family& out) {
    if (f == dd->falseLeaf) return;
    if (f == dd->trueLeaf) {
      out.insert(set);
      return;
    }
    paths(f->thenChild, set | (uint64_t(1) << f->index), out);
    paths(f->elseChild, set, out);
  }
  Family family_of(BdpNode* f) {
    Family out;
    paths(f, 0, out);
    return out;
  }

  unsigned level_keys() {
    unsigned sum = 0;
    for (int i = 0; i < dd->zddSize; i++) sum += dd->zddSubtables[i].keys;
    return sum;
  }

  void expect_consistent() {
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    EXPECT_EQ(Bdp_CheckKeys(dd), 0);
    EXPECT_EQ(level_keys(), dd->zddKeys);
    for (int i = 0; i < dd->zddSize; i++) EXPECT_EQ(dd->permZdd[dd->invPermZdd[i]], i);
  }
  void expect_families() {
    for (size_t i = 0; i < zdds.size(); i++) EXPECT_EQ(family_of(zdds[i]), families[i]) << i;
    expect_consistent();
  }

  // Sets made of whole pairs {i, i + n}: large when the pairs are apart.
  void hold_pairs(int n) {
    Family fam;
    for (uint64_t c = 0; c < (uint64_t(1) << n); c++) fam.insert(c | (c << n));
    hold(fam);
  }
  void hold_random(int nvars, int count, int sets, unsigned seed) {
    std::mt19937 rng(seed);
    for (int k = 0; k < count; k++) {
      Family fam;
      for (int s = 0; s < sets; s++) fam.insert(rng() & ((uint64_t(1) << nvars) - 1));
      hold(fam);
    }
  }
  std::vector<int> zdd_order() {
    return std::vector<int>(dd->invPermZdd, dd->invPermZdd + dd->zddSize);
  }
};

TEST_F(ZddReorderTest, SwappingAPairTwiceRestoresEverything) {
  make(0, 6);
  hold_random(6, 12, 9, 7);
  hold_pairs(3);
  bdpGarbageCollect(dd, 0);
  for (int x = 0; x < 5; x++) {
    std::vector<int> order = zdd_order();
    std::vector<BdpNode*> universe(dd->zddUniverse, dd->zddUniverse + dd->zddSize);
    unsigned keys = dd->zddKeys;
    std::vector<Family> universeSets;
    for (BdpNode* u : universe) universeSets.push_back(family_of(u));
    int swaps = dd->zddTotalNumberSwapping;
    int size = bdpZddSwapInPlace(dd, x, x + 1);
    EXPECT_EQ(size, static_cast<int>(dd->zddKeys));
    EXPECT_EQ(dd->invPermZdd[x], order[x + 1]);
    EXPECT_EQ(dd->invPermZdd[x + 1], order[x]);
    EXPECT_EQ(dd->zddUniverse[x], universe[x]);
    expect_families();
    EXPECT_EQ(bdpZddSwapInPlace(dd, x, x + 1), static_cast<int>(keys));
    EXPECT_EQ(dd->zddTotalNumberSwapping, swaps + 2);
    EXPECT_EQ(zdd_order(), order);
    // The universe below x + 1 may be a new node of the same family.
    for (int l = 0; l < dd->zddSize; l++) {
      EXPECT_EQ(family_of(dd->zddUniverse[l]), universeSets[l]);
      if (l != x + 1) {
        EXPECT_EQ(dd->zddUniverse[l], universe[l]);
      }
    }
    expect_families();
  }
}

// Under the transformation of levels x, y the variable a of x stands for
// a XOR b: a set holding b changes membership of a.
TEST_F(ZddReorderTest, LinearTransformationTogglesAUnderBAndUndoesItself) {
  make(0, 5);
  // A node whose sets with 1 all hold 2 and whose other sets never do,
  // a node above 1 that reaches 2 directly, and random families.
  hold({0b00110, 0b00000});
  hold({0b00101, 0b10000});
  hold({0b00110, 0b00010, 0b00100, 0b01000});
  hold_random(5, 16, 6, 11);
  bdpGarbageCollect(dd, 0);
  for (int x = 0; x < 4; x++) {
    uint64_t a = uint64_t(1) << dd->invPermZdd[x], b = uint64_t(1) << dd->invPermZdd[x + 1];
    unsigned keys = dd->zddKeys;
    std::vector<int> order = zdd_order();
    ASSERT_NE(bdpZddLinearInPlace(dd, x, x + 1), 0);
    EXPECT_EQ(zdd_order(), order);
    for (size_t i = 0; i < zdds.size(); i++) {
      Family expected;
      for (uint64_t s : families[i]) expected.insert((s & b) ? s ^ a : s);
      EXPECT_EQ(family_of(zdds[i]), expected) << "level " << x << " family " << i;
    }
    expect_consistent();
    EXPECT_EQ(bdpZddLinearInPlace(dd, x, x + 1), static_cast<int>(keys));
    expect_families();
  }
}

struct MethodCase {
  BdpReorderMethod method;
  bool keepsFamilies;  // linear sifting changes what the variables stand for
  bool neverGrows;
};

class ZddMethodTest : public ZddReorderTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(ZddMethodTest, KeepsEveryFamilyAndTheTablesConsistent) {
  const MethodCase& c = GetParam();
  make(0, 10);
  hold_pairs(4);
  hold_random(10, 10, 12, 3);
  hold({0b0000000110, 0b0000000000, 0b1000000001});
  std::vector<size_t> sizes;
  for (const Family& f : families) sizes.push_back(f.size());
  unsigned before = dd->zddKeys - dd->zddDead;
  int reorderings = Bdp_ReadReorderings(dd);
  Bdp_SetNextReordering(dd, 0);
  int result = Bdp_zddReduceHeap(dd, c.method, 0);
  EXPECT_GE(result, 1);
  EXPECT_GT(dd->zddTotalNumberSwapping, 0);
  EXPECT_EQ(Bdp_ReadReorderings(dd), reorderings + 1);
  EXPECT_EQ(dd->reordered, 1);
  EXPECT_EQ(dd->zddTree, nullptr);
  EXPECT_EQ(dd->nextReordering, 2 * dd->zddKeys);
  if (c.keepsFamilies) {
    expect_families();
  } else {
    for (size_t i = 0; i < zdds.size(); i++) EXPECT_EQ(family_of(zdds[i]).size(), sizes[i]);
    expect_consistent();
  }
  if (c.neverGrows) {
    EXPECT_LE(dd->zddKeys, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ZddMethodTest,
                         ::testing::Values(MethodCase{BDP_REORDER_SIFT, true, true},
                                           MethodCase{BDP_REORDER_SIFT_CONVERGE, true, true},
                                           MethodCase{BDP_REORDER_RANDOM, true, true},
                                           MethodCase{BDP_REORDER_RANDOM_PIVOT, true, true},
                                           MethodCase{BDP_REORDER_SYMM_SIFT, true, false},
                                           MethodCase{BDP_REORDER_SYMM_SIFT_CONV, true, false},
                                           MethodCase{BDP_REORDER_GROUP_SIFT, true, true},
                                           MethodCase{BDP_REORDER_LINEAR, false, false},
                                           MethodCase{BDP_REORDER_LINEAR_CONVERGE, false, false}));

TEST_F(ZddReorderTest, SiftingBringsThePairsTogether) {
  make(0, 8);
  hold_pairs(4);
  unsigned before = dd->zddKeys;
  ASSERT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT_CONVERGE, 0), 1);
  EXPECT_LT(dd->zddKeys, before);
  expect_families();
}

// Node creation starts automatic ZDD reordering once the node count
// reaches the threshold; a method that reorders nothing moves the threshold
// on instead of retriggering at every creation.
TEST_F(ZddReorderTest, NodeCreationStartsAutomaticReordering) {
  make(0, 8);
  hold_pairs(4);
  Bdp_AutodynEnableZdd(dd, BDP_REORDER_SIFT);
  dd->nextReordering = dd->zddKeys;
  int before = Bdp_ReadReorderings(dd);
  BdpNode* v = dd->zddUniverse[dd->zddSize - 1];
  EXPECT_EQ(bdpUniqueInterZdd(dd, dd->invPermZdd[0], v, dd->falseLeaf), nullptr);
  EXPECT_EQ(Bdp_ReadReorderings(dd), before + 1);
  EXPECT_EQ(dd->reordered, 1);
  EXPECT_GT(dd->nextReordering, dd->zddKeys);
  expect_families();

  Bdp_AutodynEnableZdd(dd, BDP_REORDER_NONE);
  dd->nextReordering = dd->zddKeys;
  v = dd->zddUniverse[dd->zddSize - 1];
  BdpNode* n = bdpUniqueInterZdd(dd, dd->invPermZdd[0], v, dd->falseLeaf);
  ASSERT_NE(n, nullptr);
  EXPECT_GT(dd->nextReordering, dd->zddKeys - 1);
  Bdp_Ref(n);
  Bdp_RecursiveDerefZdd(dd, n);
  Bdp_AutodynDisableZdd(dd);
}

TEST_F(ZddReorderTest, FixedGroupsStayTogetherInOrder) {
  make(0, 8);
  hold_pairs(4);
  hold_random(8, 6, 10, 5);
  ASSERT_NE(Bdp_MakeZddTreeNode(dd, 2, 3, GTR_FIXED), nullptr);
  for (BdpReorderMethod m :
       {BDP_REORDER_SIFT, BDP_REORDER_GROUP_SIFT, BDP_REORDER_SYMM_SIFT, BDP_REORDER_RANDOM}) {
    ASSERT_GE(Bdp_zddReduceHeap(dd, m, 0), 1);
    EXPECT_EQ(dd->permZdd[3], dd->permZdd[2] + 1);
    EXPECT_EQ(dd->permZdd[4], dd->permZdd[2] + 2);
    GtrNode* group = dd->zddTree->child;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->low, static_cast<unsigned>(dd->permZdd[2]));
    expect_families();
  }
}

// As the BDD tree's root: whichever variable sifting puts on top, the
// root starts at the top level and a group can be made there.
TEST_F(ZddReorderTest, TheRootHoldsTheWholeOrderWhateverSiftingPutsOnTop) {
  make(0, 8);
  hold_random(8, 6, 10, 5);
  GtrNode* pair = Bdp_MakeZddTreeNode(dd, 6, 2, GTR_DEFAULT);
  ASSERT_NE(pair, nullptr);
  const unsigned top = dd->zddTree->index;
  ASSERT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  ASSERT_NE(dd->permZdd[top], 0) << "the case needs the top to move";
  EXPECT_EQ(dd->zddTree->low, 0u);
  EXPECT_EQ(dd->zddTree->index, static_cast<unsigned>(dd->invPermZdd[0]));
  ASSERT_NE(Gtr_DissolveGroup(pair), nullptr);
  GtrNode* first = Bdp_MakeZddTreeNode(dd, static_cast<unsigned>(dd->invPermZdd[0]), 2, GTR_FIXED);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->low, 0u);
  expect_families();
}

TEST_F(ZddReorderTest, TreeNodesMayNameVariablesNotYetCreated) {
  make(0, 4);
  GtrNode* group = Bdp_MakeZddTreeNode(dd, 6, 2, GTR_DEFAULT);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->low, 6u);
  EXPECT_EQ(group->index, 6u);
  EXPECT_EQ(dd->zddTree->size, 8u);
  // The group does not exist yet: reordering skips it.
  hold_random(4, 4, 5, 9);
  EXPECT_GE(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  expect_families();
  EXPECT_EQ(Bdp_MakeZddTreeNode(dd, 0, 0x7fffffffu, GTR_DEFAULT), nullptr);
}

TEST_F(ZddReorderTest, SymmetryCheckAndProfile) {
  make(0, 4);
  // Symmetric in 1 and 2.
  hold({0b0010, 0b0100, 0b0011, 0b0101});
  bdpGarbageCollect(dd, 0);
  EXPECT_EQ(bdpZddSymmCheck(dd, 1, 2), 1);
  // Sets with 0 but without 1 skip level 1 from level 0.
  EXPECT_EQ(bdpZddSymmCheck(dd, 0, 1), 0);
  hold({0b0010});
  bdpGarbageCollect(dd, 0);
  EXPECT_EQ(bdpZddSymmCheck(dd, 1, 2), 0);

  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  Bdp_SetStdout(dd, out);
  for (int i = 0; i < 4; i++) dd->zddSubtables[i].groupNext = static_cast<unsigned>(i);
  Bdp_zddSymmProfile(dd, 0, 4);
  dd->zddSubtables[1].groupNext = 2;
  dd->zddSubtables[2].groupNext = 1;
  Bdp_zddSymmProfile(dd, 0, 4);
  // The last level of the range is not looked at; a range may start
  // inside a group.
  Bdp_zddSymmProfile(dd, 0, 1);
  Bdp_zddSymmProfile(dd, 2, 4);
  Bdp_SetStdout(dd, stdout);
  rewind(out);
  std::string text;
  for (int ch; (ch = fgetc(out)) != EOF;) text += static_cast<char>(ch);
  fclose(out);
  EXPECT_EQ(text,
            "Total Symmetric = 0\nTotal Groups = 0\n"
            "Group:  1  2\nTotal Symmetric = 2\nTotal Groups = 1\n"
            "Total Symmetric = 0\nTotal Groups = 0\n"
            "Group:  2  1\nTotal Symmetric = 2\nTotal Groups = 1\n");
}

TEST_F(ZddReorderTest, SymmetricSiftingGroupsSymmetricVariables) {
  make(0, 5);
  // Symmetric in 0 and 3 (apart), not in the others.
  hold({0b00001, 0b01000, 0b10001, 0b11000, 0b00110});
  int result = bdpZddSymmSifting(dd, 0, 4);
  ASSERT_GE(result, 3);
  int l0 = dd->permZdd[0], l3 = dd->permZdd[3];
  EXPECT_EQ(std::abs(l0 - l3), 1);
  int top = std::min(l0, l3);
  EXPECT_EQ(dd->zddSubtables[top].groupNext, static_cast<unsigned>(top + 1));
  int grouped = 0;
  for (int i = 0; i < 5; i++) grouped += dd->zddSubtables[i].groupNext != static_cast<unsigned>(i);
  EXPECT_EQ(result, 1 + grouped);
  expect_families();
}

TEST_F(ZddReorderTest, AlignsToTheBddOrder) {
  make(3, 6);
  hold_random(6, 8, 10, 13);
  BdpNode* f = keep(from_truth(dd, 0x96, 3));
  int bad[] = {2, 0, 1};
  ASSERT_EQ(Bdp_ShuffleHeap(dd, bad), 1);
  ASSERT_EQ(bdpZddAlignToBdd(dd), 1);
  auto aligned = [&] {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 2; j++) EXPECT_EQ(dd->invPermZdd[2 * i + j], 2 * dd->invPerm[i] + j);
  };
  aligned();
  expect_families();
  // After a BDD reordering, with realignment on.
  Bdp_zddRealignEnable(dd);
  int worse[] = {1, 2, 0};
  ASSERT_EQ(Bdp_ShuffleHeap(dd, worse), 1);
  ASSERT_GE(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  aligned();
  expect_families();
  EXPECT_EQ(truth(dd, f, 3), 0x96u);
  release_all();
}

TEST_F(ZddReorderTest, AlignmentGathersBlocksThatAZddReorderingSplit) {
  make(2, 6);
  hold_random(6, 6, 10, 21);
  int worse[] = {1, 0};
  ASSERT_EQ(Bdp_ShuffleHeap(dd, worse), 1);
  // Blocks {0, 1, 2} and {3, 4, 5}, interleaved.
  int order[] = {3, 0, 4, 1, 5, 2};
  for (int level = 0; level < 6; level++)
    for (int l = dd->permZdd[order[level]]; l > level; l--)
      ASSERT_NE(bdpZddSwapInPlace(dd, l - 1, l), 0);
  ASSERT_EQ(bdpZddAlignToBdd(dd), 1);
  EXPECT_EQ(zdd_order(), (std::vector<int>{3, 4, 5, 0, 1, 2}));
  expect_families();
}

TEST_F(ZddReorderTest, AlignmentNeedsAMultipleOfTheBddVariables) {
  make(3, 7);
  EXPECT_EQ(bdpZddAlignToBdd(dd), 0);
  Bdp_zddRealignEnable(dd);
  EXPECT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_SIFT, 0), 0);
  make(0, 2);
  EXPECT_EQ(bdpZddAlignToBdd(dd), 0);
  make(2, 0);
  EXPECT_EQ(bdpZddAlignToBdd(dd), 1);
}

TEST_F(ZddReorderTest, BddOrderFollowsTheZddOrderWhenAsked) {
  make(3, 6);
  for (unsigned i = 0; i < 3; i++) ASSERT_NE(Bdp_MakeZddTreeNode(dd, 2 * i, 2, GTR_FIXED), nullptr);
  // Blocks 0 and 2 paired: they should come together.
  Family fam;
  for (uint64_t c = 0; c < 4; c++) fam.insert(c | (c << 4));
  hold(fam);
  BdpNode* f = keep(from_truth(dd, 0x6c, 3));
  Bdp_bddRealignEnable(dd);
  ASSERT_GE(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(dd->invPermZdd[2 * i] % 2, 0);
    EXPECT_EQ(dd->invPermZdd[2 * i + 1], dd->invPermZdd[2 * i] + 1);
    EXPECT_EQ(dd->invPerm[i], dd->invPermZdd[2 * i] / 2);
  }
  EXPECT_EQ(truth(dd, f, 3), 0x6cu);
  expect_families();
  release_all();
}

// Without groups a ZDD reordering may split the blocks of M ZDD variables
// that stand for one BDD variable; the BDD order then follows each block's
// topmost ZDD level, naming every BDD variable once.
TEST_F(ZddReorderTest, BddAlignmentAfterSplitBlocksIsAPermutation) {
  make(3, 6);
  hold_random(6, 10, 8, 23);
  BdpNode* f = keep(from_truth(dd, 0x6c, 3));
  // Split the blocks: swap ZDD levels 1 and 2 (variables 1 and 2 belong
  // to different BDD variables).
  ASSERT_NE(bdpZddSwapInPlace(dd, 1, 2), 0);
  ASSERT_NE(bdpZddSwapInPlace(dd, 3, 4), 0);
  ASSERT_EQ(bdpBddAlignToZdd(dd), 1);
  auto top = [&](int b) { return std::min(dd->permZdd[2 * b], dd->permZdd[2 * b + 1]); };
  std::set<int> seen;
  for (int l = 0; l < 3; l++) seen.insert(dd->invPerm[l]);
  EXPECT_EQ(seen.size(), 3u);
  for (int l = 0; l + 1 < 3; l++) EXPECT_LT(top(dd->invPerm[l]), top(dd->invPerm[l + 1]));
  EXPECT_EQ(truth(dd, f, 3), 0x6cu);
  expect_families();
  release_all();
}

int zdd_reorder_refuse(BdpManager*, const char* text, void*) {
  return std::string(text) == "ZDD" ? 0 : 1;
}

TEST_F(ZddReorderTest, CasesThatChangeNothingOrFail) {
  make(2, 0);
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 1), 1);
  EXPECT_EQ(Bdp_ReadReorderings(dd), 0);
  make(0, 6);
  hold_random(6, 6, 8, 17);
  std::vector<int> order = zdd_order();
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 1 << 20), 1);
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_NONE, 0), 1);
  dd->autoMethodZdd = BDP_REORDER_NONE;
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SAME, 0), 1);
  EXPECT_EQ(Bdp_ReadReorderings(dd), 0);
  // Methods that have no ZDD form fail.
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_WINDOW2, 0), 0);
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_EXACT, 0), 0);
  EXPECT_EQ(zdd_order(), order);
  // A range of one level has nothing to move.
  EXPECT_EQ(bdpZddSifting(dd, 2, 2), 1);
  EXPECT_EQ(zdd_order(), order);
  // No swap allowed: nothing moves.
  Bdp_SetSiftMaxSwap(dd, 0);
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(zdd_order(), order);
  Bdp_SetSiftMaxSwap(dd, 2000000);
  int reorderings = Bdp_ReadReorderings(dd);
  ASSERT_EQ(Bdp_AddHook(dd, zdd_reorder_refuse, BDP_PRE_REORDERING_HOOK), 1);
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 0);
  EXPECT_EQ(Bdp_ReadReorderings(dd), reorderings + 1);
  EXPECT_EQ(zdd_order(), order);
  expect_families();
}

int refuse_all(BdpManager*, const char*, void*) {
  return 0;
}

// The level operations need a table without dead nodes: when the
// collection is refused, the reordering gives up rather than corrupt it.
TEST_F(ZddReorderTest, RefusedCollectionStopsTheReordering) {
  make(2, 6);
  hold_pairs(3);
  BdpNode* gone = build({0b000011, 0b110000}, 0);
  Bdp_Ref(gone);
  Bdp_RecursiveDerefZdd(dd, gone);
  ASSERT_GT(dd->zddDead, 0u);
  std::vector<int> order = zdd_order();
  ASSERT_EQ(Bdp_AddHook(dd, refuse_all, BDP_PRE_GC_HOOK), 1);
  EXPECT_EQ(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 0);
  EXPECT_EQ(bdpZddAlignToBdd(dd), 0);
  EXPECT_EQ(zdd_order(), order);
  ASSERT_EQ(Bdp_RemoveHook(dd, refuse_all, BDP_PRE_GC_HOOK), 1);
  EXPECT_GE(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  expect_families();
}

TEST_F(ZddReorderTest, ReorderingShrinksSparseLevels) {
  make(0, 12);
  // Over a thousand nodes of variable 0 make its table grow; once they are
  // gone, the reordering halves it.
  for (uint64_t k = 0; k < 1100; k++) hold({1 | (k << 1)});
  unsigned grown = dd->zddSubtables[dd->permZdd[0]].slots;
  ASSERT_GT(grown, dd->initSlots);
  for (BdpNode* f : zdds) Bdp_RecursiveDerefZdd(dd, f);
  zdds.clear();
  families.clear();
  ASSERT_GE(Bdp_zddReduceHeap(dd, BDP_REORDER_SIFT, 0), 1);
  EXPECT_EQ(dd->zddSubtables[dd->permZdd[0]].slots, grown / 2);
  expect_consistent();
}

// Methods in turn on random families, with and without a group, then
// random transformations and swaps checked set by set.
TEST_F(ZddReorderTest, RandomFamiliesSurviveEveryMethodInTurn) {
  const BdpReorderMethod methods[] = {BDP_REORDER_SIFT,           BDP_REORDER_RANDOM,
                                      BDP_REORDER_RANDOM_PIVOT,   BDP_REORDER_SYMM_SIFT,
                                      BDP_REORDER_SYMM_SIFT_CONV, BDP_REORDER_GROUP_SIFT};
  for (unsigned seed = 0; seed < 6; seed++) {
    make(0, 9);
    zdds.clear();
    families.clear();
    hold_random(9, 6, 3 + 4 * static_cast<int>(seed), seed);
    hold_pairs(4);
    if (seed % 2 == 0) Bdp_MakeZddTreeNode(dd, seed, 3, seed % 4 ? GTR_FIXED : GTR_DEFAULT);
    for (BdpReorderMethod m : methods) {
      ASSERT_GE(Bdp_zddReduceHeap(dd, m, 0), 1) << m;
      expect_families();
    }
    bdpGarbageCollect(dd, 0);
    std::mt19937 rng(seed);
    for (int k = 0; k < 12; k++) {
      int x = static_cast<int>(rng() % 8);
      uint64_t a = uint64_t(1) << dd->invPermZdd[x], b = uint64_t(1) << dd->invPermZdd[x + 1];
      ASSERT_NE(bdpZddLinearInPlace(dd, x, x + 1), 0);
      for (Family& fam : families) {
        Family image;
        for (uint64_t s : fam) image.insert((s & b) ? s ^ a : s);
        fam = image;
      }
      if (k % 3 == 0) {
        ASSERT_NE(bdpZddSwapInPlace(dd, x, x + 1), 0);
      }
      expect_families();
    }
    for (BdpNode* f : zdds) Bdp_RecursiveDerefZdd(dd, f);
    zdds.clear();
    families.clear();
    EXPECT_EQ(Bdp_CheckZeroRef(dd), 0);
  }
}

}  // namespace
