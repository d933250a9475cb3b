#include "quorvex/CnfConv.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "quorvex/SatSolver.h"

namespace quorvex {
namespace {

typedef std::vector<std::vector<SatLit>> Clauses;

struct Recorder : BmcCnfSink {
  std::set<int> frozen;
  void set_frozen(int v, bool f) override {
    if (f) frozen.insert(v);
  }
};

TEST(CnfConv, SimpleEncodingOfOneAnd) {
  AigManager m;
  const literal x1 = m.aig_var(1), x2 = m.aig_var(2), a = m.aig_and(x1, x2);
  Recorder sink;
  CnfConv conv(&m, &sink, true, false);
  EXPECT_EQ(sink.clauses, (Clauses{{1}}));
  EXPECT_EQ(conv.clausify(m.aig_true()), 1);
  EXPECT_EQ(conv.clausify(m.aig_false()), -1);
  EXPECT_EQ(conv.lookup(a), 0);
  EXPECT_EQ(conv.clausify(a), 4);
  EXPECT_EQ(sink.clauses, (Clauses{{1}, {-4, 3}, {-4, 2}, {4, -3, -2}}));
  EXPECT_EQ(conv.lookup(x1), 2);
  EXPECT_EQ(conv.clausify(AigManager::aig_not(a)), -4);
  EXPECT_EQ(conv.clausify(a), 4);
  EXPECT_EQ(sink.clauses.size(), 4u);
  conv.gc();
  EXPECT_EQ(conv.clausify(a), 4);
  // A variable root gets a label and no clause.
  EXPECT_EQ(conv.clausify(AigManager::aig_not(m.aig_var(9))), -5);
  EXPECT_EQ(sink.clauses.size(), 4u);
  conv.set_label(AigManager::aig_not(m.aig_var(8)), 7);
  EXPECT_EQ(conv.lookup(m.aig_var(8)), 7);
  EXPECT_TRUE(sink.frozen.empty());
}

TEST(CnfConv, CollapsesSingleParentTreesOnly) {
  AigManager m;
  const literal x1 = m.aig_var(1), x2 = m.aig_var(2), x3 = m.aig_var(3), x4 = m.aig_var(4);
  // (x1 & x2) & (x3 & x4): one four-input AND.
  Recorder flat;
  CnfConv c1(&m, &flat, true, true);
  c1.clausify(m.aig_and(m.aig_and(x1, x2), m.aig_and(x3, x4)));
  EXPECT_EQ(flat.clauses.size(), 1u + 4u + 1u);
  EXPECT_EQ(flat.clauses.back().size(), 5u);
  // Every node variable is frozen, the constant's is not.
  EXPECT_EQ(flat.frozen, (std::set<int>{2, 3, 4, 5, 6}));
  // A complemented operand is a conjunct of its own with its own clauses.
  Recorder nested;
  CnfConv c2(&m, &nested, true, false);
  c2.clausify(m.aig_and(x1, AigManager::aig_not(m.aig_and(x2, x3))));
  EXPECT_EQ(nested.clauses.size(), 1u + 3u + 3u);
}

// The clauses define every converted literal: under any input assignment
// the SAT solver agrees with a direct evaluation of the AIG.
class CnfEncoding : public ::testing::TestWithParam<bool> {};

TEST_P(CnfEncoding, ClausesAgreeWithEvaluation) {
  std::mt19937 rng(7);
  AigManager m;
  const int nin = 5;
  std::vector<literal> pool;
  for (int i = 1; i <= nin; ++i) pool.push_back(m.aig_var(i));
  for (int i = 0; i < 60; ++i) {
    literal a = pool[rng() % pool.size()] ^ (rng() & 1);
    literal b = pool[rng() % pool.size()] ^ (rng() & 1);
    pool.push_back(m.aig_and(a, b));
  }
  std::function<bool(literal, unsigned)> eval = [&](literal l, unsigned bits) -> bool {
    const Aig_* n = aig_node(l);
    bool v;
    if (n->right != 0)
      v = eval(n->left, bits) && eval(n->right, bits);
    else
      v = n->left == 0 ? true : ((bits >> (n->left - 1)) & 1);
    return v != aig_sign(l);
  };
  std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl-core")->new_satsolver(false));
  CnfConv conv(&m, s.get(), GetParam(), false);
  std::vector<SatLit> outs;
  for (size_t i = nin; i < pool.size(); i += 7) outs.push_back(conv.clausify(pool[i] ^ (i & 1)));
  std::vector<SatLit> ins;
  for (int i = 0; i < nin; ++i) ins.push_back(conv.clausify(pool[i]));
  for (unsigned bits = 0; bits < (1u << nin); ++bits) {
    std::vector<SatLit> assume;
    for (int i = 0; i < nin; ++i) assume.push_back((bits >> i) & 1 ? ins[i] : -ins[i]);
    ASSERT_TRUE(s->solve(assume));
    for (size_t k = 0, i = nin; i < pool.size(); i += 7, ++k)
      EXPECT_EQ(s->get_model_value(outs[k]) == SatValue_True, eval(pool[i] ^ (i & 1), bits))
          << "node " << i << " bits " << bits;
  }
}

// Converters used in turn may share one scratch area: each call must write
// what it writes with a scratch of its own, whatever the other converter
// left there (parent counts, cuts, marks of other cones).
TEST_P(CnfEncoding, SharedScratchWritesTheSameClauses) {
  std::mt19937 rng(11);
  AigManager m;
  std::vector<literal> pool;
  for (int i = 1; i <= 6; ++i) pool.push_back(m.aig_var(i));
  for (int i = 0; i < 120; ++i) {
    literal a = pool[rng() % pool.size()] ^ (rng() & 1);
    literal b = pool[rng() % pool.size()] ^ (rng() & 1);
    pool.push_back(m.aig_and(a, b));
  }
  AigManager::CnfData shared = m.new_CnfData();
  Recorder s1, s2, own1, own2;
  {
    CnfConv c1(&m, &s1, GetParam(), false, shared), c2(&m, &s2, GetParam(), false, shared);
    CnfConv o1(&m, &own1, GetParam(), false), o2(&m, &own2, GetParam(), false);
    for (int k = 0; k < 40; ++k) {
      const literal f = pool[6 + rng() % (pool.size() - 6)] ^ (rng() & 1);
      const bool first = rng() & 1;
      EXPECT_EQ((first ? c1 : c2).clausify(f), (first ? o1 : o2).clausify(f)) << k;
    }
    // Dropping the scratch is the owner's business, not a borrower's.
    c1.gc();
    const literal last = pool.back();
    EXPECT_EQ(c1.clausify(last), o1.clausify(last));
  }
  m.delete_CnfData(shared);
  EXPECT_EQ(s1.clauses, own1.clauses);
  EXPECT_EQ(s2.clauses, own2.clauses);
  EXPECT_GT(s2.clauses.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SimpleAndCuts, CnfEncoding, ::testing::Bool());

TEST(CnfCuts, AndOfTwoVariables) {
  AigManager m;
  const literal x1 = m.aig_var(1), x2 = m.aig_var(2);
  Recorder sink;
  CnfConv conv(&m, &sink, false, false);
  EXPECT_EQ(conv.clausify(AigManager::aig_not(m.aig_and(x1, x2))), -2);
  // x2 is leaf 0 (the later node); the complement's cover first.
  EXPECT_EQ(sink.clauses, (Clauses{{1}, {-2, 3}, {-2, 4}, {2, -4, -3}}));
  EXPECT_EQ(conv.lookup(x2), 3);
  EXPECT_EQ(conv.clausify(m.aig_var(5)), 5);
  EXPECT_EQ(sink.clauses.size(), 4u);
  // An unsimplified contradiction has a constant best cut: a unit clause.
  const literal contra = m.aig_nosimpl_and(x1, AigManager::aig_not(x1));
  EXPECT_EQ(conv.clausify(contra), 6);
  EXPECT_EQ(sink.clauses.back(), std::vector<SatLit>{-6});
}

TEST(CnfCuts, CutOperations) {
  AigManager m;
  std::vector<literal> v;
  for (int i = 1; i <= 5; ++i) v.push_back(m.aig_var(i));
  auto cut = [&](std::vector<int> idx) {
    AigManager::Cut c{};
    c.size = 0;
    for (int i : idx) {
      const AigManager::Cut t = AigManager::trivial_cut(v[i]);
      AigManager::Cut out;
      EXPECT_TRUE(AigManager::merge_cuts(c, t, out));
      c = out;
    }
    return c;
  };
  const AigManager::Cut c4 = cut({0, 1, 2, 3}), c1 = cut({4}), c12 = cut({0, 1});
  AigManager::Cut out;
  ASSERT_EQ(c4.size, 4);
  EXPECT_EQ(c4.leaves[0], v[3]);  // descending id
  EXPECT_FALSE(AigManager::merge_cuts(c4, c1, out));
  EXPECT_TRUE(AigManager::merge_cuts(c4, c12, out));
  EXPECT_EQ(out.size, 4);
  // A superset is dominated; a subset evicts the supersets of the list.
  std::vector<AigManager::Cut> list{c12};
  EXPECT_TRUE(AigManager::filter_cut(c4, list));
  std::vector<AigManager::Cut> supersets{c4, c1};
  EXPECT_FALSE(AigManager::filter_cut(c12, supersets));
  ASSERT_EQ(supersets.size(), 1u);
  EXPECT_EQ(supersets[0].leaves[0], v[4]);
  // Truth table of x1 & ~x2 over leaves (x2, x1), then the support of a
  // table that ignores leaf 0.
  const AigManager::Cut t1 = AigManager::trivial_cut(v[0]), t2 = AigManager::trivial_cut(v[1]);
  EXPECT_EQ(AigManager::cut_compute_truth_table(c12, t1, false, t2, true), 0xCCCC & 0x5555);
  AigManager::Cut r = c12;
  r.truth = 0xCCCC;
  EXPECT_TRUE(AigManager::cut_minimize_support(r, true));
  EXPECT_EQ(r.size, 1);
  EXPECT_EQ(r.leaves[0], v[0]);
  EXPECT_EQ(r.truth, 0xAAAA);
  r = c12;
  r.truth = 0;
  EXPECT_FALSE(AigManager::cut_minimize_support(r, false));
  EXPECT_TRUE(AigManager::cut_minimize_support(r, true));
  EXPECT_EQ(r.size, 0);
}

TEST(CnfCuts, CoversAreExact) {
  AigManager m;
  const CoverTable& cov = m.covers();
  EXPECT_EQ(cov.size(0), 0u);
  // The constant true: one product without literals.
  ASSERT_EQ(cov.size(0xFFFF), 1u);
  EXPECT_EQ(*cov.begin(0xFFFF), 80);
  const unsigned high[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  for (unsigned t = 0; t < 65536; ++t) {
    unsigned covered = 0;
    for (const uint8_t* p = cov.begin(t); p != cov.end(t); ++p) {
      unsigned mask = 0xFFFF;
      for (int j = 0, code = *p; j < 4; ++j) {
        const int d = code / (j == 0 ? 27 : j == 1 ? 9 : j == 2 ? 3 : 1) % 3;
        if (d != 2) mask &= d == 1 ? high[j] : ~high[j] & 0xFFFF;
      }
      ASSERT_EQ(mask & ~t, 0u) << t;
      covered |= mask;
    }
    ASSERT_EQ(covered, t);
  }
}

}  // namespace
}  // namespace quorvex
