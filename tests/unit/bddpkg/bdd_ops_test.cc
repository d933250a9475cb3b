/*
 * Checks the package's BDD operations against truth tables held in one machine word. random_bdd
 * yields a diagram together with its table, the expected table is worked out by bit arithmetic or
 * by a loop over all assignments, and truth reads the result back for comparison. Other tests
 * compare node pointers, reference counts and the manager's counters, or provoke error codes. The
 * last one builds and releases thousands of diagrams and checks that the manager returns to its
 * starting size.
 */
#include <gtest/gtest.h>

#include <random>

#include "bdp_fixture.h"

namespace {

// Six variables have 2^6 = 64 assignments, just what a uint64_t holds. A larger N would overflow
// the tables and the shifts by an assignment number.
constexpr int N = 6;

class BddAlgebraTest : public BdpTest {
 protected:
  // The seed is fixed and each test gets a fresh fixture, so a failing round comes back on the
  // next run.
  std::mt19937_64 rng{12345};
  void SetUp() override { make_manager(N); }
  uint64_t random_table() { return rng() & table_mask(N); }
  BdpNode* random_bdd(uint64_t* t) {
    *t = random_table();
    return keep(from_truth(dd, *t, N));
  }
  // Quantifies variables of mask out of a truth table.
  static uint64_t exists(uint64_t t, unsigned mask) {
    for (int v = 0; v < N; v++) {
      if (!((mask >> v) & 1)) continue;
      uint64_t r = 0;
      for (uint64_t a = 0; a < (1u << N); a++) {
        // b is a with variable v flipped, and the result holds on a if t holds on either. With t =
        // 0b10, true only where x0 alone is set, removing x0 gives 0b11: assignments 0 and 1 each
        // see the other.
        uint64_t b = a ^ (uint64_t(1) << v);
        if (((t >> a) & 1) || ((t >> b) & 1)) r |= uint64_t(1) << a;
      }
      t = r;
    }
    return t;
  }
  // Mask 0b101 gives x0 and x2. Mask 0 passes an empty list, and quantifying over that cube has to
  // leave a function unchanged.
  BdpNode* positive_cube(unsigned mask) {
    std::vector<int> idx;
    for (int v = 0; v < N; v++)
      if ((mask >> v) & 1) idx.push_back(v);
    return keep(Bdp_IndicesToCube(dd, idx.data(), static_cast<int>(idx.size())));
  }
};

TEST_F(BddAlgebraTest, ConnectivesMatchTruthTables) {
  for (int round = 0; round < 60; round++) {
    uint64_t tf, tg, th;
    BdpNode* f = random_bdd(&tf);
    BdpNode* g = random_bdd(&tg);
    BdpNode* h = random_bdd(&th);
    uint64_t m = table_mask(N);
    EXPECT_EQ(truth(dd, f, N), tf);
    EXPECT_EQ(truth(dd, keep(Bdp_bddAnd(dd, f, g)), N), tf & tg);
    EXPECT_EQ(truth(dd, keep(Bdp_bddOr(dd, f, g)), N), tf | tg);
    EXPECT_EQ(truth(dd, keep(Bdp_bddXor(dd, f, g)), N), tf ^ tg);
    EXPECT_EQ(truth(dd, keep(Bdp_bddXnor(dd, f, g)), N), ~(tf ^ tg) & m);
    EXPECT_EQ(truth(dd, keep(Bdp_bddNand(dd, f, g)), N), ~(tf & tg) & m);
    EXPECT_EQ(truth(dd, keep(Bdp_bddNor(dd, f, g)), N), ~(tf | tg) & m);
    EXPECT_EQ(truth(dd, keep(Bdp_bddIte(dd, f, g, h)), N), (tf & tg) | (~tf & th & m));
    // f is below g when no assignment makes f true and g false.
    EXPECT_EQ(Bdp_bddLeq(dd, f, g), (tf & ~tg) == 0);
    BdpNode* fg = keep(Bdp_bddAnd(dd, f, g));
    EXPECT_EQ(Bdp_bddLeq(dd, fg, f), 1);
    // Canonicity: the same function is the same reference.
    EXPECT_EQ(Bdp_bddAnd(dd, g, f), fg);
    EXPECT_EQ(keep(from_truth(dd, tf & tg, N)), fg);
  }
  expect_clean();
}

// A conjunction, if-then-else or relational product that gives back an
// operand takes that operand's node as it is: no node is made, found or
// revived, and every count is as before.
TEST_F(BddAlgebraTest, OperationsGivingAnOperandBackLeaveCountsAlone) {
  // Neither variable occurs in the operands, so quantifying over this cube cannot change the
  // product.
  BdpNode* cube = keep(Bdp_bddAnd(dd, var(N), var(N + 1)));  // below every operand
  for (int round = 0; round < 40; round++) {
    uint64_t tf, th;
    BdpNode* f = random_bdd(&tf);
    BdpNode* h = random_bdd(&th);
    BdpNode* g = keep(Bdp_bddOr(dd, f, h));
    // In both turns a implies b, so their conjunction is a: f implies f or h, and by
    // contraposition not (f or h) implies not f. The second turn covers complemented references.
    for (BdpNode* a : {f, Bdp_Not(g)}) {
      BdpNode* b = a == f ? g : Bdp_Not(f);
      // Counts belong to the node, not to the reference, so the complement mark is stripped before
      // reading them.
      uint32_t refA = Bdp_Regular(a)->ref, refB = Bdp_Regular(b)->ref;
      uint32_t refH = Bdp_Regular(h)->ref;
      double allocated = dd->allocated, reclaimed = dd->reclaimed;
      unsigned dead = dd->dead;
      // The results are not kept on purpose, since an extra reference would upset the counts
      // compared below.
      EXPECT_EQ(Bdp_bddAnd(dd, a, b), a);
      EXPECT_EQ(Bdp_bddAnd(dd, b, a), a);
      EXPECT_EQ(Bdp_bddAndAbstract(dd, a, b, cube), a);
      // f ? (f or h) : h is f or h.
      EXPECT_EQ(Bdp_bddIte(dd, f, g, h), g);
      EXPECT_EQ(Bdp_Regular(a)->ref, refA);
      EXPECT_EQ(Bdp_Regular(b)->ref, refB);
      EXPECT_EQ(Bdp_Regular(h)->ref, refH);
      EXPECT_EQ(dd->allocated, allocated);
      EXPECT_EQ(dd->reclaimed, reclaimed);
      EXPECT_EQ(dd->dead, dead);
    }
  }
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  expect_clean();
}

TEST_F(BddAlgebraTest, IdentitiesOfComplementEdges) {
  uint64_t t;
  BdpNode* f = random_bdd(&t);
  EXPECT_EQ(Bdp_bddAnd(dd, f, Bdp_Not(f)), F());
  EXPECT_EQ(Bdp_bddOr(dd, f, Bdp_Not(f)), T());
  EXPECT_EQ(Bdp_bddXor(dd, f, f), F());
  EXPECT_EQ(Bdp_bddXnor(dd, f, f), T());
  EXPECT_EQ(Bdp_bddIte(dd, f, T(), F()), f);
  EXPECT_EQ(Bdp_bddLeq(dd, F(), f), 1);
  // A random table may be all zeros, and FALSE is below FALSE, so the check is for other functions
  // only.
  if (f != F()) {
    EXPECT_EQ(Bdp_bddLeq(dd, f, F()), 0);
  }
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  expect_clean();
}

TEST_F(BddAlgebraTest, QuantificationAndRelationalProduct) {
  for (int round = 0; round < 40; round++) {
    uint64_t tf, tg;
    BdpNode* f = random_bdd(&tf);
    BdpNode* g = random_bdd(&tg);
    unsigned mask = static_cast<unsigned>(rng() & 0x3f);
    BdpNode* cube = positive_cube(mask);
    uint64_t m = table_mask(N);
    EXPECT_EQ(truth(dd, keep(Bdp_bddExistAbstract(dd, f, cube)), N), exists(tf, mask));
    // A function holds for all values of the variables exactly when its complement holds for none,
    // which lets one helper serve both quantifiers.
    EXPECT_EQ(truth(dd, keep(Bdp_bddUnivAbstract(dd, f, cube)), N), ~exists(~tf & m, mask) & m);
    EXPECT_EQ(truth(dd, keep(Bdp_bddAndAbstract(dd, f, g, cube)), N), exists(tf & tg, mask));
  }
  BdpNode* x = var(1);
  BdpNode* cx = positive_cube(1u << 1);
  EXPECT_EQ(Bdp_bddUnivAbstract(dd, x, cx), F());
  EXPECT_EQ(Bdp_bddExistAbstract(dd, x, cx), T());
  EXPECT_EQ(Bdp_bddExistAbstract(dd, x, T()), x);
  BdpNode* x2 = keep(Bdp_bddAnd(dd, x, var(2)));
  // With an empty cube the relational product is a plain conjunction, down to the same node.
  EXPECT_EQ(Bdp_bddAndAbstract(dd, x, var(2), T()), x2);
  expect_clean();
}

TEST_F(BddAlgebraTest, NonPositiveCubeIsRejected) {
  testing::internal::CaptureStderr();
  // A negated variable is no positive cube: the call returns null, prints its message and leaves
  // an error code in the manager.
  EXPECT_EQ(Bdp_bddExistAbstract(dd, var(0), Bdp_Not(var(1))), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Can only abstract positive cubes\n");
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpInvalidArg);
}

TEST_F(BddAlgebraTest, BooleanDifferenceCubeDiffAndLowestVariable) {
  uint64_t tf;
  BdpNode* f = random_bdd(&tf);
  for (int x = 0; x < N; x++) {
    uint64_t diff = 0;
    for (uint64_t a = 0; a < (1u << N); a++) {
      uint64_t b = a ^ (uint64_t(1) << x);
      // The difference holds on a when flipping x changes the value of f.
      if (((tf >> a) ^ (tf >> b)) & 1) diff |= uint64_t(1) << a;
    }
    EXPECT_EQ(truth(dd, keep(Bdp_bddBooleanDiff(dd, f, x)), N), diff);
  }
  // f does not depend on this variable, so flipping it never changes the value.
  EXPECT_EQ(Bdp_bddBooleanDiff(dd, f, N + 3), F());
  BdpNode* xyz = positive_cube(0b111);
  BdpNode* y = positive_cube(0b010);
  // Every result is referenced before the next operation can create nodes.
  BdpNode* xz = keep(Bdp_bddCubeDiff(dd, xyz, y));
  EXPECT_EQ(Bdp_bddAnd(dd, var(0), var(2)), xz);
  // Removing a cube from itself leaves the empty cube, which is TRUE.
  EXPECT_EQ(Bdp_bddCubeDiff(dd, var(0), var(0)), T());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Bdp_bddCubeDiff(dd, Bdp_Not(var(0)), y), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: (arg_1) Can only abstract positive cubes\n");
  // TRUE has no variable of its own, and the answer is then the variable at the top of the order.
  EXPECT_EQ(Bdp_BddGetLowestVar(dd, T()), Bdp_ReadInvPerm(dd, 0));
  EXPECT_EQ(Bdp_BddGetLowestVar(dd, xyz), 2);
  // No node keeps a visit mark.
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  // Three variable nodes and the constant they end in.
  EXPECT_EQ(Bdp_DagSize(xyz), 4);
  expect_clean();
}

TEST_F(BddAlgebraTest, AndLimitRestoresTheLiveNodeLimit) {
  // f uses the even variables and g the odd ones, so their conjunction cannot be an existing node
  // and has to allocate.
  BdpNode* f = keep(Bdp_bddXor(dd, var(0), Bdp_bddXor(dd, var(2), var(4))));
  BdpNode* g = keep(Bdp_bddXor(dd, var(1), Bdp_bddXor(dd, var(3), var(5))));
  // With the free list empty and the limit below the live count, no new
  // node block can be started.
  while (dd->freeNodes != nullptr) (void)bdpAllocNode(dd);
  unsigned live = dd->keys - dd->dead;
  Bdp_SetMaxLive(dd, live - 1);
  EXPECT_EQ(Bdp_bddAnd(dd, f, g), nullptr);
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpTooManyNodes);
  // The refusal was wanted; its code is cleared so that the calls below start without an error.
  Bdp_ClearErrorCode(dd);
  Bdp_SetMaxLive(dd, 7);
  // The limit given here replaces the manager's 7 for this call only, and the 7 must be back
  // afterwards.
  BdpNode* r = keep(Bdp_bddAndLimit(dd, f, g, 1000));
  EXPECT_EQ(truth(dd, r, N), truth(dd, f, N) & truth(dd, g, N));
  EXPECT_EQ(Bdp_ReadMaxLive(dd), 7u);
  Bdp_SetMaxLive(dd, ~0u);
  expect_clean();
}

