/*
 * Checks the Bdp package's diagrams with arbitrary leaves against truth tables, integer sums and
 * small diagrams built by hand. The fixture supplies the manager and the leaf pool; SumPool and
 * sum_op turn integer addition into a leaf operation for the apply and abstract calls. Much of the
 * checking is by pointer, since equal functions must be the same node. The last two tests let
 * variable reordering strike in the middle of an operation.
 */
#include <gtest/gtest.h>

#include <random>
#include <map>
#include <set>

#include "bdp_fixture.h"

namespace {

class AddTest : public BdpTest {
 protected:
  node_ptr failV;
  void SetUp() override {
    make_manager(4);
    failV = pool.make(-1, true);
  }
  BdpNode* TL() { return dd->trueLeaf; }
  BdpNode* FL() { return dd->falseLeaf; }
  BdpNode* leaf(node_ptr v) { return keep(Bdp_addConst(dd, v)); }
  BdpNode* avar(int i) { return keep(Bdp_addIthVar(dd, i)); }
  // ADD over variable i with the given then and else leaves.
  BdpNode* node(int i, BdpNode* t, BdpNode* e) { return keep(bdpUniqueInter(dd, i, t, e)); }
};

// Leaf operation: integer sum of fake leaves, made unique through a pool.
struct SumPool {
  LeafPool* pool;
  // One leaf value for each integer sum met so far. A test may seed it with values that already
  // exist.
  std::map<long, node_ptr> made;
};
// The package hands its environment argument to the leaf operation
// untouched: the pool rides in it.
KorvuEnv_ptr as_env(SumPool* sp) {
  return reinterpret_cast<KorvuEnv_ptr>(sp);
}
// Equal sums must come back as the same pointer, or equal subdiagrams would not be shared. For
// example 1 + 3 and 2 + 2 both find the entry for 4, and only the first of them makes a leaf.
node_ptr sum_op(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  SumPool* sp = reinterpret_cast<SumPool*>(env);
  long v = leaf_of(a)->value + leaf_of(b)->value;
  auto it = sp->made.find(v);
  if (it != sp->made.end()) return it->second;
  return sp->made[v] = sp->pool->make(v);
}
// Plays a leaf operation that fails, to see that the failure reaches the caller of the apply.
node_ptr null_op(node_ptr, node_ptr, KorvuEnv_ptr) {
  return nullptr;
}

TEST_F(AddTest, BooleanOperationsWithFailureLeaves) {
  BdpNode* fail = leaf(failV);
  struct Case {
    BdpNode* (*op)(BdpManager*, BdpNode*, BdpNode*);
    BdpNode* a;
    BdpNode* b;
    BdpNode* expect;
  } cases[] = {
      {Bdp_addAnd, FL(), fail, FL()}, {Bdp_addAnd, TL(), fail, fail},
      {Bdp_addOr, TL(), fail, TL()},  {Bdp_addOr, FL(), fail, fail},
      {Bdp_addXor, fail, fail, FL()}, {Bdp_addXor, TL(), TL(), FL()},
      {Bdp_addXor, FL(), TL(), TL()},
  };
  // A failure leaf vanishes where the other operand decides the result, as in FALSE and fail, and
  // survives where it does not, as in TRUE and fail. None of these cases may count as a type
  // error.
  for (const Case& c : cases) EXPECT_EQ(c.op(dd, c.a, c.b), c.expect);
  EXPECT_EQ(log.typeErrors, 0);
  BdpNode* num = leaf(pool.make(5));
  // FALSE is neutral for xor, so the number 5 comes straight back and its type is not complained
  // about; the negation below has no such way out.
  EXPECT_EQ(Bdp_addXor(dd, FL(), num), num);
  EXPECT_EQ(log.typeErrors, 0);
  (void)Bdp_addNot(dd, num);
  EXPECT_EQ(log.typeErrors, 1);
  (void)Bdp_addAnd(dd, num, avar(0));
  EXPECT_GE(log.typeErrors, 2);
  expect_clean();
}

TEST_F(AddTest, BooleanAddsAgreeWithBdds) {
  std::mt19937_64 rng(99);
  for (int round = 0; round < 20; round++) {
    uint64_t tf = rng() & table_mask(4), tg = rng() & table_mask(4);
    BdpNode* f = keep(from_truth(dd, tf, 4));
    BdpNode* g = keep(from_truth(dd, tg, 4));
    BdpNode* af = keep(Bdp_BddToAdd(dd, f));
    BdpNode* ag = keep(Bdp_BddToAdd(dd, g));
    BdpNode* back = keep(Bdp_addBddBooleanMap(dd, af));
    EXPECT_EQ(back, f);
    EXPECT_EQ(truth(dd, keep(Bdp_addAnd(dd, af, ag)), 4), tf & tg);
    EXPECT_EQ(truth(dd, keep(Bdp_addOr(dd, af, ag)), 4), tf | tg);
    EXPECT_EQ(truth(dd, keep(Bdp_addXor(dd, af, ag)), 4), tf ^ tg);
    // The complement of a 64-bit word also sets the bits above the 16 table entries, so they are
    // masked off before comparing.
    EXPECT_EQ(truth(dd, keep(Bdp_addNot(dd, af)), 4), ~tf & table_mask(4));
    BdpNode* h = keep(from_truth(dd, rng() & table_mask(4), 4));
    BdpNode* ah = keep(Bdp_BddToAdd(dd, h));
    BdpNode* ite = keep(Bdp_addIte(dd, af, ag, ah));
    BdpNode* bite = keep(Bdp_bddIte(dd, f, g, h));
    EXPECT_EQ(truth(dd, ite, 4), truth(dd, bite, 4));
    BdpNode* zo = keep(Bdp_BddTo01Add(dd, f));
    // Bit a of the table is the value on the assignment where variable i is bit i of a; four
    // variables give 16 assignments.
    for (uint64_t a = 0; a < 16; a++)
      EXPECT_EQ(add_leaf_at(zo, a), ((tf >> a) & 1) ? dd->one : dd->zero);
  }
  EXPECT_EQ(Bdp_BddToAdd(dd, F()), FL());
  BdpNode* notx = keep(Bdp_BddToAdd(dd, Bdp_Not(var(1))));
  // A negated BDD may be just a complemented reference, but here the negation has to show in the
  // node itself: then leads to FALSE and else to TRUE.
  EXPECT_EQ(notx->thenChild, FL());
  EXPECT_EQ(notx->elseChild, TL());
  EXPECT_EQ(Bdp_BddTo01Add(dd, T()), dd->one);
  EXPECT_EQ(Bdp_addIte(dd, notx, notx, notx), notx);
  EXPECT_EQ(Bdp_addIte(dd, notx, TL(), FL()), notx);
  testing::internal::CaptureStderr();
  // The failure leaf is neither TRUE nor FALSE, so the conversion gives up with null and a
  // message.
  EXPECT_EQ(Bdp_addBddBooleanMap(dd, leaf(failV)), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: Can only convert Add with FALSE or TRUE leaves to Bdd.");
  expect_clean();
}

TEST_F(AddTest, PartialIfThenAndValues) {
  BdpNode* a = leaf(pool.make(10));
  BdpNode* b = leaf(pool.make(20));
  BdpNode* undef = keep(Bdp_addIfThen(dd, FL(), a));
  EXPECT_EQ(Bdp_add_value(undef), Bdp_addUndefinedValue());
  // An undefined leaf is a gap that the else step fills; defined leaves are left alone.
  EXPECT_EQ(Bdp_addElse(dd, undef, b), b);
  EXPECT_EQ(Bdp_add_value(node(0, a, undef)), leaf_ptr(leaf_of(a->value)));
  // The value is read from the else side if it is defined, otherwise from the then side: with both
  // 10 and 20 present the next check gets 20, and with an undefined else the one above got 10.
  EXPECT_EQ(Bdp_add_value(node(0, undef, b)), b->value);
  EXPECT_EQ(Bdp_add_value(node(0, a, b)), b->value);
  BdpNode* x = avar(0);
  BdpNode* partial = keep(Bdp_addIfThen(dd, x, a));
  BdpNode* full = keep(Bdp_addElse(dd, partial, b));
  // Assignment 1 sets variable 0 and so reaches the then leaf 10; assignment 0 reaches 20.
  EXPECT_EQ(add_leaf_at(full, 1), a);
  EXPECT_EQ(add_leaf_at(full, 0), b);
  EXPECT_EQ(Bdp_addIfThenElse(dd, x, a), a);
  expect_clean();
}

TEST_F(AddTest, ApplyAbstractAndLeafWalk) {
  SumPool sp{&pool, {}};
  BdpNode* n1 = leaf(pool.make(1));
  BdpNode* n2 = leaf(pool.make(2));
  BdpNode* n3 = leaf(pool.make(3));
  BdpNode* f = node(0, n1, n2);  // x0 ? 1 : 2
  BdpNode* g = node(1, n3, n1);  // x1 ? 3 : 1
  BdpNode* s = keep(Bdp_addApply(dd, sum_op, f, g, as_env(&sp)));
  for (uint64_t a = 0; a < 4; a++) {
    // The four assignments 0, 1, 2, 3 give 2+1=3, 1+1=2, 2+3=5 and 1+3=4, which is also the set of
    // leaves the walk below must find.
    long expect = ((a & 1) ? 1 : 2) + ((a & 2) ? 3 : 1);
    EXPECT_EQ(leaf_of(add_leaf_at(s, a)->value)->value, expect);
  }
  EXPECT_EQ(Bdp_addApply(dd, null_op, f, g, nullptr), nullptr);
  // Summing over x0: 1 + 2 on every other point.
  BdpNode* cube0 = keep(Bdp_BddToAdd(dd, var(0)));
  BdpNode* ab = keep(Bdp_addAbstract(dd, sum_op, f, cube0, as_env(&sp)));
  EXPECT_EQ(leaf_of(ab->value)->value, 3);
  // TRUE is the cube of no variables, so nothing is summed and f itself returns.
  EXPECT_EQ(Bdp_addAbstract(dd, sum_op, f, TL(), as_env(&sp)), f);
  // A variable missing from f counts twice.
  BdpNode* cube3 = keep(Bdp_BddToAdd(dd, var(3)));
  BdpNode* twice = keep(Bdp_addAbstract(dd, sum_op, f, cube3, as_env(&sp)));
  // f has the leaf 1 where x0 is set, and x3 does not change it, so the two halves add up to 1 + 1
  // = 2.
  EXPECT_EQ(leaf_of(add_leaf_at(twice, 1)->value)->value, 2);
  testing::internal::CaptureStderr();
  // f has leaves 1 and 2, so it is no cube.
  EXPECT_EQ(Bdp_addAbstract(dd, sum_op, f, f, as_env(&sp)), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Can only abstract cubes");
  std::multiset<long> seen;
  EXPECT_EQ(Bdp_addWalkLeaves(
                dd,
                [](void* d, node_ptr v) {
                  static_cast<std::multiset<long>*>(d)->insert(leaf_of(v)->value);
                },
                s, &seen),
            1);
  std::set<long> distinct(seen.begin(), seen.end());
  // A leaf reached by several paths must be visited once; a repeated visit would make the multiset
  // larger than the set.
  EXPECT_EQ(seen.size(), distinct.size());
  EXPECT_EQ(distinct, (std::set<long>{2, 3, 4, 5}));
  expect_clean();
}

TEST_F(AddTest, CubeDiffAndFatalErrors) {
  BdpNode* c01 = keep(Bdp_BddToAdd(dd, keep(Bdp_bddAnd(dd, var(0), var(1)))));
  BdpNode* c1 = keep(Bdp_BddToAdd(dd, var(1)));
  BdpNode* c0 = keep(Bdp_BddToAdd(dd, var(0)));
  // Taking x1 out of the cube x0 and x1 leaves x0.
  EXPECT_EQ(Bdp_addCubeDiff(dd, c01, c1), c0);
  EXPECT_EQ(Bdp_addCubeDiff(dd, FL(), c1), nullptr);
  EXPECT_EQ(log.fatalErrors, 1);
  EXPECT_EQ(log.lastFatal, "bdp_addCubeDiff: f == FALSE || g == FALSE");
  expect_clean();
}

TEST_F(AddTest, ComposePermuteAndRestrict) {
  BdpNode* n1 = leaf(pool.make(1));
  BdpNode* n2 = leaf(pool.make(2));
  BdpNode* f = node(0, n1, n2);
  int perm[4] = {2, 1, 0, 3};
  BdpNode* p = keep(Bdp_addPermute(dd, f, perm));
  // Entry 0 of perm sends x0 to x2. Assignment 4 sets x2 and picks the leaf 1, while assignment 1
  // sets only x0, which no longer matters.
  EXPECT_EQ(add_leaf_at(p, 4), n1);
  EXPECT_EQ(add_leaf_at(p, 1), n2);
  BdpNode* g = keep(Bdp_BddToAdd(dd, Bdp_Not(var(3))));
  BdpNode* c = keep(Bdp_addCompose(dd, f, g, 0));
  // x0 is replaced by not x3, so assignment 0 makes the test true and assignment 8, which sets x3,
  // makes it false.
  EXPECT_EQ(add_leaf_at(c, 0), n1);
  EXPECT_EQ(add_leaf_at(c, 8), n2);
  BdpNode* x[1] = {dd->vars[0]};
  BdpNode* y[1] = {dd->vars[2]};
  EXPECT_EQ(Bdp_addSwapVariables(dd, f, x, y, 1), p);
  EXPECT_EQ(Bdp_addRestrict(dd, f, TL()), f);
  BdpNode* care = keep(Bdp_BddToAdd(dd, var(0)));
  // Where x0 is known to hold, only the then leaf of f can be reached; a care set over x2 tells
  // nothing about f, which stays whole.
  EXPECT_EQ(Bdp_addRestrict(dd, f, care), n1);
  BdpNode* other = keep(Bdp_BddToAdd(dd, var(2)));
  EXPECT_EQ(Bdp_addRestrict(dd, f, other), f);
  expect_clean();
}

}  // namespace

namespace {

TEST_F(AddTest, ApplyIsCorrectUnderAutomaticReordering) {
  make_manager(10);
  SumPool sp{&pool, {}};
  // Seeding the sums 0 and 1 makes sum_op return the fixture's own values for them instead of
  // making new leaves.
  sp.made[0] = zeroV;
  sp.made[1] = oneV;
  Bdp_AutodynEnable(dd, BDP_REORDER_SIFT);
  Bdp_SetNextReordering(dd, 30);
  // sum = x0*x5 + x1*x6 + ... as 0/1 leaves: a sum of products of pairs.
  BdpNode* sum = keep(Bdp_addConst(dd, zeroV));
  // The partners are five indices apart, so in index order a diagram has to remember x0 to x4
  // before it meets x5. That growth is what brings on the reordering expected below.
  for (int i = 0; i < 5; i++) {
    BdpNode* a = keep(Bdp_BddTo01Add(dd, keep(Bdp_bddAnd(dd, var(i), var(i + 5)))));
    BdpNode* s = keep(Bdp_addApply(dd, sum_op, sum, a, as_env(&sp)));
    sum = s;
  }
  EXPECT_GT(Bdp_ReadReorderings(dd), 0);
  for (uint64_t x = 0; x < 1024; x++) {
    long expect = 0;
    // Assignment 33 sets bits 0 and 5, one full pair, and expects 1; assignment 1023 expects 5.
    // Assignments go by variable index, so the check holds under whatever order the sifting chose.
    for (int i = 0; i < 5; i++) expect += ((x >> i) & 1) && ((x >> (i + 5)) & 1);
    ASSERT_EQ(leaf_of(add_leaf_at(sum, x)->value)->value, expect) << x;
  }
  expect_clean();
}

// A reordering due at the first new node fires inside the if-then step; the
// call must start again under the new order, not give up.
TEST_F(AddTest, IfThenElseStartsAgainAfterAReordering) {
  make_manager(10);
  SumPool sp{&pool, {}};
  sp.made[0] = zeroV;
  sp.made[1] = oneV;
  // The sum is built before reordering is enabled, so that the only reordering counted is the one
  // inside the call under test.
  BdpNode* sum = keep(Bdp_addConst(dd, zeroV));
  for (int i = 0; i < 5; i++) {
    BdpNode* a = keep(Bdp_BddTo01Add(dd, keep(Bdp_bddAnd(dd, var(i), var(i + 5)))));
    sum = keep(Bdp_addApply(dd, sum_op, sum, a, as_env(&sp)));
  }
  BdpNode* x = avar(3);
  const int before = Bdp_ReadReorderings(dd);
  Bdp_AutodynEnable(dd, BDP_REORDER_SIFT);
  // The threshold is set after x exists, just above the present key count, so the call's own first
  // new node reaches it.
  Bdp_SetNextReordering(dd, dd->keys + 1);
  EXPECT_EQ(Bdp_addIfThenElse(dd, x, sum), sum);
  EXPECT_GT(Bdp_ReadReorderings(dd), before);
  expect_clean();
}

}  // namespace
