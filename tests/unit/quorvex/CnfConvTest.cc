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
TEST(CnfConv, ClausesAgreeWithEvaluation) {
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
  CnfConv conv(&m, s.get(), true, false);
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

}  // namespace
}  // namespace quorvex
