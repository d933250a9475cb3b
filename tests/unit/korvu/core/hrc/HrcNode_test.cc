// The module hierarchy node: lists, assignment bookkeeping, searches,
// copies and instance names.

#include "korvu/core/hrc/HrcNode.h"

#include <gtest/gtest.h>

#include "korvu/core/hrc/hrc.h"
#include "unit/korvu/core/node/expr_test_env.h"

// Small builders for the nodes that a hierarchy node stores, on top of the expression environment.
class HrcNodeTest : public ExprTestEnv {
 protected:
  // Makes a new cell at each call, unlike find(), which returns the same node for equal arguments.
  node_ptr pair(node_ptr a, node_ptr b) { return NodeMgr_new_node(mgr, CONS, a, b); }
  node_ptr assign(const char* v, int value) {
    return NodeMgr_new_node(mgr, ASSIGN, atom(v), num(value));
  }
  // A null instance name stands for a root, which is no instance of anything.
  HrcNode_ptr module(const char* type, const char* instance) {
    HrcNode_ptr n = HrcNode_create(env);
    HrcNode_set_name(n, atom(type));
    if (instance != nullptr) HrcNode_set_instance_name(n, atom(instance));
    return n;
  }
  int size(Oiter it) {
    int n = 0;
    for (; !Oiter_is_end(it); it = Oiter_next(it)) ++n;
    return n;
  }
};

TEST_F(HrcNodeTest, ExpressionListsSkipDuplicatesOwnedPairListsKeepThem) {
  HrcNode_ptr n = HrcNode_create(env);
  // An interned node: adding it twice adds the same pointer, so the second call leaves the list
  // unchanged.
  node_ptr init = find(AND, atom("a"), atom("b"));
  HrcNode_add_init_expr(n, init);
  HrcNode_add_init_expr(n, init);
  EXPECT_EQ(size(HrcNode_get_init_exprs_iter(n)), 1);
  // Two separate cells with equal contents. Both are kept, and both count as symbols.
  HrcNode_add_state_variable(n, pair(atom("x"), find(BOOLEAN)));
  HrcNode_add_state_variable(n, pair(atom("x"), find(BOOLEAN)));
  EXPECT_EQ(HrcNode_get_state_vars_num(n), 2);
  EXPECT_EQ(HrcNode_get_symbols_num(n), 2);
  HrcNode_destroy(n);
}

TEST_F(HrcNodeTest, AssignmentKindsFollowTheDeclarationRules) {
  HrcNode_ptr n = HrcNode_create(env);
  node_ptr v = atom("v");
  // With nothing assigned yet, v may get any first kind; init(v) and next(v) may then stand
  // together, but neither may be repeated or joined by a plain assignment of v.
  EXPECT_TRUE(HrcNode_can_declare_assign(n, v, SMALLINIT));
  HrcNode_add_init_assign_expr(n, assign("v", 0));
  EXPECT_TRUE(HrcNode_can_declare_assign(n, v, NEXT));
  EXPECT_FALSE(HrcNode_can_declare_assign(n, v, SMALLINIT));
  EXPECT_FALSE(HrcNode_can_declare_assign(n, v, INVAR));
  HrcNode_add_next_assign_expr(n, assign("v", 1));
  for (int kind : {SMALLINIT, NEXT, INVAR, URGENT})
    EXPECT_FALSE(HrcNode_can_declare_assign(n, v, kind));

  // Replacing the init assignments leaves next(v) as the only kind.
  HrcNode_replace_init_assign_exprs(n, Olist_create());
  EXPECT_TRUE(HrcNode_can_declare_assign(n, v, SMALLINIT));
  EXPECT_FALSE(HrcNode_can_declare_assign(n, v, NEXT));

  // A plain assignment fixes w in every state, so it excludes init(w), next(w) and a second plain
  // one.
  HrcNode_add_invar_assign_expr(n, assign("w", 2));
  for (int kind : {SMALLINIT, NEXT, INVAR})
    EXPECT_FALSE(HrcNode_can_declare_assign(n, atom("w"), kind));
  HrcNode_destroy(n);
}

