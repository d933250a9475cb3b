#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bdp_fixture.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr int NV = 8;

class LinearTest : public BdpTest {
 protected:
  // Diagrams checked after the transformations, with their tables over the
  // variables as they were before any transformation.
  std::vector<BdpNode*> fs;
  std::vector<bool> isAdd;
  std::vector<std::vector<bool>> tables;

  void SetUp() override { make_manager(NV); }
  void TearDown() override {
    drop_matrix();
    BdpTest::TearDown();
  }
  void remake(unsigned nvars) {
    drop_matrix();
    make_manager(nvars);
  }
  // The manager's quit releases the matrix with the rest.
  void drop_matrix() {}

  bool value_at(size_t k, uint64_t a) {
    if (!isAdd[k]) return bdd_eval(dd, fs[k], a);
    return add_leaf_at(fs[k], a) == dd->trueLeaf;
  }
  void track(BdpNode* f, bool add = false) {
    keep(f);
    fs.push_back(f);
    isAdd.push_back(add);
    std::vector<bool> t(1u << NV);
    for (uint64_t a = 0; a < t.size(); a++) t[a] = value_at(fs.size() - 1, a);
    tables.push_back(t);
  }
  // Every projection, its ADD, and each given BDD with its ADD.
  void track_all(const std::vector<BdpNode*>& bdds) {
    for (int i = 0; i < NV; i++) track(var(i));
    for (BdpNode* f : bdds) {
      track(f);
      track(Bdp_BddToAdd(dd, f), true);
    }
    track(Bdp_BddToAdd(dd, var(0)), true);
  }

  // Word comparison x == y with x on indices 0..3 and y on 4..7: large in
  // the initial order; each x_i XNOR y_i is a single variable once
  // transformed.
  BdpNode* equal_words() {
    BdpNode* f = keep(T());
    for (int i = 0; i < NV / 2; i++)
      f = keep(Bdp_bddAnd(dd, f, keep(Bdp_bddXnor(dd, var(i), var(i + NV / 2)))));
    return f;
  }
  std::vector<BdpNode*> random_functions(int count, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::vector<BdpNode*> out;
    for (int k = 0; k < count; k++) {
      BdpNode* f = keep(F());
      for (int i = 0; i < 3; i++) {
        int a = static_cast<int>(rng() % NV), b = static_cast<int>(rng() % NV);
        BdpNode* lit = Bdp_bddXor(dd, var(a), (rng() & 1) ? var(b) : Bdp_Not(var(b)));
        f = keep(Bdp_bddOr(dd, f, keep(Bdp_bddAnd(dd, keep(lit), var((a + 3) % NV)))));
      }
      out.push_back(f);
    }
    return out;
  }

  // The meaning of the current variables: new = M old + c over GF(2),
  // with M read back row by row and c the one constant vector that makes
  // every tracked diagram agree with its table; false when none does.
  bool functions_kept_under_matrix() {
    std::vector<uint64_t> rows(NV, 0);
    for (int i = 0; i < NV; i++)
      for (int j = 0; j < NV; j++)
        if (Bdp_ReadLinear(dd, i, j)) rows[i] |= uint64_t(1) << j;
    auto image = [&](uint64_t old, uint64_t c) {
      uint64_t n = c;
      for (int i = 0; i < NV; i++) n ^= uint64_t(__builtin_parityll(rows[i] & old)) << i;
      return n;
    };
    for (uint64_t c = 0; c < (uint64_t(1) << NV); c++) {
      bool all = true;
      for (size_t k = 0; k < fs.size() && all; k++)
        for (uint64_t o = 0; o < (uint64_t(1) << NV) && all; o++)
          all = value_at(k, image(o, c)) == tables[k][o];
      if (all) return true;
    }
    return false;
  }

  bool matrix_is_identity() {
    for (int i = 0; i < NV; i++)
      for (int j = 0; j < NV; j++)
        if (Bdp_ReadLinear(dd, i, j) != (i == j)) return false;
    return true;
  }

  // As a reordering prepares the manager for its steps.
  void prepare() {
    bdpCacheFlush(dd);
    (void)bdpGarbageCollect(dd, 0);
    dd->isolated = bdpCountIsolated(dd);
    ASSERT_EQ(bdpInitInteract(dd), 1);
  }
  void finish() {
    MMfree(dd->interact);
    dd->interact = nullptr;
  }
  int live() { return static_cast<int>(dd->keys) - dd->isolated; }

