/*
 * Tests the core solver by reading and setting its fields directly, next to the answers of solve_.
 * The first group covers adding clauses, assumptions, branching, variable release, budgets and
 * restarts; the second builds implication graphs by hand and calls analyze on the conflict that
 * propagate returns. Many cases run with and without proof logging, because proof mode keeps
 * clauses whole and must justify each result by resolution. There, debugCheckProof compares a
 * proof node with the clause it should derive, an empty vector standing for the empty clause.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "cdclsat/ProofManager.h"

using namespace Cdcl;
using namespace cdcltest;

TEST(CdclSolver, ContradictingUnitsMakeTheSolverInconsistent) {
  for (bool proof : {false, true}) {
    Solver s(proof);
    vars(s, 1);
    EXPECT_TRUE(add(s, {1}));
    EXPECT_FALSE(add(s, {-1}));
    EXPECT_FALSE(s.okay());
    EXPECT_EQ(s.solve_(), l_False);
    if (!proof) continue;
    // The refutation resolves the second unit with the first on x.
    ProofManager& pm = *s.proofManager;
    ProofNode r = pm.refutation;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(pm.size(r), 2);
    EXPECT_EQ((*pm.cls(pm.ante(r, 0)))[0], L(-1));
    EXPECT_EQ((*pm.cls(pm.ante(r, 1)))[0], L(1));
    // pivot(r, i) is the variable on which antecedent i + 1 is resolved, so two antecedents have a
    // single pivot, here variable 0.
    EXPECT_EQ(pm.pivot(r, 0), 0);
    vec<Lit> empty;
    EXPECT_TRUE(pm.debugCheckProof(r, empty));
  }
}

TEST(CdclSolver, TautologiesAndSatisfiedClausesAreNotStored) {
  for (bool proof : {false, true}) {
    Solver s(proof);
    vars(s, 3);
    EXPECT_TRUE(add(s, {1, -1}));
    EXPECT_TRUE(add(s, {2, 3, -2}));
    EXPECT_TRUE(add(s, {3}));
    // The size is taken after the unit is added instead of being assumed zero, so the check holds
    // whether or not a mode stores unit clauses.
    int stored = s.clauses.size();
    EXPECT_TRUE(add(s, {3, 1}));  // already true at the top level
    EXPECT_EQ(s.clauses.size(), stored);
    EXPECT_EQ(s.nClauses(), 0);
  }
}

TEST(CdclSolver, AllFalseClauseIsKeptWholeInProofMode) {
  {
    Solver s(false);
    vars(s, 2);
    add(s, {-1});
    add(s, {-2});
    EXPECT_FALSE(add(s, {1, 2}));
    EXPECT_EQ(s.clauses.size(), 0) << "reduced to the empty clause";
    EXPECT_EQ(s.proofManager, nullptr);
  }
  Solver s(true);
  vars(s, 2);
  add(s, {-1});
  add(s, {-2});
  EXPECT_FALSE(add(s, {1, 2}));
  ProofManager& pm = *s.proofManager;
  // The chain starts from the clause as it was given, both literals included; the units -1 and -2
  // then resolve them away. A shortened clause would not be a valid leaf, as it is not an input.
  ProofNode first = pm.ante(pm.refutation, 0);
  ASSERT_TRUE(pm.leaf(first));
  EXPECT_EQ(pm.cls(first)->size(), 2);
  vec<Lit> empty;
  EXPECT_TRUE(pm.debugCheckProof(pm.refutation, empty));
}

TEST(CdclSolver, FalsifiedAssumptionGivesConflictAndKeepsSolverUsable) {
  for (bool proof : {false, true}) {
    Solver s(proof);
    vars(s, 2);
    add(s, {-1});
    assume(s, {1});
    EXPECT_EQ(s.solve_(), l_False);
    ASSERT_EQ(s.conflict.size(), 1);
    // The conflict is a clause over negated assumptions: assuming 1 fails, so it holds -1. The
    // clauses themselves remain satisfiable, which is why okay() stays true and the next call can
    // succeed.
    EXPECT_EQ(s.conflict[0], L(-1));
    EXPECT_TRUE(s.okay());
    assume(s, {});
    EXPECT_EQ(s.solve_(), l_True);
    EXPECT_EQ(s.modelValue(L(1)), l_False);
  }
}

TEST(CdclSolver, FinalConflictHoldsOnlyTheResponsibleAssumptions) {
  for (bool proof : {false, true}) {
    Solver s(proof);
    vars(s, 3);
    add(s, {-1, -3});  // a implies not c
    assume(s, {1, 2, 3});
    EXPECT_EQ(s.solve_(), l_False);
    ASSERT_EQ(s.conflict.size(), 2);
    // Assumption 1 propagates -3, so assumption 3 is already false when its turn comes. Its
    // negation is stored first, followed by the negation of the assumption that caused it; 2
    // played no part and is left out.
    EXPECT_EQ(s.conflict[0], L(-3));
    EXPECT_EQ(s.conflict[1], L(-1));
    if (!proof) continue;
    // The assumptions enter the refutation as one-literal leaves.
    ProofManager& pm = *s.proofManager;
    std::set<int> unitLeaves;
    for (int i = 0; i < pm.size(pm.refutation); i++) {
      ProofNode a = pm.ante(pm.refutation, i);
      if (pm.leaf(a) && pm.cls(a)->size() == 1) unitLeaves.insert(D((*pm.cls(a))[0]));
    }
    EXPECT_EQ(unitLeaves, (std::set<int>{1, 3}));
    vec<Lit> empty;
    EXPECT_TRUE(pm.debugCheckProof(pm.refutation, empty));
  }
}

TEST(CdclSolver, PreferredVariableIsDecidedFirstWithTheDefaultPolarity) {
  Solver s;
  vars(s, 5);
  s.activity[0] = 100;
  s.activity[4] = 50;
  // Writing activity directly does not reorder the heap, so it has to be rebuilt before the next
  // pick.
  s.rebuildOrderHeap();
  s.addPreferred(2);
  s.defaultPolarity = l_True;
  // The second argument of mkLit is the sign, and a polarity of l_True sets it: the decision is
  // variable 2 negated, that is, false. Variable 2 wins although its activity is below those of 0
  // and 4.
  EXPECT_EQ(s.pickBranchLit(), mkLit(2, true));
  s.clearPreferred();
  EXPECT_EQ(s.pickBranchLit(), mkLit(0, true)) << "then the most active variable";
  s.userPolarity[4] = l_False;
  s.activity[4] = 1000;
  s.rebuildOrderHeap();
  EXPECT_EQ(s.pickBranchLit(), mkLit(4, false)) << "a user polarity beats the default";
}

TEST(CdclSolver, NonDecisionVariableStaysUnassigned) {
  Solver s;
  s.newVar();
  // The second argument keeps the variable out of branching. It occurs in no clause, so nothing
  // propagates it either, and the formula still counts as solved.
  Var hidden = s.newVar(l_Undef, false);
  s.newVar();
  add(s, {1, 3});
  EXPECT_EQ(s.solve_(), l_True);
  EXPECT_EQ(s.model[hidden], l_Undef);
  EXPECT_EQ(s.decVars, 2u);
}

TEST(CdclSolver, ReleasedVariableIsRecycledAfterSimplification) {
  Solver s;
  vars(s, 3);
  add(s, {1, 2});
  add(s, {-1, 3});
  s.releaseVar(L(-1));  // forces 2; satisfies (-1 3)
  EXPECT_TRUE(s.simplify());
  EXPECT_EQ(s.newVar(), 0);
  EXPECT_EQ(s.nVars(), 3);
  // The recycled variable is unconstrained by the clauses of the old one.
  assume(s, {1, -3});
  // If the old (-1 3) were still active, assuming 1 and -3 would fail. The forced literal 2 does
  // persist, which the next query shows.
  EXPECT_EQ(s.solve_(), l_True);
  assume(s, {-2});
  EXPECT_EQ(s.solve_(), l_False);
}

TEST(CdclSolver, ReleasedVariableIsRetiredInProofMode) {
  // Its clauses stay allocated and watched as proof leaves, so a recycled
  // index would be constrained by them.
  Solver s(true);
  vars(s, 2);
  add(s, {-1, 2});
  s.releaseVar(L(-1));
  EXPECT_TRUE(s.simplify());
  Var w = s.newVar();
  // Index 0 would bring back (-1 2), and the assumptions below would then falsify it. A new index
  // is free of that clause.
  EXPECT_EQ(w, 2);
  s.assumptions.clear();
  s.assumptions.push(mkLit(w));
  s.assumptions.push(L(-2));
  EXPECT_EQ(s.solve_(), l_True);
}

TEST(CdclSolver, ZeroConflictBudgetAnswersUnknownWithoutLearning) {
  Solver s;
  auto cnf = pigeonhole(4);
  vars(s, 20);
  addAll(s, cnf);
  s.conflictBudget = 0;
  EXPECT_EQ(s.solve_(), l_Undef);
  EXPECT_EQ(s.learnts.size(), 0);
  EXPECT_EQ(s.conflicts, 0u);
  // Giving up must also undo the decisions, or later clauses and queries would start from a
  // partial assignment.
  EXPECT_EQ(s.decisionLevel(), 0);
  s.budgetOff();
  EXPECT_EQ(s.solve_(), l_False) << "the solver stays usable";
}

TEST(CdclSolver, DecisionAndPropagationBudgetsAnswerUnknown) {
  Solver a, b;
  for (Solver* s : {&a, &b}) {
    vars(*s, 30);
    addAll(*s, pigeonhole(5));
  }
  a.decisionBudget = 5;
  EXPECT_EQ(a.solve_(), l_Undef);
  b.propagationBudget = 10;
  EXPECT_EQ(b.solve_(), l_Undef);
}

TEST(CdclSolver, LubySequence) {
  std::vector<double> got;
  for (int i = 0; i < 15; i++) got.push_back(luby(2, i));
  // Exponents rise only after the preceding run has been repeated: 1 1 2, again 1 1 2, then 4.
  // Powers of two are exact in a double, so comparing with == is sound.
  EXPECT_EQ(got, (std::vector<double>{1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8}));
}

TEST(CdclSolver, RestartsFollowLubyOrGeometricIntervals) {
  // 1000 conflicts span 7 Luby searches (100,100,200,100,100,200,400 conflicts)
  // but only 4 geometric ones (100,200,400,800).
  for (bool luby : {true, false}) {
    Solver s;
    s.lubyRestart = luby;
    vars(s, 72);
    addAll(s, pigeonhole(8));
    s.conflictBudget = 1000;
    EXPECT_EQ(s.solve_(), l_Undef);
    // The search cut off by the budget counts as a start. Six Luby searches use 800 conflicts and
    // the seventh reaches 1000; three geometric ones use 700 and the fourth reaches it.
    EXPECT_EQ(s.starts, luby ? 7u : 4u) << (luby ? "luby" : "geometric");
  }
}

TEST(CdclSolver, ImpliesReportsPropagatedLiterals) {
  Solver s;
  vars(s, 4);
  add(s, {-1, 2});
  add(s, {-2, 3});
  vec<Lit> as, out;
  as.push(L(1));
  EXPECT_TRUE(s.implies(as, out));
  EXPECT_EQ(asSet(out), (std::set<int>{2, 3}));
  EXPECT_EQ(s.decisionLevel(), 0);
  add(s, {-3});
  // With -3 fixed, propagation makes 2 and then 1 false at the top level, so the assumption 1 can
  // no longer hold.
  EXPECT_FALSE(s.implies(as, out));
}

TEST(CdclSolver, GarbageCollectionKeepsTheClauseDatabase) {
  Solver s;
  vars(s, 30);
  addAll(s, pigeonhole(5));
  s.garbageFrac = 1e-9;  // collect at every opportunity
  EXPECT_EQ(s.solve_(), l_False);
  s.garbageCollect();
  EXPECT_EQ(s.arena.wasted(), 0u);
}

// Learning: the three Parts of analysis on hand-made implication graphs.

namespace {

// The level must be opened first, or the literal would count as part of the previous one. Nothing
// is propagated here: the caller runs propagate and the literal must still be unassigned.
void decide(Solver& s, int lit) {
  s.newDecisionLevel();
  s.uncheckedEnqueue(L(lit));
}

}  // namespace

TEST(CdclAnalyze, LearntUnitBacktracksToTheTop) {
  Solver s;
  vars(s, 3);  // a = 1, x = 2, y = 3
  add(s, {-1, 2});
  add(s, {-2, 3});
  add(s, {-1, -3});
  decide(s, 1);
  ClauseRef confl = s.propagate();
  ASSERT_NE(confl, CRef_Undef);
  vec<Lit> learnt;
  int bt = -1;
  s.analyze(confl, learnt, bt);
  // (-1 -3) resolved with (-2 3) and then (-1 2) leaves -1 alone. A unit has no second literal to
  // set a backtrack level, hence level 0.
  EXPECT_EQ(asSet(learnt), (std::set<int>{-1}));
  EXPECT_EQ(bt, 0);
}

TEST(CdclAnalyze, DeepMinimisationDropsImpliedLiterals) {
  // b at level 1, c at level 2 imply e; d at level 3 conflicts with b, c, e.
  for (int mode : {0, 1, 2}) {
    Solver s;
    s.ccminMode = mode;
    vars(s, 7);  // b=1 c=2 e=3 d=4 g=5 h=6
    add(s, {-1, -2, 3});
    add(s, {-4, 5});
    add(s, {-4, 6});
    add(s, {-5, -6, -3, -1, -2});
    decide(s, 1);
    ASSERT_EQ(s.propagate(), CRef_Undef);
    decide(s, 2);
    ASSERT_EQ(s.propagate(), CRef_Undef);
    decide(s, 4);
    ClauseRef confl = s.propagate();
    ASSERT_NE(confl, CRef_Undef);
    vec<Lit> learnt;
    int bt = -1;
    s.analyze(confl, learnt, bt);
    // The reason for 3 is (-1 -2 3), whose other literals are already in the learnt clause, so -3
    // is redundant. Mode 0 does no minimisation and keeps it.
    std::set<int> expect = mode == 0 ? std::set<int>{-4, -3, -1, -2} : std::set<int>{-4, -1, -2};
    EXPECT_EQ(asSet(learnt), expect) << "ccmin-mode " << mode;
    EXPECT_EQ(learnt[0], L(-4)) << "asserting literal first";
    EXPECT_EQ(bt, 2);
    // The second literal has the highest level after the asserting one, and so it defines the
    // backtrack level.
    EXPECT_EQ(s.level(var(learnt[1])), 2);
    for (int v = 0; v < s.nVars(); v++) EXPECT_EQ(s.seen[v], 0) << "marks cleared";
  }
}

TEST(CdclAnalyze, TopLevelLiteralsAreResolvedAwayOnlyInProofMode) {
  for (bool proof : {false, true}) {
    Solver s(proof);
    vars(s, 6);  // z=1 b=2 d=3 g=4 h=5
    add(s, {1});
    add(s, {-3, -1, 4});
    add(s, {-4, -2, -1, 5});
    add(s, {-4, -2, -5});
    decide(s, 2);
    ASSERT_EQ(s.propagate(), CRef_Undef);
    decide(s, 3);
    ClauseRef confl = s.propagate();
    ASSERT_NE(confl, CRef_Undef);
    vec<Lit> learnt;
    int bt = -1;
    ProofNode node = s.analyze(confl, learnt, bt);
    // Resolving the conflict with the reason of 5 leaves 4 as the only literal of the current
    // level, so analysis stops there and not at the decision 3. In proof mode -1 has to go through
    // a step with the unit 1.
    EXPECT_EQ(asSet(learnt), (std::set<int>{-4, -2}));
    EXPECT_EQ(bt, 1);
    if (!proof) {
      EXPECT_EQ(node, nullptr);
      continue;
    }
    ProofManager& pm = *s.proofManager;
    EXPECT_TRUE(pm.debugCheckProof(node, learnt));
    bool resolvesZ = false;
    for (int i = 0; i + 1 < pm.size(node); i++) resolvesZ |= pm.pivot(node, i) == 0;
    EXPECT_TRUE(resolvesZ) << "z is removed by a resolution step";
    // analyze hands the caller a reference to the node, which has to be given back.
    pm.unref(node);
  }
}

TEST(CdclAnalyze, ProofModeLearntClausesCheckDuringSearch) {
  for (int mode : {0, 1, 2}) {
    Solver s(true);
    s.ccminMode = mode;
    vars(s, 30);
    addAll(s, pigeonhole(5));
    EXPECT_EQ(s.solve_(), l_False);
    ProofManager& pm = *s.proofManager;
    for (int i = 0; i < s.learnts.size(); i++) {
      const Clause& c = s.arena[s.learnts[i]];
      vec<Lit> lits;
      for (int k = 0; k < c.size(); k++) lits.push(c[k]);
      // The check runs in each minimisation mode because every literal dropped from a learnt
      // clause needs its own resolution steps in the proof.
      ASSERT_TRUE(pm.debugCheckProof(pm.lookup(s.learnts[i]), lits)) << "mode " << mode;
    }
    vec<Lit> empty;
    EXPECT_TRUE(pm.debugCheckProof(pm.refutation, empty));
  }
}

TEST(CdclSolver, ClauseUnitAtTheTopKeepsTheCountersInProofMode) {
  // (-1 2) becomes unit under the top-level 1; it is pruned as satisfied
  // later, which must not drive the attached-clause count below zero.
  Solver s(true);
  vars(s, 2);
  add(s, {1});
  add(s, {-1, 2});
  EXPECT_EQ(s.nClauses(), 1);
  EXPECT_TRUE(s.simplify());
  EXPECT_EQ(s.nClauses(), 0);
  EXPECT_EQ(s.clausesLiterals, 0u);
  EXPECT_EQ(s.solve_(), l_True);
}
