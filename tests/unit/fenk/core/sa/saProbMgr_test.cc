/*
 * Checks the probability manager against exact rational values, first as a converter from AND/OR
 * nodes to ADDs whose probability is read off, then as a pair of bounds that tighten as cut sets
 * are added. The upper bound takes the cut set size up to which the caller has added everything,
 * so the order of the calls matters: a layer has to be complete before its size is passed. The
 * fixture holds one manager at a time.
 */
#include "fenk/core/sa/saProbMgr.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class ProbMgrTest : public SaEnvTest {
 protected:
  void TearDown() override {
    // Tests that destroy a manager themselves set mgr back to nullptr, so that none is destroyed
    // twice here.
    sa_prob_mgr_destroy(mgr);
    SaEnvTest::TearDown();
  }
  node_ptr var(const char* name) { return get_var_from_string(env, name); }
  node_ptr mk(int kind, node_ptr a, node_ptr b) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
  }

  SaProbMgr_ptr mgr = nullptr;
};

TEST_F(ProbMgrTest, AnEventUnderTwoGatesIsOneVariable) {
  node_ptr a = var("a");
  node_ptr b = var("b");
  mgr = sa_prob_mgr_create(env, {a, b}, {mpq_class(1, 10), mpq_class(2, 10)}, {});
  // (a & b) | a is just a, hence exactly 1/10. Gates combined as if independent would give 1 -
  // 0.98 * 0.9 = 0.118.
  add_ptr f = prob_mgr_node_to_add(mgr, mk(OR, mk(AND, a, b), a));
  EXPECT_EQ(prob_mgr_get_probability(mgr, f), mpq_class(1, 10));
  add_ptr g = prob_mgr_node_to_add(mgr, mk(OR, a, b));
  // 1 - 0.9 * 0.8
  EXPECT_EQ(prob_mgr_get_probability(mgr, g), mpq_class(7, 25));
}

TEST_F(ProbMgrTest, LatentFaultsSplitCutSetsIntoVariants) {
  node_ptr f = var("f");
  node_ptr g = var("g");
  node_ptr lf = var("lf");
  const mpq_class pf(1, 10), pg(1, 5), plf(1, 2);
  struct Case {
    const char* name;
    std::vector<node_ptr> cutset;
    mpq_class lower;
    mpq_class upper_none;  // no cut set size known complete
  };
  // {f}: f to the lower set, lf to the all-latent set. {g, f}: {g, f} and
  // {g, lf} both to the lower set, whatever the order.
  const mpq_class either = 1 - (1 - pf) * (1 - plf);
  // either is 1 - 0.9 * 0.5 = 0.55. The first case expects bounds 0.1 and 0.1 + 0.45 = 0.55, the
  // second a lower bound of 0.2 * 0.55 = 0.11 with the upper one still at 1.
  const Case cases[] = {
      {"single latent", {f}, pf, pf + (1 - either)},
      {"latent and plain", {g, f}, pg * either, 1},
  };
  for (const Case& c : cases) {
    mgr = sa_prob_mgr_create(env, {f, g, lf}, {pf, pg, plf}, {{f, lf}});
    sa_prob_mgr_add_cutset(mgr, c.cutset);
    EXPECT_DOUBLE_EQ(sa_prob_mgr_lower_bound(mgr), c.lower.get_d()) << c.name;
    EXPECT_DOUBLE_EQ(sa_prob_mgr_upper_bound(mgr, -1), c.upper_none.get_d()) << c.name;
    sa_prob_mgr_destroy(mgr);
    mgr = nullptr;
  }
  // {f} alone: above 0 faults only g (with neither f nor lf) remains open.
  mgr = sa_prob_mgr_create(env, {f, g, lf}, {pf, pg, plf}, {{f, lf}});
  sa_prob_mgr_add_cutset(mgr, {f});
  // 0.1 + 0.2 * 0.45 = 0.19; once sizes up to 2 are complete, g is closed as well and 0.1 remains.
  EXPECT_DOUBLE_EQ(sa_prob_mgr_upper_bound(mgr, 0), mpq_class(pf + pg * (1 - either)).get_d());
  EXPECT_DOUBLE_EQ(sa_prob_mgr_upper_bound(mgr, 2), pf.get_d());
}

// Random monotone failures over five faults: cut sets added layer by layer
// keep the exact probability between the bounds, which meet at the end.
TEST_F(ProbMgrTest, BoundsBracketTheExactValueLayerByLayer) {
  const int n = 5;
  std::vector<node_ptr> vars;
  std::vector<mpq_class> probs;
  for (int i = 0; i < n; ++i) {
    vars.push_back(var(("x" + std::to_string(i)).c_str()));
    probs.emplace_back(i + 1, 16);
  }
  std::mt19937 rng(77118);
  for (int round = 0; round < 30; ++round) {
    // A random up-closed set of configurations, from random generators.
    std::set<unsigned> generators;
    // Duplicates collapse in the set, so a round has one to three generators. Generator 0 makes
    // every configuration fail, and its cut set is the empty one.
    for (int g = 0; g < 3; ++g) generators.insert(rng() % (1u << n));
    auto fails = [&](unsigned m) {
      for (unsigned g : generators) {
        if ((m & g) == g) return true;
      }
      return false;
    };
    mpq_class exact = 0;
    for (unsigned m = 0; m < (1u << n); ++m) {
      if (!fails(m)) continue;
      mpq_class w = 1;
      for (int i = 0; i < n; ++i) w *= ((m >> i) & 1) ? probs[i] : 1 - probs[i];
      exact += w;
    }
    mgr = sa_prob_mgr_create(env, vars, probs, {});
    for (int k = 0; k <= n; ++k) {
      for (unsigned m = 0; m < (1u << n); ++m) {
        if (__builtin_popcount(m) != k || !fails(m)) continue;
        bool minimal = true;
        // Failures are up-closed, so a configuration is minimal as soon as no single fault can be
        // taken away.
        for (int i = 0; i < n; ++i) {
          if (((m >> i) & 1) && fails(m & ~(1u << i))) minimal = false;
        }
        if (!minimal) continue;
        std::vector<node_ptr> cs;
        for (int i = 0; i < n; ++i) {
          if ((m >> i) & 1) cs.push_back(vars[i]);
        }
        sa_prob_mgr_add_cutset(mgr, cs);
        // The bounds are doubles, so the comparison leaves a relative slack of 1e-12 for rounding.
        EXPECT_LE(sa_prob_mgr_lower_bound(mgr), exact.get_d() * (1 + 1e-12));
      }
      EXPECT_GE(sa_prob_mgr_upper_bound(mgr, k), exact.get_d() * (1 - 1e-12)) << round << " " << k;
    }
    EXPECT_DOUBLE_EQ(sa_prob_mgr_lower_bound(mgr), exact.get_d()) << round;
    // Size n - 1 is enough: with at least one generator, the configuration of all five faults
    // always fails and is covered by a cut set, so nothing larger stays open.
    EXPECT_DOUBLE_EQ(sa_prob_mgr_upper_bound(mgr, n - 1), exact.get_d()) << round;
    sa_prob_mgr_destroy(mgr);
    mgr = nullptr;
  }
}

}  // namespace
