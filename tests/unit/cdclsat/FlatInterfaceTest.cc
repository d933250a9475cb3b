/*
 * Exercises the C interface through its handles, mostly with a fixture that repeats each test for
 * both kinds. Variables and literals are signed ints counted from 1, and a solve answers 1 for
 * satisfiable, 0 for unsatisfiable and -1 for an error. Tests add variables first, then clauses,
 * then solve, and read values, conflict literals or a proof from that last solve. Where the
 * interface does not expose a fact, coreOf reaches the solver object behind the handle.
 * Refutations are checked for the proof-logging kind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ResolutionCheck.h"
#include "TestUtil.h"
#include "cdclsat/CdclSat.h"

using namespace cdcltest;

namespace {

// Both kinds of handle: variable-eliminating (0) and proof-logging (1).
class FlatBothKinds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { h = CdclSat_CreateExt(GetParam()); }
  void TearDown() override { CdclSat_Delete(h); }
  void newVars(int n) {
    for (int i = 0; i < n; i++) CdclSat_New_Variable(h);
  }
  // Taken by value, so tests can pass a braced list and the call still gets a pointer to writable
  // ints.
  int addClause(std::vector<int> c) { return CdclSat_Add_Clause(h, c.data(), int(c.size())); }
  CdclSat_ptr h = nullptr;
};

}  // namespace

TEST_P(FlatBothKinds, HandleCarriesTheKindInBitZero) {
  // A handle of kind 1 is an odd address, so it must not be dereferenced as it stands.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h) & 1, uintptr_t(GetParam()));
  EXPECT_EQ(CdclSat_Get_Polarity_Mode(h), 1) << "new solvers decide negative first";
}

TEST_P(FlatBothKinds, TautologyIsAcceptedAndNotStored) {
  newVars(2);
  // The result 1 means the set is still consistent, not that a clause was stored: the count stays
  // 0.
  EXPECT_EQ(addClause({1, -1}), 1);
  EXPECT_EQ(CdclSat_Nof_Clauses(h), 0);
  EXPECT_EQ(addClause({1, 2}), 1);
  EXPECT_EQ(CdclSat_Nof_Clauses(h), 1);
}

TEST_P(FlatBothKinds, EmptyClauseMakesTheSetUnsatisfiable) {
  newVars(1);
  EXPECT_EQ(CdclSat_Add_Clause(h, nullptr, 0), 0);
  EXPECT_EQ(CdclSat_Solve(h), 0);
  EXPECT_EQ(CdclSat_simplifyDB(h), 0);
  // The contradiction is permanent: even a clause that is harmless by itself is now answered with
  // 0.
  EXPECT_EQ(addClause({1}), 0);
}

TEST(CdclFlat, EmptyClauseLeavesNoStaleRefutation) {
  CdclSat_ptr h = CdclSat_CreateExt(1);
  CdclSat_New_Variable(h);
  int c[] = {-1};
  CdclSat_Add_Clause(h, c, 1);
  int a[] = {1};
  // The unit -1 clashes with the assumption 1, which gives a refutation that holds under that
  // assumption alone. The solve after the empty clause assumes nothing and so must not hand it out
  // again.
  ASSERT_EQ(CdclSat_Solve_Assume(h, 1, a), 0);
  EXPECT_NE(CdclSat_Get_Unsat_Proof(h), nullptr);
  EXPECT_EQ(CdclSat_Add_Clause(h, nullptr, 0), 0);
  EXPECT_EQ(CdclSat_Solve(h), 0);
  EXPECT_EQ(CdclSat_Get_Unsat_Proof(h), nullptr) << "the earlier refutation used an assumption";
  CdclSat_Delete(h);
}

TEST_P(FlatBothKinds, ValuesAndVariablesBeyondTheCount) {
  newVars(2);
  addClause({1});
  addClause({-1, -2});
  ASSERT_EQ(CdclSat_Solve(h), 1);
  EXPECT_EQ(CdclSat_Nof_Variables(h), 2);
  EXPECT_EQ(CdclSat_Get_Value(h, 1), 1);
  // 1 is true, so the clause {-1, -2} forces 2 to be false. A result of 0 stands for false as well
  // as for no value, while -1 marks a number beyond the variable count.
  EXPECT_EQ(CdclSat_Get_Value(h, 2), 0);
  EXPECT_EQ(CdclSat_Get_Value(h, 3), -1);
  EXPECT_EQ(CdclSat_New_Variable(h), 3);
  EXPECT_EQ(CdclSat_Get_Value(h, 3), 0) << "created after the model: no value";
}

TEST_P(FlatBothKinds, ConflictLiteralsAreTheFailedAssumptions) {
  newVars(5);
  addClause({-3});
  int assumps[] = {3, 5};
  EXPECT_EQ(CdclSat_Solve_Assume(h, 2, assumps), 0);
  // Nothing constrains 5, so it is not blamed. The literal comes back with the sign it was assumed
  // with, and the count has to be read first to size the buffer.
  ASSERT_EQ(CdclSat_Get_Nof_Conflict_Lits(h), 1);
  int lits[1] = {0};
  CdclSat_Get_Conflict_Lits(h, lits);
  EXPECT_EQ(lits[0], 3);
  EXPECT_EQ(CdclSat_Solve(h), 1) << "the set itself stays satisfiable";
  EXPECT_EQ(CdclSat_Get_Nof_Conflict_Lits(h), 0);
}

TEST_P(FlatBothKinds, ConflictAmongSeveralAssumptions) {
  newVars(4);
  addClause({-1, -2, 3});
  addClause({-3, 4});
  int assumps[] = {1, -4, 2};
  EXPECT_EQ(CdclSat_Solve_Assume(h, 3, assumps), 0);
  int n = CdclSat_Get_Nof_Conflict_Lits(h);
  std::vector<int> lits(n);
  CdclSat_Get_Conflict_Lits(h, lits.data());
  // 1 and 2 imply 3, and 3 implies 4, which contradicts -4, so all three assumptions are needed.
  // They are compared as a set because their order is not part of the contract.
  EXPECT_EQ(std::set<int>(lits.begin(), lits.end()), (std::set<int>{1, -4, 2}));
  if (GetParam() == 1) {
    satcheck::Cnf cnf = {{-1, -2, 3}, {-3, 4}};
    EXPECT_EQ(satcheck::checkRefutation(h, cnf, {1, -4, 2}), "");
  }
}

TEST_P(FlatBothKinds, UnsatisfiableSetAnswersAssumedSolvesWithAnEmptyConflict) {
  newVars(2);
  addClause({1});
  addClause({-1});
  int assumps[] = {2};
  EXPECT_EQ(CdclSat_Solve_Assume(h, 1, assumps), 0);
  // The clauses contradict each other without the assumption, so there is no assumption to blame.
  EXPECT_EQ(CdclSat_Get_Nof_Conflict_Lits(h), 0);
}

TEST_P(FlatBothKinds, PolarityModes) {
  for (int mode : {0, 1, 2, 3, 7, -1}) {
    CdclSat_Set_Polarity_Mode(h, mode);
    // Modes outside 0 to 3 are stored as 2, which is what 7 and -1 read back as.
    EXPECT_EQ(CdclSat_Get_Polarity_Mode(h), mode == 7 || mode == -1 ? 2 : mode);
  }
  newVars(3);
  CdclSat_Set_Polarity_Mode(h, 0);
  ASSERT_EQ(CdclSat_Solve(h), 1);
  for (int v = 1; v <= 3; v++) EXPECT_EQ(CdclSat_Get_Value(h, v), 1) << "positive first";
  CdclSat_Set_Polarity_Mode(h, 1);
  ASSERT_EQ(CdclSat_Solve(h), 1);
  for (int v = 1; v <= 3; v++) EXPECT_EQ(CdclSat_Get_Value(h, v), 0) << "negative first";
  // Mode 2 reuses the signs of the previous solve, so this step depends on the negative-first
  // solve just before it.
  CdclSat_Set_Polarity_Mode(h, 2);
  ASSERT_EQ(CdclSat_Solve(h), 1);
  for (int v = 1; v <= 3; v++) EXPECT_EQ(CdclSat_Get_Value(h, v), 0) << "saved sign: negative";
  CdclSat_Set_Polarity_Mode(h, 3);
  CdclSat_Set_Random_Seed(h, 12345);
  // Values are not compared in mode 3, just the verdict.
  EXPECT_EQ(CdclSat_Solve(h), 1);
}

TEST_P(FlatBothKinds, PreferredVariableIsGivenAsAZeroBasedIndex) {
  newVars(2);
  addClause({1, 2});
  ASSERT_EQ(CdclSat_Solve(h), 1);
  // Negative first: deciding 1 false makes {1, 2} force 2 to true. Preferring the variable
  // numbered 2 swaps the roles below.
  EXPECT_EQ(CdclSat_Get_Value(h, 1), 0);
  EXPECT_EQ(CdclSat_Get_Value(h, 2), 1);
  CdclSat_Set_Preferred_Variable(h, 1);  // the variable numbered 2
  ASSERT_EQ(CdclSat_Solve(h), 1);
  EXPECT_EQ(CdclSat_Get_Value(h, 2), 0) << "decided first, negative";
  EXPECT_EQ(CdclSat_Get_Value(h, 1), 1);
  CdclSat_Clear_Preferred_Variables(h);
  EXPECT_EQ(coreOf(h)->preferred.size(), 0);
  CdclSat_Set_Preferred_Variable(h, 0);
  EXPECT_EQ(coreOf(h)->preferred[0], 0) << "index 0 is the variable numbered 1";
}

TEST_P(FlatBothKinds, IncrementalSolvingKeepsLearntClauses) {
  auto cnf = pigeonhole(4);
  newVars(20);
  // The last clause is held back, which leaves the set satisfiable. Adding it to the same handle
  // after a solve must turn the answer around, and the refutation is then checked against the full
  // set.
  for (size_t i = 0; i + 1 < cnf.size(); i++) addClause(cnf[i]);
  EXPECT_EQ(CdclSat_Solve(h), 1);
  EXPECT_EQ(satcheck::checkModel(h, {cnf.begin(), cnf.end() - 1}), "");
  addClause(cnf.back());
  EXPECT_EQ(CdclSat_Solve(h), 0);
  if (GetParam() == 1) {
    EXPECT_EQ(satcheck::checkRefutation(h, cnf), "");
  }
}

// This also covers the TEST_P bodies further down, since gtest expands the instances when it
// starts and not at this point.
INSTANTIATE_TEST_SUITE_P(Kinds, FlatBothKinds, ::testing::Values(0, 1));

TEST_P(FlatBothKinds, LiteralsOfUndeclaredVariablesAreRefused) {
  // INT_MIN has no positive counterpart in an int, so taking its absolute value would overflow.
  // {1, -2, 3} and {1, 0, 2} put valid literals before the bad one, to show that a refused clause
  // has no partial effect.
  const std::vector<std::vector<int>> refused = {{3},       {-3},       {0},      {INT_MIN},
                                                 {INT_MAX}, {1, -2, 3}, {1, 0, 2}};
  newVars(2);
  ASSERT_EQ(addClause({1, 2}), 1);
  for (const auto& c : refused) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(addClause(c), -2);
    EXPECT_EQ(CdclSat_Nof_Variables(h), 2);
    EXPECT_EQ(CdclSat_Nof_Clauses(h), 1);
  }
  // Nothing of the refused clauses is left behind: the set is still {1 2}.
  int both[] = {-1, -2};
  // Assuming both variables false must fail, which shows that {1, 2} is still in force; the plain
  // solve shows that nothing stricter was added.
  EXPECT_EQ(CdclSat_Solve_Assume(h, 2, both), 0);
  EXPECT_EQ(CdclSat_Solve(h), 1);
}

TEST(CdclSolver, AddingAClauseOverAnUndeclaredVariableThrows) {
  Cdcl::Solver core(true);
  Cdcl::SimpSolver simp;
  vars(core, 2);
  vars(simp, 2);
  // The class interface throws where the C interface returns -2.
  EXPECT_THROW(add(core, {1, 3}), Cdcl::UndeclaredVariable);
  EXPECT_THROW(add(simp, {-3}), Cdcl::UndeclaredVariable);
  Cdcl::vec<Cdcl::Lit> undef;
  undef.push(Cdcl::lit_Undef);
  EXPECT_THROW(core.addClause_(undef), Cdcl::UndeclaredVariable);
  EXPECT_EQ(core.nClauses(), 0);
  EXPECT_TRUE(add(core, {1, 2}));
}

// A null handle of either kind (the proof kind tags bit zero) is no solver:
// deleting it must neither free nor throw across the C boundary.
TEST(CdclFlat, DeletingANullHandleDoesNothing) {
  EXPECT_NO_THROW(CdclSat_Delete(nullptr));
  EXPECT_NO_THROW(CdclSat_Delete(reinterpret_cast<CdclSat_ptr>(uintptr_t(1))));
}

TEST(CdclFlat, EliminatingSolverFreezesEveryVariable) {
  CdclSat_ptr h = CdclSat_Create();
  for (int i = 0; i < 3; i++) CdclSat_New_Variable(h);
  int c1[] = {1, 2}, c2[] = {-1, 3};
  CdclSat_Add_Clause(h, c1, 2);
  CdclSat_Add_Clause(h, c2, 2);
  ASSERT_EQ(CdclSat_Solve(h), 1);
  // The cast is unchecked and holds because CdclSat_Create makes the eliminating kind; it would be
  // wrong for a proof-logging handle.
  auto* s = static_cast<Cdcl::SimpSolver*>(coreOf(h));
  for (Cdcl::Var v = 0; v < 3; v++) {
    EXPECT_TRUE(s->frozen[v]);
    EXPECT_FALSE(s->isEliminated(v));
  }
  EXPECT_TRUE(s->useSimplification) << "simplification stays on for later solves";
  CdclSat_Delete(h);
}

TEST(CdclFlat, WalkingTheRefutation) {
  CdclSat_ptr h = CdclSat_CreateExt(1);
  EXPECT_EQ(CdclSat_Get_Unsat_Proof(h), nullptr);
  auto cnf = pigeonhole(3);
  for (int v = 0; v < 12; v++) CdclSat_New_Variable(h);
  for (auto& c : cnf) CdclSat_Add_Clause(h, c.data(), int(c.size()));
  ASSERT_EQ(CdclSat_Solve(h), 0);
  CdclSat_proof root = CdclSat_Get_Unsat_Proof(h);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(CdclSat_Proof_IsRes(h, root), 1);
  std::vector<CdclSat_proof> stack{root};
  std::set<CdclSat_proof> done;
  int leaves = 0;
  while (!stack.empty()) {
    CdclSat_proof p = stack.back();
    stack.pop_back();
    // The proof is a graph with shared nodes, not a tree. Without this set a shared node would be
    // expanded once for each path that leads to it.
    if (!done.insert(p).second) continue;
    // The size counts literals for a leaf and resolution steps for an inner node.
    int n = CdclSat_Proof_Size(h, p);
    if (!CdclSat_Proof_IsRes(h, p)) {
      leaves++;
      for (int i = 0; i < n; i++) {
        int l = CdclSat_Proof_Lit(h, p, i);
        EXPECT_TRUE(l != 0 && std::abs(l) <= 12);
      }
      continue;
    }
    for (int i = 0; i < n; i++) {
      int pivot = -1;
      CdclSat_proof a = nullptr;
      CdclSat_Proof_Res(h, p, i, &pivot, &a);
      // Step 0 just names the clause the chain starts from, so its pivot is 0. Each later step
      // resolves with its antecedent on a variable numbered from 1. The initial -1 would expose a
      // call that leaves pivot unwritten.
      if (i == 0) {
        EXPECT_EQ(pivot, 0);
      } else {
        EXPECT_TRUE(pivot >= 1 && pivot <= 12);
      }
      ASSERT_NE(a, nullptr);
      stack.push_back(a);
    }
  }
  EXPECT_GT(leaves, 0);
  EXPECT_EQ(satcheck::checkRefutation(h, cnf), "");
  CdclSat_Delete(h);
}

// After running out of memory the clause set may lack a clause: every later
// answer of the handle is the error value, never a verdict.
TEST_P(FlatBothKinds, AHandleOutOfMemoryAnswersOnlyErrors) {
  newVars(2);
  ASSERT_EQ(addClause({1, 2}), 1);
  // The flag is set by hand, which gives the state after a failed allocation without using up
  // memory.
  coreOf(h)->outOfMemory = true;
  // 0 can serve as the error value here because variable numbers start at 1.
  EXPECT_EQ(CdclSat_New_Variable(h), 0);
  EXPECT_EQ(addClause({-1}), -1);
  EXPECT_EQ(CdclSat_Solve(h), -1);
  int assumption = 2;
  EXPECT_EQ(CdclSat_Solve_Assume(h, 1, &assumption), -1);
  EXPECT_EQ(CdclSat_simplifyDB(h), -1);
  EXPECT_EQ(CdclSat_Nof_Variables(h), 2);
  EXPECT_EQ(CdclSat_Nof_Clauses(h), 1);
}
