/*
 * Builds small trees of variable groups, changes them, and checks the links between parent, child,
 * elder and younger nodes after each kind of change. Most trees belong to a guard that frees them
 * at scope exit, while trees that come from reading or copying are freed by hand. A group is given
 * as a first variable and a size, so 2, 4 covers the half-open range [2, 6). The last test walks
 * whole trees to compare the stored youngest child with the real end of the sibling chain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bddpkg/Gtr.h"

namespace {

// Owns everything linked under root, so tests do not free single groups they have made.
struct Tree {
  GtrNode* root;
  explicit Tree(unsigned n) : root(Gtr_InitGroupTree(0, static_cast<int>(n))) {}
  ~Tree() { Gtr_FreeTree(root); }
};

std::string groups(GtrNode* root) {
  testing::internal::CaptureStdout();
  Gtr_PrintGroups(root, 0);
  return testing::internal::GetCapturedStdout();
}

TEST(GtrTest, MakeGroupFindsExistingRangeAndUpdatesFlags) {
  Tree t(10);
  GtrNode* g = Gtr_MakeGroup(t.root, 2, 2, GTR_DEFAULT);
  ASSERT_NE(g, nullptr);
  // Asking again for an existing range must return the same node with its flags replaced, not nest
  // a second one inside it.
  EXPECT_EQ(Gtr_MakeGroup(t.root, 2, 2, GTR_FIXED), g);
  EXPECT_EQ(g->flags, unsigned(GTR_FIXED));
  EXPECT_EQ(Gtr_FindGroup(t.root, 2, 2), g);
  EXPECT_EQ(Gtr_FindGroup(t.root, 8, 2), nullptr);
}

TEST(GtrTest, EnclosingGroupAdoptsChildrenAndCuttingIsRefused) {
  Tree t(10);
  GtrNode* a = Gtr_MakeGroup(t.root, 1, 1, 0);
  GtrNode* b = Gtr_MakeGroup(t.root, 2, 1, 0);
  // [0, 4) covers both [1, 2) and [2, 3), so the new node slips in between them and the root,
  // keeping their order.
  GtrNode* outer = Gtr_MakeGroup(t.root, 0, 4, 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->child, a);
  EXPECT_EQ(a->younger, b);
  EXPECT_EQ(a->parent, outer);
  EXPECT_EQ(b->parent, outer);
  EXPECT_EQ(t.root->child, outer);

  Tree u(10);
  ASSERT_NE(Gtr_MakeGroup(u.root, 0, 2, 0), nullptr);
  // [1, 3) would cut [0, 2) in half; groups may nest or be disjoint, but not overlap partly.
  EXPECT_EQ(Gtr_MakeGroup(u.root, 1, 2, 0), nullptr);
  Tree w(10);
  ASSERT_NE(Gtr_MakeGroup(w.root, 2, 4, 0), nullptr);
  EXPECT_EQ(Gtr_MakeGroup(w.root, 0, 4, 0), nullptr);  // ends inside [2, 6)
  EXPECT_EQ(Gtr_MakeGroup(w.root, 4, 4, 0), nullptr);  // starts inside it
}

TEST(GtrTest, NewGroupTakesOnlyTheChildrenItCovers) {
  Tree t(10);
  GtrNode* a = Gtr_MakeGroup(t.root, 0, 2, 0);
  GtrNode* b = Gtr_MakeGroup(t.root, 3, 2, 0);
  // [0, 3) covers a but ends where b starts, so the sibling chain is cut between them: a becomes
  // an only child and b follows g.
  GtrNode* g = Gtr_MakeGroup(t.root, 0, 3, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->child, a);
  EXPECT_EQ(a->younger, nullptr);
  EXPECT_EQ(g->younger, b);
  EXPECT_EQ(b->parent, t.root);
}

TEST(GtrTest, DissolveKeepsChildrenInPlace) {
  Tree t(10);
  GtrNode* g = Gtr_MakeGroup(t.root, 0, 6, 0);
  GtrNode* c1 = Gtr_MakeGroup(t.root, 0, 2, 0);
  GtrNode* c2 = Gtr_MakeGroup(t.root, 2, 2, 0);
  GtrNode* c3 = Gtr_MakeGroup(t.root, 4, 2, 0);
  GtrNode* after = Gtr_MakeGroup(t.root, 6, 4, 0);
  // The children take over g's place in the chain, so c3 must be linked to after in both
  // directions.
  EXPECT_EQ(Gtr_DissolveGroup(g), t.root);
  EXPECT_EQ(t.root->child, c1);
  EXPECT_EQ(c1->younger, c2);
  EXPECT_EQ(c2->younger, c3);
  EXPECT_EQ(c3->younger, after);
  EXPECT_EQ(after->elder, c3);
  EXPECT_EQ(c2->parent, t.root);
  // The root has no parent to hand its children to, so it is refused.
  EXPECT_EQ(Gtr_DissolveGroup(t.root), nullptr);
}

TEST(GtrTest, SwapShiftsSubtrees) {
  Tree t(5);
  GtrNode* a = Gtr_MakeGroup(t.root, 0, 2, 0);
  GtrNode* b = Gtr_MakeGroup(t.root, 2, 3, 0);
  GtrNode* bsub = Gtr_MakeGroup(t.root, 3, 1, 0);
  // The size-3 group moves to 0 and the size-2 group to 3; bsub moves down with b by 2, from 3 to
  // 1.
  ASSERT_EQ(Gtr_SwapGroups(a, b), 1);
  EXPECT_EQ(t.root->child, b);
  EXPECT_EQ(b->low, 0u);
  EXPECT_EQ(b->size, 3u);
  EXPECT_EQ(a->low, 3u);
  EXPECT_EQ(bsub->low, 1u);
  EXPECT_EQ(Gtr_SwapGroups(a, t.root), 0);
}

TEST(GtrTest, PrintAndReadGroups) {
  Tree t(10);
  Gtr_MakeGroup(t.root, 0, 4, 0);
  Gtr_MakeGroup(t.root, 4, 6, GTR_FIXED);
  // A group prints its first and last variable, so start 4 with size 6 shows as 4,9; flags follow
  // a bar, and default ones print nothing.
  EXPECT_EQ(groups(t.root), "(0(0,3)(4,9|F)9)\n");

  FILE* fp = tmpfile();
  fputs("0 2 F\n2 3 D\n", fp);
  rewind(fp);
  GtrNode* r = Gtr_ReadGroups(fp, 5);
  fclose(fp);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(groups(r), "(0(0,1|F)(2,4)4)\n");
  Gtr_FreeTree(r);

  // In order: an unknown flag letter, an empty group, a range ending at 6 in a tree of 5, a
  // negative start, missing flags, and an overlong flag field.
  const char* bad[] = {"0 2 FX\n", "0 0 D\n", "3 3 D\n",
                       "-1 2 D\n", "0 2\n",   "0 2 DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD\n"};
  for (const char* text : bad) {
    fp = tmpfile();
    fputs(text, fp);
    rewind(fp);
    EXPECT_EQ(Gtr_ReadGroups(fp, 5), nullptr) << text;
    fclose(fp);
  }
}

TEST(GtrTest, CopyScalesRanges) {
  Tree t(4);
  Gtr_MakeGroup(t.root, 1, 2, GTR_FIXED);
  // The factor multiplies starts and sizes alike, so [1, 3) of 4 becomes [2, 6) of 8; a factor of
  // zero is refused.
  GtrNode* c = Gtr_CopyTree(t.root, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->size, 8u);
  ASSERT_NE(c->child, nullptr);
  EXPECT_EQ(c->child->low, 2u);
  EXPECT_EQ(c->child->size, 4u);
  EXPECT_EQ(c->child->parent, c);
  EXPECT_EQ(Gtr_CopyTree(t.root, 0), nullptr);
  Gtr_FreeTree(c);
}

// Every node's youngest child, as the append shortcut relies on it.
void expect_last_children(GtrNode* n) {
  for (; n != nullptr; n = n->younger) {
    // For a childless node this stays null, so a stale lastChild left after its children went is
    // caught as well.
    GtrNode* last = n->child;
    while (last != nullptr && last->younger != nullptr) last = last->younger;
    EXPECT_EQ(n->lastChild, last) << n->low << "+" << n->size;
    expect_last_children(n->child);
  }
}

TEST(GtrTest, YoungestChildFollowsEveryChange) {
  Tree t(40);
  // In order, out of order, enclosing the youngest and a middle run.
  for (unsigned low = 10; low < 30; low += 2) ASSERT_NE(Gtr_MakeGroup(t.root, low, 2, 0), nullptr);
  ASSERT_NE(Gtr_MakeGroup(t.root, 0, 2, 0), nullptr);
  expect_last_children(t.root);
  // [26, 32) swallows the two youngest groups, 26 and 28; [12, 18) then takes 12, 14 and 16 from
  // the middle.
  ASSERT_NE(Gtr_MakeGroup(t.root, 26, 6, 0), nullptr);
  ASSERT_NE(Gtr_MakeGroup(t.root, 12, 6, GTR_FIXED), nullptr);
  ASSERT_NE(Gtr_MakeGroup(t.root, 34, 2, 0), nullptr);
  expect_last_children(t.root);
  // Dissolving the youngest group, with and without children.
  GtrNode* last = t.root->lastChild;
  ASSERT_EQ(last->low, 34u);
  Gtr_DissolveGroup(last);
  expect_last_children(t.root);
  GtrNode* outer = Gtr_FindGroup(t.root, 26, 6);
  ASSERT_EQ(t.root->lastChild, outer);
  // Its children 26 and 28 move up to the root, which makes [28, 30) the youngest.
  Gtr_DissolveGroup(outer);
  expect_last_children(t.root);
  // Swapping the two youngest, inserting siblings and children.
  GtrNode* y = t.root->lastChild;
  ASSERT_EQ(Gtr_SwapGroups(y->elder, y), 1);
  expect_last_children(t.root);
  // The separate one-node tree becomes the youngest sibling, and the next line already depends on
  // lastChild pointing to it.
  Gtr_MakeNextSibling(t.root->lastChild, Gtr_InitGroupTree(38, 1));
  GtrNode* fresh = Gtr_CreateLastChild(t.root->lastChild);
  ASSERT_NE(fresh, nullptr);
  Gtr_CreateFirstChild(t.root->child);
  expect_last_children(t.root);
  GtrNode* copy = Gtr_CopyTree(t.root, 2);
  ASSERT_NE(copy, nullptr);
  expect_last_children(copy);
  Gtr_FreeTree(copy);
}

}  // namespace
