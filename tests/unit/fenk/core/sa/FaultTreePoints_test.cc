/*
 * Exercises the drawing side of a fault tree: the table of points a node keeps, the hit test
 * around a point, search and deletion by point, and the printers. Points are first added to a
 * node, and a search then compares the queried position with them. A node cut out of its tree by
 * ft_delete is freed separately from the root.
 */
#include <gtest/gtest.h>

#include "fenk/core/sa/FaultTree.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class FaultTreeDrawingTest : public SaEnvTest {
 protected:
  FaultTree_ptr leaf(const char* name) { return ft_make_leaf(env, name, name, name, "TRUE"); }
  FaultTreeList_ptr list_of(std::initializer_list<FaultTree_ptr> nodes) {
    FaultTreeList_ptr l = ft_list_init();
    for (FaultTree_ptr n : nodes) ft_list_cons(n, l);
    return l;
  }
};

// The offsets probe the edges of the box: 7 across with 14 down is inside, while 8 across or 15
// down is outside. A point is not its own neighbour, as 0 down is outside too.
TEST_F(FaultTreeDrawingTest, NeighbourhoodIsTheBoxBelowAPoint) {
  const FaultTreePoint p{100, 200};
  EXPECT_TRUE(check_neighbour(p, {100, 190}));
  EXPECT_TRUE(check_neighbour(p, {107, 186}));
  EXPECT_FALSE(check_neighbour(p, {108, 190}));
  EXPECT_FALSE(check_neighbour(p, {100, 200}));
  EXPECT_FALSE(check_neighbour(p, {100, 185}));
}

TEST_F(FaultTreeDrawingTest, PointTableKeepsUsedSlotsInOrderAndGrows) {
  FaultTree_ptr n = leaf("a");
  ASSERT_EQ(n->coordarr.size(), static_cast<size_t>(FT_POINT_SLOTS));
  ft_add_point_coordarr(n, {1, 1});
  ft_add_point_coordarr(n, {2, 2});
  ft_add_point_coordarr(n, {1, 1});  // already there
  ft_add_point_coordarr(n, {3, 3});
  EXPECT_EQ(n->coordarr[2], (FaultTreePoint{3, 3}));
  // (0, 0) marks a free slot, and ft_search_point_leaf returns the same value for a point it does
  // not find.
  EXPECT_EQ(n->coordarr[3], (FaultTreePoint{0, 0}));
  EXPECT_EQ(ft_delete_point_coordarr(n, {2, 2}), n);
  // Deletion closes the gap: (3, 3) moves from slot 2 to slot 1.
  EXPECT_EQ(n->coordarr[1], (FaultTreePoint{3, 3}));
  EXPECT_EQ(n->coordarr[2], (FaultTreePoint{0, 0}));
  EXPECT_EQ(ft_delete_point_coordarr(n, {9, 9}), nullptr);
  EXPECT_EQ(ft_search_point_leaf(n, {3, 3}), (FaultTreePoint{3, 3}));
  EXPECT_EQ(ft_search_point_leaf(n, {2, 2}), (FaultTreePoint{0, 0}));
  for (int i = 0; i < FT_POINT_SLOTS + 5; ++i) ft_add_point_coordarr(n, {10 + i, 10});
  // (1, 1) and (3, 3) were still stored, so FT_POINT_SLOTS + 5 new points make FT_POINT_SLOTS + 7
  // in all.
  EXPECT_EQ(n->coordarr.size(), static_cast<size_t>(FT_POINT_SLOTS + 7));
  EXPECT_EQ(n->coordarr.back(), (FaultTreePoint{10 + FT_POINT_SLOTS + 4, 10}));
  ft_free(&n);
}

TEST_F(FaultTreeDrawingTest, SearchAndDeleteByPoint) {
  FaultTree_ptr a = leaf("a");
  FaultTree_ptr b = leaf("b");
  FaultTree_ptr g = ft_make_and(env, "g", "", list_of({a, b}));
  FaultTree_ptr root = ft_make_or(env, "top", "", list_of({g, leaf("c")}));
  ft_add_point_coordarr(b, {50, 50});
  // The queried y of 55 is 5 more than the stored 50, which puts b's point inside the box.
  EXPECT_EQ(ft_search_by_point(root, {50, 55}), b);
  EXPECT_EQ(ft_search_by_point(root, {80, 80}), nullptr);
  ft_set_page(g, FT_PAGE_COPY);  // copies are not looked into
  EXPECT_EQ(ft_search_by_point(root, {50, 55}), nullptr);
  ft_set_page(g, FT_PAGE_BUILT);
  // The result is the parent passed as first argument, so null is no failure here; the child count
  // shows that b is gone.
  EXPECT_EQ(ft_delete(nullptr, root, {50, 55}), nullptr);
  EXPECT_EQ(ft_list_get_size(ft_get_children(g)), 1);
  EXPECT_EQ(ft_list_get(ft_get_children(g), 0), a);
  // Deleting only unlinks the node, so b is still valid and has to be freed here.
  ft_free(&b);
  ft_set_coordarr(root);
  ft_add_point_coordarr(g, {5, 5});
  EXPECT_EQ(ft_delete(root, g, {5, 6}), root);
  EXPECT_EQ(ft_list_get_size(ft_get_children(root)), 1);
  ft_free(&g);
  ft_free(&root);
}

TEST_F(FaultTreeDrawingTest, Printers) {
  FaultTree_ptr a = leaf("a");
  ft_add_point_coordarr(a, {4, 5});
  FaultTree_ptr root = ft_make_or(env, "top", "the top", list_of({a}));
  ft_print_tree_preorder(root);
  EXPECT_EQ(output(),
            "Printing tree...\n"
            "   >>> Level 1\n"
            "Node:\n  name:        top\n  description: the top\n  type         OR\n\n"
            "     >>> Level 2\n"
            "Node:\n  name:        a\n  description: a\n  type         BASIC\n\n"
            "  coord.x       4\n  coord.y       5\n"
            "...done!\n\n");
  ft_print_list(node_env_streams(env), ft_get_children(root));
  // output() returns what was printed since the previous call, so the list text starts at position
  // 0.
  EXPECT_EQ(output().substr(0, 30), "\nPrint list...\nList size: 1\nNo");
  ft_free(&root);
}

}  // namespace
