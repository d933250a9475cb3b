/*
 * Builds small fault trees by hand and checks how their lists, gates, comparison, copying and
 * latent splitting behave. Leaves come from leaf(), pass through list_of() into a gate
 * constructor, and results are mostly read back as vectors of names, so that one comparison covers
 * both content and order. Nodes are made here with a null environment. A tree is released through
 * its top gate, while a list returned or filled by a query is freed on its own and leaves the
 * nodes in it alive.
 */
#include "fenk/core/sa/FaultTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name also serves as the model text, and as the description unless one is given. Leaves with
// different names therefore differ in description too, and a test that wants ft_cmp to find them
// equal passes a common description.
FaultTree_ptr leaf(const char* name, const char* desc = nullptr) {
  return ft_make_leaf(nullptr, name, desc != nullptr ? desc : name, name, "TRUE");
}

// ft_list_cons adds at the end, so list_of({a, b}) holds a at index 0 and b at index 1.
FaultTreeList_ptr list_of(std::initializer_list<FaultTree_ptr> nodes) {
  FaultTreeList_ptr l = ft_list_init();
  for (FaultTree_ptr n : nodes) ft_list_cons(n, l);
  return l;
}

std::vector<std::string> names(FaultTreeList_ptr l) {
  std::vector<std::string> out;
  for (int i = 0; i < ft_list_get_size(l); ++i) out.push_back(ft_get_name(ft_list_get(l, i)));
  return out;
}

std::vector<std::string> child_names(FaultTree_ptr gate) {
  return names(ft_get_children(gate));
}

TEST(FaultTreeList, BlocksOfTwentyKeepEveryEntryInPlace) {
  FaultTreeList_ptr l = ft_list_init();
  EXPECT_TRUE(ft_list_is_empty(l));
  EXPECT_EQ(ft_list_get_size(l), 0);
  std::vector<FaultTree_ptr> nodes;
  // With twenty entries to a block, 45 entries fill two blocks and leave five in a third, so both
  // block borders are crossed.
  for (int i = 0; i < 45; ++i) {
    nodes.push_back(leaf(("e" + std::to_string(i)).c_str()));
    ft_list_cons(nodes.back(), l);
    ASSERT_EQ(ft_list_get_size(l), i + 1);
  }
  for (int i = 0; i < 45; ++i) EXPECT_EQ(ft_list_get(l, i), nodes[i]) << i;
  FaultTreeList_ptr dst = list_of({leaf("x")});
  // The result counts the entries added, 45, and not the new size of 46. Since x already sits at
  // index 0, nodes[i] lands at index i + 1.
  EXPECT_EQ(ft_list_concat(l, dst), 45);
  // Only the list goes away here; its nodes now belong to dst and are still read below.
  ft_list_free(l);
  EXPECT_EQ(ft_list_get_size(dst), 46);
  EXPECT_EQ(ft_list_get(dst, 1), nodes[0]);
  EXPECT_EQ(ft_list_get(dst, 45), nodes[44]);
  // As the child list of a gate, dst is released together with its nodes by the single ft_free on
  // holder.
  FaultTree_ptr holder = ft_make_or(nullptr, "h", "", dst);
  // Index 21 lies in the second block. The old node must be fetched before it is overwritten,
  // because ft_list_set_child drops it from the list and freeing holder no longer reaches it.
  FaultTree_ptr replaced = ft_list_get(dst, 21);
  FaultTree_ptr y = leaf("y");
  ft_list_set_child(dst, 21, y);
  EXPECT_EQ(ft_list_get(dst, 21), y);
  ft_free(&replaced);
  ft_free(&holder);
}

