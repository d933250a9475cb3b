/*
 * Checks that cube subsumption is inclusion of signed literals, and in what order the obligation
 * queue hands out its entries.
 */
#include "quorvex/IC3Frames.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(IC3Frames, Subsumption) {
  AigManager m;
  const literal a = m.aig_var(1), b = m.aig_var(2), c = m.aig_var(3);
  const FrameCube ab(Cube{a, AigManager::aig_not(b)}), abc(Cube{a, AigManager::aig_not(b), c});
  EXPECT_TRUE(ab.subsumes(abc));
  EXPECT_FALSE(abc.subsumes(ab));
  EXPECT_TRUE(ab.subsumes(ab));
  // The sign matters even though the signature ignores it.
  const FrameCube a_nb_neg(Cube{a, b, c});
  EXPECT_FALSE(ab.subsumes(a_nb_neg));
  EXPECT_TRUE(FrameCube().subsumes(ab));
  EXPECT_TRUE(FrameCube().active);
  EXPECT_TRUE(subsumes(Cube{}, Cube{a}));
  // Being shorter is not enough: c is missing from the second cube.
  EXPECT_FALSE(subsumes(Cube{c}, Cube{a, b}));
}

TEST(IC3Frames, QueueOrder) {
  Cube cube;
  ProofObligation bad(&cube, 3, 1, nullptr), p1(&cube, 2, 2, &bad), p2(&cube, 2, 3, &bad),
      deeper(&cube, 3, 4, nullptr), root(&cube, 1, 5, &p1);
  ProofObligationQueue q;
  for (ProofObligation* o : {&bad, &p1, &p2, &deeper, &root}) q.push(o);
  // Counts the successor chain root, p1, bad, both ends included.
  EXPECT_EQ(root.length(), 3);
  // The lower second argument leaves first; on a tie the larger third one does, so p2 (2, 3)
  // precedes p1 (2, 2).
  const ProofObligation* order[] = {&root, &p2, &p1, &deeper, &bad};
  for (const ProofObligation* want : order) {
    // A fatal check, so top() is not reached on an empty queue.
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.top(), want);
    q.pop();
  }
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace quorvex
