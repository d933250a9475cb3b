#include "quorvex/AigManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace quorvex {
namespace {

class AigTest : public ::testing::Test {
 protected:
  AigManager m;
  literal x1 = m.aig_var(1), x2 = m.aig_var(2), x3 = m.aig_var(3);
  literal n(literal a) { return AigManager::aig_not(a); }
  literal And(literal a, literal b) { return m.aig_and(a, b); }
};

TEST_F(AigTest, HashConsingAndConstants) {
  EXPECT_EQ(m.aig_var(5), m.aig_var(5));
  EXPECT_EQ(m.aig_var(0), m.aig_true());
  EXPECT_EQ(m.aig_false(), n(m.aig_true()));
  EXPECT_EQ(aig_id(m.aig_true()), 1u);
  const literal a = And(x1, x2);
  EXPECT_EQ(And(x2, x1), a);
  EXPECT_EQ(aig_node(a)->left, x1);  // smaller id first
  EXPECT_EQ(m.aig_nosimpl_and(x2, x1), a);
  EXPECT_GT(aig_id(a), aig_id(x2));
}

// Each row: operands built from x1..x3, the expected result (or 0 for "a new
// node is created"), and the rule being exercised.
TEST_F(AigTest, RewritingRules) {
  const literal a12 = And(x1, x2), a1n2 = And(x1, n(x2)), a13 = And(x1, x3);
  const literal c = a12, a3nc = And(x3, n(c));
  struct Case {
    const char* what;
    literal a, b, expected;
  };
  const Case cases[] = {
      {"idempotence", x1, x1, x1},
      {"false operand", x1, m.aig_false(), m.aig_false()},
      {"true operand", m.aig_true(), x2, x2},
      {"x and not x", x1, n(x1), m.aig_false()},
      {"node and its complement", a12, n(a12), m.aig_false()},
      {"absorption", a12, x1, a12},
      {"contradiction with part", a12, n(x1), m.aig_false()},
      {"rule 2.2 leaf", n(a1n2), x2, x2},
      {"plain ANDs with complementary parts", a12, a1n2, m.aig_false()},
      {"resolution", n(a12), n(a1n2), n(x1)},
      {"substitution into complemented AND", x1, n(a12), And(x1, n(x2))},
      {"complemented AND containing the plain one", n(a1n2), a12, a12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(And(c.a, c.b), c.expected) << c.what;
    EXPECT_EQ(And(c.b, c.a), c.expected) << c.what << " (swapped)";
  }
  // No rule applies: a fresh node with the operands as given.
  struct Fresh {
    const char* what;
    literal a, b;
  };
  const Fresh fresh[] = {
      {"complemented AND with complemented leaf", n(a12), n(x1)},
      {"rule 2.2 needs a leaf", n(a3nc), c},
      {"shared operand is not merged", a12, a13},
  };
  for (const Fresh& f : fresh) {
    const size_t before = m.num_nodes();
    const literal r = And(f.a, f.b);
    EXPECT_EQ(m.num_nodes(), before + 1) << f.what;
    EXPECT_FALSE(aig_sign(r)) << f.what;
    const literal l = aig_node(r)->left, rr = aig_node(r)->right;
    EXPECT_TRUE((l == f.a && rr == f.b) || (l == f.b && rr == f.a)) << f.what;
  }
  const size_t before = m.num_nodes();
  And(a12, n(a12));
  EXPECT_EQ(m.num_nodes(), before);
}

TEST_F(AigTest, AndIterationAndOrder) {
  const literal a = And(x1, x2), b = And(n(a), x3);
  std::vector<literal> seen;
  for (auto it = m.and_begin(); it != m.and_end(); ++it) seen.push_back(*it);
  EXPECT_EQ(seen, (std::vector<literal>{a, b}));
  EXPECT_EQ(m.and_nodes(), seen);
  EXPECT_TRUE(aig_lt(n(x1), x2));
  EXPECT_FALSE(aig_lt(n(x1), x1));
  EXPECT_FALSE(AigLess()(b, a));
  AigManager empty;
  EXPECT_FALSE(empty.and_begin() != empty.and_end());
}

// Enough nodes to make the unique table grow many times, with operands that
// share one side (the keys an interpolant's chains produce): every node is
// found again after the growth, in any order, and ids follow creation.
TEST_F(AigTest, UniqueTableKeepsEveryNodeThroughGrowth) {
  std::vector<literal> vars;
  for (int i = 1; i <= 200; ++i) vars.push_back(m.aig_var(i));
  std::vector<literal> built;
  for (size_t i = 0; i < vars.size(); ++i)
    for (size_t j = i + 1; j < vars.size(); ++j) built.push_back(And(vars[i], n(vars[j])));
  literal chain = m.aig_var(201);
  for (int round = 0; round < 3; ++round)
    for (literal v : vars) {
      chain = m.aig_nosimpl_and(v, n(chain));
      built.push_back(chain);
    }
  const size_t nodes = m.num_nodes();
  ASSERT_GT(nodes, 20000u);
  for (size_t k = 1; k < built.size(); ++k) ASSERT_LT(aig_id(built[k - 1]), aig_id(built[k]));
  size_t k = 0;
  for (size_t i = 0; i < vars.size(); ++i)
    for (size_t j = i + 1; j < vars.size(); ++j) ASSERT_EQ(And(n(vars[j]), vars[i]), built[k++]);
  for (size_t r = built.size(); r-- > k;) {
    const literal c = built[r];
    ASSERT_EQ(m.aig_nosimpl_and(aig_node(c)->right, aig_node(c)->left), c);
  }
  EXPECT_EQ(m.num_nodes(), nodes);
  size_t ands = 0;
  for (auto it = m.and_begin(); it != m.and_end(); ++it) ++ands;
  EXPECT_EQ(ands, built.size());
}

TEST_F(AigTest, TextForm) {
  EXPECT_EQ(m.aig2str(m.aig_true()), "v0");
  EXPECT_EQ(m.aig2str(m.aig_false()), "(not v0)");
  EXPECT_EQ(m.aig2str(n(And(x1, x2))), "(not (and v1 v2))");
}

TEST_F(AigTest, AigerDump) {
  std::ostringstream out;
  m.aig2aiger(And(x1, x2), out);
  EXPECT_EQ(out.str(), "aag 3 2 0 1 1\n2\n4\n6\n6 4 2\n");
  std::ostringstream neg;
  m.aig2aiger(n(And(n(x1), And(x2, x3))), neg);
  EXPECT_EQ(neg.str(), "aag 5 3 0 1 2\n2\n4\n8\n11\n6 4 2\n10 9 6\n");
}

TEST_F(AigTest, SubstitutionAndImport) {
  const literal f = And(x1, n(And(x2, x3)));
  AigMap empty;
  EXPECT_EQ(m.apply_subst(f, empty), f);

  AigMap subst;
  subst[x2] = n(x3);
  subst[m.aig_true()] = m.aig_false();  // overwritten with true
  // x1 & ~(~x3 & x3) = x1 & ~false = x1
  EXPECT_EQ(m.apply_subst(f, subst), x1);

  AigMap to_false;
  to_false[x1] = m.aig_false();
  EXPECT_EQ(m.apply_subst(n(f), to_false), m.aig_true());

  EXPECT_EQ(m.import(f, &m), f);
  EXPECT_EQ(m.import(0, &m), 0u);

  AigManager other;
  // The source keeps a structure that rewriting would fold: import copies it
  // node for node.
  const literal y1 = other.aig_var(1), y2 = other.aig_var(2);
  const literal raw = other.aig_nosimpl_and(other.aig_nosimpl_and(y1, y2), y1);
  const literal copied = m.import(n(raw), &other);
  EXPECT_EQ(m.aig2str(copied), other.aig2str(n(raw)));
  EXPECT_EQ(m.import(other.aig_false(), &other), m.aig_false());
  AigMap memo;
  const literal g = m.import(other.aig_and(y1, other.aig_var(7)), &other, memo);
  EXPECT_EQ(g, And(x1, m.aig_var(7)));
  EXPECT_EQ(memo.at(y1), x1);
}

TEST_F(AigTest, DeepChainsUseNoRecursion) {
  literal f = x1;
  for (int i = 2; i < 20000; ++i) f = And(n(f), m.aig_var(i));
  AigMap subst;
  subst[x1] = x2;
  EXPECT_NE(m.apply_subst(f, subst), f);
  AigManager other;
  EXPECT_EQ(other.aig2str(other.import(x3, &m)), "v3");
  std::ostringstream out;
  m.aig2aiger(f, out);
  EXPECT_EQ(out.str().substr(0, 26), "aag 39997 19999 0 1 19998\n");
}

// Roots and the nodes older than the floor keep their records, addresses and
// ids; the rest is freed, asked of survives() before it goes, and its
// records come back under fresh ids when the same nodes are made again.
TEST_F(AigTest, CollectionKeepsRootsAndOldNodesAndReusesTheRest) {
  const literal old = And(x2, x3);
  const uint64_t floor = m.next_id();
  const literal a = And(x1, x2), b = And(n(a), x3);
  const literal g1 = And(n(x1), x3), g2 = And(g1, n(x2)), v9 = m.aig_var(9);
  const Aig_ b_record = *aig_node(b);
  const uint64_t ids_before = m.next_id();
  const size_t nodes = m.num_nodes();
  std::vector<std::pair<literal, bool>> answers;
  const size_t freed = m.collect({n(b), 0}, floor, [&] {
    for (literal l : {old, x1, a, n(b), g1, g2, v9}) answers.emplace_back(l, m.survives(l));
  });
  EXPECT_EQ(freed, 3u);
  EXPECT_EQ(answers, (std::vector<std::pair<literal, bool>>{{old, true},
                                                            {x1, true},
                                                            {a, true},
                                                            {n(b), true},
                                                            {g1, false},
                                                            {g2, false},
                                                            {v9, false}}));
  EXPECT_EQ(m.num_nodes(), nodes - 3);
  EXPECT_EQ(aig_id(b), b_record.id);
  EXPECT_EQ(aig_node(b)->left, b_record.left);
  EXPECT_EQ(aig_node(b)->right, b_record.right);
  // What survives is found again, nothing is made twice.
  EXPECT_EQ(And(x1, x2), a);
  EXPECT_EQ(And(x3, n(a)), b);
  EXPECT_EQ(And(x3, x2), old);
  EXPECT_EQ(m.num_nodes(), nodes - 3);
  // The freed nodes made again take the freed records under new ids.
  const std::set<literal> freed_records{g1, g2, v9};
  const literal h1 = And(n(x1), x3), h2 = And(h1, n(x2)), w9 = m.aig_var(9);
  for (literal h : {h1, h2, w9}) {
    EXPECT_EQ(freed_records.count(aig_plain(h)), 1u);
    EXPECT_GE(aig_id(h), ids_before);
  }
  EXPECT_EQ(And(n(x1), x3), h1);
  EXPECT_EQ(m.num_nodes(), nodes);
  const std::vector<literal> ands = m.and_nodes();
  EXPECT_EQ(ands, (std::vector<literal>{old, a, b, h1, h2}));
  EXPECT_EQ(m.node_at(m.first_from_id(floor)), a);
  EXPECT_EQ(m.first_from_id(m.next_id()), m.num_nodes());
  EXPECT_EQ(m.collect({b, h2, w9}, floor), 0u);
}

// Many nodes sharing operands, every other one kept, and a chain kept by its
// last link: the unique table made anew for the survivors still finds each
// of them, and each dropped node made again twice is one new node.
TEST_F(AigTest, UniqueTableStaysConsistentThroughCollections) {
  m.set_collection_due(1000, 2);
  std::vector<literal> vars;
  for (int i = 1; i <= 120; ++i) vars.push_back(m.aig_var(i));
  literal link = m.aig_var(121);
  const uint64_t floor = m.next_id();
  std::vector<literal> kept, chain;
  std::vector<std::pair<literal, literal>> dropped;
  for (size_t i = 0; i < vars.size(); ++i)
    for (size_t j = i + 1; j < vars.size(); ++j) {
      const literal c = And(vars[i], n(vars[j]));
      if ((i + j) % 2)
        dropped.emplace_back(vars[i], n(vars[j]));
      else
        kept.push_back(c);
    }
  for (literal v : vars) chain.push_back(link = m.aig_nosimpl_and(v, n(link)));
  ASSERT_TRUE(m.collection_due());
  std::vector<literal> roots = kept;
  roots.push_back(chain.back());
  EXPECT_EQ(m.collect(roots, floor), dropped.size());
  EXPECT_FALSE(m.collection_due());
  kept.insert(kept.end(), chain.begin(), chain.end());
  for (literal c : kept) ASSERT_EQ(m.aig_nosimpl_and(aig_node(c)->right, aig_node(c)->left), c);
  const size_t nodes = m.num_nodes();
  for (const auto& [l, r] : dropped) {
    const literal again = m.aig_nosimpl_and(r, l);
    ASSERT_EQ(m.aig_nosimpl_and(l, r), again);
  }
  EXPECT_EQ(m.num_nodes(), nodes + dropped.size());
  const std::vector<literal> ands = m.and_nodes();
  EXPECT_EQ(ands.size(), kept.size() + dropped.size());
  EXPECT_TRUE(std::is_sorted(ands.begin(), ands.end(), AigLess()));
}

}  // namespace
}  // namespace quorvex
