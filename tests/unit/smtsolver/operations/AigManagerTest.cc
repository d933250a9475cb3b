#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "smtsolver/operations/AigManager.h"

namespace {

using brox::AigManager;
using AigManagerLit = uint64_t;

// Variables x, y, z, w created in this order, so their ids increase.
struct AigTest : ::testing::Test {
  AigManager m;
  AigManagerLit t = m.aig_true();
  AigManagerLit f = m.aig_false();
  AigManagerLit x = m.aig_var(1);
  AigManagerLit y = m.aig_var(2);
  AigManagerLit z = m.aig_var(3);
  AigManagerLit w = m.aig_var(4);

  static AigManagerLit n(AigManagerLit a) { return AigManager::aig_not(a); }
  static uint64_t id(AigManagerLit a) { return AigManager::aig_node(a)->id; }
  // The literal of the stored node with these operands, created if need be.
  AigManagerLit node(AigManagerLit a, AigManagerLit b) { return m.aig_nosimpl_and(a, b); }
};

TEST_F(AigTest, ConstantsAndVariables) {
  EXPECT_EQ(f, n(t));
  EXPECT_FALSE(AigManager::aig_is_negated(t));
  EXPECT_TRUE(AigManager::aig_is_negated(f));
  EXPECT_EQ(id(t), 1u);
  EXPECT_EQ(id(x), 2u);
  EXPECT_EQ(id(w), 5u);
  EXPECT_EQ(n(n(x)), x);

  EXPECT_EQ(m.aig_var(0), t);
  EXPECT_EQ(m.aig_var(5), m.aig_var(5));
  EXPECT_EQ(m.aig_var(1), x);
  EXPECT_NE(m.aig_var(5), m.aig_var(6));
  // Negative indices are widened with their sign and are ordinary leaves.
  const AigManagerLit neg = m.aig_var(-1);
  EXPECT_EQ(AigManager::aig_node(neg)->left, UINT64_MAX);
  EXPECT_TRUE(AigManager::aig_is_leaf(neg));
  EXPECT_NE(neg, t);

  AigManager other;
  EXPECT_NE(other.aig_var(1), x);
  EXPECT_NE(other.aig_true(), t);
}

TEST_F(AigTest, HashConsingAndOrdering) {
  const size_t before = m.node_count();
  const AigManagerLit p = m.aig_and(y, x);
  EXPECT_EQ(m.node_count(), before + 1);
  EXPECT_EQ(m.aig_and(x, y), p);
  EXPECT_EQ(m.aig_and(y, x), p);
  EXPECT_EQ(m.aig_nosimpl_and(y, x), p);
  EXPECT_EQ(m.node_count(), before + 1);
  // The operand whose node is older goes left, whatever the argument order
  // and the operands' flags.
  const AigManager::Aig_* np = AigManager::aig_node(p);
  EXPECT_EQ(np->left, x);
  EXPECT_EQ(np->right, y);
  EXPECT_EQ(np->id, before + 1);
  const AigManager::Aig_* nq = AigManager::aig_node(m.aig_and(n(z), n(x)));
  EXPECT_EQ(nq->left, n(x));
  EXPECT_EQ(nq->right, n(z));
  // Different flags make different nodes.
  EXPECT_NE(m.aig_and(x, n(y)), p);
  EXPECT_NE(m.aig_and(n(x), y), m.aig_and(x, n(y)));
}

TEST_F(AigTest, NoSimplificationAtAll) {
  const AigManagerLit xx = m.aig_nosimpl_and(x, x);
  EXPECT_NE(xx, x);
  EXPECT_EQ(AigManager::aig_node(xx)->left, x);
  EXPECT_EQ(AigManager::aig_node(xx)->right, x);
  EXPECT_EQ(m.aig_nosimpl_and(x, x), xx);
  const AigManagerLit xt = m.aig_nosimpl_and(x, t);
  EXPECT_NE(xt, x);
  // The older node, the constant, goes left.
  EXPECT_EQ(AigManager::aig_node(xt)->left, t);
  EXPECT_NE(m.aig_nosimpl_and(x, n(x)), f);
  EXPECT_NE(m.aig_nosimpl_and(f, y), f);
  EXPECT_FALSE(AigManager::aig_is_leaf(xx));
}

TEST_F(AigTest, Components) {
  struct View {
    bool neg;
    AigManager::Aig_* node;
    AigManagerLit c0;
    AigManager::Aig_* n0;
    bool neg0;
    AigManagerLit c1;
    AigManager::Aig_* n1;
    bool neg1;
  };
  auto view = [](AigManagerLit a) {
    View v;
    AigManager::aig_get_components(a, v.neg, v.node, v.c0, v.n0, v.neg0, v.c1, v.n1, v.neg1);
    return v;
  };
  const AigManagerLit p = m.aig_and(x, n(y));
  for (AigManagerLit lit : {p, n(p)}) {
    const View v = view(lit);
    EXPECT_EQ(v.neg, lit == n(p));
    EXPECT_EQ(v.node, AigManager::aig_node(p));
    EXPECT_EQ(v.c0, x);
    EXPECT_EQ(v.n0, AigManager::aig_node(x));
    EXPECT_FALSE(v.neg0);
    EXPECT_EQ(v.c1, n(y));
    EXPECT_EQ(v.n1, AigManager::aig_node(y));
    EXPECT_TRUE(v.neg1);
  }
  for (AigManagerLit leaf : {x, n(x), t, f}) {
    const View v = view(leaf);
    EXPECT_EQ(v.neg, AigManager::aig_is_negated(leaf));
    EXPECT_EQ(v.node, AigManager::aig_node(leaf));
    EXPECT_EQ(v.c0, leaf);
    EXPECT_EQ(v.n0, v.node);
    EXPECT_EQ(v.neg0, v.neg);
    EXPECT_EQ(v.c1, 0u);
    EXPECT_EQ(v.n1, nullptr);
    EXPECT_FALSE(v.neg1);
  }
}

// Level 1, in both argument orders where the rule is symmetric.
TEST_F(AigTest, LevelOneConstantsAndIdempotence) {
  const AigManagerLit p = m.aig_and(x, y);
  struct Case {
    AigManagerLit a, b, want;
  };
  const std::vector<Case> cases = {
      {x, x, x}, {n(x), n(x), n(x)}, {p, p, p}, {n(p), n(p), n(p)}, {x, f, f},
      {f, x, f}, {n(p), f, f},       {t, x, x}, {x, t, x},          {t, n(p), n(p)},
      {t, t, t}, {f, f, f},          {t, f, f}, {f, t, f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases.data());
    EXPECT_EQ(m.simplify_1(c.a, c.b), c.want);
    const size_t before = m.node_count();
    EXPECT_EQ(m.aig_and(c.a, c.b), c.want);
    EXPECT_EQ(m.node_count(), before);
  }
  EXPECT_EQ(m.simplify_1(x, y), 0u);
  // Complementary operands are left to the later levels.
  EXPECT_EQ(m.simplify_1(x, n(x)), 0u);
  EXPECT_EQ(m.simplify_1(p, n(p)), 0u);
}

TEST_F(AigTest, ContradictionsGiveFalseWithoutNewNodes) {
  const AigManagerLit p = m.aig_and(x, y);
  const std::vector<std::pair<AigManagerLit, AigManagerLit>> pairs = {
      {x, n(x)}, {n(x), x}, {p, n(p)}, {n(p), p}};
  for (auto [a, b] : pairs) {
    const size_t before = m.node_count();
    EXPECT_EQ(m.aig_and(a, b), f);
    EXPECT_EQ(m.node_count(), before);
  }
}

// Each row states one rule of level 2 with the first rule that applies; the
// result of simplify_2 is checked, and aig_and must give the same.
TEST_F(AigTest, LevelTwoRules) {
  const AigManagerLit p = m.aig_and(x, y);     // x ∧ y
  const AigManagerLit q = m.aig_and(n(x), z);  // ¬x ∧ z
  const AigManagerLit r = m.aig_and(x, n(y));  // x ∧ ¬y
  const AigManagerLit s = m.aig_and(n(y), x);  // the same node as r
  const AigManagerLit u = m.aig_and(n(x), y);  // ¬x ∧ y
  const AigManagerLit xx = m.aig_nosimpl_and(x, x);
  const AigManagerLit nx_x = m.aig_nosimpl_and(n(x), x);  // left ¬x, right x
  ASSERT_EQ(s, r);
  struct Case {
    const char* rule;
    AigManagerLit a, b, want;
  };
  const std::vector<Case> cases = {
      {"R1 leaf", x, n(x), f},
      {"R1 and left", p, n(x), f},
      {"R1 and right", p, n(y), f},
      {"R2 leaf", n(x), x, f},
      {"R2 and", n(y), p, f},
      {"R3 left child", n(q), x, x},
      {"R3 right child", n(r), y, y},
      {"R4", p, q, f},
      {"R4 right children", p, r, f},
      {"R5", x, n(q), x},
      {"R5 right child", y, n(r), y},
      {"R6", n(p), q, q},
      {"R6 second", n(p), r, r},
      {"R7", q, n(p), q},
      {"R7 second", r, n(p), r},
      {"R8 left", p, x, p},
      {"R8 right", p, y, p},
      {"R8 complemented child", r, n(y), r},
      {"R9 left", x, p, p},
      {"R9 right", y, p, p},
      {"R10 a0=b0", n(p), n(r), n(x)},
      // The middle rows need both operands of one node on the same variable,
      // which only unsimplified nodes have.
      {"R10 a0=b1", n(xx), n(nx_x), n(x)},
      {"R10 a1=b0", n(nx_x), n(xx), n(x)},
      {"R10 a1=b1", n(p), n(u), n(y)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(m.simplify_2(c.a, c.b), c.want);
    const size_t before = m.node_count();
    EXPECT_EQ(m.aig_and(c.a, c.b), c.want);
    EXPECT_EQ(m.node_count(), before);
  }
}

TEST_F(AigTest, LevelTwoLeavesOtherPairsAlone) {
  const AigManagerLit p = m.aig_and(x, y);
  const AigManagerLit e = m.aig_and(z, w);
  struct Case {
    const char* what;
    AigManagerLit a, b;
  };
  const std::vector<Case> cases = {
      {"distinct leaves", x, y},
      {"complemented leaf against complemented and", n(p), n(x)},
      {"complemented and against and sharing a child", n(p), m.aig_and(y, z)},
      {"two ands sharing a child", p, m.aig_and(x, z)},
      {"R3 needs a leaf", n(m.aig_and(n(e), y)), e},
      {"unrelated ands", p, e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m.simplify_2(c.a, c.b), 0u);
  }
}

TEST_F(AigTest, LevelThreeRewrites) {
  const AigManagerLit p = m.aig_and(x, y);  // left x, right y
  const AigManagerLit e = m.aig_and(y, z);
  const AigManagerLit g = m.aig_and(x, z);
  struct Case {
    const char* rule;
    AigManagerLit a, b, want_a, want_b;
  };
  const std::vector<Case> cases = {
      {"S1 a1=b", n(p), y, n(x), y},
      {"S1 a0=b", n(p), x, n(y), x},
      {"S2 b1=a", y, n(p), y, n(x)},
      {"S2 b0=a", x, n(p), x, n(y)},
      {"S3 a1 in b", n(p), e, n(x), e},
      {"S3 a0 in b", n(p), g, n(y), g},
      {"S4 b1 in a", e, n(p), e, n(x)},
      {"S4 b0 in a", g, n(p), g, n(y)},
      {"S4 for p and not p", p, n(p), p, n(x)},
      {"S3 for not p and p", n(p), p, n(x), p},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    AigManagerLit a = c.a;
    AigManagerLit b = c.b;
    EXPECT_TRUE(m.simplify_3(a, b));
    EXPECT_EQ(a, c.want_a);
    EXPECT_EQ(b, c.want_b);
  }
  AigManagerLit a = n(p);
  AigManagerLit b = n(x);
  EXPECT_FALSE(m.simplify_3(a, b));
  EXPECT_EQ(a, n(p));
  EXPECT_EQ(b, n(x));
}

TEST_F(AigTest, RewritesEndInTheSimplerNode) {
  const AigManagerLit p = m.aig_and(x, y);
  const AigManagerLit e = m.aig_and(y, z);
  // ¬(x ∧ y) ∧ y is ¬x ∧ y.
  EXPECT_EQ(m.aig_and(n(p), y), m.aig_nosimpl_and(n(x), y));
  // ¬(x ∧ y) ∧ (y ∧ z) is ¬x ∧ (y ∧ z).
  EXPECT_EQ(m.aig_and(n(p), e), m.aig_nosimpl_and(n(x), e));
  EXPECT_EQ(m.aig_and(e, n(p)), m.aig_nosimpl_and(n(x), e));
  // ¬(x ∧ y) ∧ ¬x is not reduced: the pair becomes a node of its own.
  const size_t before = m.node_count();
  const AigManagerLit k = m.aig_and(n(p), n(x));
  EXPECT_EQ(m.node_count(), before + 1);
  EXPECT_EQ(AigManager::aig_node(k)->left, n(x));
  EXPECT_EQ(AigManager::aig_node(k)->right, n(p));
  // ¬(x ∧ y) ∧ ¬(x ∧ ¬y) is ¬x.
  EXPECT_EQ(m.aig_and(n(p), n(m.aig_and(x, n(y)))), n(x));
}

// Every result of aig_and must denote the conjunction: compare truth tables
// over four variables on a fixed pseudo-random stream of conjunctions.
TEST_F(AigTest, ConjunctionIsPreserved) {
  std::vector<AigManagerLit> pool = {x, y, z, w, t};
  std::vector<uint16_t> table = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00, 0xFFFF};
  // Graphs share nodes heavily, so node values are remembered.
  std::unordered_map<const AigManager::Aig_*, uint16_t> memo;
  auto eval = [&](auto&& self, AigManagerLit a) -> uint16_t {
    const AigManager::Aig_* nd = AigManager::aig_node(a);
    auto found = memo.find(nd);
    uint16_t v;
    if (found != memo.end()) {
      v = found->second;
    } else {
      if (nd == AigManager::aig_node(t)) {
        v = 0xFFFF;
      } else if (nd->right == 0) {
        v = table[nd->left - 1];
      } else {
        v = self(self, nd->left) & self(self, nd->right);
      }
      memo.emplace(nd, v);
    }
    return AigManager::aig_is_negated(a) ? static_cast<uint16_t>(~v) : v;
  };
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(seed >> 33);
  };
  for (int i = 0; i < 3000; ++i) {
    AigManagerLit a = pool[next() % pool.size()];
    AigManagerLit b = pool[next() % pool.size()];
    if (next() & 1) a = n(a);
    if (next() & 1) b = n(b);
    const AigManagerLit c = m.aig_and(a, b);
    ASSERT_EQ(eval(eval, c), static_cast<uint16_t>(eval(eval, a) & eval(eval, b)));
    if (pool.size() < 200) pool.push_back(c);
  }
}

TEST(AigStore, GrowsPastSevenTenthsBeforeSearching) {
  AigManager m;  // the constant node is record 1
  for (int i = 1; i <= 20; ++i) m.aig_var(i);
  ASSERT_EQ(m.node_count(), 21u);
  EXPECT_EQ(m.bucket_count(), 31u);
  m.aig_var(21);  // finds 21 records: 21/31 is below the bound
  EXPECT_EQ(m.node_count(), 22u);
  EXPECT_EQ(m.bucket_count(), 31u);
  m.aig_var(21);  // finds 22 records: grows even though nothing is added
  EXPECT_EQ(m.node_count(), 22u);
  EXPECT_EQ(m.bucket_count(), 73u);
  // Every node is still found after relinking.
  const AigManagerLit x1 = m.aig_var(1);
  EXPECT_EQ(AigManager::aig_node(x1)->id, 2u);
  EXPECT_EQ(m.node_count(), 22u);
}

}  // namespace
