// The equality proof nodes: what each states and how references are held.
#include <gtest/gtest.h>

#include "smtsolver/euf/EqProof.h"
#include "unit/smtsolver/euf/euf_fixture.h"

namespace {

using namespace brox::euf;

// Builds small proof graphs by hand to check two things: the left and right side each node
// reports, and when a shared node is destroyed. Nodes are created holding one reference, which is
// either dropped with unref or handed to a parent.
struct EqProofTest : EufFixture {
  EqProofTest() { tm.simplify_enabled = false; }
};

struct Counted : EqHyp {
  Counted(const brox::Term_* a, const brox::Term_* b, int* gone) : EqHyp(a, b, a), gone(gone) {}
  ~Counted() override { ++*gone; }
  // Not owned; the counter must outlive the node, whose destructor writes to it.
  int* gone;
};

TEST_F(EqProofTest, EachKindStatesItsEquality) {
  const brox::Term_* a = con("a");
  const brox::Term_* b = con("b");
  const brox::Term_* pa = term("(p a)");
  const brox::Term_* ab = term("(= a b)");
  // The last argument picks the statement: null gives the equality of the atom's arguments, a = b,
  // while true_term below gives (p a) = true.
  auto* neq_args = new EqNeq(ab, new EqHyp(a, b, ab), nullptr);
  EXPECT_EQ(neq_args->get_left(), a);
  EXPECT_EQ(neq_args->get_right(), b);
  auto* neq_true = new EqNeq(pa, new EqHyp(pa, tm.true_term, pa), tm.true_term);
  EXPECT_EQ(neq_true->get_left(), pa);
  EXPECT_EQ(neq_true->get_right(), tm.true_term);
  // Without steps a transitivity node states just its end points, here a = a.
  auto* refl = new EqTrans(a, a);
  EXPECT_EQ(refl->get_left(), refl->get_right());
  EXPECT_EQ(EqProof().get_left(), nullptr);
  for (brox::proof::Proof* p :
       {static_cast<brox::proof::Proof*>(neq_args), static_cast<brox::proof::Proof*>(neq_true),
        static_cast<brox::proof::Proof*>(refl)}) {
    brox::proof::unref(p);
  }
}

TEST_F(EqProofTest, ASharedNodeLivesUntilItsLastParentGoes) {
  int gone = 0;
  auto* shared = new Counted(con("a"), con("b"), &gone);
  auto* t1 = new EqTrans(con("a"), con("c"));
  auto* c2 = new EqCongr(term("(f a)"), term("(f b)"));
  // Pushed without ref, so t1 takes over the creator's reference; c2 needs one of its own, which
  // makes two.
  t1->steps.push_back(shared);
  c2->args.push_back(static_cast<EqProof*>(brox::proof::ref(shared)));
  // Releasing the node must cope with a null argument.
  c2->args.push_back(nullptr);
  auto* rel = new EqNumericRel(tm.make_number(1), tm.make_number(2), term("(<= x y)"), nullptr,
                               static_cast<EqProof*>(brox::proof::ref(c2)));
  brox::proof::unref(t1);
  EXPECT_EQ(gone, 0);
  brox::proof::unref(c2);  // rel still holds it
  EXPECT_EQ(gone, 0);
  brox::proof::unref(rel);
  EXPECT_EQ(gone, 1);
}

}  // namespace
