/*
 * Checks two analyses over Boolean terms built directly with the term manager. PolarityChecker
 * accumulates, over the formulas and literals added to it, the signs under which a subterm occurs,
 * and can backtrack. CnfHelper decides whether a formula is already a clause, caching answers in a
 * map owned by the caller, and counts how often subterms are referenced. The tests share the
 * constants a, b and c from the fixture.
 */
#include <gtest/gtest.h>

#include "smtsolver/preprocessing/CnfHelper.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "solver_fixture.h"

namespace {

using brox::CnfHelper;
using brox::PolarityChecker;
using brox::Term_;

struct AnalysisTest : SolverFixture {
  AnalysisTest() {
    read(
        "(declare-fun a () Bool)(declare-fun b () Bool)(declare-fun c () Bool)"
        "(declare-fun n () Int)");
    a = con("a");
    b = con("b");
    c = con("c");
    tm.simplify_enabled = false;  // the shapes below are the point
  }
  const Term_* a;
  const Term_* b;
  const Term_* c;
};

TEST_F(AnalysisTest, Polarities) {
  PolarityChecker pol(&tm);
  const Term_* or_ab = tm.make_or(a, b);
  // One negation above the disjunction makes it and both its arguments negative, while the
  // negation itself is positive.
  pol.add_formula(tm.make_not(or_ab));
  EXPECT_EQ(pol(a), brox::POL_NEGATIVE);
  EXPECT_EQ(pol(b), brox::POL_NEGATIVE);
  EXPECT_EQ(pol(or_ab), brox::POL_NEGATIVE);
  EXPECT_EQ(pol(tm.make_not(or_ab)), brox::POL_POSITIVE);
  // The entry for a was negative; its positive occurrence here widens it to both.
  pol.add_formula(tm.make_and(a, tm.make_not(a)));
  EXPECT_EQ(pol(a), brox::POL_BOTH);
  // The sides of an equivalence count with both signs, whatever negation stands above it. The
  // integer n has no polarity, so asking for it throws.
  pol.add_formula(tm.make_not(tm.make_iff(c, tm.make_leq(con("n"), tm.make_number(1)))));
  EXPECT_EQ(pol(c), brox::POL_BOTH);
  EXPECT_THROW(pol(con("n")), PolarityChecker::error);

  // Backtracking restores widened entries and removes new ones.
  PolarityChecker bt(&tm);
  bt.add_literal(a, false);
  bt.push_backtrack_point();
  bt.add_literal(a, true);
  bt.add_literal(b, true);
  bt.add_literal(b, false);
  EXPECT_EQ(bt(a), brox::POL_BOTH);
  EXPECT_EQ(bt(b), brox::POL_BOTH);
  bt.pop_backtrack_point();
  EXPECT_EQ(bt(a), brox::POL_POSITIVE);
  EXPECT_EQ(bt(b), brox::POL_NONE);
  // Disabling stops additions from being recorded, but queries still answer from what was stored:
  // a stays positive.
  bt.set_enabled(false);
  bt.add_formula(tm.make_not(c));
  bt.add_literal(a, true);
  EXPECT_EQ(bt(c), brox::POL_NONE);
  EXPECT_EQ(bt(a), brox::POL_POSITIVE);
}

TEST_F(AnalysisTest, Clauses) {
  CnfHelper helper(&tm);
  const Term_* not_b = tm.make_not(b);
  struct Case {
    const Term_* formula;
    bool clause;
  };
  // Negation is pushed inwards: not (a and b) is the clause (not a or not b), whereas not (a or b)
  // is a conjunction. An equivalence counts when its sides are literals. Neither truth constant
  // counts.
  const Case cases[] = {
      {a, true},
      {tm.make_or(tm.make_or(a, not_b), c), true},
      {tm.make_not(tm.make_and(a, b)), true},
      {tm.make_or(a, tm.make_not(tm.make_and(b, c))), true},
      {tm.make_and(a, b), false},
      {tm.make_or(a, tm.make_and(b, c)), false},
      {tm.make_not(tm.make_or(a, b)), false},
      {tm.true_term, false},
      {tm.false_term, false},
      {tm.make_iff(tm.make_not(a), b), true},
      {tm.make_not(tm.make_iff(a, tm.make_not(not_b))), true},
      {tm.make_iff(tm.make_and(a, b), c), false},
  };
  for (const Case& k : cases) {
    // A fresh map for each formula keeps an answer cached for one case from deciding another.
    CnfHelper::ClauseMap answers;
    helper.check_clause(k.formula, answers);
    EXPECT_EQ(answers[k.formula], k.clause) << k.formula->to_str();
  }
  // A known clause is a leaf, unless negated; a known answer is not redone.
  CnfHelper::ClauseMap answers;
  const Term_* x = tm.make_or(a, b);
  answers[x] = true;
  helper.check_clause(tm.make_or(x, c), answers);
  helper.check_clause(tm.make_not(x), answers);
  EXPECT_TRUE(answers[tm.make_or(x, c)]);
  EXPECT_FALSE(answers[tm.make_not(x)]);
  // The atom c would be a clause, so the false that survives shows that the cached entry is used.
  answers[c] = false;
  helper.check_clause(c, answers);
  EXPECT_FALSE(answers[c]);

  CnfHelper::CountMap counts;
  // a is referenced by both the conjunction and the disjunction, hence 2. The root f has no parent
  // here and gets no entry, leaving three.
  const Term_* f = tm.make_and(a, tm.make_or(a, b));
  helper.find_parents(f, counts, true);
  EXPECT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[tm.make_or(a, b)], 1);
  EXPECT_EQ(counts[a], 2);
  EXPECT_EQ(counts[b], 1);
  // Passing false takes the same references away again, and entries that reach zero are erased.
  helper.find_parents(f, counts, false);
  EXPECT_TRUE(counts.empty());
  // Both argument positions count although one parent holds them. The map was emptied above, so
  // the 2 comes from this call alone.
  helper.find_parents(tm.make_and(c, c), counts, true);
  EXPECT_EQ(counts[c], 2);
}

}  // namespace
