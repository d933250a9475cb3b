/*
 * Checks how the simplification bit mask in the configuration selects groups of normalization
 * rules, and what the bit-vector and array groups do to terms. The first test compares
 * registration counts for several masks. The LiftingTest cases keep the term manager's simplifier
 * off unless they turn it on, so that a change in a term comes from the registered rules. Expected
 * terms are read through the same manager and compared by pointer, which requires the simplifier
 * setting to be the same for both.
 */
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"

#include <gtest/gtest.h>

#include <string>

#include "smtsolver/foundation/Configuration.h"
#include "solver_fixture.h"

namespace {

using brox::TermNormalizer;

// A mask and the counts that registration with it must produce.
struct Registered {
  int simplification;
  size_t rules;
  size_t bv_equality_rules;
  size_t global_rules;
  size_t session_handlers;
};

TEST(PreprocessingNormalizations, BitsSelectTheRuleGroups) {
  // The groups add up: 23 = 1 + 2 + 4 + 16 gives 0 + 36 + 4 + 11 = 51 rules and the one session
  // handler, and 31 adds bit 8 with its two global rules. Bit 1 registers nothing here.
  const Registered table[] = {
      {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0},   {2, 36, 1, 0, 0},  {4, 4, 0, 0, 0},
      {8, 0, 0, 2, 0}, {16, 11, 0, 0, 1}, {23, 51, 1, 0, 1}, {31, 51, 1, 2, 1},
  };
  brox::TermManager tm;
  for (const Registered& r : table) {
    SCOPED_TRACE(r.simplification);
    // Configuration and normalizer are new for each mask; otherwise the counts would accumulate
    // from row to row.
    brox::Configuration config;
    config.preprocessor.simplification = r.simplification;
    TermNormalizer n(&tm);
    brox::register_preprocessing_normalizations(config, n, nullptr);
    EXPECT_EQ(n.rule_count(), r.rules);
    EXPECT_EQ(n.group_rule_count(TermNormalizer::NORM_GROUP_BV), r.bv_equality_rules);
    EXPECT_EQ(n.global_rule_count(), r.global_rules);
    EXPECT_EQ(n.session_handler_count(), r.session_handlers);
  }
}

// The rules alone, on terms the term manager leaves as written.
struct LiftingTest : SolverFixture {
  LiftingTest() {
    tm.simplify_enabled = false;
    read(
        "(declare-fun x () (_ BitVec 8))(declare-fun y () (_ BitVec 8))"
        "(declare-fun h () (_ BitVec 4))(declare-fun l () (_ BitVec 4))"
        "(declare-fun b () Bool)");
    config.preprocessor.simplification = 2;
  }
  // The normalized term, and the expected one read the same way; terms are
  // shared, so equal structure is the same pointer.
  ::testing::AssertionResult normalizes(const std::string& t, const std::string& expected) {
    // A new normalizer per call starts with no cached results, so a term normalized under one mode
    // is worked out again under the next. The configuration is a member because the rules go on
    // reading it after registration.
    TermNormalizer n(&tm);
    brox::register_preprocessing_normalizations(config, n, nullptr);
    const brox::Term_* got = n(term(t));
    if (got == term(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << t << " gave " << text(got) << ", not " << expected;
  }
  brox::Configuration config;
};

TEST_F(LiftingTest, DivisionByZeroFollowsTheMode) {
  struct Case {
    const char* term;
    const char* mode0;  // hardware semantics
    const char* mode1;  // unspecified: never folded
  };
  // A null expectation means the term must stay as written. In mode 0, x / 0 is #xff and the
  // remainder x % 0 is x, so x % x folds to #x00 even when x is zero. The signed quotient x / x
  // cannot fold to #x01, since x may be zero, and signed x / 0 depends on the sign of x. Two
  // numerals with a nonzero divisor fold in both modes.
  const Case cases[] = {
      {"(= (bvudiv x #x00) y)", "(= #xff y)", nullptr},
      {"(= (bvurem x #x00) y)", "(= x y)", nullptr},
      {"(= (bvsrem x #x00) y)", "(= x y)", nullptr},
      {"(= (bvurem x x) y)", "(= #x00 y)", nullptr},
      {"(= (bvsrem x x) y)", "(= #x00 y)", nullptr},
      {"(= (bvurem #x00 x) y)", "(= #x00 y)", nullptr},
      {"(= (bvurem #x00 #x03) y)", "(= #x00 y)", "(= #x00 y)"},
      {"(= (bvsdiv x x) y)", nullptr, nullptr},
      {"(= (bvsdiv #x05 #x05) y)", "(= #x01 y)", "(= #x01 y)"},
      {"(= (bvsdiv x #x00) y)", nullptr, nullptr},
      {"(= (bvudiv #x00 x) y)", nullptr, nullptr},
      {"(= (bvudiv #x00 #x07) y)", "(= #x00 y)", "(= #x00 y)"},
  };
  for (int mode : {0, 1}) {
    config.theory.bv.div_by_zero_mode = mode;
    for (const Case& c : cases) {
      const char* expected = mode == 0 ? c.mode0 : c.mode1;
      EXPECT_TRUE(normalizes(c.term, expected != nullptr ? expected : c.term)) << "mode " << mode;
    }
  }
  // The mode is read at every application, not at registration.
  config.theory.bv.div_by_zero_mode = 0;
  TermNormalizer n(&tm);
  brox::register_preprocessing_normalizations(config, n, nullptr);
  config.theory.bv.div_by_zero_mode = 1;
  // Registered under mode 0, which would turn the remainder into x, the rule now sees mode 1 and
  // leaves the term alone.
  EXPECT_EQ(n(term("(= (bvurem x #x00) y)")), term("(= (bvurem x #x00) y)"));
}

TEST_F(LiftingTest, LiftsOverIfThenElse) {
  struct Case {
    const char* term;
    const char* result;
  };
  // A null result again means unchanged. Lifting over bvadd and concat depends on argument order:
  // the numeral has to come first. A branch that is a plain variable blocks the bvadd case, as
  // lifting would leave #x03 + x without folding anything. A concatenation equal to a numeral on
  // the right splits by width: h takes bits 7 to 4 of #xab and l takes bits 3 to 0.
  const Case cases[] = {
      {"(= (bvadd #x03 (ite b #x01 #x02)) y)", "(= (ite b (bvadd #x03 #x01) (bvadd #x03 #x02)) y)"},
      {"(= (bvadd (ite b #x01 #x02) #x03) y)", nullptr},
      {"(= (bvadd #x03 (ite b #x01 x)) y)", nullptr},
      {"(= ((_ extract 7 4) (ite b x y)) h)",
       "(= (ite b ((_ extract 7 4) x) ((_ extract 7 4) y)) h)"},
      {"(= (bvneg (ite b x y)) y)", "(= (ite b (bvneg x) (bvneg y)) y)"},
      {"(= (concat #xa (ite b h l)) x)", "(= (ite b (concat #xa h) (concat #xa l)) x)"},
      {"(= (concat (ite b h l) #xa) x)", nullptr},
      // Rule 4 copies the second if-then-else into both branches, where the
      // numeral-times-if-then-else rule lifts it again.
      {"(= (bvmul (ite b #x01 #x02) (ite b #x03 #x04)) y)",
       "(= (ite b (ite b (bvmul #x01 #x03) (bvmul #x01 #x04))"
       " (ite b (bvmul #x02 #x03) (bvmul #x02 #x04))) y)"},
      {"(= (ite b (bvadd #x01 (ite (= x y) (bvadd #x02 x) y)) x) y)",
       "(= (ite b (ite (= x y) (bvadd (bvadd #x01 #x02) x) (bvadd #x01 y)) x) y)"},
      {"(= (concat h l) #xab)", "(and (= h ((_ extract 7 4) #xab)) (= l ((_ extract 3 0) #xab)))"},
      {"(= #xab (concat h l))", nullptr},
      {"(= (concat h l) x)", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(normalizes(c.term, c.result != nullptr ? c.result : c.term));
  }
}

// With the term manager's simplifier the lifted branches fold to numerals.
TEST_F(LiftingTest, LiftedBranchesFold) {
  // The expected text is read with the simplifier on as well, so both terms get the same argument
  // order. The branches are 3 + 1 = 4 and 3 + 2 = 5.
  tm.simplify_enabled = true;
  EXPECT_TRUE(normalizes("(= (bvadd #x03 (ite b #x01 #x02)) y)", "(= y (ite b #x04 #x05))"));
  EXPECT_TRUE(normalizes("(= (concat h l) #xab)", "(and (= h #xa) (= l #xb))"));
}

// A read rewritten inside a scope records its step there; after the scope is
// popped and the cache cleared, normalizing the read again records it anew,
// so the step is not lost with the scope.
TEST_F(LiftingTest, ClearedCacheRecordsReadStepsAgainAfterAPop) {
  read("(declare-fun a () (Array Int Int))(declare-fun i () Int)(declare-fun v () Int)");
  // Read while the simplifier is still off from the constructor, so the select over the store
  // reaches the normalizer as written.
  const brox::Term_* f = term("(= (select (store a i v) i) 3)");
  tm.simplify_enabled = true;
  config.preprocessor.simplification = 4;
  brox::RewriteStack stack;
  TermNormalizer n(&tm);
  brox::register_preprocessing_normalizations(config, n, &stack);
  stack.push_backtrack_point();
  const brox::Term_* normalized = n(f);
  ASSERT_EQ(normalized, term("(= v 3)"));
  const size_t with_step = stack.size();
  // One entry is the backtrack marker and the other is the recorded read step; the pop below
  // removes both.
  ASSERT_EQ(with_step, 2u);
  stack.pop_backtrack_point();
  ASSERT_EQ(stack.size(), 0u);
  // Without this the cached result would be returned and the read rule would not run, leaving the
  // stack empty.
  n.clear_cache();
  EXPECT_EQ(n(f), normalized);
  // No marker has been pushed since the pop, so the step is the single entry.
  EXPECT_EQ(stack.size(), 1u);
}

}  // namespace