TEST(FaultTreeList, FindComparesNames) {
  FaultTree_ptr a1 = leaf("a");
  FaultTree_ptr a2 = leaf("a", "other");
  FaultTree_ptr root = ft_make_or(nullptr, "r", "", list_of({leaf("b"), a1, a2}));
  // The search is for a2, at index 2, but a1 at index 1 has the same name and is found first; the
  // differing description does not count.
  EXPECT_EQ(ft_list_find(ft_get_children(root), a2), 1);
  FaultTree_ptr c = leaf("c");
  EXPECT_EQ(ft_list_find(ft_get_children(root), c), -1);
  ft_free(&c);
  ft_free(&root);
  // ft_free takes the address of the handle so that it can null it.
  EXPECT_EQ(root, nullptr);
}

TEST(FaultTree, LeavesAreDepthFirstAndNamedOnce) {
  FaultTree_ptr root =
      ft_make_or(nullptr, "top", "",
                 list_of({ft_make_and(nullptr, "g1", "", list_of({leaf("a"), leaf("b")})),
                          ft_make_and(nullptr, "g2", "", list_of({leaf("b"), leaf("c")}))}));
  // The walk meets a, b, b, c. The two b leaves are separate nodes with one name, and only the
  // first is kept.
  FaultTreeList_ptr leaves = ft_get_leaves(root);
  EXPECT_EQ(names(leaves), (std::vector<std::string>{"a", "b", "c"}));
  ft_list_free(leaves);
  EXPECT_EQ(ft_search_by_name(root, "g2"), ft_list_get(ft_get_children(root), 1));
  EXPECT_EQ(ft_search_by_name(root, "zz"), nullptr);
  EXPECT_EQ(ft_search_by_name(nullptr, "a"), nullptr);
  // The page mark alone puts g2 on the list of pages and makes it terminal, although it still has
  // the children b and c.
  ft_set_page(ft_list_get(ft_get_children(root), 1), FT_PAGE_OWN);
  FaultTreeList_ptr pages = ft_list_init();
  ft_make_list_of_pages(root, pages);
  EXPECT_EQ(names(pages), (std::vector<std::string>{"g2"}));
  EXPECT_TRUE(ft_is_terminal(ft_list_get(pages, 0)));
  ft_list_free(pages);
  ft_free(&root);
}

TEST(FaultTree, ConstantTreesAndQueries) {
  FaultTree_ptr t = ft_make_ng(nullptr, "Top", "", list_of({ft_make_true_leaf(nullptr)}));
  FaultTree_ptr f = ft_make_ng(nullptr, "Top", "", list_of({ft_make_false_leaf(nullptr)}));
  FaultTree_ptr two =
      ft_make_ng(nullptr, "Top", "", list_of({ft_make_true_leaf(nullptr), leaf("a")}));
  EXPECT_TRUE(ft_is_true(t));
  EXPECT_FALSE(ft_is_false(t));
  EXPECT_TRUE(ft_is_false(f));
  // A constant needs the true or false leaf as its only child; here a second child stands beside
  // it.
  EXPECT_FALSE(ft_is_true(two));
  EXPECT_TRUE(ft_has_children(two));
  EXPECT_FALSE(ft_is_leaf(two));
  EXPECT_TRUE(ft_is_leaf(ft_list_get(ft_get_children(two), 1)));
  for (FaultTree_ptr* n : {&t, &f, &two}) ft_free(n);
}

TEST(FaultTree, CanonicalComparison) {
  FaultTree_ptr a = leaf("a", "same");
  FaultTree_ptr b = leaf("b", "same");
  // Names play no part in the comparison: a and b share the description and compare equal.
  EXPECT_EQ(ft_cmp(a, b), 0);
  FaultTree_ptr and2 = ft_make_and(nullptr, "x", "", list_of({leaf("p"), leaf("q")}));
  FaultTree_ptr and3 = ft_make_and(nullptr, "y", "", list_of({leaf("p"), leaf("q"), leaf("r")}));
  FaultTree_ptr or1 = ft_make_or(nullptr, "z", "", list_of({leaf("p")}));
  // Between gates of one type the number of children decides, here 2 against 3.
  EXPECT_LT(ft_cmp(and2, and3), 0);
  EXPECT_GT(ft_cmp(and3, and2), 0);
  // The type outranks the number of children: an AND with three comes before an OR with one. A
  // leaf comes before either.
  EXPECT_LT(ft_cmp(and3, or1), 0);
  EXPECT_LT(ft_cmp(a, and2), 0);
  for (FaultTree_ptr* n : {&a, &b, &and2, &and3, &or1}) ft_free(n);
}

