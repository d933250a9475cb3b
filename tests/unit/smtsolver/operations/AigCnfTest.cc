/*
 * Checks AigManager in two layers: single operations on small hand-built graphs and cuts, then the
 * whole path from random graph to clauses. In that path parent counts are taken first, cuts are
 * merged bottom-up, the best cut is moved to the front of its list, the mapped nodes are collected
 * from those front cuts, and their covers become clauses. The order matters because each step
 * reads what the previous one left in the shared maps. A literal is an integer whose lowest bit is
 * the negation, and cut leaves and map keys hold it with that bit cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/operations/AigManager.h"

namespace {

using brox::AigManager;
using Cut = AigManager::Cut;
using Lit = uint64_t;

uint64_t word(Lit a) {
  return a & ~uint64_t{1};
}

// Takes at most four leaves, listed by decreasing id, the order the cut operations are expected to
// keep. Leaf k is bit k of a truth table index, so 0xAAAA is leaf 0 itself, 0xCCCC is leaf 1 and
// 0x8888 is their conjunction.
Cut make_cut(std::vector<Lit> leaves, uint16_t table = 0) {
  Cut c{table, static_cast<int16_t>(leaves.size()), 0, {0, 0, 0, 0}};
  for (size_t i = 0; i < leaves.size(); ++i) {
    c.leaves[i] = word(leaves[i]);
    // One bit per leaf, taken modulo 32, so two leaves may share a bit: equal signatures do not
    // prove equal leaves.
    c.signature |= 1u << (c.leaves[i] % 32);
  }
  return c;
}

// Copies the first `size` slots and leaves out the rest, so comparisons do not depend on unused
// slots.
std::vector<uint64_t> leaves_of(const Cut& c) {
  return std::vector<uint64_t>(c.leaves, c.leaves + c.size);
}

// The table of covers, one for the whole test program.
const AigManager::SopTable& covers() {
  // Built on the first call and then shared, since the table has an entry for each of the 65536
  // functions of four inputs.
  static const AigManager::SopTable table;
  return table;
}

// Variables x1 .. x9, created in order, so x9 has the greatest id.
struct AigCnfTest : ::testing::Test {
  AigManager m;
  std::vector<Lit> x;
  AigCnfTest() {
    // The constant fills slot 0 so that x[i] is variable i.
    x.push_back(m.aig_true());
    for (int i = 1; i <= 9; ++i) x.push_back(m.aig_var(i));
  }
  static Lit n(Lit a) { return AigManager::aig_not(a); }
  std::string aiger(Lit a) {
    std::ostringstream out;
    m.aig2aiger(a, out);
    return out.str();
  }
};

TEST_F(AigCnfTest, TextForm) {
  const Lit v1 = x[1];
  const Lit v2 = x[2];
  EXPECT_EQ(m.aig2str(x[7]), "v7");
  EXPECT_EQ(m.aig2str(n(x[7])), "(not v7)");
  EXPECT_EQ(m.aig2str(m.aig_true()), "v0");
  EXPECT_EQ(m.aig2str(m.aig_false()), "(not v0)");
  EXPECT_EQ(m.aig2str(n(m.aig_and(v1, n(v2)))), "(not (and v1 (not v2)))");
  EXPECT_EQ(m.aig2str(m.aig_var(-3)), "v-3");
  // Shared operands are written at every occurrence.
  const Lit p = m.aig_nosimpl_and(v1, v2);
  const Lit q = m.aig_nosimpl_and(p, x[3]);
  // Operands are printed in order of creation, not as passed: q was built from (p, x3) but shows
  // v3 first.
  EXPECT_EQ(m.aig2str(m.aig_nosimpl_and(p, q)), "(and (and v1 v2) (and v3 (and v1 v2)))");
}

TEST_F(AigCnfTest, AsciiAiger) {
  const Lit p = m.aig_and(x[1], x[2]);
  EXPECT_EQ(aiger(p), "aag 3 2 0 1 1\n2\n4\n6\n6 4 2\n");
  EXPECT_EQ(aiger(n(p)), "aag 3 2 0 1 1\n2\n4\n7\n6 4 2\n");
  EXPECT_EQ(aiger(n(m.aig_and(x[1], n(x[2])))), "aag 3 2 0 1 1\n2\n4\n7\n6 4 3\n");
  EXPECT_EQ(aiger(x[3]), "aag 1 1 0 1 0\n2\n2\n");
  EXPECT_EQ(aiger(n(x[3])), "aag 1 1 0 1 0\n2\n3\n");
  EXPECT_EQ(aiger(m.aig_true()), "aag 1 1 0 1 0\n2\n2\n");
  EXPECT_EQ(aiger(m.aig_false()), "aag 1 1 0 1 0\n2\n3\n");
  // p is used by q and by the root: numbered and written once. Inputs and
  // gates share one post-order sequence, `right` finished before `left`:
  // x2 1, x1 2, p 3, x3 4, q 5, root 6.
  const Lit q = m.aig_and(p, x[3]);
  const Lit r = m.aig_and(n(p), n(q));
  // Three inputs and three gates give the maximum 6. The last line, 12 7 11, is the root (6) as
  // the conjunction of not p (2·3+1) and not q (2·5+1).
  EXPECT_EQ(aiger(r), "aag 6 3 0 1 3\n2\n4\n8\n12\n6 4 2\n10 8 6\n12 7 11\n");
}

TEST_F(AigCnfTest, MergeCuts) {
  struct Case {
    std::vector<int> a, b;
    bool ok;
    std::vector<int> out;
  } cases[] = {
      {{5, 3}, {4, 3}, true, {5, 4, 3}},
      {{9, 8, 7}, {6, 5}, false, {}},
      {{9, 8, 7, 6}, {7}, true, {9, 8, 7, 6}},
      {{7}, {9, 8, 7, 6}, true, {9, 8, 7, 6}},
      {{9, 8, 7, 6}, {9, 8, 7, 6}, true, {9, 8, 7, 6}},
      {{9, 8, 7, 6}, {9, 8, 7, 5}, false, {}},
      {{9, 8, 7, 6}, {5}, false, {}},
      {{9, 7}, {8, 6}, true, {9, 8, 7, 6}},
      {{}, {4}, true, {4}},
      {{}, {}, true, {}},
  };
  // The case lists hold variable numbers in descending order, which is also descending id order,
  // as make_cut expects.
  auto cut = [&](const std::vector<int>& idx) {
    std::vector<Lit> ls;
    for (int i : idx) ls.push_back(x[i]);
    return make_cut(ls);
  };
  for (const Case& c : cases) {
    const Cut a = cut(c.a);
    const Cut b = cut(c.b);
    // The odd starting table shows that merge_cuts leaves truth_table alone; callers must compute
    // it afterwards with cut_compute_truth_table.
    Cut out{0x1234, 0, 0, {0, 0, 0, 0}};
    ASSERT_EQ(AigManager::merge_cuts(a, b, out), c.ok) << c.a.size() << "+" << c.b.size();
    // After a refused merge the contents of `out` are not checked, so nothing may be assumed about
    // them.
    if (!c.ok) continue;
    EXPECT_EQ(leaves_of(out), leaves_of(cut(c.out)));
    EXPECT_EQ(out.signature, a.signature | b.signature);
    EXPECT_EQ(out.truth_table, 0x1234);
  }
}

// filter_cut answers true when a listed cut has a subset of the new cut's leaves, which makes the
// new one useless. Otherwise it erases the listed cuts that the new one dominates. It does not add
// the new cut; that is left to the caller.
TEST_F(AigCnfTest, FilterCut) {
  const Lit a = x[5], b = x[4], c = x[3];
  std::vector<Cut> list{make_cut({a, b})};
  EXPECT_TRUE(AigManager::filter_cut(make_cut({a, b, c}), list));
  EXPECT_EQ(list.size(), 1u);
  // An equal cut counts as dominated, which keeps duplicates out of a list.
  EXPECT_TRUE(AigManager::filter_cut(make_cut({a, b}), list));

  list = {make_cut({a, b}), make_cut({c})};
  EXPECT_FALSE(AigManager::filter_cut(make_cut({a}), list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(leaves_of(list[0]), leaves_of(make_cut({c})));

  // A cut without leaves dominates every other.
  list = {make_cut({})};
  EXPECT_TRUE(AigManager::filter_cut(make_cut({a}), list));
  list = {make_cut({a}), make_cut({a, b}), make_cut({c})};
  EXPECT_FALSE(AigManager::filter_cut(make_cut({}), list));
  EXPECT_TRUE(list.empty());
}

TEST_F(AigCnfTest, TruthTableAndSupport) {
  const Cut hi = make_cut({x[6]}, 0xAAAA);
  const Cut lo = make_cut({x[2]}, 0xAAAA);
  Cut merged{};
  ASSERT_TRUE(AigManager::merge_cuts(hi, lo, merged));
  // The merged leaves are (x6, x2), so x6 is index bit 0 and x2 bit 1. Their conjunction holds at
  // indices 3, 7, 11 and 15, hence 0x8888; with x6 negated it holds at 2, 6, 10 and 14, hence
  // 0x4444.
  EXPECT_EQ(AigManager::cut_compute_truth_table(merged, hi, false, lo, false), 0x8888);
  EXPECT_EQ(AigManager::cut_compute_truth_table(merged, hi, true, lo, false), 0x4444);

  // Spreading into the gaps: (x9 & x5) with (x7 & x3) over (x9, x7, x5, x3).
  const Cut a = make_cut({x[9], x[5]}, 0x8888);
  const Cut b = make_cut({x[7], x[3]}, 0x6666);  // x7 xor x3
  ASSERT_TRUE(AigManager::merge_cuts(a, b, merged));
  // The expected table is built point by point from the merged order: leaves 0 and 1 of `a` move
  // to positions 0 and 2, those of `b` to 1 and 3.
  uint16_t want = 0;
  for (int i = 0; i < 16; ++i) {
    const bool v9 = i & 1, v7 = i & 2, v5 = i & 4, v3 = i & 8;
    if (v9 && v5 && (v7 != v3)) want = static_cast<uint16_t>(want | (1u << i));
  }
  EXPECT_EQ(AigManager::cut_compute_truth_table(merged, a, false, b, false), want);

  // 0xCCCC depends on leaf 1 alone. Dropping x5 moves x4 to position 0, so the same function must
  // now be written 0xAAAA, and the signature must lose x5's bit.
  Cut c = make_cut({x[5], x[4]}, 0xCCCC);
  EXPECT_TRUE(AigManager::cut_minimize_support(c, false));
  EXPECT_EQ(leaves_of(c), leaves_of(make_cut({x[4]})));
  EXPECT_EQ(c.truth_table, 0xAAAA);
  EXPECT_EQ(c.signature, make_cut({x[4]}).signature);

  Cut k = make_cut({x[5], x[4]}, 0xFFFF);
  // For a constant table the second argument decides: with false the leaves stay and nothing is
  // reported as changed, with true they all go.
  EXPECT_FALSE(AigManager::cut_minimize_support(k, false));
  EXPECT_EQ(k.size, 2);
  EXPECT_TRUE(AigManager::cut_minimize_support(k, true));
  EXPECT_EQ(k.size, 0);
  EXPECT_EQ(k.truth_table, 0xFFFF);
  EXPECT_EQ(k.signature, 0u);

  // Leaves 1 and 3 of four matter: x1 & !x3 over (x9, x8, x7, x6) -> (x8, x6).
  Cut d = make_cut({x[9], x[8], x[7], x[6]}, static_cast<uint16_t>(0xCCCC & ~0xFF00));
  EXPECT_TRUE(AigManager::cut_minimize_support(d, true));
  EXPECT_EQ(leaves_of(d), leaves_of(make_cut({x[8], x[6]})));
  // x8 is now bit 0 and x6 bit 1, so the old table 0x00CC becomes 0x2222.
  EXPECT_EQ(d.truth_table, 0xAAAA & ~0xCCCC);
}

TEST_F(AigCnfTest, FanoutCounts) {
  AigManager::FanoutMap fanout;
  std::vector<uint64_t> stack;
  const Lit p = m.aig_and(x[1], x[2]);
  // Counts, for each node reachable from the root, the operand slots that refer to it. The root
  // itself gets 0. The stack is working space and comes back empty, so it can be passed on to the
  // next call.
  m.find_parents(stack, p, fanout);
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(fanout.size(), 3u);
  EXPECT_EQ(fanout[word(p)], 0);
  EXPECT_EQ(fanout[word(x[1])], 1);
  EXPECT_EQ(fanout[word(x[2])], 1);

  fanout.clear();
  // The unsimplified gate keeps both references to x3, so x3 counts 2: uses are counted per
  // operand, not per parent.
  const Lit q = m.aig_nosimpl_and(x[3], x[3]);
  const Lit r = m.aig_nosimpl_and(n(q), m.aig_nosimpl_and(q, p));
  // A negated root gives the same counts, as the keys carry no negation bit. q counts 2 although
  // one of its uses is negated.
  m.find_parents(stack, n(r), fanout);
  EXPECT_EQ(fanout[word(r)], 0);
  EXPECT_EQ(fanout[word(q)], 2);
  EXPECT_EQ(fanout[word(x[3])], 2);
  EXPECT_EQ(fanout[word(p)], 1);

  // A variable root: nothing to rate, nothing in the mapping.
  AigManager::CutMap cuts;
  // A default-constructed table is as full as the one from covers(); the run is trivial because
  // the root is a variable, which needs no entry in `cuts`.
  AigManager::SopTable none;
  std::vector<uint64_t> nodes;
  m.compute_best_cuts(stack, x[4], cuts, fanout, none);
  m.get_nodes_in_mapping(stack, x[4], cuts, fanout, nodes);
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(stack.empty());
}

// q = p & r with p = (x1 & x2) & (x3 & x4) and r = x5 & x6. p keeps only its
// trivial cut, so it costs nothing and hides its cone; the three-leaf cut of
// q (cost 40) beats the cut (r, p), which pays 30 for its covers plus r's
// own 30.
TEST_F(AigCnfTest, BestCutsAndMapping) {
  const Lit p = m.aig_and(m.aig_and(x[1], x[2]), m.aig_and(x[3], x[4]));
  const Lit r = m.aig_and(x[5], x[6]);
  const Lit q = m.aig_and(p, r);
  AigManager::FanoutMap fanout;
  std::vector<uint64_t> stack;
  m.find_parents(stack, q, fanout);
  AigManager::CutMap cuts;
  cuts[word(p)] = {make_cut({p}, 0xAAAA)};
  cuts[word(r)] = {make_cut({r}, 0xAAAA), make_cut({x[6], x[5]}, 0x8888)};
  // 0x8080 has bits 7 and 15 set, the indices where leaves 0, 1 and 2 are all one. The cheapest
  // cut is deliberately placed last, so the check below proves that it was moved to the front.
  cuts[word(q)] = {make_cut({q}, 0xAAAA), make_cut({r, p}, 0x8888),
                   make_cut({p, x[6], x[5]}, 0x8080)};
  m.compute_best_cuts(stack, q, cuts, fanout, covers());
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(leaves_of(cuts[word(q)][0]), leaves_of(make_cut({p, x[6], x[5]})));
  EXPECT_EQ(leaves_of(cuts[word(r)][0]), leaves_of(make_cut({x[6], x[5]})));
  EXPECT_EQ(cuts[word(p)].size(), 1u);

  std::vector<uint64_t> nodes;
  m.get_nodes_in_mapping(stack, n(q), cuts, fanout, nodes);
  // The walk starts at the root and follows the leaves of front cuts. r is absorbed by q's best
  // cut and does not appear, variables are not listed, and p is listed once although its front cut
  // is p itself.
  EXPECT_EQ(nodes, (std::vector<uint64_t>{word(q), word(p)}));
}

// Minterms of a cube code, digits 27·d0 + 9·d1 + 3·d2 + d3.
uint16_t cube_mask(int code) {
  // Digit 0 requires the leaf to be zero, 1 requires it to be one, and 2 leaves it free. Code 53
  // has digits 1,2,2,2 and gives 0xAAAA; code 80 is free in all four and gives 0xFFFF.
  const int d[4] = {code / 27, code / 9 % 3, code / 3 % 3, code % 3};
  uint16_t mask = 0;
  for (int i = 0; i < 16; ++i) {
    bool in = true;
    for (int k = 0; k < 4; ++k) in = in && (d[k] == 2 || d[k] == ((i >> k) & 1));
    if (in) mask = static_cast<uint16_t>(mask | (1u << i));
  }
  return mask;
}

TEST(AigCovers, ExactIrredundantAndWithinSupport) {
  const AigManager::SopTable& table = covers();
  ASSERT_GE(table.size(), 65536u);
  EXPECT_TRUE(table[0].empty());
  EXPECT_EQ(table[0xFFFF], std::vector<uint8_t>{80});
  EXPECT_EQ(table[0xAAAA], std::vector<uint8_t>{27 * 1 + 9 * 2 + 3 * 2 + 2});
  // Smallest covers: four-input parity needs all eight minterms, the
  // four-input conjunction one cube and its complement four.
  EXPECT_EQ(table[0x6996].size(), 8u);
  EXPECT_EQ(table[0x8000].size(), 1u);
  EXPECT_EQ(table[0x7FFF].size(), 4u);
  uint16_t masks[81];
  for (int c = 0; c < 81; ++c) masks[c] = cube_mask(c);
  // m0[k] and m1[k] select the minterms in which leaf k is zero or one.
  static constexpr uint16_t m0[4] = {0x5555, 0x3333, 0x0F0F, 0x00FF};
  static constexpr uint16_t m1[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  static constexpr int place[4] = {27, 9, 3, 1};
  size_t total = 0;
  // The counter is wider than 16 bits because a 16-bit one would wrap before reaching 65536.
  for (uint32_t t = 0; t < 65536; ++t) {
    uint16_t covered = 0;
    for (uint8_t c : table[t]) {
      ASSERT_LT(c, 81);
      ASSERT_EQ(masks[c] & ~t, 0) << "cube outside function " << t;
      covered = static_cast<uint16_t>(covered | masks[c]);
      for (int k = 0; k < 4; ++k) {
        // Shifting the half where leaf k is one down by 1 << k lines it up with the half where it
        // is zero; a difference means the function depends on k. For t = 0xCCCC and k = 0 both
        // sides are 0x4444, so leaf 0 must be free in every cube.
        const bool depends = (t & m0[k]) != ((t & m1[k]) >> (1 << k));
        if (!depends) {
          ASSERT_EQ(c / place[k] % 3, 2) << "leaf outside support in " << t;
        }
      }
    }
    ASSERT_EQ(covered, t) << "cover of " << t;
    // Leaving out any single cube must uncover some minterm.
    for (size_t i = 0; i < table[t].size(); ++i) {
      uint16_t rest = 0;
      for (size_t j = 0; j < table[t].size(); ++j) {
        if (j != i) rest = static_cast<uint16_t>(rest | masks[table[t][j]]);
      }
      ASSERT_NE(rest, t) << "redundant cube in " << t;
    }
    total += table[t].size();
  }
  // Every cover is a smallest one: the smallest covers of all functions of
  // four inputs have 270,897 cubes together (an independent search over
  // the same primes gives the same figure).
  EXPECT_EQ(total, 270897u);
}

// The clause generator's use of the cut operations, as the bit-vector
// solver drives them: enumerate cuts bottom-up, choose the best, write the
// clauses of the covers of each mapped node.
struct Mapping {
  AigManager::CutMap cuts;
  AigManager::FanoutMap fanout;
  std::vector<uint64_t> nodes;
  std::vector<std::vector<int>> clauses;  // +v / -v, variables from 1
};

// Fills `out`, `cone` and `node_vars`. `var_of_input` maps input numbers to clause variables, and
// its size is the first number given to a mapped node. `node_vars` is appended to without being
// cleared, so pass it empty.
void map_to_clauses(AigManager& m, Lit root, size_t max_cuts, std::vector<uint64_t>& cone,
                    std::vector<int>& var_of_input, Mapping& out,
                    std::vector<std::pair<uint64_t, int>>& node_vars) {
  std::vector<uint64_t> stack;
  m.find_parents(stack, root, out.fanout);
  cone.clear();
  for (const auto& [node, count] : out.fanout) cone.push_back(node);
  // Operands have smaller ids than the gates that use them, so in this order both operand lists
  // are complete when a gate merges them.
  std::sort(cone.begin(), cone.end(), [](uint64_t a, uint64_t b) {
    return AigManager::aig_node(a)->id < AigManager::aig_node(b)->id;
  });
  for (uint64_t nw : cone) {
    AigManager::CutList& list = out.cuts[nw];
    list.reserve(max_cuts);
    const AigManager::Aig_* node = AigManager::aig_node(nw);
    // The constant true has both fields zero and gets one cut without leaves. This test must
    // precede the one for variables, which also have right == 0.
    if (node->right == 0 && node->left == 0) {
      list.push_back(Cut{0xFFFF, 0, 0, {0, 0, 0, 0}});
      continue;
    }
    // The trivial cut lets parents use this node as a leaf instead of looking into its cone.
    list.push_back(make_cut({nw}, 0xAAAA));
    if (node->right == 0) continue;
    const AigManager::CutList left = out.cuts[word(node->left)];
    const AigManager::CutList right = out.cuts[word(node->right)];
    for (const Cut& a : left) {
      for (const Cut& b : right) {
        // The limit includes the trivial cut. Once the list is full no further merge or filter
        // runs, so it stays full through the remaining outer iterations.
        if (list.size() >= max_cuts) break;
        Cut c{};
        if (!AigManager::merge_cuts(a, b, c) || AigManager::filter_cut(c, list)) continue;
        // Cuts describe their nodes without negation, so the signs on the two operand edges are
        // applied here.
        c.truth_table =
            AigManager::cut_compute_truth_table(c, a, AigManager::aig_is_negated(node->left), b,
                                                AigManager::aig_is_negated(node->right));
        // A cut that lost leaves may now dominate cuts that passed the first filter, so the list
        // is filtered again.
        if (AigManager::cut_minimize_support(c, true)) AigManager::filter_cut(c, list);
        list.push_back(c);
      }
    }
  }
  m.compute_best_cuts(stack, root, out.cuts, out.fanout, covers());
  m.get_nodes_in_mapping(stack, root, out.cuts, out.fanout, out.nodes);
  EXPECT_TRUE(stack.empty());

  int next_var = static_cast<int>(var_of_input.size());
  // Inputs are found by their number, stored in `left`; gates are looked up among the mapped
  // nodes. A gate that is not there means a best cut relies on a node for which no clauses are
  // written.
  auto var = [&](uint64_t nw) {
    const AigManager::Aig_* node = AigManager::aig_node(nw);
    if (node->right == 0) return var_of_input[static_cast<size_t>(node->left)];
    for (const auto& [w, v] : node_vars) {
      if (w == nw) return v;
    }
    ADD_FAILURE() << "leaf of a best cut outside the mapping";
    return 0;
  };
  // Nodes are listed root first, so the reverse walk numbers the deepest first. With six inputs
  // the first mapped node gets variable 7 and the root the highest.
  for (auto it = out.nodes.rbegin(); it != out.nodes.rend(); ++it)
    node_vars.push_back({*it, next_var++});
  for (auto it = out.nodes.rbegin(); it != out.nodes.rend(); ++it) {
    const Cut& best = out.cuts[*it].front();
    const int self = var(*it);
    // A constant function has no leaves to mention, so a unit clause fixes the variable.
    if (best.size == 0) {
      out.clauses.push_back({best.truth_table != 0 ? self : -self});
      continue;
    }
    // Writes one clause per cube of t, saying that the cube implies `head`; each leaf literal
    // therefore appears with the sign opposite to the cube's. A free digit adds nothing.
    auto write = [&](uint16_t t, int head) {
      for (uint8_t code : covers()[t]) {
        std::vector<int> clause{head};
        const int d[4] = {code / 27, code / 9 % 3, code / 3 % 3, code % 3};
        for (int k = 0; k < 4; ++k) {
          if (d[k] == 2) continue;
          // Covers stay within the support of the function, so a position past the last leaf must
          // be free; otherwise an unused slot would be read.
          EXPECT_LT(k, best.size);
          const int v = var(best.leaves[k]);
          clause.push_back(d[k] == 1 ? -v : v);
        }
        out.clauses.push_back(clause);
      }
    };
    // The cover of the complement forces the variable false and the cover of the table forces it
    // true; both are needed for an equivalence. For 0x8888 over a and b they give (-self a),
    // (-self b) and (self -a -b).
    write(static_cast<uint16_t>(best.truth_table ^ 0xFFFF), -self);
    write(best.truth_table, self);
  }
}

// Evaluates a literal directly on the graph, independently of cuts and clauses. Bit i-1 of
// `inputs` is variable i, and left == 0 with right == 0 is the constant true.
bool aig_cnf_eval(Lit a, uint32_t inputs) {
  const AigManager::Aig_* node = AigManager::aig_node(a);
  bool v;
  if (node->right == 0) {
    v = node->left == 0 || ((inputs >> (node->left - 1)) & 1);
  } else {
    v = aig_cnf_eval(node->left, inputs) && aig_cnf_eval(node->right, inputs);
  }
  return v != AigManager::aig_is_negated(a);
}

// Random graphs over six inputs, deep enough to need several mapped nodes;
// the clauses, their auxiliary variables enumerated exhaustively, must have
// exactly one model per input assignment, in which the root's variable has
// the root's value.
TEST(AigCnfMapping, ClausesDefineTheGraph) {
  std::mt19937 rng(7);
  constexpr int kInputs = 6;
  auto n = [](Lit a) { return AigManager::aig_not(a); };
  for (int round = 0; round < 40; ++round) {
    AigManager m;
    std::vector<Lit> pool{m.aig_true()};
    for (int i = 1; i <= kInputs; ++i) pool.push_back(m.aig_var(i));
    const int gates = 3 + static_cast<int>(rng() % 6);
    // Operands mostly among the newest literals, so the graph grows deep.
    auto pick = [&] {
      // One draw in four may reach the whole pool, which holds at most 15 literals; the others
      // stay within the newest five.
      const size_t back = 1 + rng() % std::min<size_t>(pool.size(), (rng() & 3) == 0 ? 64 : 5);
      return pool[pool.size() - back] ^ (rng() & 1);
    };
    for (int g = 0; g < gates; ++g) {
      const Lit a = pick();
      const Lit b = pick();
      auto conj = [&](Lit u, Lit v) {
        // Every third round skips simplification, so redundant gates also reach the mapper.
        return round % 3 == 0 ? m.aig_nosimpl_and(u, v) : m.aig_and(u, v);
      };
      // Exclusive or keeps functions from collapsing to constants.
      pool.push_back(rng() % 3 == 0 ? conj(a, b) : n(conj(n(conj(a, n(b))), n(conj(n(a), b)))));
    }
    const Lit root = pool.back() ^ (rng() & 1);
    const size_t max_cuts = 4 + round % 7;

    std::vector<int> var_of_input(kInputs + 1);
    // Slot 0 stands for the constant and keeps clause variables starting at 1; the vector's size
    // of 7 makes 7 the first auxiliary variable.
    for (int i = 0; i <= kInputs; ++i) var_of_input[static_cast<size_t>(i)] = i;  // 0 unused
    std::vector<uint64_t> cone;
    Mapping map;
    std::vector<std::pair<uint64_t, int>> node_vars;
    map_to_clauses(m, root, max_cuts, cone, var_of_input, map, node_vars);

    // Every cut respects the limits and computes its node's function.
    for (uint64_t nw : cone) {
      const AigManager::CutList& list = map.cuts.find(nw)->second;
      EXPECT_LE(list.size(), max_cuts);
      for (const Cut& c : list) {
        ASSERT_LE(c.size, 4);
        uint32_t sig = 0;
        for (int k = 0; k < c.size; ++k) {
          sig |= 1u << (c.leaves[k] % 32);
          if (k > 0) {
            EXPECT_GT(AigManager::aig_node(c.leaves[k - 1])->id,
                      AigManager::aig_node(c.leaves[k])->id);
          }
        }
        EXPECT_EQ(c.signature, sig);
        for (uint32_t in = 0; in < (1u << kInputs); ++in) {
          uint32_t index = 0;
          // Leaf k's value becomes bit k of the index, matching the table layout, so the selected
          // table bit must equal the node's own value.
          for (int k = 0; k < c.size; ++k) index |= uint32_t{aig_cnf_eval(c.leaves[k], in)} << k;
          ASSERT_EQ(((c.truth_table >> index) & 1) != 0, aig_cnf_eval(nw, in));
        }
      }
    }
    for (size_t i = 1; i < map.nodes.size(); ++i) {
      // Strictly falling ids also rule out a node being listed twice.
      EXPECT_GT(AigManager::aig_node(map.nodes[i - 1])->id, AigManager::aig_node(map.nodes[i])->id);
    }

    // A constant or variable root maps no gates, so it has no variable to look up.
    if (AigManager::aig_is_leaf(root)) continue;
    int root_var = 0;
    for (const auto& [w, v] : node_vars) {
      if (w == word(root)) root_var = v;
    }
    ASSERT_NE(root_var, 0);
    const int aux = static_cast<int>(map.nodes.size());
    // Keeps the enumeration to at most 4096 auxiliary assignments per input, and the highest
    // variable, 18, within a 32-bit mask.
    ASSERT_LE(aux, 12);
    // Clauses as bit masks over variables 1 .. kInputs + aux.
    std::vector<std::pair<uint32_t, uint32_t>> masks;
    for (const auto& cl : map.clauses) {
      uint32_t pos = 0, neg = 0;
      for (int l : cl) (l > 0 ? pos : neg) |= 1u << (l > 0 ? l : -l);
      masks.push_back({pos, neg});
    }
    for (uint32_t in = 0; in < (1u << kInputs); ++in) {
      int models = 0;
      bool root_value = false;
      for (uint32_t a = 0; a < (1u << aux); ++a) {
        // Bit v holds variable v: bit 0 is unused, the inputs take bits 1 to 6 and the auxiliaries
        // start at bit 7.
        const uint32_t assign = (in << 1) | (a << (kInputs + 1));
        bool sat = true;
        for (const auto& [pos, neg] : masks) {
          // A clause fails when no positive literal is one and no negated literal is zero.
          if (((assign & pos) | (~assign & neg)) == 0) {
            sat = false;
            break;
          }
        }
        if (!sat) continue;
        ++models;
        root_value = ((assign >> root_var) & 1) != 0;
      }
      // No model would mean that the clauses contradict each other, and several that some mapped
      // node is not fully determined. Being exactly one also makes root_value, taken from the last
      // model found, unambiguous.
      ASSERT_EQ(models, 1) << "round " << round << " inputs " << in;
      // The variable stands for the root without its negation, hence word(root).
      EXPECT_EQ(root_value, aig_cnf_eval(word(root), in)) << "round " << round;
    }
  }
}

}  // namespace
