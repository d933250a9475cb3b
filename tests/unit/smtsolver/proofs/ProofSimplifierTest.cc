// Proof compression and the refutation checker: hand-made proofs with a known
// outcome, the literal sets' sharing, the dump format, and the engine's own
// refutations before and after compression.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/proofs/ProofSimplifier.h"
#include "smtsolver/proofs/ResolutionChecker.h"
#include "tests/unit/smtsolver/dpll/dpll_lits.h"

namespace {

using brox::dpll::Lit;
using brox::dpll::mk_lit;
namespace bp = brox::proof;
namespace dp = brox::dpll::proof;

using dpll_test::neg;
using dpll_test::pos;

// Hypotheses over fresh clauses; the fixture drops its clause references.
struct Proofs {
  std::vector<brox::dpll::Clause*> clauses;
  // Proof nodes are dropped by each test through unref; this destructor releases just the one
  // reference per clause that creation gave.
  ~Proofs() {
    for (auto* c : clauses) c->release();
  }
  // The second argument is the number of clauses made before, so it differs for each clause of one
  // fixture: 0, 1, 2 and so on.
  brox::dpll::Clause* clause(std::vector<Lit> lits, bool learnt = false, bool lemma = false) {
    auto* c = brox::dpll::Clause_new(false, static_cast<int32_t>(clauses.size()), lits.data(),
                                     lits.size(), learnt, lemma);
    clauses.push_back(c);
    return c;
  }
  // The node comes back with one reference, which the caller either drops with unref or hands over
  // to chain.
  bp::Proof* hyp(std::vector<Lit> lits) { return new dp::ClauseHyp(clause(std::move(lits))); }
};

// Resolves `first` with each (pivot, proof) in turn; takes every reference.
bp::Proof* chain(bp::Proof* first, std::vector<std::pair<Lit, bp::Proof*>> steps) {
  // Steps are applied in the order given. The literal of a step is the one its own premise
  // contains, and the running resolvent must hold the negation: {x, y} with the step (-x, {-x})
  // leaves {y}.
  auto* c = new dp::BooleanResolutionChain(first);
  for (auto& [l, p] : steps) c->add_to_chain(l, p);
  return c;
}

// No literal counts as assumed, so a refutation has to end in the empty clause, and whatever
// clause the second callback is asked about is accepted.
bp::ResolutionChecker accept_inputs() {
  return bp::ResolutionChecker([](Lit) { return false; },
                               [](const brox::dpll::Clause&) { return true; });
}

// Walks the proof with a worklist instead of recursion and returns its leaves by address. Two
// leaves over equal clauses therefore count as two, and a chain without steps just leads on to its
// first premise.
std::set<const bp::Proof*> leaves_of(const bp::Proof* root) {
  std::set<const bp::Proof*> seen, out;
  std::vector<const bp::Proof*> todo{root};
  while (!todo.empty()) {
    const bp::Proof* p = todo.back();
    todo.pop_back();
    // Sub-proofs may be shared, so a node reached a second time is skipped; otherwise its whole
    // sub-proof would be walked once per path.
    if (!seen.insert(p).second) continue;
    if (auto* c = dynamic_cast<const dp::BooleanResolutionChain*>(p)) {
      todo.push_back(c->first);
      for (auto& s : c->steps) todo.push_back(s.second);
    } else {
      out.insert(p);
    }
  }
  return out;
}

TEST(ProofLitSetTest, IntersectKeepsSharedAndKeptLiterals) {
  struct Case {
    std::vector<Lit> mine, other;
    Lit keep;
    std::vector<Lit> want;
  } cases[] = {
      {{1, 4, 9}, {4}, 9, {4, 9}},
      {{1, 4, 9}, {}, 1, {1}},
      {{}, {2, 3}, 2, {}},
      {{2, 3, 5}, {5, 3, 2}, 7, {2, 3, 5}},
  };
  for (const Case& c : cases) {
    bp::ProofLitSet a, b;
    for (Lit l : c.mine) a.insert(l);
    for (Lit l : c.other) b.insert(l);
    // The kept literal is only protected, never added: {1, 4, 9} with {4} keeping 9 gives {4, 9},
    // while the empty set keeping 2 stays empty.
    a.intersect(b, c.keep);
    EXPECT_EQ(a.lits(), c.want);
  }
}

TEST(ProofLitSetTest, CopiesShareUntilOneChanges) {
  bp::ProofLitSet a;
  a.insert(6);
  a.insert(2);
  a.insert(6);
  // Literals are reported once each and in ascending order, whatever the order of insertion: 6, 2,
  // 6 reads back as 2, 6.
  EXPECT_EQ(a.lits(), (std::vector<Lit>{2, 6}));
  bp::ProofLitSet b = a;
  // The count includes the set that is asked, so one copy makes it 2.
  EXPECT_EQ(a.shared_count(), 2u);
  // Present already: nothing is copied.
  b.insert(2);
  EXPECT_EQ(a.shared_count(), 2u);
  // The first real change gives b storage of its own. The old storage is left to a alone, which is
  // why the count of a falls back to 1 below.
  b.insert(3);
  EXPECT_EQ(a.lits(), (std::vector<Lit>{2, 6}));
  EXPECT_EQ(b.lits(), (std::vector<Lit>{2, 3, 6}));
  EXPECT_EQ(a.shared_count(), 1u);
  bp::ProofLitSet c = b;
  // At this point c still shares with b, so erasing has to detach first or b would lose its 6 as
  // well. Erasing 40, which is absent, changes nothing.
  c.erase(6);
  c.erase(40);
  EXPECT_EQ(b.lits(), (std::vector<Lit>{2, 3, 6}));
  EXPECT_EQ(c.lits(), (std::vector<Lit>{2, 3}));
  bp::ProofLitSet empty;
  // Inserting a whole set into an empty one takes over its storage instead of copying literals, so
  // b goes from one user to two.
  empty.insert(b);
  EXPECT_EQ(b.shared_count(), 2u);
  c.insert(a);
  EXPECT_EQ(c.lits(), (std::vector<Lit>{2, 3, 6}));
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_FALSE(c.find(2));
}

TEST(ProofSimplifierTest, DumpWritesNestedResolutionsAndLeaves) {
  Proofs ps;
  bp::Proof* p = chain(ps.hyp({pos(0), neg(1)}), {{pos(1), ps.hyp({pos(1)})}});
  std::ostringstream out;
  bp::ProofSimplifier::debug_dump(p, out);
  // Variables are written from 1, so that variable 0 can carry a sign: pos(0) is 1 and neg(1) is
  // -2. The 2 after the first premise is the pivot of the step whose premise follows.
  EXPECT_EQ(out.str(), "(res\n  (leaf 1 -2) 2\n  (leaf 2))\n");
  bp::unref(p);
}

TEST(ProofSimplifierTest, ProofWithoutRedundancyComesBackUnchanged) {
  Proofs ps;
  // {x, y} with {-x} then {-y}: every step is needed.
  bp::Proof* p =
      chain(ps.hyp({pos(0), pos(1)}), {{neg(0), ps.hyp({neg(0)})}, {neg(1), ps.hyp({neg(1)})}});
  bp::Proof* q = bp::ProofSimplifier().simplify(p);
  EXPECT_EQ(q, p);
  // Getting the same node back still hands out a new reference, one for p and one for q, so both
  // have to be dropped.
  EXPECT_EQ(p->refcount, 2);
  bp::unref(q);
  // A root that is a leaf, or a chain without steps, is returned as well.
  bp::Proof* leaf = ps.hyp({});
  // The chain takes over a reference, so the leaf gets an extra one here and the test can still
  // drop its own at the end.
  bp::Proof* bare = chain(bp::ref(leaf), {});
  for (bp::Proof* r : {leaf, bare}) {
    bp::Proof* same = bp::ProofSimplifier().simplify(r);
    EXPECT_EQ(same, r);
    bp::unref(same);
  }
  bp::unref(bare);
  bp::unref(leaf);
  bp::unref(p);
}

TEST(ProofSimplifierTest, VariableResolvedTwiceOnAPathIsResolvedOnce) {
  Proofs ps;
  const int x = 0, a = 1, b = 2;
  bp::Proof* xb = ps.hyp({pos(x), pos(b)});
  bp::Proof* nb = ps.hyp({neg(b)});
  // {-x a} x {x b} = {a b}; with {-a -x}: {b -x}; with {x}: {b}; with {-b}.
  bp::Proof* p = chain(
      ps.hyp({neg(x), pos(a)}),
      {{pos(x), xb}, {neg(a), ps.hyp({neg(a), neg(x)})}, {pos(x), ps.hyp({pos(x)})}, {neg(b), nb}});
  auto before = accept_inputs();
  ASSERT_EQ(before.check_refutation(p), "");
  // The checker counts resolutions while it checks, so each proof gets a checker of its own and
  // the count is read after the check.
  EXPECT_EQ(before.resolutions, 4u);

  bp::Proof* q = bp::ProofSimplifier().simplify(p);
  ASSERT_NE(q, p);
  auto after = accept_inputs();
  ASSERT_EQ(after.check_refutation(q), "");
  // Dropping the first step leaves {-x a} with {-a -x}, which is {-x}, and then {x} closes the
  // proof. Since b never enters, the step with {-b} has nothing to resolve and goes too: two
  // resolutions over three leaves.
  EXPECT_EQ(after.resolutions, 2u);
  const auto kept = leaves_of(q);
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.count(xb), 0u);
  EXPECT_EQ(kept.count(nb), 0u);
  // The input proof is untouched and still checks.
  EXPECT_EQ(accept_inputs().check_refutation(p), "");
  bp::unref(q);
  bp::unref(p);
}

