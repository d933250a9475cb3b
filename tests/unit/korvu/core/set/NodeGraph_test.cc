/*
 * Checks a graph from nodes to child sets, whose leaves are peeled off in rounds and whose removed
 * nodes can be brought back. The first two tests use made-up pointers as nodes, so they start just
 * the set package; the printing test needs real atoms and builds on ExprTestEnv. Callers still
 * release the child sets they pass in.
 */
#include "korvu/core/set/NodeGraph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Multiplying by 16 is undone in members(): N(3) is address 48 and reads back as 3. No node lives
// there, so the pointer must not be dereferenced.
node_ptr N(uintptr_t n) {
  return reinterpret_cast<node_ptr>(n * 16);
}

Set_t set_of(std::initializer_list<uintptr_t> xs) {
  Set_t s = Set_MakeEmpty();
  for (uintptr_t x : xs) s = Set_AddMember(s, N(x));
  return s;
}

std::vector<uintptr_t> members(Set_t s) {
  std::vector<uintptr_t> v;
  for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    v.push_back(reinterpret_cast<uintptr_t>(Set_GetMember(s, it)) / 16);
  }
  return v;
}

std::vector<uintptr_t> take_members(Set_t s) {
  std::vector<uintptr_t> v = members(s);
  Set_ReleaseSet(s);
  return v;
}

class NodeGraphTest : public testing::Test {
 protected:
  void SetUp() override { set_pkg_init(); }
  void TearDown() override { set_pkg_quit(); }
};

TEST_F(NodeGraphTest, PeelsLeavesLayerByLayer) {
  // 1 -> {2, 3}, 2 -> {3}, 4 -> {} : leaves 3 and 4, then 2, then 1.
  NodeGraph_ptr g = NodeGraph_create();
  Set_t c1 = set_of({2, 3});
  Set_t c2 = set_of({3});
  NodeGraph_add_children(g, N(1), c1);
  NodeGraph_add_children(g, N(2), c2);
  NodeGraph_add_children(g, N(4), Set_MakeEmpty());
  Set_ReleaseSet(c1);
  Set_ReleaseSet(c2);

  EXPECT_EQ(take_members(NodeGraph_get_parents(g, N(3))), (std::vector<uintptr_t>{1, 2}));
  std::vector<std::vector<uintptr_t>> rounds;
  // Removing {3, 4} makes 2 a leaf, and removing 2 frees 1. The ASSERT leaves the test if a round
  // finds no leaf, as the loop would otherwise never end.
  while (!NodeGraph_is_empty(g)) {
    Set_t leaves = NodeGraph_get_leaves(g);
    ASSERT_FALSE(Set_IsEmpty(leaves));
    rounds.push_back(members(leaves));
    NodeGraph_remove_nodes(g, leaves);
    Set_ReleaseSet(leaves);
  }
  EXPECT_EQ(rounds, (std::vector<std::vector<uintptr_t>>{{3, 4}, {2}, {1}}));
  EXPECT_TRUE(Set_IsEmpty(NodeGraph_get_leaves(g)));
  EXPECT_TRUE(Set_IsEmpty(NodeGraph_get_parents(g, N(3))));  // parents are all removed

  // Removal only hides nodes: clearing it restores the edges too, so 3 and 4 are the leaves again.
  NodeGraph_clear_removed_nodes(g);
  EXPECT_FALSE(NodeGraph_is_empty(g));
  EXPECT_EQ(take_members(NodeGraph_get_leaves(g)), (std::vector<uintptr_t>{3, 4}));
  NodeGraph_destroy(g);
}

TEST_F(NodeGraphTest, SelfLoopIsIgnored) {
  NodeGraph_ptr g = NodeGraph_create();
  Set_t self_only = set_of({5});
  NodeGraph_add_children(g, N(5), self_only);
  Set_ReleaseSet(self_only);
  EXPECT_EQ(take_members(NodeGraph_get_leaves(g)), (std::vector<uintptr_t>{5}));
  EXPECT_TRUE(Set_IsEmpty(NodeGraph_get_parents(g, N(5))));
  EXPECT_TRUE(Set_IsEmpty(NodeGraph_get_parents(g, N(6))));  // unknown node
  NodeGraph_destroy(g);
}

}  // namespace

#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class NodeGraphPrintTest : public ExprTestEnv {};

TEST_F(NodeGraphPrintTest, PrintsLiveNodesWithTheirLiveChildren) {
  NodeGraph_ptr g = NodeGraph_create();
  Set_t children = Set_AddMember(Set_MakeSingleton(atom("b")), atom("c"));
  NodeGraph_add_children(g, atom("a"), children);
  Set_ReleaseSet(children);
  Set_t gone = Set_MakeSingleton(atom("c"));
  // c disappears from a's children and is listed as removed, while b has a line of its own
  // although it was only added as a child.
  NodeGraph_remove_nodes(g, gone);
  Set_ReleaseSet(gone);

  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  NodeGraph_print(g, wff, out);
  // Closing the stream flushes it and settles buf and len, so it must come before the comparison.
  fclose(out);
  EXPECT_EQ(std::string(buf, len), "a ==> {b}\nb ==> {}\nRemoved nodes are:\n{c}\n");
  free(buf);
  NodeGraph_destroy(g);
}

}  // namespace