  // After everything is released and collected, every node left is held
  // by its parents alone, plus the manager's own reference of the
  // projections and the constants: transformations leak no reference.
  // (Bdp_CheckZeroRef expects every projection in its plain form, at its
  // own index.)
  int leaked_references() {
    release_all();
    (void)bdpGarbageCollect(dd, 1);
    std::map<BdpNode*, unsigned> parents;
    std::vector<BdpNode*> live;
    for (int l = 0; l < dd->size; l++) {
      BdpSubtable* sub = &dd->subtables[l];
      for (unsigned j = 0; j < sub->slots; j++)
        for (BdpNode* n = sub->buckets[j]; n != &dd->sentinel; n = n->next) {
          if (n->ref == 0) continue;
          live.push_back(n);
          parents[n->thenChild]++;
          parents[bdpRegular(n->elseChild)]++;
        }
    }
    for (BdpNode* c : {dd->trueLeaf, dd->falseLeaf, dd->one, dd->zero}) live.push_back(c);
    // A transformed projection may sit at another variable's level.
    for (int i = 0; i < dd->size; i++) parents[dd->vars[i]]++;
    int bad = 0;
    for (BdpNode* n : live) bad += n->ref != parents[n] + (n->index == BDP_CONST_INDEX ? 1u : 0u);
    return bad;
  }
};

// Runs fn with the manager's output going to a temporary file; returns
// what it printed.
template <typename Fn>
std::string captured_out(BdpManager* dd, Fn fn) {
  FILE* tmp = tmpfile();
  FILE* saved = dd->out;
  dd->out = tmp;
  fn();
  dd->out = saved;
  std::string s;
  rewind(tmp);
  for (int ch; (ch = fgetc(tmp)) != EOF;) s += static_cast<char>(ch);
  fclose(tmp);
  return s;
}

TEST_F(LinearTest, FreshMatrixIsTheIdentityWithWholeWordRows) {
  remake(70);
  uint64_t memory = dd->memoryInUse;
  ASSERT_EQ(bdpInitLinear(dd), 1);
  EXPECT_EQ(dd->linearSize, 70);
  EXPECT_EQ(dd->memoryInUse - memory, 70u * 2 * sizeof(uint64_t));
  // Two words per row; rows 31, 40 and 63 hold their own bit only.
  for (int row : {31, 40, 63, 64, 69}) {
    EXPECT_EQ(dd->linear[2 * row + row / 64], uint64_t(1) << (row % 64)) << row;
    EXPECT_EQ(dd->linear[2 * row + 1 - row / 64], 0u) << row;
  }
  for (int i = 0; i < 70; i++)
    for (int j = 0; j < 70; j++) ASSERT_EQ(Bdp_ReadLinear(dd, i, j), i == j) << i << " " << j;

  // Widening keeps the rows, adds identity rows for the new variables.
  dd->linear[2 * 5] |= uint64_t(1) << 6;
  ASSERT_NE(Bdp_bddIthVar(dd, 129), nullptr);
  ASSERT_EQ(dd->size, 130);
  memory = dd->memoryInUse;
  ASSERT_EQ(bdpResizeLinear(dd), 1);
  EXPECT_EQ(dd->linearSize, 130);
  EXPECT_EQ(dd->memoryInUse - memory, (130u * 3 - 70u * 2) * sizeof(uint64_t));
  EXPECT_EQ(Bdp_ReadLinear(dd, 5, 6), 1);
  for (int i : {0, 5, 69, 70, 128, 129}) {
    EXPECT_EQ(Bdp_ReadLinear(dd, i, i), 1) << i;
    int ones = 0;
    for (int j = 0; j < 130; j++) ones += Bdp_ReadLinear(dd, i, j);
    EXPECT_EQ(ones, i == 5 ? 2 : 1) << i;
  }
}

TEST_F(LinearTest, ReadingOutsideTheMatrix) {
  // No matrix yet: every variable is itself.
  EXPECT_EQ(Bdp_ReadLinear(dd, 3, 3), 1);
  EXPECT_EQ(Bdp_ReadLinear(dd, 3, 4), 0);
  ASSERT_EQ(bdpInitLinear(dd), 1);
  ASSERT_NE(Bdp_bddIthVar(dd, NV), nullptr);
  // A variable created after the matrix, not yet covered by it.
  EXPECT_EQ(Bdp_ReadLinear(dd, NV, NV), 1);
  EXPECT_EQ(Bdp_ReadLinear(dd, 0, NV), 0);
  EXPECT_EQ(Bdp_ReadLinear(dd, -1, -1), 0);
  EXPECT_EQ(Bdp_ReadLinear(dd, NV + 5, NV + 5), 0);
}