TEST(ProofSimplifierTest, RebuildRefusesUnknownLeavesAndKeepsTheInput) {
  Proofs ps;
  auto* odd = new bp::Proof;
  // Variable 0 is resolved twice, so there is something to compress. The shorter proof would be
  // {-0 1} with {-1 -0}, giving {-0}, and it needs the unknown node to close it, so the rebuild
  // cannot avoid that node.
  bp::Proof* p = chain(ps.hyp({neg(0), pos(1)}), {{pos(0), ps.hyp({pos(0), pos(2)})},
                                                  {neg(1), ps.hyp({neg(1), neg(0)})},
                                                  {pos(0), odd},
                                                  {neg(2), ps.hyp({neg(2)})}});
  bp::ProofSimplifier s;
  try {
    // Should no error be thrown, the result is dropped before the test fails, so no reference
    // leaks.
    bp::unref(s.simplify(p));
    FAIL() << "no error";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "unknown proof node");
  }
  // The simplifier is still alive here, so a reference it kept after the error would show in these
  // counts.
  EXPECT_EQ(p->refcount, 1);
  EXPECT_EQ(odd->refcount, 1);
  bp::unref(p);
}

TEST(ResolutionCheckerTest, FaultsAreFound) {
  struct Case {
    const char* name;
    // A function rather than a finished proof, because each case builds its nodes over the clauses
    // of its own fixture.
    std::function<bp::Proof*(Proofs&)> make;
    const char* fault;
  } cases[] = {
      {"sound",
       [](Proofs& ps) {
         return chain(ps.hyp({pos(0)}), {{neg(0), ps.hyp({neg(0)})}});
       },
       ""},
      {"pivot missing",
       [](Proofs& ps) {
         return chain(ps.hyp({pos(0)}), {{neg(1), ps.hyp({neg(1)})}});
       },
       "resolution on variable 1 not present with opposite signs in both premises"},
      {"learnt leaf",
       [](Proofs& ps) {
         // The leaf is an ordinary clause hypothesis; the learnt flag on the clause alone makes it
         // a fault.
         return chain(new dp::ClauseHyp(ps.clause({pos(0)}, true)), {{neg(0), ps.hyp({neg(0)})}});
       },
       "leaf is a learnt clause"},
      {"clause left",
       [](Proofs& ps) {
         // Resolving on variable 0 is correct, but {1} remains and no literal is assumed.
         return chain(ps.hyp({pos(0), pos(1)}), {{neg(0), ps.hyp({neg(0)})}});
       },
       "refutation ends in a clause with a non-assumption literal"},
      {"bad lemma",
       [](Proofs& ps) {
         return chain(new dp::TheoryLemma(ps.clause({pos(0)}, false, true), nullptr),
                      {{neg(0), ps.hyp({neg(0)})}});
       },
       "theory lemma is not valid"},
      {"assumption leaf",
       [](Proofs& ps) {
         return chain(new dp::AssumptionHyp(ps.clause({pos(5)})), {{neg(5), ps.hyp({neg(5)})}});
       },
       "assumption leaf over a literal the search did not assume"},
  };
  for (const Case& c : cases) {
    Proofs ps;
    bp::Proof* p = c.make(ps);
    // Nothing is assumed, and a clause made with the lemma flag is judged not valid.
    bp::ResolutionChecker ck([](Lit) { return false; },
                             [](const brox::dpll::Clause& cl) { return !cl.is_theory_lemma(); });
    EXPECT_EQ(ck.check_refutation(p), c.fault) << c.name;
    bp::unref(p);
  }
}