TEST(FaultTree, OrderSortsEveryGateButPriorityAnd) {
  FaultTree_ptr pand = ft_make_pand(nullptr, "p", "", list_of({leaf("z"), leaf("a")}));
  FaultTree_ptr inner = ft_make_and(nullptr, "g", "", list_of({leaf("y"), leaf("b")}));
  FaultTree_ptr root = ft_make_or(nullptr, "top", "", list_of({leaf("m"), pand, inner}));
  // Sorting works in place and goes down the tree, so pand and inner can still be read through
  // their old pointers.
  ft_order(root);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"m", "g", "p"}));
  EXPECT_EQ(child_names(inner), (std::vector<std::string>{"b", "y"}));
  // The order of its inputs is part of the meaning of a priority AND, so z stays before a.
  EXPECT_EQ(child_names(pand), (std::vector<std::string>{"z", "a"}));
  ft_free(&root);
}

TEST(FaultTree, CopyIsDeepAndMarkedAsCopy) {
  FaultTree_ptr marked = leaf("a");
  marked->latent = true;  // latent with an unset latent probability
  FaultTree_ptr real = ft_set_latent_prob(leaf("b"), 0.5);
  FaultTree_ptr root = ft_make_and(nullptr, "g", "d", list_of({marked, real}));
  ft_set_prob(root, 0.25);
  FaultTree_ptr copy = ft_copy(nullptr, root);
  EXPECT_NE(copy, root);
  // The copy mark is set on the children as well as on the top node, as the check on ca shows.
  EXPECT_EQ(ft_get_page(copy), FT_PAGE_COPY);
  EXPECT_EQ(ft_get_prob(copy), 0.25);
  EXPECT_STREQ(ft_get_desc(copy), "d");
  FaultTree_ptr ca = ft_list_get(ft_get_children(copy), 0);
  FaultTree_ptr cb = ft_list_get(ft_get_children(copy), 1);
  EXPECT_NE(ca, marked);
  // The flag alone is not carried over; a copied leaf is latent only if its latent probability was
  // set, as for b.
  EXPECT_FALSE(ft_is_latent(ca));
  EXPECT_TRUE(ft_is_latent(cb));
  EXPECT_EQ(ft_get_latent_prob(cb), 0.5);
  EXPECT_EQ(ft_get_page(ca), FT_PAGE_COPY);
  ft_free(&root);
  ft_free(&copy);
}

TEST(FaultTree, LongNamesAreKeptWhole) {
  const std::string a(1500, 'a');
  // The two names agree in their first 1500 characters. If names were cut anywhere up to there,
  // ft_get_leaves would take them for one leaf and return a single entry.
  const std::string b = a + "b";
  FaultTree_ptr x = leaf(a.c_str());
  FaultTree_ptr y = leaf(b.c_str());
  FaultTree_ptr root = ft_make_or(nullptr, "r", "", list_of({x, y}));
  FaultTreeList_ptr leaves = ft_get_leaves(root);
  EXPECT_EQ(ft_list_get_size(leaves), 2);
  EXPECT_EQ(std::string(ft_get_name(y)), b);
  ft_list_free(leaves);
  ft_free(&root);
}

// One gate to split: latent[i] says whether the i-th letter gets a latent probability, and
// children[g] lists the events of gates[g].
struct LatentCase {
  std::vector<bool> latent;
  std::vector<std::string> gates;                  // case gate names, in order
  std::vector<std::vector<std::string>> children;  // their event names
};