TEST_F(BddAlgebraTest, CompositionPermutationAndMaps) {
  for (int round = 0; round < 20; round++) {
    uint64_t tf, tg;
    BdpNode* f = random_bdd(&tf);
    BdpNode* g = random_bdd(&tg);
    int v = static_cast<int>(rng() % N);
    uint64_t expect = 0;
    for (uint64_t a = 0; a < (1u << N); a++) {
      // b is a with bit v replaced by the value of g on a. With v = 1, a = 0 and g true on a, f is
      // looked up at 0b10.
      uint64_t b = (a & ~(uint64_t(1) << v)) | (((tg >> a) & 1) << v);
      if ((tf >> b) & 1) expect |= uint64_t(1) << a;
    }
    EXPECT_EQ(truth(dd, keep(Bdp_bddCompose(dd, f, g, v)), N), expect);
    // Permutation: a random shuffle of the indices.
    int perm[N];
    for (int i = 0; i < N; i++) perm[i] = i;
    std::shuffle(perm, perm + N, rng);
    BdpNode* p = keep(Bdp_bddPermute(dd, f, perm));
    uint64_t pexp = 0;
    for (uint64_t a = 0; a < (1u << N); a++) {
      uint64_t b = 0;
      // Variable i of f now reads variable perm[i]. If perm[0] is 2, assignment 0b100 sets bit 0
      // of b.
      for (int i = 0; i < N; i++) b |= ((a >> perm[i]) & 1) << i;
      if ((tf >> b) & 1) pexp |= uint64_t(1) << a;
    }
    EXPECT_EQ(truth(dd, p, N), pexp);
    // Vector composition with projections is the permutation.
    BdpNode* vec[N];
    for (int i = 0; i < N; i++) vec[i] = var(perm[i]);
    EXPECT_EQ(Bdp_bddVectorCompose(dd, f, vec), p);
  }
  BdpNode* x[2] = {var(0), var(1)};
  BdpNode* y[2] = {var(2), var(3)};
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), Bdp_Not(var(1))));
  BdpNode* s = keep(Bdp_bddSwapVariables(dd, f, x, y, 2));
  EXPECT_EQ(Bdp_bddAnd(dd, var(2), Bdp_Not(var(3))), s);
  // Without a map set beforehand the call returns null.
  EXPECT_EQ(Bdp_bddVarMap(dd, f), nullptr);
  ASSERT_EQ(Bdp_SetVarMap(dd, x, y, 2), 1);
  EXPECT_EQ(Bdp_bddVarMap(dd, f), s);
  // The map swaps the pairs both ways, so applying it again returns the first diagram.
  EXPECT_EQ(Bdp_bddVarMap(dd, s), f);
  EXPECT_EQ(Bdp_bddCompose(dd, f, T(), N), nullptr);
  expect_clean();
}

