#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ResolutionCheck.h"
#include "TestUtil.h"
#include "cdclsat/ProofManager.h"

using namespace Cdcl;
using namespace cdcltest;

namespace {

std::string traceOf(const ProofManager& pm, bool* written = nullptr) {
  FILE* f = tmpfile();
  bool w = pm.toTrace(f);
  if (written) *written = w;
  std::string out(size_t(ftell(f)), '\0');
  rewind(f);
  size_t n = fread(out.data(), 1, out.size(), f);
  out.resize(n);
  fclose(f);
  return out;
}

}  // namespace

TEST(CdclProof, NoRefutationWritesNothing) {
  Solver s(true);
  vars(s, 1);
  bool written = true;
  EXPECT_EQ(traceOf(*s.proofManager, &written), "");
  EXPECT_FALSE(written);
}

TEST(CdclProof, TraceOfASmallRefutation) {
  Solver s(true);
  vars(s, 2);  // x = 1, y = 2
  EXPECT_TRUE(add(s, {1}));
  EXPECT_TRUE(add(s, {-1, 2}));
  EXPECT_FALSE(add(s, {-2}));
  ProofManager& pm = *s.proofManager;
  ASSERT_EQ(pm.size(pm.refutation), 3);
  EXPECT_EQ(pm.pivot(pm.refutation, 0), 1);
  EXPECT_EQ(pm.pivot(pm.refutation, 1), 0);
  EXPECT_EQ(traceOf(pm),
            "1 1 0 0\n"
            "2 2 -1 0 0\n"
            "3 -2 0 0\n"
            "4 * 3 2 1 0\n");
}

TEST(CdclProof, ProblemClausesAreLeavesThatCannotBeRemoved) {
  Solver s(true);
  vars(s, 3);
  add(s, {1, 2, 3});
  ClauseRef cr = s.clauses[0];
  ProofManager& pm = *s.proofManager;
  EXPECT_TRUE(pm.shared(cr));
  EXPECT_FALSE(pm.remove(cr));
  ProofNode leaf = pm.lookup(cr);
  EXPECT_TRUE(pm.leaf(leaf));
  EXPECT_EQ(pm.cls(leaf)->size(), 3);
  EXPECT_EQ(pm.size(leaf), 0);
  EXPECT_EQ(pm.pivot(leaf, 0), -1);
  EXPECT_EQ(pm.ante(leaf, 0), nullptr);
}

TEST(CdclProof, CheckerRejectsAStepWithoutAClash) {
  Solver s(true);
  vars(s, 3);
  add(s, {1, 2});
  add(s, {1, -3});
  add(s, {-1, 3});
  ProofManager& pm = *s.proofManager;
  vec<int> pivots;
  vec<ProofNode> antes;
  pivots.push(0);  // x positive in both clauses
  antes.push(pm.lookup(s.clauses[0]));
  antes.push(pm.lookup(s.clauses[1]));
  ProofNode bad = pm.mkRes(pivots, antes);
  vec<Lit> expect;
  expect.push(L(2));
  expect.push(L(-3));
  EXPECT_FALSE(pm.debugCheckProof(bad, expect));
  pm.unref(bad);

  antes.clear();
  antes.push(pm.lookup(s.clauses[0]));
  antes.push(pm.lookup(s.clauses[2]));
  ProofNode good = pm.mkRes(pivots, antes);
  vec<Lit> resolvent;
  resolvent.push(L(2));
  resolvent.push(L(3));
  EXPECT_TRUE(pm.debugCheckProof(good, resolvent));
  pm.unref(good);
}

TEST(CdclProof, SharedNodesAreFreedWithTheirLastReference) {
  Solver s(true);
  vars(s, 2);
  add(s, {1, 2});
  add(s, {-1, 2});
  ProofManager& pm = *s.proofManager;
  vec<int> pivots;
  vec<ProofNode> antes;
  pivots.push(0);
  antes.push(pm.lookup(s.clauses[0]));
  antes.push(pm.lookup(s.clauses[1]));
  ProofNode inner = pm.mkRes(pivots, antes);
  antes.clear();
  pivots.clear();
  antes.push(pm.ref(inner));
  ProofNode outer = pm.mkRes(pivots, antes);
  pm.unref(inner);
  // The outer chain holds the last reference: the inner node must still be
  // readable through it (a node freed early is a use after free).
  ASSERT_EQ(pm.size(outer), 1);
  ASSERT_EQ(pm.ante(outer, 0), inner);
  EXPECT_EQ(pm.size(inner), 2);
  EXPECT_EQ(pm.pivot(inner, 0), 0);
  vec<Lit> resolvent;
  resolvent.push(L(2));
  EXPECT_TRUE(pm.debugCheckProof(outer, resolvent));
  pm.unref(outer);  // frees both; the sanitizers report a leak or double free
}

