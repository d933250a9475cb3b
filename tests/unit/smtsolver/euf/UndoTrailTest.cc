// The engine's undo trail: checkpoints, exact undo, kept and re-told atoms,
// retraction and the block chain.
#include <gtest/gtest.h>

#include "smtsolver/euf/Solver.h"
#include "unit/smtsolver/euf/euf_fixture.h"

namespace {

using brox::Term_;
using brox::euf::Solver;

struct UndoTrailTest : EufFixture {
  UndoTrailTest() { tm.simplify_enabled = false; }
};

TEST_F(UndoTrailTest, BacktrackRestoresClassesIdsAndSignaturesExactly) {
  Solver s(&tm);
  const Term_* ab = term("(= a b)");
  const Term_* fafb = term("(= (f a) (f b))");
  s.tell_atom(ab);
  s.tell_atom(fafb);
  const Term_* fa = term("(f a)");
  const Term_* fb = term("(f b)");
  const int32_t id_a = s.find_node(con("a"))->id;
  const int32_t id_b = s.find_node(con("b"))->id;
  const uint64_t trail = s.trail_size();
  s.push_checkpoint();
  s.push_constraint(ab, true);
  EXPECT_EQ(s.get_representative(fa), s.get_representative(fb));
  s.backtrack(1);
  EXPECT_EQ(s.trail_size(), trail);
  EXPECT_NE(s.get_representative(con("a")), s.get_representative(con("b")));
  EXPECT_NE(s.get_representative(fa), s.get_representative(fb));
  EXPECT_EQ(s.find_node(con("a"))->id, id_a);
  EXPECT_EQ(s.find_node(con("b"))->id, id_b);
  // The split cells went back into the signature table: the same assertion
  // makes them congruent again.
  s.push_checkpoint();
  s.push_constraint(ab, true);
  EXPECT_EQ(s.get_representative(fa), s.get_representative(fb));
}

TEST_F(UndoTrailTest, KeptAtomsAreToldAgainAtOnceOrWhenTheSearchComesBack) {
  struct Case {
    uint64_t limit;
    bool keep;
    bool told_after_backtrack;
  };
  for (const Case& c : {Case{0, true, true}, Case{5, true, false}, Case{0, false, false}}) {
    Solver s(&tm);
    s.keep_told = c.keep;
    s.set_backtrack_keep_told_checkpoint_limit(c.limit);
    const Term_* pa = term("(p a)");
    s.push_checkpoint();
    s.tell_atom(pa);
    s.push_constraint(pa, true);
    const uint64_t deleted = s.stats.nodes_deleted;
    s.backtrack(1);
    EXPECT_GT(s.stats.nodes_deleted, deleted);
    EXPECT_EQ(s.find_node(pa) != nullptr, c.told_after_backtrack) << c.limit;
    EXPECT_EQ(s.stats.atoms_retold, c.told_after_backtrack ? 1u : 0u);
    s.push_checkpoint();  // back at depth 1: the waiting atom is told now
    EXPECT_EQ(s.find_node(pa) != nullptr, c.keep) << c.limit;
  }
}

// An atom told without being kept stays away while the search backjumps
// one level at a time, and is told once for good at the backtrack points'
// base level; a kept one is told again at every level on the way.
TEST_F(UndoTrailTest, AtomsNotKeptWaitForTheBaseLevelAndAreToldThereOnce) {
  for (const uint64_t limit : {0u, 2u}) {
    Solver s(&tm);
    s.keep_told = true;
    s.set_backtrack_keep_told_checkpoint_limit(limit);
    const Term_* pa = term("(p a)");
    const Term_* pb = term("(p b)");
    for (int i = 0; i < 4; ++i) s.push_checkpoint();
    s.tell_atom(pa, false);
    s.tell_atom(pb);
    uint64_t retold = 0;
    for (uint64_t depth = 3; depth + 1 > limit; --depth) {
      s.backtrack(1);
      retold += depth == limit ? 2 : 1;
      EXPECT_EQ(s.find_node(pa) != nullptr, depth == limit) << limit << " " << depth;
      EXPECT_NE(s.find_node(pb), nullptr) << limit << " " << depth;
      EXPECT_EQ(s.stats.atoms_retold, retold) << limit << " " << depth;
      if (depth == 0) break;
    }
    // Told at the base level, it outlives the search's backtracks.
    s.push_checkpoint();
    s.backtrack(1);
    EXPECT_NE(s.find_node(pa), nullptr) << limit;
    EXPECT_EQ(s.stats.atoms_retold, retold) << limit;
  }
}

TEST_F(UndoTrailTest, ARetractedAtomIsNotToldAgainWhileItWaits) {
  Solver s(&tm);
  s.keep_told = true;
  const Term_* pa = term("(p a)");
  const Term_* pb = term("(p b)");
  s.tell_atom(pb);
  const uint64_t base = s.trail_size();
  s.push_checkpoint();
  s.push_checkpoint();
  s.tell_atom(pa, false);
  s.backtrack(1);
  s.retract_atom(pa);  // waiting without a node: nothing on the trail goes
  EXPECT_EQ(s.trail_size(), base + 1);
  s.backtrack(1);
  EXPECT_EQ(s.find_node(pa), nullptr);
  EXPECT_NE(s.find_node(pb), nullptr);
  EXPECT_EQ(s.stats.atoms_retold, 0u);
}

TEST_F(UndoTrailTest, LoweringTheLimitDropsTheWaitingAtomsOfHigherLevels) {
  Solver s(&tm);
  s.keep_told = true;
  s.set_backtrack_keep_told_checkpoint_limit(5);
  const Term_* pa = term("(p a)");
  s.push_checkpoint();
  s.tell_atom(pa);
  s.backtrack(1);
  s.set_backtrack_keep_told_checkpoint_limit(0);
  s.push_checkpoint();
  EXPECT_EQ(s.find_node(pa), nullptr);
  EXPECT_EQ(s.stats.atoms_retold, 0u);
}

TEST_F(UndoTrailTest, RetractingAnAtomPopsItsTellCellAndEverythingAbove) {
  Solver s(&tm);
  s.keep_told = true;
  const Term_* pa = term("(p a)");
  const Term_* pb = term("(p b)");
  s.tell_atom(pa);
  const uint64_t before_pb = s.trail_size();
  s.tell_atom(pb);
  s.push_constraint(pb, true);
  s.retract_atom(pb);
  EXPECT_EQ(s.trail_size(), before_pb);
  EXPECT_EQ(s.find_node(pb), nullptr);
  EXPECT_NE(s.find_node(pa), nullptr);
  s.push_checkpoint();  // nothing popped by a retraction is told again
  EXPECT_EQ(s.find_node(pb), nullptr);
}

// An atom told while an older one waits to be told again lies beneath it on
// the trail: told at the base level between two searches, or told high in a
// search and then for good at the base level. Retracting it keeps the older
// atom told.
TEST_F(UndoTrailTest, RetractingAnAtomBeneathAnOlderOneKeepsTheOlderTold) {
  for (const bool kept : {true, false}) {
    Solver s(&tm);
    s.keep_told = true;
    s.set_backtrack_keep_told_checkpoint_limit(2);
    const Term_* pa = term("(p a)");
    const Term_* pb = term("(p b)");
    s.push_checkpoint();
    s.tell_atom(pa);
    if (kept) {
      s.backtrack(1);
      s.tell_atom(pb);
    } else {
      s.push_checkpoint();
      s.push_checkpoint();
      s.tell_atom(pb, false);
      s.backtrack(3);
    }
    EXPECT_EQ(s.find_node(pa), nullptr) << kept;
    ASSERT_NE(s.find_node(pb), nullptr) << kept;
    s.push_checkpoint();
    ASSERT_NE(s.find_node(pa), nullptr) << kept;
    s.retract_atom(pb);
    EXPECT_EQ(s.find_node(pb), nullptr) << kept;
    EXPECT_NE(s.find_node(pa), nullptr) << kept;
    EXPECT_NE(s.find_node(con("a")), nullptr) << kept;
    // Still told: a later retraction finds its tell cell.
    const uint64_t size = s.trail_size();
    s.retract_atom(pa);
    EXPECT_EQ(s.find_node(pa), nullptr) << kept;
    EXPECT_LT(s.trail_size(), size) << kept;
  }
}

// An atom told at the base level after the search left the backtrack
// points lies beneath their checkpoints once the search reopens them.
// Retracting it keeps those levels and what was asserted on them: the
// facts still hold, and they leave with their level, not before.
TEST_F(UndoTrailTest, RetractingBeneathALevelKeepsTheLevelAndItsFacts) {
  for (const char* text : {"(= a b)", "(not (= a b))", "(p a)", "(not (p a))"}) {
    Solver s(&tm);
    s.keep_told = true;
    s.set_backtrack_keep_told_checkpoint_limit(1);
    const Lit l = lit(text);
    const Term_* retracted = term("(p c)");
    const Term_* other = term("(= c d)");
    s.tell_atom(l.atom);
    s.tell_atom(retracted);
    s.push_checkpoint();
    s.tell_atom(other);
    s.push_constraint(l.atom, l.positive);
    s.retract_atom(retracted);
    EXPECT_EQ(s.find_node(retracted), nullptr) << text;
    EXPECT_NE(s.find_node(other), nullptr) << text;
    ASSERT_EQ(s.get_checkpoint_depth(), 1u) << text;
    s.push_checkpoint();
    s.push_constraint(l.atom, !l.positive);
    EXPECT_FALSE(s.check()) << text;  // the level's fact still holds
    s.backtrack(2);
    EXPECT_EQ(s.get_checkpoint_depth(), 0u) << text;
    s.push_constraint(l.atom, !l.positive);
    EXPECT_TRUE(s.check()) << text;  // and left with its level
  }
}

TEST_F(UndoTrailTest, DisequalitiesAreUnlinkedFromBothClasses) {
  Solver s(&tm);
  const Term_* ab = term("(= a b)");
  const Term_* ac = term("(= a c)");
  s.tell_atom(ab);
  s.tell_atom(ac);
  s.push_checkpoint();
  s.push_constraint(ab, false);
  s.push_checkpoint();
  s.push_constraint(ac, false);
  s.backtrack(2);
  // Without the disequalities every equality is consistent again.
  s.push_constraint(ab, true);
  s.push_constraint(ac, true);
  EXPECT_TRUE(s.check());
}

TEST_F(UndoTrailTest, ALongTrailSpansBlocksThatAreReused) {
  Solver s(&tm);
  const Term_* pa = term("(p a)");
  s.tell_atom(pa);
  const uint64_t base = s.trail_size();
  for (int i = 0; i < 2000; ++i) s.push_checkpoint();
  EXPECT_EQ(s.trail_size(), base + 2000);
  s.backtrack(1000);
  EXPECT_EQ(s.trail_size(), base + 1000);
  EXPECT_EQ(s.get_checkpoint_depth(), 1000u);
  for (int i = 0; i < 1500; ++i) s.push_checkpoint();
  s.push_constraint(pa, true);
  s.backtrack(2500);
  EXPECT_EQ(s.trail_size(), base);
  EXPECT_NE(s.find_node(pa), nullptr);
  s.push_constraint(pa, false);
  EXPECT_TRUE(s.check());
}

TEST_F(UndoTrailTest, BacktrackingPastEveryCheckpointEmptiesTheTrail) {
  Solver s(&tm);
  s.keep_told = true;
  s.push_checkpoint();
  s.backtrack(3);
  EXPECT_EQ(s.trail_size(), 0u);
  EXPECT_EQ(s.get_checkpoint_depth(), 0u);
  // The true and false nodes come back on demand.
  const Term_* pa = term("(p a)");
  s.tell_atom(pa);
  s.push_constraint(pa, false);
  EXPECT_TRUE(s.check());
  EXPECT_NE(s.find_node(tm.false_term), nullptr);
}

}  // namespace