// Unsatisfiable random 3-CNF: the engine's refutations check, and their
// compressions check too with no new leaf and no more resolutions.
TEST(ProofSimplifierTest, EngineRefutationsStaySoundWhenCompressed) {
  std::mt19937 rng(77);
  size_t before = 0, after = 0;
  int refuted = 0;
  for (int round = 0; round < 40; ++round) {
    brox::Configuration config;
    config.proof_generation = true;
    // In rounds 3, 7, 11 and so on the solver compresses its proof itself. Those proofs are
    // checked for soundness but not compressed again below.
    config.dpll.proof_simplification = round % 4 == 3;
    brox::DpllSolver s(&config.dpll, nullptr);
    const int n = 10;
    for (int i = 0; i < n; ++i) s.new_var();
    for (int k = 0; k < 55; ++k) {
      std::vector<Lit> c;
      // The three literals are drawn independently, so a clause may repeat a variable or contain
      // it with both signs.
      for (int j = 0; j < 3; ++j) c.push_back(mk_lit(static_cast<int>(rng() % n), rng() % 2));
      s.add_clause_inplace(c, false, true);
    }
    if (s.solve()) continue;
    ++refuted;
    bp::Proof* root = s.get_unsat_proof();
    ASSERT_NE(root, nullptr);
    // Asking again must give the same node, not compress the proof a second time.
    EXPECT_EQ(s.get_unsat_proof(), root) << "simplified twice";
    auto assumed = [&](Lit l) { return s.is_assumed_literal(l); };
    // The solver runs without a theory, so a theory lemma in its proof would be an error and none
    // is accepted.
    auto no_lemma = [](const brox::dpll::Clause&) { return false; };
    bp::ResolutionChecker ck(assumed, no_lemma);
    ASSERT_EQ(ck.check_refutation(root), "") << round;
    if (config.dpll.proof_simplification) continue;
    bp::Proof* smaller = bp::ProofSimplifier().simplify(root);
    bp::ResolutionChecker ck2(assumed, no_lemma);
    ASSERT_EQ(ck2.check_refutation(smaller), "") << round;
    const auto old_leaves = leaves_of(root);
    // Leaves are compared by address, so compression has to reuse the leaf nodes of its input and
    // not make equal ones.
    for (const bp::Proof* l : leaves_of(smaller)) EXPECT_EQ(old_leaves.count(l), 1u) << round;
    EXPECT_LE(ck2.resolutions, ck.resolutions) << round;
    before += ck.resolutions;
    after += ck2.resolutions;
    // Only the simplifier's result is dropped, which is right even when it is the root itself,
    // because simplify adds a reference. The root stays with the solver.
    bp::unref(smaller);
  }
  EXPECT_GT(refuted, 20);
  // A single proof may stay the same size, but over all rounds at least one has to shrink. The
  // bound on refuted rounds keeps the test from passing with hardly any proofs.
  EXPECT_LT(after, before);
}

}  // namespace