// Proofs must stay readable after the clause arena is compacted: the leaves
// refer to clauses by arena reference.
TEST(CdclProof, RefutationSurvivesGarbageCollection) {
  for (int holes : {4, 5}) {
    CdclSat_ptr h = CdclSat_CreateExt(1);
    Solver* s = coreOf(h);
    s->garbageFrac = 1e-9;  // collect at every opportunity during search
    auto cnf = pigeonhole(holes);
    for (int v = 0; v < holes * (holes + 1); v++) CdclSat_New_Variable(h);
    for (auto& c : cnf) CdclSat_Add_Clause(h, c.data(), int(c.size()));
    ASSERT_EQ(CdclSat_Solve(h), 0);
    EXPECT_EQ(satcheck::checkRefutation(h, cnf), "");
    s->garbageCollect();
    EXPECT_EQ(satcheck::checkRefutation(h, cnf), "") << "after collection";
    vec<Lit> empty;
    EXPECT_TRUE(s->proofManager->debugCheckProof(s->proofManager->refutation, empty));
    CdclSat_Delete(h);
  }
}

TEST(CdclProof, AssumptionRefutationSurvivesCollectionAfterPruning) {
  // Satisfied problem clauses leave the clause list at simplification but
  // stay proof leaves; the units made for assumptions are in no list at all.
  CdclSat_ptr h = CdclSat_CreateExt(1);
  Solver* s = coreOf(h);
  for (int v = 0; v < 6; v++) CdclSat_New_Variable(h);
  satcheck::Cnf cnf = {{1, 2}, {-2, 3}, {-3, -4}, {5, 6}, {-5, 6}};
  for (auto& c : cnf) CdclSat_Add_Clause(h, c.data(), int(c.size()));
  int assumps[] = {4, -1};
  ASSERT_EQ(CdclSat_Solve_Assume(h, 2, assumps), 0);
  int unit[] = {6};
  CdclSat_Add_Clause(h, unit, 1);
  cnf.push_back({6});
  s->simpDbProps = 0;
  EXPECT_TRUE(s->simplify());
  s->garbageCollect();
  EXPECT_EQ(satcheck::checkRefutation(h, cnf, {4, -1}), "");
  CdclSat_Delete(h);
}

TEST(CdclProof, PrunedReasonsStayInTheProofAcrossCollections) {
  // (1 2) is the reason of 1 and is satisfied: simplification takes it out
  // of the clause list, but the refutation built later resolves through it.
  Solver s(true);
  vars(s, 3);
  add(s, {1, 2});
  add(s, {-2});
  s.simpDbProps = 0;
  ASSERT_TRUE(s.simplify());
  EXPECT_EQ(s.clauses.size(), 0) << "both clauses are satisfied and left the list";
  s.garbageCollect();
  add(s, {-1, 3});
  EXPECT_FALSE(add(s, {-3}));
  s.garbageCollect();
  ProofManager& pm = *s.proofManager;
  EXPECT_EQ(pm.size(pm.refutation), 4);
  EXPECT_EQ(traceOf(pm),
            "1 -2 0 0\n"
            "2 1 2 0 0\n"
            "3 3 -1 0 0\n"
            "4 -3 0 0\n"
            "5 * 4 3 2 1 0\n");
}

// Every unsatisfiable answer under assumptions appends the failed
// assumption's one-literal clause to the learnt clauses. Reduction must drop
// those again (they are no reasons), or the list, and every reduction, grows
// with each solve; the refutations must stay checkable all the same.
TEST(CdclProof, FailedAssumptionUnitsDoNotAccumulate) {
  CdclSat_ptr h = CdclSat_CreateExt(1);
  Solver* s = coreOf(h);
  for (int v = 0; v < 5; v++) CdclSat_New_Variable(h);
  satcheck::Cnf cnf = {{-1, 2}, {-2, 3}, {-3, -4}, {4, 5}};
  for (auto& c : cnf) CdclSat_Add_Clause(h, c.data(), int(c.size()));
  for (int round = 0; round < 50; round++) {
    int assumps[] = {1, 4};
    ASSERT_EQ(CdclSat_Solve_Assume(h, 2, assumps), 0);
    ASSERT_EQ(satcheck::checkRefutation(h, cnf, {1, 4}), "") << "round " << round;
    if (round % 10 == 9) s->garbageCollect();
  }
  EXPECT_LE(s->learnts.size(), 2);
  CdclSat_Delete(h);
}
