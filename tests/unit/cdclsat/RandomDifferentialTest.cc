// Randomized differential tests with fixed seeds: every answer is checked
// against an independent fact (a model against the formula, a refutation
// by the resolution checker, tiny instances by brute force).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ResolutionCheck.h"
#include "TestUtil.h"

using namespace cdcltest;

namespace {

// Tries all 2^nVars assignments, with bit v-1 of m holding variable v: for m = 4 variable 3 is
// true, so the literal -3 is false. nVars must stay below 32 for the shift; the callers use at
// most 12, or 4096 assignments. The units count as extra one-literal clauses.
bool bruteForceSat(int nVars, const satcheck::Cnf& cnf, const std::vector<int>& units = {}) {
  for (uint32_t m = 0; m < (1u << nVars); m++) {
    auto val = [&](int l) {
      bool b = (m >> (std::abs(l) - 1)) & 1;
      return l > 0 ? b : !b;
    };
    bool ok = true;
    for (int u : units) ok = ok && val(u);
    for (size_t i = 0; ok && i < cnf.size(); i++) {
      // Starting from false makes an empty clause fail under every assignment, while a formula
      // without clauses is satisfied by the first one.
      bool sat = false;
      for (int l : cnf[i]) sat = sat || val(l);
      ok = sat;
    }
    if (ok) return true;
  }
  return false;
}

// The caller owns the handle and must delete it. Results of adding clauses are ignored, because a
// contradiction found early shows up again as the answer of the solve.
CdclSat_ptr load(int kind, int nVars, const satcheck::Cnf& cnf) {
  CdclSat_ptr h = CdclSat_CreateExt(kind);
  for (int v = 0; v < nVars; v++) CdclSat_New_Variable(h);
  for (const auto& c : cnf) {
    std::vector<int> copy = c;
    CdclSat_Add_Clause(h, copy.data(), int(copy.size()));
  }
  return h;
}

}  // namespace

TEST(CdclRandom, TinyInstancesAgreeWithBruteForce) {
  std::mt19937 rng(20261217);
  int sat = 0, unsat = 0;
  for (int round = 0; round < 300; round++) {
    int n = 2 + int(rng() % 11);
    int m = int(rng() % unsigned(5 * n + 1));
    satcheck::Cnf cnf = randomCnf(rng, n, m, 1, 4);
    // About one round in twenty gets an empty clause, which the generator, asked for lengths 1 to
    // 4, is not relied on to produce.
    if (rng() % 20 == 0) cnf.push_back({});
    bool expect = bruteForceSat(n, cnf);
    (expect ? sat : unsat)++;
    for (int kind : {0, 1}) {
      CdclSat_ptr h = load(kind, n, cnf);
      // A tiny garbage fraction makes the solver compact its clause memory very often, so proofs
      // are also checked after clauses have moved.
      if (kind == 1 && round % 3 == 0) coreOf(h)->garbageFrac = 1e-9;
      if (round % 4 == 1) CdclSat_Set_Polarity_Mode(h, int(rng() % 4));
      int got = CdclSat_Solve(h);
      ASSERT_EQ(got == 1, expect) << "round " << round << " kind " << kind;
      if (got == 1) {
        ASSERT_EQ(satcheck::checkModel(h, cnf), "") << "round " << round;
      } else if (kind == 1) {
        ASSERT_EQ(satcheck::checkRefutation(h, cnf), "") << "round " << round;
      }
      CdclSat_Delete(h);
    }
  }
  // Guards against a generator that drifts to one side, which would leave either the model checks
  // or the refutation checks nearly idle.
  EXPECT_GT(sat, 50);
  EXPECT_GT(unsat, 50);
}

TEST(CdclRandom, ThresholdInstancesGiveCheckedAnswersInBothKinds) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 40; round++) {
    int n = 30 + int(rng() % 40);
    // About 4.26 clauses per variable is where random 3-literal formulas turn from mostly
    // satisfiable to mostly unsatisfiable, and where they are hardest. 30 variables give 127
    // clauses. That is too large for brute force, so the two kinds are compared with each other
    // instead.
    satcheck::Cnf cnf = randomCnf(rng, n, int(4.26 * n), 3, 3);
    int answers[2];
    for (int kind : {0, 1}) {
      CdclSat_ptr h = load(kind, n, cnf);
      answers[kind] = CdclSat_Solve(h);
      if (answers[kind] == 1) {
        ASSERT_EQ(satcheck::checkModel(h, cnf), "") << "round " << round;
      } else if (kind == 1) {
        ASSERT_EQ(satcheck::checkRefutation(h, cnf), "") << "round " << round;
      }
      CdclSat_Delete(h);
    }
    ASSERT_EQ(answers[0], answers[1]) << "round " << round;
  }
}

