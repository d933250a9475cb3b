// Rewriting a simplex conflict proof over tightened constraints: untouched
// hypotheses are shared, tightened ones become tightening nodes with their
// premises, and an unknown rule is refused.
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/laz/IntegerSolverFixture.h"

namespace brox::laz {
namespace {

struct OtherProof : proof::Proof {};

struct TighteningProofFixture : IntegerSolverFixture {
  TighteningProofFixture() : IntegerSolverFixture(true) {}
};

TEST(TighteningProofTest, ProofWithoutTightenedHypothesesSharesItsLeaves) {
  TighteningProofFixture f;
  auto* h1 = new la::LaHyp(1, 0);
  auto* h2 = new la::LaHyp(2, -1);
  proof::Proof* root = new la::LaComb(nullptr, h1, new QNumber(3), h2, 1, 1, 1);
  proof::Proof* out = f.solver.get_tightening_proof(root);
  auto* comb = dynamic_cast<la::LaComb*>(out);
  ASSERT_NE(comb, nullptr);
  EXPECT_NE(out, root);
  EXPECT_EQ(comb->p1, h1);
  EXPECT_EQ(comb->p2, h2);
  EXPECT_EQ(comb->c1, nullptr);
  ASSERT_NE(comb->c2, nullptr);
  EXPECT_EQ(*comb->c2, QNumber(3));
  EXPECT_EQ(comb->kind, 0);
  // The input's reference went with the call; the leaves live on in the copy.
  EXPECT_EQ(h1->refcount, 1);
  proof::unref(out);
}

TEST(TighteningProofTest, UnknownRuleIsRefused) {
  TighteningProofFixture f;
  proof::Proof* root =
      new la::LaComb(nullptr, new la::LaHyp(1, 0), nullptr, new OtherProof(), 0, 0, 0);
  try {
    f.solver.get_tightening_proof(root);
    FAIL() << "accepted an unknown rule";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unrecognized proof rule: ", 0), 0u) << e.what();
  }
  proof::unref(root);
}

}  // namespace
}  // namespace brox::laz