TEST_F(BddAlgebraTest, RandomBuildAndReleaseLeavesNothingBehind) {
  std::vector<BdpNode*> live;
  for (int step = 0; step < 3000; step++) {
    int op = static_cast<int>(rng() % 5);
    // Entries are added until there are four, so the picks below never take a remainder by zero.
    // Each entry of live owns one reference, even when the same node is listed twice.
    if (live.size() < 4 || op == 0) {
      live.push_back(var(static_cast<int>(rng() % N)));
      Bdp_Ref(live.back());
      continue;
    }
    BdpNode* a = live[rng() % live.size()];
    BdpNode* b = live[rng() % live.size()];
    BdpNode* r = nullptr;
    switch (op) {
      case 1:
        r = Bdp_bddAnd(dd, a, Bdp_Not(b));
        break;
      case 2:
        r = Bdp_bddXor(dd, a, b);
        break;
      case 3:
        r = Bdp_bddIte(dd, a, b, live[rng() % live.size()]);
        break;
      case 4: {
        size_t k = rng() % live.size();
        // Half of the releases take effect at once and half go through the delayed path, so both
        // are mixed with new operations.
        if (rng() & 1)
          Bdp_RecursiveDeref(dd, live[k]);
        else
          Bdp_DelayedDerefBdd(dd, live[k]);
        // The entry goes with its reference, or the final loop would release it a second time. The
        // continue moves on to the next step, since there is no result to store.
        live.erase(live.begin() + static_cast<long>(k));
        continue;
      }
    }
    ASSERT_NE(r, nullptr);
    Bdp_Ref(r);
    live.push_back(r);
    if (step % 500 == 0) {
      (void)bdpGarbageCollect(dd, 1);
      ASSERT_EQ(Bdp_DebugCheck(dd), 0);
    }
  }
  for (BdpNode* f : live) Bdp_RecursiveDeref(dd, f);
  (void)bdpGarbageCollect(dd, 1);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  EXPECT_EQ(Bdp_CheckZeroRef(dd), 0);
  // The count has to be 4 + 6 = 10 whatever the steps built; one leaked reference would keep
  // further nodes in the tables.
  EXPECT_EQ(Bdp_ReadKeys(dd), static_cast<unsigned>(4 + N));
}

}  // namespace