TEST(CdclRandom, IncrementalSolvingUnderAssumptions) {
  std::mt19937 rng(777);
  for (int round = 0; round < 60; round++) {
    int n = 4 + int(rng() % 9);
    int kind = round % 2;
    CdclSat_ptr h = CdclSat_CreateExt(kind);
    for (int v = 0; v < n; v++) CdclSat_New_Variable(h);
    satcheck::Cnf cnf;
    for (int step = 0; step < 8; step++) {
      for (auto& c : randomCnf(rng, n, 1 + int(rng() % unsigned(n)), 2, 4)) {
        // cnf mirrors what the handle has been given over all steps so far, so each answer is
        // judged against the whole accumulated formula.
        cnf.push_back(c);
        CdclSat_Add_Clause(h, c.data(), int(c.size()));
      }
      std::vector<int> assumps;
      // Zero to three single literals. They may repeat or contradict each other, so a solve can
      // fail although the clauses are satisfiable.
      for (auto& c : randomCnf(rng, n, int(rng() % 4), 1, 1)) assumps.push_back(c[0]);
      int got = CdclSat_Solve_Assume(h, int(assumps.size()), assumps.data());
      ASSERT_EQ(got == 1, bruteForceSat(n, cnf, assumps)) << "round " << round << " step " << step;
      if (got == 1) {
        ASSERT_EQ(satcheck::checkModel(h, cnf), "");
        for (int a : assumps) ASSERT_EQ(CdclSat_Get_Value(h, std::abs(a)), a > 0 ? 1 : 0);
        continue;
      }
      int k = CdclSat_Get_Nof_Conflict_Lits(h);
      std::vector<int> core(k);
      CdclSat_Get_Conflict_Lits(h, core.data());
      for (int c : core)
        ASSERT_TRUE(std::find(assumps.begin(), assumps.end(), c) != assumps.end())
            << "conflict literals are assumptions";
      // The reported literals are tested without the other assumptions: with the clauses they must
      // already be unsatisfiable. The refutation below gets the same subset, so it may not lean on
      // an assumption that was not reported.
      ASSERT_FALSE(bruteForceSat(n, cnf, core)) << "the failed assumptions suffice";
      if (kind == 1) {
        ASSERT_EQ(satcheck::checkRefutation(h, cnf, core), "")
            << "round " << round << " step " << step;
      }
    }
    CdclSat_Delete(h);
  }
}

TEST(CdclRandom, StructuredUnsatisfiableInstancesHaveCheckedProofs) {
  // One more pigeon than holes can never fit, so the answer is known without a search; 6 holes
  // already mean 42 variables, out of reach for brute force.
  for (int holes : {3, 4, 5, 6}) {
    auto cnf = pigeonhole(holes);
    CdclSat_ptr h = load(1, holes * (holes + 1), cnf);
    ASSERT_EQ(CdclSat_Solve(h), 0);
    EXPECT_EQ(satcheck::checkRefutation(h, cnf), "") << holes << " holes";
    CdclSat_Delete(h);
  }
}

// Through the class interface, so that variables are really eliminated: the
// extended model must satisfy the original clauses, including those of
// eliminated variables, and later clauses over frozen variables still count.
TEST(CdclRandom, EliminationWithModelExtension) {
  std::mt19937 rng(99);
  int eliminatedTotal = 0;
  for (int round = 0; round < 150; round++) {
    int n = 3 + int(rng() % 10);
    satcheck::Cnf cnf = randomCnf(rng, n, int(rng() % unsigned(4 * n + 1)), 1, 4);
    Cdcl::SimpSolver s;
    vars(s, n);
    std::vector<int> frozen;
    for (int v = 1; v <= n; v++)
      if (rng() % 3 == 0) {
        // Freezing uses the zero-based index while the list keeps the number counted from 1. It
        // has to come before the first solve, which may eliminate whatever is not frozen.
        s.setFrozen(v - 1, true);
        frozen.push_back(v);
      }
    addAll(s, cnf);
    // Odd rounds pass true as the second argument of the first solve, so the follow-up solve is
    // tried after both settings.
    bool turnOff = round % 2 == 1;
    Cdcl::lbool got = s.solve_(true, turnOff);
    ASSERT_EQ(got == Cdcl::l_True, bruteForceSat(n, cnf)) << "round " << round;
    for (int v = 0; v < n; v++) eliminatedTotal += s.isEliminated(v);
    if (got != Cdcl::l_True) continue;
    for (const auto& c : cnf) {
      bool sat = false;
      for (int l : c) sat = sat || s.modelValue(L(l)) == Cdcl::l_True;
      ASSERT_TRUE(sat) << "round " << round;
    }
    if (frozen.empty()) continue;
    // More clauses and assumptions over frozen variables only.
    std::vector<int> assumps;
    for (int k = 0; k < 3; k++) {
      int a = frozen[rng() % frozen.size()];
      // The two draws may pick the same variable, giving a duplicate literal or a tautology, and
      // both must be handled. A braced list evaluates its elements from left to right, which keeps
      // the sequence of draws reproducible.
      std::vector<int> c = {rng() % 2 ? a : -a, frozen[rng() % frozen.size()]};
      cnf.push_back(c);
      addAll(s, {c});
    }
    int a = frozen[rng() % frozen.size()];
    assumps.push_back(rng() % 2 ? a : -a);
    assume(s, {assumps[0]});
    got = s.solve_(true, false);
    ASSERT_EQ(got == Cdcl::l_True, bruteForceSat(n, cnf, assumps)) << "round " << round;
    if (got != Cdcl::l_True) continue;
    for (const auto& c : cnf) {
      bool sat = false;
      for (int l : c) sat = sat || s.modelValue(L(l)) == Cdcl::l_True;
      ASSERT_TRUE(sat) << "round " << round << " after adding";
    }
  }
  // Without enough eliminated variables the model checks above would say little about extending a
  // model.
  EXPECT_GT(eliminatedTotal, 100);
}
