/*
 * Checks the simplifying solver's preprocessing on formulas small enough to work out by hand. A
 * case creates its variables, adds clauses and uses freezing to decide which variables elimination
 * may touch. It then runs eliminate or solve_ and compares answers, models and the solver's own
 * fields with the expected result. Helpers take 1-based signed literals while direct calls take
 * 0-based variables, so literal 1 belongs to variable 0.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"

using namespace Cdcl;
using namespace cdcltest;

namespace {

// Call it after vars, since only variables that exist by then get frozen. The list is 1-based: {1}
// leaves variable 0 open to elimination, while {} leaves none, so only clause simplification can
// act.
void freezeAllBut(SimpSolver& s, std::initializer_list<int> free) {
  for (Var v = 0; v < s.nVars(); v++) s.setFrozen(v, true);
  for (int v : free) s.setFrozen(v - 1, false);
}

std::set<std::set<int>> liveClauses(SimpSolver& s) {
  std::set<std::set<int>> out;
  for (int i = 0; i < s.clauses.size(); i++) {
    const Clause& c = s.arena[s.clauses[i]];
    // A clause with mark 1 is deleted although it may still be listed.
    if (c.mark() == 1) continue;
    std::set<int> lits;
    for (int k = 0; k < c.size(); k++) lits.insert(D(c[k]));
    out.insert(lits);
  }
  return out;
}

}  // namespace

TEST(CdclSimp, FrozenVariablesAreNeverEliminated) {
  for (bool freeze : {false, true}) {
    SimpSolver s;
    vars(s, 3);
    add(s, {1, 2});
    add(s, {-1, 3});
    freezeAllBut(s, {1});
    if (freeze) s.setFrozen(0, true);
    EXPECT_TRUE(s.eliminate(false));
    EXPECT_EQ(s.isEliminated(0), !freeze);
    EXPECT_FALSE(s.isEliminated(1));
  }
}

TEST(CdclSimp, EliminationRecordAndModelExtension) {
  // v = 1 occurs positively twice and negatively once: the negative clause
  // and then the default (v, 1) are recorded.
  for (int c : {-4, 4}) {
    SimpSolver s;
    vars(s, 4);
    add(s, {1, 2});
    add(s, {1, 3});
    add(s, {-1, 4});
    freezeAllBut(s, {1});
    ASSERT_TRUE(s.eliminate(false));
    ASSERT_TRUE(s.isEliminated(0));
    std::vector<uint32_t> record(s.elimClauses.begin(), s.elimClauses.end());
    // Each entry ends with its length: -1 and 4, then 2; 1, then 1. Read from the end, the default
    // makes 1 true, and (-1 4) turns it false when 4 is false.
    EXPECT_EQ(record, (std::vector<uint32_t>{uint32_t(toInt(L(-1))), uint32_t(toInt(L(4))), 2,
                                             uint32_t(toInt(L(1))), 1}));
    assume(s, {c});
    ASSERT_EQ(s.solve_(false, false), l_True);
    // With the stored clause's other literal false, v must be false.
    EXPECT_EQ(s.modelValue(L(1)), c < 0 ? l_False : l_True);
    EXPECT_EQ(s.modelValue(L(2)) == l_True || s.modelValue(L(1)) == l_True, true);
    EXPECT_EQ(s.modelValue(L(3)) == l_True || s.modelValue(L(1)) == l_True, true);
  }
}

TEST(CdclSimp, ResolventLengthLimit) {
  for (int lim : {20, 21}) {
    SimpSolver s;
    s.clauseLim = lim;
    vars(s, 22);
    add(s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    add(s, {-1, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
    freezeAllBut(s, {1});
    ASSERT_TRUE(s.eliminate(false));
    // Resolving on 1 leaves 10 + 11 = 21 literals. The limit is inclusive: 21 permits the
    // elimination, 20 blocks it.
    EXPECT_EQ(s.isEliminated(0), lim == 21) << "the resolvent has 21 literals";
  }
}

TEST(CdclSimp, SubsumptionAndStrengthening) {
  SimpSolver s;
  vars(s, 4);
  add(s, {1, 2, 3});
  add(s, {-1, 2, 4});
  add(s, {1, 2});
  freezeAllBut(s, {});
  ASSERT_TRUE(s.eliminate(false));
  // (1 2) subsumes (1 2 3), and resolving it with (-1 2 4) gives (2 4), which replaces the longer
  // clause.
  EXPECT_EQ(liveClauses(s), (std::set<std::set<int>>{{1, 2}, {2, 4}}));
  EXPECT_EQ(s.nClauses(), 2);
}

TEST(CdclSimp, ReleaseRecyclesOnlyVariablesNewerThanSimplification) {
  SimpSolver s;
  vars(s, 2);
  add(s, {1, 2});
  s.releaseVar(L(-1));
  s.simpDbProps = 0;
  ASSERT_TRUE(s.simplify());
  EXPECT_EQ(s.newVar(), 2) << "not recycled while simplification is on";

  ASSERT_TRUE(s.eliminate(true));
  EXPECT_FALSE(s.useSimplification);
  Var late = s.newVar();
  EXPECT_EQ(late, 3);
  s.releaseVar(mkLit(late));
  s.releaseVar(L(2));
  s.simpDbProps = 0;
  ASSERT_TRUE(s.simplify());
  EXPECT_EQ(s.newVar(), late);
  // Variable 1 was released too, but it dates from before simplification ended, so the next index
  // is a fresh one.
  EXPECT_EQ(s.newVar(), 4);
}

TEST(CdclSimp, WithoutModelExtensionEliminatedVariablesStayUndefined) {
  for (bool extend : {true, false}) {
    SimpSolver s;
    s.extendModelEnabled = extend;
    vars(s, 3);
    add(s, {1, 2});
    add(s, {-1, 3});
    freezeAllBut(s, {1});
    ASSERT_EQ(s.solve_(true, false), l_True);
    ASSERT_TRUE(s.isEliminated(0));
    EXPECT_EQ(s.modelValue(Var(0)) == l_Undef, !extend);
  }
}

TEST(CdclSimp, UnfreezingPutsAVariableBackIntoTheEliminationQueue) {
  SimpSolver s;
  vars(s, 3);
  add(s, {1, 2});
  add(s, {-1, 3});
  freezeAllBut(s, {});
  ASSERT_TRUE(s.eliminate(false));
  EXPECT_FALSE(s.isEliminated(0));
  EXPECT_FALSE(s.elimHeap.inHeap(0));
  s.setFrozen(0, false);
  EXPECT_TRUE(s.elimHeap.inHeap(0));
  ASSERT_TRUE(s.eliminate(false));
  EXPECT_TRUE(s.isEliminated(0));
}

TEST(CdclSimp, FailedEliminationClearsThePreviousAnswer) {
  SimpSolver s;
  vars(s, 2);
  add(s, {1, 2});
  assume(s, {-1, -2});
  ASSERT_EQ(s.solve_(), l_False);
  EXPECT_EQ(s.conflict.size(), 2);
  assume(s, {});
  add(s, {-1});
  add(s, {-2});
  // The clauses now contradict each other without assumptions, so the two literals of the earlier
  // conflict must not survive.
  EXPECT_EQ(s.solve_(), l_False);
  EXPECT_EQ(s.conflict.size(), 0);
}

TEST(CdclSimp, ImpliedClauseCheckDropsClauses) {
  SimpSolver s;
  s.useRcheck = true;
  vars(s, 3);
  add(s, {-1, 2});
  add(s, {-2, 3});
  // Assuming 1 and not 3 propagates 2 and then 3, a contradiction, so the clause is implied: add
  // succeeds but stores nothing.
  EXPECT_TRUE(add(s, {-1, 3}));
  EXPECT_EQ(s.clauses.size(), 2);
}

TEST(CdclSimp, AsymmetricBranchingShrinksClauses) {
  SimpSolver s;
  s.useAsymm = true;
  vars(s, 4);
  add(s, {-1, 2});
  add(s, {-2, 3});
  add(s, {-1, 3, 4});  // 1 and not 3 already conflict: 4 is redundant
  freezeAllBut(s, {});
  ASSERT_TRUE(s.eliminate(false));
  EXPECT_GE(s.asymmLits, 1);
  EXPECT_TRUE(liveClauses(s).count({-1, 3}));
}
