/*
 * Checks operations built on the basic diagram calls: picking a cube, covering with primes,
 * choosing between two bounds, thresholds, evaluation and minterm enumeration. The expected
 * diagrams are built with basic operations and mostly compared by pointer, which works because
 * equal functions in one manager share one node. References are released by hand at the end of a
 * test, as the teardown of the fixture fails on any that is left.
 */
#include "unit/korvu/core/dd/dd_test_env.h"

namespace {

class DdDerivedTest : public DdTestEnv {};

TEST_F(DdDerivedTest, SparseSatisfyingCube) {
  bdd_ptr x = var(1), y = var(2);
  bdd_ptr nx = bdd_not(dd, x);
  bdd_ptr x_or_y = bdd_or(dd, x, y);
  bdd_ptr nx_and_y = bdd_and(dd, nx, y);
  struct Case {
    bdd_ptr in;
    bdd_ptr expected;
  } cases[] = {{x, x}, {nx, nx}, {x_or_y, x}, {nx_and_y, nx_and_y}};
  // For x | y the expected cube is x alone, since x = 1 already satisfies the function whatever y
  // is; !x & y needs both literals.
  for (const Case& c : cases) {
    bdd_ptr r = bdd_get_one_sparse_sat(dd, c.in);
    EXPECT_EQ(r, c.expected);
    bdd_free(dd, r);
  }
  // The reordering status is left as found, also for the constants.
  dd_autodyn_enable(dd, 4);
  bdd_ptr t = bdd_true(dd);
  bdd_ptr r = bdd_get_one_sparse_sat(dd, t);
  EXPECT_EQ(r, t);
  int method = 0;
  EXPECT_EQ(dd_reordering_status(dd, &method), 1);
  EXPECT_EQ(method, 4);
  dd_autodyn_disable(dd);
  for (bdd_ptr b : {x, y, nx, x_or_y, nx_and_y, t, r}) bdd_free(dd, b);
}

// False has an empty cover, while true has one prime, the cube without literals, which is the
// constant itself.
TEST_F(DdDerivedTest, PrimeCovers) {
  bdd_ptr f = bdd_false(dd);
  array_t* none = bdd_compute_primes(dd, f);
  EXPECT_EQ(array_n(none), 0);
  array_free(none);
  bdd_ptr t = bdd_true(dd);
  array_t* all = bdd_compute_primes(dd, t);
  ASSERT_EQ(array_n(all), 1);
  EXPECT_EQ(array_fetch(bdd_ptr, all, 0), t);
  // The array does not release the diagrams it holds, so the element is freed before the array.
  bdd_free(dd, array_fetch(bdd_ptr, all, 0));
  array_free(all);
  // (x & y) | z is covered by its two primes.
  bdd_ptr x = var(1), y = var(2), z = var(3);
  bdd_ptr xy = bdd_and(dd, x, y);
  bdd_ptr g = bdd_or(dd, xy, z);
  array_t* primes = bdd_compute_primes(dd, g);
  EXPECT_EQ(array_n(primes), 2);
  bdd_ptr cover = bdd_false(dd);
  for (int i = 0; i < array_n(primes); ++i) {
    bdd_ptr p = array_fetch(bdd_ptr, primes, i);
    // The order of the primes is left open. The count of two and the cover being equal to g
    // together show that both occur.
    EXPECT_TRUE(p == xy || p == z);
    bdd_or_accumulate(dd, &cover, p);
    bdd_free(dd, p);
  }
  array_free(primes);
  EXPECT_EQ(cover, g);
  for (bdd_ptr b : {f, t, x, y, z, xy, g, cover}) bdd_free(dd, b);
}

TEST_F(DdDerivedTest, BetweenPrefersTheSmallerDiagram) {
  bdd_ptr x = var(1), y = var(2);
  bdd_ptr xy = bdd_and(dd, x, y);
  bdd_ptr r = bdd_between(dd, xy, x);
  EXPECT_TRUE(bdd_entailed(dd, xy, r));
  EXPECT_TRUE(bdd_entailed(dd, r, x));
  EXPECT_LE(bdd_size(dd, r), bdd_size(dd, x));
  for (bdd_ptr b : {x, y, xy, r}) bdd_free(dd, b);
}

TEST_F(DdDerivedTest, ThresholdOfACountingAdd) {
  // count = x + y over two ADD variables as 0/1 leaves.
  add_ptr one = add_leaf(dd, num(1)), zero = add_leaf(dd, num(0));
  add_ptr x = add_new_var_with_index(dd, 1), y = add_new_var_with_index(dd, 2);
  add_ptr cx = add_ifthenelse(dd, x, one, zero), cy = add_ifthenelse(dd, y, one, zero);
  add_ptr count = add_apply(dd, node_plus, cx, cy);
  // The leaves of count are 0, 1 and 2. Strictly above 0 are 1 and 2, so the result is x | y; a
  // non-strict test would give true.
  bdd_ptr at_least_one = add_to_bdd_strict_threshold(dd, count, 0);
  bdd_ptr bx = var(1), by = var(2);
  bdd_ptr either = bdd_or(dd, bx, by);
  EXPECT_EQ(at_least_one, either);
  for (add_ptr a : {one, zero, x, y, cx, cy, count}) add_free(dd, a);
  for (bdd_ptr b : {at_least_one, bx, by, either}) bdd_free(dd, b);
}

TEST_F(DdDerivedTest, EvaluationUnderAnAssignment) {
  bdd_ptr x = var(1), y = var(2);
  bdd_ptr nx = bdd_not(dd, x);
  bdd_ptr g = bdd_xor(dd, nx, y);  // x == y
  bdd_ptr f = bdd_false(dd);
  for (int vx = 0; vx < 2; ++vx) {
    for (int vy = 0; vy < 2; ++vy) {
      // Values are looked up by variable index. Entry 0 is a filler because the variables start at
      // index 1.
      int values[3] = {0, vx, vy};
      EXPECT_EQ(calculate_bdd_value(dd, g, values), vx == vy ? 1 : 0);
      EXPECT_EQ(calculate_bdd_value(dd, f, values), 0);
    }
  }
  for (bdd_ptr b : {x, y, nx, g, f}) bdd_free(dd, b);
}

TEST_F(DdDerivedTest, AllMintermsOfTrueSplitOnTheFirstVariable) {
  bdd_ptr x = var(1);
  bdd_ptr t = bdd_true(dd);
  bdd_ptr vars[] = {x};
  bdd_ptr result[2] = {nullptr, nullptr};
  // One variable gives two minterms, which is the size of the result array; 0 means success. Both
  // results carry references for the caller to free.
  ASSERT_EQ(bdd_pick_all_terms(dd, t, vars, 1, result, 2), 0);
  bdd_ptr nx = bdd_not(dd, x);
  EXPECT_EQ(result[0], x);
  EXPECT_EQ(result[1], nx);
  for (bdd_ptr b : {x, t, nx, result[0], result[1]}) bdd_free(dd, b);
}

}  // namespace