TEST_F(LinearTest, PrintingTheMatrix) {
  // Without a matrix nothing is printed.
  EXPECT_EQ(captured_out(dd, [&] { EXPECT_EQ(Bdp_PrintLinear(dd), 1); }), "");
  remake(70);
  ASSERT_EQ(bdpInitLinear(dd), 1);
  std::string s = captured_out(dd, [&] { EXPECT_EQ(Bdp_PrintLinear(dd), 1); });
  ASSERT_EQ(s.size(), 70u * 129);
  for (int i = 0; i < 70; i++) {
    std::string row = s.substr(static_cast<size_t>(i) * 129, 129);
    std::string want(128, '0');
    want[i] = '1';
    EXPECT_EQ(row, want + "\n") << i;
  }
  // A write that prints nothing fails.
  FILE* ro = fopen("/dev/null", "r");
  ASSERT_NE(ro, nullptr);
  FILE* saved = dd->out;
  dd->out = ro;
  EXPECT_EQ(Bdp_PrintLinear(dd), 0);
  dd->out = saved;
  fclose(ro);
}

TEST_F(LinearTest, UpdatingTheInteractionsOfATransformedVariable) {
  prepare();
  // Only projections: nothing interacts.
  for (int i = 0; i < NV; i++)
    for (int j = 0; j < NV; j++) ASSERT_FALSE(bdpTestInteract(dd, i, j));
  bdpSetInteract(dd, 0, 3);
  bdpSetInteract(dd, 1, 3);
  bdpSetInteract(dd, 3, 4);
  bdpSetInteract(dd, 2, 5);
  bdpUpdateInteractionMatrix(dd, 0, 3);
  std::vector<std::pair<int, int>> want = {{0, 1}, {0, 3}, {0, 4}, {1, 3}, {2, 5}, {3, 4}};
  for (int i = 0; i < NV; i++)
    for (int j = i + 1; j < NV; j++) {
      bool expected = std::find(want.begin(), want.end(), std::make_pair(i, j)) != want.end();
      EXPECT_EQ(bdpTestInteract(dd, i, j), expected) << i << " " << j;
    }
  finish();
}

TEST_F(LinearTest, TransformingIndependentLevelsChangesNothing) {
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), var(1)));
  (void)f;
  prepare();
  ASSERT_EQ(bdpInitLinear(dd), 1);
  std::vector<uint64_t> matrix(dd->linear, dd->linear + NV);
  unsigned keys = dd->keys;
  BdpNode* v5 = dd->vars[5];
  BdpNode* then5 = v5->thenChild;
  EXPECT_EQ(bdpLinearInPlace(dd, 5, 6), live());
  EXPECT_EQ(dd->keys, keys);
  EXPECT_EQ(v5->thenChild, then5);
  EXPECT_EQ(std::vector<uint64_t>(dd->linear, dd->linear + NV), matrix);
  finish();
  EXPECT_EQ(leaked_references(), 0);
}

// Every adjacent pair: once transformed, the diagrams are the old
// functions with x read as x XNOR y; transformed again, everything is as
// before, down to the reference counts.
TEST_F(LinearTest, TransformingTwiceRestoresEverything) {
  track_all(random_functions(6, 7));
  track(equal_words());
  prepare();
  ASSERT_EQ(bdpInitLinear(dd), 1);
  // Some pair in a shuffled order, so that levels and indices differ.
  std::vector<int> order = {3, 0, 6, 1, 7, 4, 2, 5};
  finish();
  ASSERT_EQ(Bdp_ShuffleHeap(dd, order.data()), 1);
  prepare();
  for (int x = 0; x + 1 < NV; x++) {
    int xi = dd->invPerm[x], yi = dd->invPerm[x + 1];
    ASSERT_TRUE(bdpTestInteract(dd, xi, yi)) << x;
    int before = live();
    std::vector<uint64_t> matrix(dd->linear, dd->linear + NV);
    int once = bdpLinearInPlace(dd, x, x + 1);
    ASSERT_GT(once, 0);
    EXPECT_EQ(once, live());
    EXPECT_EQ(dd->isolated, bdpCountIsolated(dd));
    EXPECT_EQ(Bdp_DebugCheck(dd), 0);
    EXPECT_EQ(Bdp_CheckKeys(dd), 0);
    EXPECT_EQ(Bdp_ReadLinear(dd, xi, xi), 1);
    EXPECT_EQ(Bdp_ReadLinear(dd, xi, yi), 1);
    for (size_t k = 0; k < fs.size(); k++)
      for (uint64_t o = 0; o < (uint64_t(1) << NV); o++) {
        uint64_t xnor = ~((o >> xi) ^ (o >> yi)) & 1;
        uint64_t n = (o & ~(uint64_t(1) << xi)) | (xnor << xi);
        ASSERT_EQ(value_at(k, n), tables[k][o]) << "pair " << x << " function " << k;
      }
    EXPECT_EQ(bdpLinearInPlace(dd, x, x + 1), before);
    EXPECT_EQ(std::vector<uint64_t>(dd->linear, dd->linear + NV), matrix);
    for (size_t k = 0; k < fs.size(); k++)
      for (uint64_t o = 0; o < (uint64_t(1) << NV); o++)
        ASSERT_EQ(value_at(k, o), tables[k][o]) << "pair " << x << " function " << k;
  }
  finish();
  EXPECT_TRUE(matrix_is_identity());
  expect_clean();
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
}