TEST_F(HrcNodeTest, SearchesCopiesAndInstanceNames) {
  // main -> a : M -> b : M (M under another M), and main -> c : N
  HrcNode_ptr root = module("main", nullptr);
  HrcNode_ptr a = module("M", "a");
  HrcNode_ptr b = module("M", "b");
  HrcNode_ptr c = module("N", "c");
  HrcNode_link_nodes(root, a);
  HrcNode_link_nodes(a, b);
  HrcNode_link_nodes(root, c);

  // b is of type M as well, but it lies below a, which already matches, and the result holds a
  // alone.
  Olist_ptr ms = HrcNode_find_hrc_nodes_by_mod_type(root, atom("M"));
  ASSERT_EQ(Olist_get_size(ms), 1);
  EXPECT_EQ(Oiter_element(Olist_first(ms)), a);
  Olist_destroy(ms);
  // This search goes through the whole subtree, while the next one looks at direct children and so
  // misses b, a grandchild.
  EXPECT_EQ(HrcNode_find_hrc_node_by_instance_name(root, atom("b")), b);
  EXPECT_EQ(HrcNode_find_child_by_instance_name(root, atom("b")), nullptr);
  EXPECT_EQ(HrcNode_find_child_by_instance_name(root, atom("a")), a);
  {
    // top -> x, then top -> y -> x: the whole-subtree search meets y's x
    // first (the newest child comes first), the children's search does not.
    HrcNode_ptr top = module("main", nullptr);
    HrcNode_ptr x = module("N", "x");
    HrcNode_ptr y = module("M", "y");
    HrcNode_ptr deep_x = module("N", "x");
    HrcNode_link_nodes(top, x);
    HrcNode_link_nodes(top, y);
    HrcNode_link_nodes(y, deep_x);
    EXPECT_EQ(HrcNode_find_hrc_node_by_instance_name(top, atom("x")), deep_x);
    EXPECT_EQ(HrcNode_find_child_by_instance_name(top, atom("x")), x);
    // One call frees all four nodes, as the tree owns its children.
    HrcNode_destroy_recur(top);
  }

  EXPECT_EQ(HrcNode_get_flattened_instance_name(root), nullptr);
  // The name is joined from the instance names on the way down; the root has none and adds
  // nothing, so b under a gives a.b.
  EXPECT_EQ(print(HrcNode_get_flattened_instance_name(b)), "a.b");

  HrcNode_ptr copy = HrcNode_recursive_copy(root);
  Slist_ptr kids = HrcNode_get_child_hrc_nodes(copy);
  ASSERT_EQ(Slist_get_size(kids), 2);
  // The most recently added child first, as in the source.
  EXPECT_EQ(HrcNode_get_instance_name(static_cast<HrcNode_ptr>(Slist_top(kids))), atom("c"));
  // The plain copy takes neither parent nor children, so HrcNode_destroy is enough for it, while
  // the recursive copy needs HrcNode_destroy_recur.
  HrcNode_ptr single = HrcNode_copy(a);
  EXPECT_EQ(HrcNode_get_parent(single), nullptr);
  EXPECT_TRUE(HrcNode_is_leaf(single));
  HrcNode_destroy(single);
  HrcNode_destroy_recur(copy);

  // Cleaned, refilled and destroyed.
  HrcNode_cleanup(root);
  // Cleaning empties the node without freeing it, so it can take new contents before the final
  // destroy.
  EXPECT_TRUE(HrcNode_is_leaf(root));
  HrcNode_add_define(root, pair(atom("d"), atom("x")));
  EXPECT_EQ(HrcNode_get_defines_num(root), 1);
  HrcNode_destroy_recur(root);
}

TEST_F(HrcNodeTest, DumpFormatNames) {
  EXPECT_EQ(Hrc_dump_format_str_to_enum("smv"), HRC_DUMP_FORMAT_SMV);
  // Format names are matched with their case: "xml" is on the list below, "XML" is not accepted.
  EXPECT_EQ(Hrc_dump_format_str_to_enum("XML"), HRC_DUMP_FORMAT_INVALID);
  // A value without a name gives null, so callers have to check before they print it.
  EXPECT_EQ(Hrc_dump_format_enum_to_str(static_cast<HrcDumperFormat>(4)), nullptr);
  EXPECT_STREQ(Hrc_dump_format_get_available(), "debug, smv, xml");
}
