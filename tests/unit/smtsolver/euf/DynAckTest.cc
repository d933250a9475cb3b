// Dynamic Ackermann expansion in the EUF theory solver: which congruences
// become lemmas, when, what the clauses say, and how retraction and the
// limit bound them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Configuration.h"
#include "unit/smtsolver/euf/euf_fixture.h"

namespace {

using brox::EufSolverInterface;
using brox::TheoryLit;
using brox::TheorySolver;

// Provokes the same conflict repeatedly through the solver's public interface and watches when a
// lemma for the congruent pair appears. The round helper asserts, checks, explains and cancels
// back to level 0; the pair counts outlive the cancel, so rounds on one solver add up. Since a
// check counts the explanation before it, n rounds count n - 1 explanations. The tests then take
// the lemmas and compare clauses, handles, proofs and statistics.
struct DynAckTest : EufFixture {
  DynAckTest() { tm.simplify_enabled = false; }
  TheoryLit tl(const std::string& text) {
    // TheoryLit takes the negated flag, the opposite of Lit's positive: "(not (= a b))" becomes
    // the atom (= a b) with true.
    const Lit l = lit(text);
    return TheoryLit(l.atom, !l.positive);
  }
  // One conflict the congruence of the two applications explains: the
  // check counts the pairs of the previous explanation, then the
  // conflict is explained.
  void conflict_round(EufSolverInterface& euf, const std::vector<std::string>& lits) {
    for (const auto& l : lits) euf.tell_atom(tl(l).atom());
    euf.new_decision_level();
    for (const auto& l : lits) euf.assume(tl(l));
    ASSERT_FALSE(euf.check(true));
    TheorySolver::LitList conflict;
    euf.get_conflict(conflict);
    // Back at level 0 the next round can assert the same literals afresh.
    euf.cancel_until(0);
  }
  std::string stat(const EufSolverInterface& euf, const std::string& key) {
    for (const auto& [k, v] : euf.get_stats()) {
      if (k == key) return v;
    }
    // Tells a statistic that is not listed from one that is listed as "0".
    return "none";
  }
  brox::Configuration config;
  const std::vector<std::string> fun_conflict{"(= a b)", "(not (= (g a c) (g b c)))"};
  const std::vector<std::string> pred_conflict{"(= a b)", "(p a)", "(not (p b))"};
};

TEST_F(DynAckTest, ThresholdDecidesWhenAPairIsQueued) {
  struct Case {
    int dyn_ack, threshold, rounds;
    bool queued;
  };
  // With threshold 3, three rounds count only two explanations and queue nothing; the fourth check
  // counts the third and queues the pair. Threshold 0 queues nothing even after six rounds.
  const std::vector<Case> cases = {
      {0, 1, 4, false}, {1, 1, 2, true}, {2, 1, 1, false}, {2, 1, 2, true},
      {2, 3, 3, false}, {2, 3, 4, true}, {2, 0, 6, false},
  };
  for (const Case& c : cases) {
    config.theory.euf.dyn_ack = c.dyn_ack;
    config.theory.euf.dyn_ack_threshold = c.threshold;
    // A new solver for each row, so no counts carry over from the row before.
    EufSolverInterface euf(&config.theory.euf, &tm);
    for (int r = 0; r < c.rounds; ++r) conflict_round(euf, fun_conflict);
    EXPECT_EQ(euf.has_lemmas(), c.queued) << c.dyn_ack << " " << c.threshold << " " << c.rounds;
    // Still "0" in the rows where a lemma is queued: it counts as generated once get_lemma hands
    // it out.
    EXPECT_EQ(stat(euf, "dynamic ackermann lemmas generated"), c.dyn_ack == 0 ? "none" : "0");
  }
}

TEST_F(DynAckTest, FunctionLemmaLeavesOutEqualArgumentsAndProvesThePair) {
  config.theory.euf.dyn_ack = 2;
  EufSolverInterface euf(&config.theory.euf, &tm);
  conflict_round(euf, fun_conflict);
  conflict_round(euf, fun_conflict);
  ASSERT_TRUE(euf.has_lemmas());
  TheorySolver::LitList clause;
  const TheorySolver::LemmaInfo info = euf.get_lemma(clause);
  // g(a, c) and g(b, c) share the argument c, so c = c gives no literal and a = b is the only
  // premise.
  EXPECT_EQ(clause, (TheorySolver::LitList{tl("(not (= a b))"), tl("(= (g a c) (g b c))")}));
  EXPECT_EQ(info.flags, TheorySolver::LEMMA_INTERNAL_ATOMS);
  EXPECT_FALSE(euf.has_lemmas());
  brox::proof::Proof* p = euf.get_lemma_proof(info.handle);
  auto* leaf = dynamic_cast<brox::euf::EqDynAck*>(p);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->get_left(), term("(g a c)"));
  EXPECT_EQ(leaf->get_right(), term("(g b c)"));
  // leaf points to the same node as p, so it must not be used after this.
  brox::proof::unref(p);
  EXPECT_EQ(stat(euf, "dynamic ackermann lemmas generated"), "1");
}