class LinearSiftTest : public LinearTest, public ::testing::WithParamInterface<BdpReorderMethod> {};

TEST_P(LinearSiftTest, KeepsEveryFunctionUnderTheMatrix) {
  BdpNode* eq = equal_words();
  std::vector<BdpNode*> bdds = random_functions(4, 11);
  bdds.push_back(eq);
  track_all(bdds);
  (void)bdpGarbageCollect(dd, 1);
  dd->isolated = bdpCountIsolated(dd);
  int before = live();
  int eqBefore = Bdp_DagSize(eq);
  std::string out;
  out = captured_out(dd, [&] { ASSERT_EQ(Bdp_ReduceHeap(dd, GetParam(), 0), 1); });
  // Every transformation undone in place restored its size.
  EXPECT_EQ(out, "");
  EXPECT_EQ(dd->interact, nullptr);
  EXPECT_EQ(dd->linearSize, NV);
  EXPECT_LE(live(), before);
  EXPECT_LT(Bdp_DagSize(eq), eqBefore);
  EXPECT_FALSE(matrix_is_identity());
  EXPECT_TRUE(functions_kept_under_matrix());
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  EXPECT_EQ(leaked_references(), 0);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, LinearSiftTest,
                         ::testing::Values(BDP_REORDER_LINEAR, BDP_REORDER_LINEAR_CONVERGE));

TEST_F(LinearTest, SiftingStaysInsideItsRange) {
  track_all(random_functions(6, 3));
  track(equal_words());
  prepare();
  std::vector<int> perm(dd->perm, dd->perm + NV);
  ASSERT_EQ(bdpLinearAndSifting(dd, 2, 5), 1);
  for (int l : {0, 1, 6, 7}) {
    EXPECT_EQ(dd->invPerm[l], l);
    for (int j = 0; j < NV; j++) EXPECT_EQ(Bdp_ReadLinear(dd, l, j), l == j);
  }
  EXPECT_TRUE(functions_kept_under_matrix());
  // One level, or no variable to sift: nothing moves.
  std::vector<int> now(dd->perm, dd->perm + NV);
  std::vector<uint64_t> matrix(dd->linear, dd->linear + NV);
  ASSERT_EQ(bdpLinearAndSifting(dd, 4, 4), 1);
  dd->siftMaxVar = 0;
  ASSERT_EQ(bdpLinearAndSifting(dd, 0, NV - 1), 1);
  EXPECT_EQ(std::vector<int>(dd->perm, dd->perm + NV), now);
  EXPECT_EQ(std::vector<uint64_t>(dd->linear, dd->linear + NV), matrix);
  finish();
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(leaked_references(), 0);
}

// Linear sifting in a manager that gained variables since the last one
// widens the matrix first, and the new variables take part.
TEST_F(LinearTest, LaterSiftingWidensTheMatrix) {
  track_all({equal_words()});
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_LINEAR, 0), 1);
  EXPECT_EQ(dd->linearSize, NV);
  ASSERT_NE(Bdp_bddIthVar(dd, NV + 3), nullptr);
  // Equal two-bit words over the new variables.
  keep(Bdp_bddAnd(dd, keep(Bdp_bddXnor(dd, var(NV), var(NV + 2))),
                  keep(Bdp_bddXnor(dd, var(NV + 1), var(NV + 3)))));
  ASSERT_EQ(Bdp_ReduceHeap(dd, BDP_REORDER_LINEAR, 0), 1);
  EXPECT_EQ(dd->linearSize, NV + 4);
  int combined = 0;
  for (int i = NV; i < NV + 4; i++)
    for (int j = 0; j < NV + 4; j++) combined += i != j && Bdp_ReadLinear(dd, i, j);
  EXPECT_GT(combined, 0);
  EXPECT_TRUE(functions_kept_under_matrix());
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(leaked_references(), 0);
}

}  // namespace
