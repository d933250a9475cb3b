/*
 * Checks compute_primes by brute force: random truth tables over one to eight variables become
 * ADDs, and the cubes that come back are compared with the table minterm by minterm. Each cube has
 * to imply the function and stop implying it once a literal is dropped, and the cubes together
 * have to cover exactly the true minterms.
 */
#include "fenk/core/sa/saPrimes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class PrimesTest : public SaEnvTest {
 protected:
  void SetUp() override {
    SaEnvTest::SetUp();
    dd = DDMgr_create(env);
  }
  void TearDown() override {
    // The manager was created from env, so it goes before the base class tears that down.
    DDMgr_destroy(dd);
    SaEnvTest::TearDown();
  }

  // The 0/1 ADD of a truth table over n variables (bit i of a minterm is
  // variable i).
  add_ptr from_table(const std::vector<bool>& table, int n) {
    add_ptr f = add_false(dd);
    for (unsigned m = 0; m < table.size(); ++m) {
      if (!table[m]) continue;
      add_ptr cube = add_true(dd);
      for (int v = 0; v < n; ++v) {
        add_ptr var = add_new_var_with_index(dd, v);
        // add_dup takes a reference of its own, so lit and var are both freed below whichever
        // branch ran.
        add_ptr lit = ((m >> v) & 1) ? add_dup(var) : add_not(dd, var);
        add_and_accumulate(dd, &cube, lit);
        add_free(dd, lit);
        add_free(dd, var);
      }
      add_or_accumulate(dd, &f, cube);
      add_free(dd, cube);
    }
    return f;
  }

  // The literals of an ADD cube: variable -> value.
  std::map<int, bool> literals(add_ptr cube) {
    std::map<int, bool> lits;
    while (!add_isleaf(cube)) {
      add_ptr t = add_then(dd, cube);
      // In a cube one branch of each node is false. For x0 & !x1 the first then-branch is not
      // false, giving 0: true; the second is, giving 1: false, and the walk goes on through else.
      const bool positive = !add_is_false(dd, t);
      lits[add_index(dd, cube)] = positive;
      cube = positive ? t : add_else(dd, cube);
    }
    EXPECT_TRUE(add_is_true(dd, cube));
    return lits;
  }

  DDMgr_ptr dd = nullptr;
};

// Variables missing from lits are free, so an empty map matches every minterm and implies only a
// table that is true throughout.
bool implies(const std::map<int, bool>& lits, const std::vector<bool>& table) {
  for (unsigned m = 0; m < table.size(); ++m) {
    bool in = true;
    for (auto [v, val] : lits) in = in && (((m >> v) & 1) != 0) == val;
    if (in && !table[m]) return false;
  }
  return true;
}

TEST_F(PrimesTest, RandomFunctionsAreCoveredByPrimes) {
  std::mt19937 rng(42);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + round % 8;
    std::vector<bool> table(1u << n);
    const unsigned density = rng() % 4;
    // Density 0 to 3 fills about a quarter, half, three quarters or all of the table; 3 gives the
    // constant true.
    for (size_t m = 0; m < table.size(); ++m) table[m] = rng() % 4 <= density;
    add_ptr f = from_table(table, n);
    std::vector<add_ptr> primes = compute_primes(dd, f);
    std::vector<bool> covered(table.size(), false);
    for (add_ptr p : primes) {
      const std::map<int, bool> lits = literals(p);
      EXPECT_TRUE(implies(lits, table)) << round;
      // Dropping one literal at a time is enough: if a cube without several literals implied the
      // function, so would the one without just one of them.
      for (const auto& [v, val] : lits) {
        std::map<int, bool> wider = lits;
        wider.erase(v);
        EXPECT_FALSE(implies(wider, table)) << "not prime, round " << round;
      }
      for (unsigned m = 0; m < table.size(); ++m) {
        bool in = true;
        for (auto [v, val] : lits) in = in && (((m >> v) & 1) != 0) == val;
        if (in) covered[m] = true;
      }
      add_free(dd, p);
    }
    EXPECT_EQ(covered, table) << round;
    add_free(dd, f);
  }
}

TEST_F(PrimesTest, Constants) {
  add_ptr f = add_false(dd);
  EXPECT_TRUE(compute_primes(dd, f).empty());
  add_free(dd, f);
  add_ptr t = add_true(dd);
  std::vector<add_ptr> primes = compute_primes(dd, t);
  ASSERT_EQ(primes.size(), 1u);
  EXPECT_TRUE(add_is_true(dd, primes[0]));
  add_free(dd, primes[0]);
  add_free(dd, t);
}

}  // namespace