TEST_F(DynAckTest, PredicateLemmaIsTwoClausesWithConsecutiveIds) {
  config.theory.euf.dyn_ack = 2;
  EufSolverInterface euf(&config.theory.euf, &tm);
  conflict_round(euf, pred_conflict);
  conflict_round(euf, pred_conflict);
  ASSERT_TRUE(euf.has_lemmas());
  TheorySolver::LitList first, second;
  const void* id1 = euf.get_lemma(first).handle;
  ASSERT_TRUE(euf.has_lemmas());
  const void* id2 = euf.get_lemma(second).handle;
  // Under a = b the two predicates are equivalent, which takes one clause for each direction.
  EXPECT_EQ(first, (TheorySolver::LitList{tl("(not (= a b))"), tl("(not (p a))"), tl("(p b)")}));
  EXPECT_EQ(second, (TheorySolver::LitList{tl("(not (= a b))"), tl("(not (p b))"), tl("(p a)")}));
  // The handles are ids in pointer form: compare them as integers, don't dereference them.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(id2), reinterpret_cast<uintptr_t>(id1) + 1);
  EXPECT_FALSE(euf.has_lemmas());
}

TEST_F(DynAckTest, RetractionRestartsTheCountAndTheLimitStopsQueueing) {
  config.theory.euf.dyn_ack = 2;
  {
    EufSolverInterface euf(&config.theory.euf, &tm);
    conflict_round(euf, fun_conflict);
    conflict_round(euf, fun_conflict);
    TheorySolver::LitList clause;
    void* id = euf.get_lemma(clause).handle;
    euf.retract_lemma(id);
    EXPECT_EQ(stat(euf, "dynamic ackermann lemmas deleted"), "1");
    EXPECT_EQ(euf.get_lemma_proof(id), nullptr);
    // One round is enough here: its check counts the explanation left by the second round, made
    // after the pair had been queued.
    conflict_round(euf, fun_conflict);
    ASSERT_TRUE(euf.has_lemmas());
    TheorySolver::LitList again;
    // The clause returns unchanged but under a new handle, so the retracted id is not reused.
    EXPECT_NE(euf.get_lemma(again).handle, id);
    EXPECT_EQ(again, clause);
  }
  config.theory.euf.dyn_ack_limit = 1;
  EufSolverInterface euf(&config.theory.euf, &tm);
  conflict_round(euf, fun_conflict);
  conflict_round(euf, fun_conflict);
  TheorySolver::LitList clause;
  euf.get_lemma(clause);
  // Two rounds of this conflict are enough to queue its lemma without the limit; here the one
  // lemma already taken uses the limit up.
  for (int r = 0; r < 3; ++r) conflict_round(euf, pred_conflict);
  EXPECT_FALSE(euf.has_lemmas());
}

}  // namespace