// A term first told after its arguments' classes merged joins the existing
// application over the other member at once, also in the integer form of an
// arithmetic symbol with a numeral argument, and again after the merge is
// undone and redone.
TEST_F(UndoTrailTest, ATermToldAfterAMergeJoinsItsCongruentPartner) {
  struct Case {
    const char* eq;
    const char* old_term;
    const char* new_term;
    bool sort_forms;
  };
  const Case cases[] = {
      {"(= a b)", "(f a)", "(f b)", false},
      {"(= a b)", "(g a (f c))", "(g b (f c))", false},
      {"(= x 0)", "(* (- 1) 0)", "(* (- 1) x)", false},
      {"(= x 0)", "(* (- 1) 0)", "(* (- 1) x)", true},
      {"(= x 0)", "(+ 0 y)", "(+ x y)", true},
  };
  for (const Case& c : cases) {
    Solver s(&tm);
    s.sort_forms_congruent = c.sort_forms;
    const Term_* eq = term(c.eq);
    const Term_* old_t = term(c.old_term);
    const Term_* new_t = term(c.new_term);
    s.tell_atom(old_t);
    s.tell_atom(eq);
    for (int round = 0; round < 2; ++round) {
      s.push_checkpoint();
      s.push_constraint(eq, true);
      s.push_checkpoint();
      s.tell_atom(new_t);
      ASSERT_TRUE(s.check());
      EXPECT_EQ(s.get_representative(old_t), s.get_representative(new_t))
          << c.new_term << " round " << round;
      s.backtrack(1);
      s.backtrack(1);
      EXPECT_EQ(s.find_node(new_t), nullptr) << c.new_term;
    }
  }
}
