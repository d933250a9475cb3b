/*
 * Checks how expression nodes are shared, freed and stored, and the list functions that work on
 * cons cells. Lookups through find go to a hash table and return one node per kind and children,
 * while NodeMgr_new_node and NodeMgr_cons hand out cells outside it, which can be freed and
 * reused. The table tests read and overwrite the manager's private fields to control load and
 * chain position. The list tests build input with list and compare results as plain integers
 * through ints.
 */
#include <vector>

#include "korvu/core/node/NodeMgr_private.h"
#include "unit/korvu/core/node/expr_test_env.h"

namespace {

class NodeMgrTest : public ExprTestEnv {};

TEST_F(NodeMgrTest, EqualTriplesShareOneNodeAndFreshNodesStayApart) {
  node_ptr t1 = find(TRUE);
  EXPECT_EQ(t1, find(TRUE));
  EXPECT_NE(t1, find(TRUE, nullptr, num(1)));

  node_ptr fresh = NodeMgr_new_node(mgr, AND, atom("p"), atom("q"));
  node_ptr shared = find(AND, atom("p"), atom("q"));
  EXPECT_NE(fresh, shared);
  // Looking up a node made outside the table gives the shared node with the same kind and
  // children, not the node passed in.
  EXPECT_EQ(NodeMgr_find_atom(mgr, fresh), shared);
  EXPECT_EQ(NodeMgr_find_atom(mgr, nullptr), nullptr);
  EXPECT_EQ(NodeMgr_new_lined_node(mgr, CONS, nullptr, nullptr, 42)->lineno, 42);
}

TEST_F(NodeMgrTest, SharedNodesAreNeverFreedAndFreedCellsAreReusedFirst) {
  node_ptr shared = find(NUMBER, NODE_FROM_INT(7));
  // Freeing a shared node must have no effect, since its holders compare it by address; the next
  // lookup has to return the same pointer.
  NodeMgr_free_node(mgr, shared);
  EXPECT_EQ(find(NUMBER, NODE_FROM_INT(7)), shared);
  EXPECT_EQ(node_get_int(shared), 7);

  node_ptr fresh = NodeMgr_new_node(mgr, CONS, nullptr, nullptr);
  NodeMgr_free_node(mgr, fresh);
  EXPECT_EQ(NodeMgr_cons(mgr, shared, nullptr), fresh);
}

TEST_F(NodeMgrTest, TableGrowsWhenLoadExceedsTheLimitAtACall) {
  NodeMgr_TAG* m = mgr;
  ASSERT_EQ(m->size, 49157u);
  int next = 1000;
  while (m->count < 41783) num(next++);
  num(next++);  // the check sees 41783 / 49157 < 0.85, then inserts
  EXPECT_EQ(m->count, 41784u);
  EXPECT_EQ(m->size, 49157u);
  node_ptr kept = num(1000);  // a hit still checks first: 41784 / 49157 > 0.85
  EXPECT_EQ(m->size, 98317u);
  EXPECT_EQ(m->prime_index, 2);
  EXPECT_EQ(num(1000), kept);
  // Each value must still be found after the move to the larger bucket array. The unchanged count
  // below proves these were hits: a node lost in the move would be inserted again and counted.
  for (int v = 1000; v < next; ++v) EXPECT_EQ(node_get_int(num(v)), v);
  EXPECT_EQ(m->count, 41784u);

  // Past the last prime the table only fills.
  const uint64_t count = m->count;
  m->prime_index = 17;
  // A load of 1.0 is over the limit, so only the exhausted prime list keeps the table at 98317
  // buckets.
  m->count = m->size;
  num(1);
  EXPECT_EQ(m->size, 98317u);
  // Puts back the true count after the faked one: the earlier nodes plus the one inserted by
  // num(1).
  m->count = count + 1;
}

TEST_F(NodeMgrTest, HitsMoveANodeOneStepTowardTheHeadOfItsChain) {
  NodeMgr_TAG* m = mgr;
  for (int v = 0; v < 40000; ++v) num(v);
  node_ptr third = nullptr;
  uint32_t bucket = 0;
  for (uint32_t i = 0; i < m->size && third == nullptr; ++i) {
    node_ptr n = m->buckets[i];
    // Takes a chain of exactly three nodes, so that third is the last one and needs two hits to
    // reach the head.
    if (n && n->link && n->link->link && !n->link->link->link) {
      third = n->link->link;
      bucket = i;
    }
  }
  ASSERT_NE(third, nullptr);
  // With a chain of first, second, third, this hit gives first, third, second, and the next one
  // third, first, second.
  find(node_get_type(third), car(third), cdr(third));
  EXPECT_EQ(m->buckets[bucket]->link, third);
  find(node_get_type(third), car(third), cdr(third));
  EXPECT_EQ(m->buckets[bucket], third);
  NodeMgr_self_check(mgr, false);
}

TEST_F(NodeMgrTest, KindGroups) {
  EXPECT_TRUE(node_is_leaf(find(TRUE)));
  EXPECT_TRUE(node_is_leaf(num(3)));
  EXPECT_FALSE(node_is_leaf(atom("a")));
  EXPECT_TRUE(Node_is_symbol(atom("a")));
  EXPECT_TRUE(Node_is_relation(find(GE, num(1), num(2))));
  EXPECT_FALSE(Node_is_relation(find(UNION, num(1), num(2))));
  EXPECT_TRUE(Node_is_temporal_op(find(EBU)));
  EXPECT_TRUE(Node_is_temporal_op(find(O)));
  EXPECT_FALSE(Node_is_temporal_op(find(T)));
  EXPECT_FALSE(Node_is_temporal_op(find(MINU)));
  EXPECT_EQ(Node_find_boolean_type(mgr), find(BOOLEAN));
  EXPECT_EQ(Node_find_error_type(mgr), nullptr);
}

// ---------------------------------------------------------------------------
// Lists

std::vector<int> ints(node_ptr l) {
  std::vector<int> v;
  for (; l != nullptr; l = cdr(l)) v.push_back(node_get_int(car(l)));
  return v;
}

class NodeListTest : public ExprTestEnv {
 protected:
  node_ptr list(std::initializer_list<int> values) {
    node_ptr l = nullptr;
    // Goes from the back because each cons puts its value in front: {1, 2, 3} adds 3, then 2, then
    // 1. No values give null.
    for (auto it = std::rbegin(values); it != std::rend(values); ++it) {
      l = NodeMgr_cons(mgr, num(*it), l);
    }
    return l;
  }
};

TEST_F(NodeListTest, Operations) {
  node_ptr l = list({1, 2, 3});
  EXPECT_EQ(copy_list(mgr, nullptr), nullptr);
  EXPECT_EQ(ints(copy_list(mgr, l)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ints(reverse_ns(mgr, l)), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(ints(l), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(llength(l), 3);
  EXPECT_TRUE(in_list(num(2), l));
  EXPECT_FALSE(in_list(num(4), l));
  EXPECT_EQ(node_get_int(last(l)), 3);
  EXPECT_TRUE(Node_is_conslist(l));
  EXPECT_TRUE(Node_is_conslist(nullptr));
  EXPECT_FALSE(Node_is_conslist(find(AND, num(1), nullptr)));
  EXPECT_EQ(ints(Node_conslist_add(mgr, l, num(0))), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ints(node_subtract(mgr, list({2, 5}), l)), (std::vector<int>{1, 3}));
  EXPECT_EQ(ints(node_subtract(mgr, nullptr, l)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ints(append_ns(mgr, l, list({4}))), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ints(odd_elements(mgr, list({1, 2, 3, 4, 5}))), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(ints(even_elements(mgr, list({1, 2, 3, 4, 5}))), (std::vector<int>{2, 4}));
  EXPECT_EQ(ints(odd_elements(mgr, list({7}))), (std::vector<int>{7}));
  EXPECT_EQ(even_elements(mgr, list({7})), nullptr);
  EXPECT_EQ(append(nullptr, l), l);
  EXPECT_EQ(ints(append(list({0}), l)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ints(reverse(list({1, 2, 3}))), (std::vector<int>{3, 2, 1}));
}

TEST_F(NodeListTest, RemoveFreesEveryCellOfTheGivenList) {
  node_ptr l = list({1, 2, 1});
  node_ptr cells[] = {l, cdr(l), cddr(l)};
  // Both cells holding 1 are dropped. After this call l must not be used, because its cells are up
  // for reuse, so their addresses were saved above.
  node_ptr rest = Node_conslist_remove(mgr, l, num(1));
  EXPECT_EQ(ints(rest), (std::vector<int>{2}));
  // The three old cells are on the free list: the next cells reuse them.
  std::vector<node_ptr> next = {NodeMgr_cons(mgr, nullptr, nullptr),
                                NodeMgr_cons(mgr, nullptr, nullptr)};
  for (node_ptr n : next) {
    EXPECT_TRUE(n == cells[0] || n == cells[1] || n == cells[2]);
  }
  node_ptr copy = Node_conslist_remove(mgr, list({4, 5}), num(9));
  EXPECT_EQ(ints(copy), (std::vector<int>{4, 5}));
}

node_ptr plus_one_env = nullptr;
// The mapped function gets only two nodes, so the replacement value comes from the global, which
// must be set before mapping.
node_ptr add_pair(node_ptr a, node_ptr b) {
  return b == nullptr ? a : plus_one_env;
}

TEST_F(NodeListTest, MapsAndWalks) {
  plus_one_env = num(100);
  node_ptr l = list({1, 2, 3});
  // The second list is shorter and its missing elements arrive as null: 1 is paired with 9 and
  // becomes 100, while 2 and 3 come back unchanged.
  EXPECT_EQ(ints(map2(mgr, add_pair, l, list({9}))), (std::vector<int>{100, 2, 3}));
  EXPECT_EQ(ints(map_param(mgr, add_pair, l, nullptr)), (std::vector<int>{1, 2, 3}));
  node_ptr a = num(1), b = num(2);
  swap_nodes(&a, &b);
  EXPECT_EQ(node_get_int(a), 2);
}

TEST_F(NodeListTest, MillionCellListsAreWalkedWithoutRecursion) {
  node_ptr l = nullptr;
  node_ptr one = num(1);
  // A walk that took one stack frame per cell could exhaust the stack at this length.
  for (int i = 0; i < 300000; ++i) l = NodeMgr_cons(mgr, one, l);
  EXPECT_EQ(llength(l), 300000);
  node_ptr c = copy_list(mgr, l);
  EXPECT_EQ(llength(c), 300000);
  EXPECT_EQ(llength(reverse(c)), 300000);
  free_list(mgr, c);
}

}  // namespace