TEST(FaultTree, LatentSplittingEnumeratesTheCases) {
  // A case name has one digit per event, 1 where the latent version is used. For latent A and C
  // with a plain B the cases are 101, 100 and 001, then the one without latent events. With A and
  // B both latent there is no case 11, as at least one event of a case has to be non-latent.
  const LatentCase cases[] = {
      {{true, true},
       {"G LATENT case 10", "G LATENT case 01", "G NON-LATENT case"},
       {{"AL", "B"}, {"A", "BL"}, {"A", "B"}}},
      {{true, false, true},
       {"G LATENT case 101", "G LATENT case 100", "G LATENT case 001", "G NON-LATENT case"},
       {{"AL", "B", "CL"}, {"AL", "B", "C"}, {"A", "B", "CL"}, {"A", "B", "C"}}},
  };
  const char* const letters[] = {"A", "B", "C"};
  for (const LatentCase& c : cases) {
    FaultTreeList_ptr kids = ft_list_init();
    for (size_t i = 0; i < c.latent.size(); ++i) {
      FaultTree_ptr e = leaf(letters[i]);
      ft_set_prob(e, 0.1);
      if (c.latent[i]) ft_set_latent_prob(e, 0.01);
      ft_list_cons(e, kids);
    }
    FaultTree_ptr gate = ft_make_and(nullptr, "G", "cfg", kids);
    FaultTree_ptr split = ft_mk_latent(nullptr, gate);
    ASSERT_EQ(ft_get_type(split), FT_OR);
    EXPECT_STREQ(ft_get_name(split), "G");
    ASSERT_EQ(child_names(split), c.gates);
    for (size_t g = 0; g < c.gates.size(); ++g) {
      FaultTree_ptr cg = ft_list_get(ft_get_children(split), static_cast<int>(g));
      EXPECT_STREQ(ft_get_desc(cg), "cfg");
      EXPECT_EQ(child_names(cg), c.children[g]);
      for (int i = 0; i < ft_list_get_size(ft_get_children(cg)); ++i) {
        FaultTree_ptr e = ft_list_get(ft_get_children(cg), i);
        // The plain names are A, B and C, so a final L can only come from the splitting.
        const bool marked = std::string(ft_get_name(e)).back() == 'L';
        EXPECT_EQ(ft_is_latent(e), marked);
        EXPECT_EQ(std::string(ft_get_desc(e)).find(" LATENT") != std::string::npos, marked);
        EXPECT_EQ(ft_get_prob(e), 0.1);
      }
    }
    // The split tree has its own nodes, so both trees are freed.
    ft_free(&gate);
    ft_free(&split);
  }
}

TEST(FaultTree, SplittingWithoutLatentChildrenCopies) {
  FaultTree_ptr gate = ft_make_and(nullptr, "G", "", list_of({leaf("a"), leaf("b")}));
  FaultTree_ptr split = ft_mk_latent(nullptr, gate);
  // With nothing to split there is no OR on top: the result is an equal gate of the same type, in
  // nodes of its own.
  EXPECT_EQ(ft_get_type(split), FT_AND);
  EXPECT_EQ(child_names(split), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ft_cmp(split, gate), 0);
  ft_free(&gate);
  ft_free(&split);
}

TEST(FaultTreeDeathTest, TypelessNodesAreInternalErrors) {
  // ft_init leaves the node without a type, which is what ft_copy stops at below.
  FaultTree_ptr n = ft_init(nullptr);
  EXPECT_EXIT(ft_type2string(nullptr, 0), ::testing::ExitedWithCode(4), "reached invalid code");
  EXPECT_EXIT(ft_copy(nullptr, n), ::testing::ExitedWithCode(4), "reached invalid code");
  EXPECT_EXIT(ft_mk_latent(nullptr, ft_make_true_leaf(nullptr)), ::testing::ExitedWithCode(4),
              "reached invalid code");
  // Each expected exit happens in a child process, so n is still alive here and has to be
  // released; it is given a type first.
  ft_set_type(n, FT_BASIC);
  ft_free(&n);
}

}  // namespace
