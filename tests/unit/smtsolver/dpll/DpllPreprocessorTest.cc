// The SAT-level preprocessor inside the DPLL engine: hand-made clause sets
// whose simplification is known, and random incremental runs (pushes, pops,
// clauses added between checks, checks under assumptions) where every answer
// is compared with enumeration and every model, extended to the eliminated
// variables, must satisfy the clauses in scope.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllPreprocessor.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "tests/unit/smtsolver/dpll/dpll_lits.h"

namespace {

using brox::DpllPreprocessor;
using brox::DpllSolver;
using brox::dpll::Clause;
using brox::dpll::Lit;
using brox::dpll::lit_var;
using brox::dpll::mk_lit;
using LitVec = std::vector<Lit>;

using dpll_test::neg;
using dpll_test::pos;

bool model_satisfies(const DpllSolver& s, const LitVec& c) {
  for (Lit l : c) {
    const brox::lbool v = s.get_model_value(lit_var(l));
    if (v != brox::l_Undef && (v ^ (l & 1)) == brox::l_True) return true;
  }
  return false;
}

struct PreprocessorTest : ::testing::Test {
  brox::Configuration config;
  std::unique_ptr<DpllSolver> solver;
  std::vector<LitVec> added;

  DpllPreprocessor& pre() { return *solver->get_preprocessor(); }
  void make(int vars, int mode = 1) {
    config.dpll.preprocessor.mode = mode;
    solver = std::make_unique<DpllSolver>(&config.dpll, nullptr);
    for (int i = 0; i < vars; ++i) solver->new_var();
  }
  Clause* add(LitVec lits) {
    added.push_back(lits);
    return solver->add_clause_inplace(lits, false, true);
  }
  void freeze(std::initializer_list<int> vars) {
    for (int v : vars) solver->set_frozen(v, true);
  }
  void expect_model_holds() {
    for (const LitVec& c : added) EXPECT_TRUE(model_satisfies(*solver, c));
  }
};

TEST_F(PreprocessorTest, ProofGenerationExcludesThePreprocessor) {
  config.proof_generation = true;
  config.dpll.preprocessor.mode = 2;
  try {
    DpllSolver s(&config.dpll, nullptr);
    FAIL() << "constructed";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "proof generation is not compatible with SAT-level preprocessing");
  }
}

TEST_F(PreprocessorTest, PureVariableIsEliminatedWithoutResolventsAndExtendedTrue) {
  make(3);
  freeze({1, 2});
  add({pos(0), pos(1)});
  add({pos(0), neg(1), pos(2)});
  add({neg(2), pos(1)});
  ASSERT_TRUE(solver->solve());
  EXPECT_TRUE(pre().has_been_eliminated(0));
  EXPECT_EQ(pre().saved_pos_of(0).size(), 2u);
  EXPECT_TRUE(pre().saved_neg_of(0).empty());
  EXPECT_EQ(solver->get_model_value(0), brox::l_True);
  expect_model_holds();
}

// Three positive and three negative occurrences with the default grow
// limit 0: six non-tautological resolvents are allowed, seven are not.
TEST_F(PreprocessorTest, EliminationRespectsTheResolventBound) {
  for (bool seven : {false, true}) {
    added.clear();
    make(5);
    freeze({1, 2, 3, 4});
    add({pos(0), pos(1)});
    add({pos(0), pos(2)});
    add({pos(0), pos(3)});
    add({neg(0), neg(1)});
    add({neg(0), neg(2)});
    add({neg(0), seven ? pos(4) : neg(3)});
    ASSERT_TRUE(solver->solve());
    EXPECT_EQ(pre().has_been_eliminated(0), !seven) << seven;
    expect_model_holds();
  }
}

TEST_F(PreprocessorTest, FrozenVariablesStay) {
  make(3);
  freeze({0, 1, 2});
  add({pos(0), pos(1)});
  add({pos(0), pos(2)});
  ASSERT_TRUE(solver->solve());
  EXPECT_EQ(pre().num_eliminated_vars(), 0);
  EXPECT_EQ(pre().eliminated_count(), 0u);
}

TEST_F(PreprocessorTest, SubsumedClauseIsDroppedAndSelfSubsumptionStrengthens) {
  make(4);
  freeze({0, 1, 2, 3});
  add({pos(0), pos(1)});
  Clause* subsumed = add({pos(0), pos(1), pos(2)});
  subsumed->retain();
  Clause* strengthened = add({neg(0), pos(1), pos(3)});
  ASSERT_TRUE(solver->solve());
  EXPECT_EQ(pre().subsumed_count(), 1u);
  EXPECT_EQ(pre().strengthened_count(), 1u);
  EXPECT_EQ(subsumed->state() & 0x3fffffff, DpllPreprocessor::DROPPED);
  subsumed->release();
  ASSERT_EQ(strengthened->size(), 2u);
  EXPECT_TRUE(strengthened->contains_var(1) && strengthened->contains_var(3));
  EXPECT_FALSE(strengthened->contains_var(0));
}

TEST_F(PreprocessorTest, LearntClausesAreNotTold) {
  make(2);
  const Lit lits[] = {pos(0), pos(1)};
  Clause* c = brox::dpll::Clause_new(true, 99, lits, 2, true, false);
  pre().tell_clause(c);
  EXPECT_EQ(c->ref_count(), 1u);
  EXPECT_TRUE(pre().occurrences_of(pos(0)).empty());
  c->release();
}

// A clause under a backtrack point that subsumes an older one parks the
// older one; popping the point brings it back into the problem. Also when
// the subsumption runs at the root, below the point's literal (where a unit
// lemma sends the re-elimination): the older clause waits on the point's
// list all the same, not on the base one that no pop reads again.
TEST_F(PreprocessorTest, OlderClauseSubsumedUnderAPointComesBackAtThePop) {
  for (bool at_root : {false, true}) {
    SCOPED_TRACE(at_root);
    make(4);
    freeze({0, 1, 2, 3});
    Clause* older = add({pos(0), pos(1), pos(2)});
    add({neg(0), pos(3)});
    ASSERT_TRUE(solver->solve());
    solver->push_backtrack_point();
    add({pos(0), pos(1)});
    // More clauses under the point, so that its variable is not the one the
    // subsumption walk starts from.
    add({pos(2), pos(3)});
    add({neg(2), pos(3)});
    add({pos(2), neg(3)});
    if (at_root) {
      solver->cancel_until(0);
      ASSERT_TRUE(pre().backward_subsumption_check());
    } else {
      ASSERT_TRUE(solver->solve());
    }
    EXPECT_EQ(older->state() & 0x3fffffff, DpllPreprocessor::IGNORED);
    solver->pop_backtrack_point();
    EXPECT_EQ(older->state() & 0x3fffffff, DpllPreprocessor::ACTIVE);
    // The clause constrains again: with 1 and 2 false, 0 must hold.
    ASSERT_FALSE(solver->solve(LitVec{neg(1), neg(2), neg(3)}));
    ASSERT_TRUE(solver->solve(LitVec{neg(1), neg(2)}));
    EXPECT_EQ(solver->get_model_value(0), brox::l_True);
  }
}

// Base clauses that only the preprocessor refutes, first run under a point:
// eliminating 0 leaves the units 1 and -1, which it asserts at the root and
// which clash there. The refutation rests on no point, so the problem must
// stay unsatisfiable after the pop (the units never reached the trail and
// the clauses they came from are saved away with the eliminated variable).
TEST_F(PreprocessorTest, RootRefutationFoundUnderAPointOutlivesThePop) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    added.clear();
    make(2, mode);
    add({pos(0), pos(1)});
    add({pos(0), neg(1)});
    add({neg(0), pos(1)});
    add({neg(0), neg(1)});
    solver->push_backtrack_point();
    EXPECT_FALSE(solver->solve());
    solver->pop_backtrack_point();
    EXPECT_FALSE(solver->solve());
    solver->push_backtrack_point();
    EXPECT_FALSE(solver->solve());
  }
}

// Short incremental scripts that each lost a refutation or a clause across a
// pop. 'c' adds a clause, 's' checks under the given assumptions (expecting
// `sat`; a model must satisfy every clause in scope), '(' pushes, ')' pops.
struct ScriptStep {
  char op;
  LitVec lits;
  bool sat = false;
};

struct ScriptCase {
  const char* name;
  int vars;
  std::vector<ScriptStep> steps;
};

TEST_F(PreprocessorTest, IncrementalScriptsKeepTheirAnswers) {
  const std::vector<ScriptCase> cases = {
      // The new units clash with a clause saved with an eliminated variable;
      // the clash, found under the point, is at the root.
      {"root_clash_found_under_a_point",
       2,
       {{'c', {pos(0), neg(1)}},
        {'s', {}, true},
        {'c', {neg(0)}},
        {'c', {pos(1)}},
        {'(', {}},
        {'s', {}, false},
        {')', {}},
        {'s', {}, false}}},
      // The refutation rests on the outer point only.
      {"outer_point_refutation_outlives_the_inner_pop",
       2,
       {{'c', {pos(1), neg(0)}},
        {'s', {}, true},
        {'(', {}},
        {'c', {neg(1)}},
        {'c', {pos(0)}},
        {'(', {}},
        {'s', {}, false},
        {')', {}},
        {'s', {}, false}}},
      // Eliminating 2 under the point gives the base unit (not 1), false
      // there; after the pop it must still be asserted.
      {"false_unit_resolvent_reaches_the_root",
       3,
       {{'s', {pos(2)}, true},
        {'c', {neg(0), neg(2)}},
        {'c', {neg(1), pos(0)}},
        {'c', {neg(0), pos(2)}},
        {'(', {}},
        {'s', {}, true},
        {'c', {pos(1)}},
        {'s', {}, false},
        {')', {}},
        {'(', {}},
        {'s', {}, true}}},
      // Under the point the resolvent (not 2) (not 5) goes out of the problem
      // with 5 and comes back, so it stands twice in the list of (not 5);
      // strengthened to (not 2), it left one entry only and was then saved
      // away when 5 was eliminated again.
      {"strengthened_clause_leaves_every_entry_of_the_literal",
       8,
       {{'s', {}, true},
        {'(', {}},
        {'c', {neg(5), pos(6)}},
        {'c', {neg(4), neg(6)}},
        {'s', {}, true},
        {'c', {pos(0), pos(5)}},
        {'c', {neg(6), pos(7)}},
        {'c', {pos(5), neg(2)}},
        {'c', {neg(0), pos(6)}},
        {'c', {neg(7), neg(2)}},
        {'s', {}, true},
        {'c', {pos(2), neg(7), pos(0)}},
        {'s', {neg(2)}, true},
        {'c', {neg(0)}},
        {'s', {}, false}}},
      // Each of the following dropped clauses of a point as satisfied by a
      // literal implied on the point's level through a learnt clause (the
      // conflict under the assumptions, or a learnt binary); an elimination
      // later took the learnt clause's variable and threw the clause away,
      // and the model broke the dropped clauses.
      {"value_through_a_learnt_clause_after_a_unit",
       6,
       {{'(', {}},
        {'c', {pos(4), neg(2)}},
        {'c', {pos(3), pos(4), neg(1)}},
        {'c', {pos(1), pos(2), pos(3)}},
        {'s', {}, true},
        {'s', {neg(4), neg(3)}, false},
        {'c', {neg(3)}},
        {'s', {}, true},
        {'c', {pos(5), neg(4), neg(1)}},
        {'(', {}},
        {')', {}},
        {'s', {}, true}}},
      {"value_through_a_learnt_clause_under_an_assumption",
       11,
       {{'s', {pos(2)}, true},
        {'c', {pos(4), neg(6)}},
        {'c', {pos(8), pos(6)}},
        {'c', {pos(10), pos(6)}},
        {'c', {pos(2), neg(4)}},
        {'(', {}},
        {'c', {neg(10), neg(8)}},
        {'s', {}, true},
        {'s', {}, true},
        {'(', {}},
        {')', {}},
        {'c', {neg(4), pos(3)}},
        {'s', {}, true}}},
      {"value_through_a_learnt_binary",
       10,
       {{'(', {}},
        {'c', {pos(6), neg(9)}},
        {'c', {neg(8), pos(9)}},
        {'s', {}, true},
        {'c', {neg(0), pos(1)}},
        {'c', {pos(6), neg(1)}},
        {'c', {neg(9), neg(0)}},
        {'c', {pos(1), neg(2)}},
        {'c', {pos(7), neg(0)}},
        {'c', {pos(0), neg(5)}},
        {'c', {pos(2), pos(0)}},
        {'c', {pos(9), pos(7)}},
        {'c', {pos(9), neg(4)}},
        {'s', {neg(8), pos(2)}, true},
        {'s', {pos(7), neg(6)}, false},
        {'(', {}},
        {')', {}},
        {'(', {}},
        {'c', {pos(1), neg(5)}},
        {'s', {}, true}}},
      // Here the value also parked a clause of the outer point.
      {"value_through_a_learnt_clause_of_two_points",
       11,
       {{'(', {}},
        {'c', {pos(2), neg(3)}},
        {'s', {}, true},
        {'(', {}},
        {'c', {pos(3), pos(2)}},
        {'c', {neg(3), neg(6)}},
        {'c', {neg(6), neg(2)}},
        {'s', {}, true},
        {'s', {}, true},
        {'(', {}},
        {')', {}},
        {'c', {neg(10), pos(6)}},
        {'s', {}, true}}},
      // Strengthening under the point leaves the base units (3), (not 5)
      // and (not 2) waiting for the root when a conflict under the point
      // comes first; after the pop inprocessing's schedule put their
      // assertion off, and the search answered sat without them.
      {"units_waiting_for_the_root_outlive_a_refutation",
       6,
       {{'c', {neg(3), neg(5)}},
        {'c', {neg(2), neg(5)}},
        {'c', {neg(1), pos(5)}},
        {'c', {pos(5), pos(3)}},
        {'c', {neg(3), pos(2), pos(1)}},
        {'c', {neg(1), neg(0)}},
        {'c', {pos(0), neg(2)}},
        {'c', {neg(4), pos(1)}},
        {'c', {pos(0), neg(5)}},
        {'s', {}, true},
        {'c', {neg(0), pos(5), neg(2)}},
        {'c', {pos(3), neg(5)}},
        {'(', {}},
        {'c', {neg(0), pos(5)}},
        {'c', {pos(2), pos(3)}},
        {'s', {}, false},
        {')', {}},
        {'s', {}, false}}},
      // Eliminating 3 under two points gives the unit resolvent (not b0),
      // which was asserted at the root: after the inner pop b0 was both
      // false there and assumed again, and the outer point's refutation was
      // lost.
      {"unit_refuting_a_point_is_no_root_fact",
       6,
       {{'c', {neg(1), pos(3)}},
        {'c', {pos(2), neg(3)}},
        {'s', {}, true},
        {'(', {}},
        {'c', {pos(1), pos(3)}},
        {'c', {neg(3), neg(2)}},
        {'(', {}},
        {'s', {}, false},
        {')', {}},
        {'s', {}, false}}},
      // The base clause (3 -4 -2), parked on the second point by a clause
      // that subsumes it there, comes back at that point's pop with every
      // literal false on the first point's level: a conflict that no watch
      // reports.
      {"clause_back_from_a_pop_false_on_an_outer_level",
       6,
       {{'c', {neg(5), pos(2)}},
        {'c', {pos(3), neg(4), neg(2)}},
        {'(', {}},
        {'c', {neg(4), neg(3)}},
        {'c', {pos(4), neg(2)}},
        {'c', {pos(2), pos(5)}},
        {'(', {}},
        {'c', {neg(2), pos(3)}},
        {'c', {neg(4), pos(1)}},
        {'c', {pos(1), neg(2)}},
        {'(', {}},
        {'s', {}, false},
        {')', {}},
        {')', {}},
        {'s', {}, false}}},
      // Asserting the points again after the flush of a unit, the first
      // point's level makes the second point's literal false: the second
      // point is refuted, and that must outlive the pop of the third.
      {"point_made_false_by_the_levels_below_it",
       5,
       {{'c', {pos(3), neg(1)}},
        {'(', {}},
        {'c', {pos(1), pos(4)}},
        {'c', {pos(0), neg(3)}},
        {'c', {neg(0), pos(2)}},
        {'c', {pos(1), neg(4)}},
        {'(', {}},
        {'c', {neg(0), neg(2)}},
        {'(', {}},
        {'s', {}, false},
        {')', {}},
        {'(', {}},
        {')', {}},
        {'s', {}, false}}},
  };
  for (const ScriptCase& sc : cases) {
    for (int run = 0; run < 4; ++run) {
      const int mode = 1 + run % 2;
      config.dpll.preprocessor.try_reelimination = run < 2;
      SCOPED_TRACE(std::string(sc.name) + " mode " + std::to_string(mode) +
                   (run < 2 ? "" : " restoring"));
      make(sc.vars, mode);
      std::vector<size_t> marks;
      added.clear();
      for (size_t i = 0; i < sc.steps.size(); ++i) {
        const ScriptStep& st = sc.steps[i];
        if (st.op == 'c') {
          add(st.lits);
        } else if (st.op == '(') {
          solver->push_backtrack_point();
          marks.push_back(added.size());
        } else if (st.op == ')') {
          solver->pop_backtrack_point();
          added.resize(marks.back());
          marks.pop_back();
        } else {
          ASSERT_EQ(solver->solve(st.lits), st.sat) << "step " << i;
          if (st.sat) expect_model_holds();
        }
      }
    }
  }
}

// A clause strengthened under a point into one open literal (the rest false
// at the root) waits to be asserted at the root; the search under the point
// meanwhile propagates through it and moves its literals. Asserted later, its
// open literal was taken to be the first one, false by then: a refutation
// of a satisfiable problem (only b0 and b1 hold, with 2 false).
TEST_F(PreprocessorTest, PendingUnitIsAssertedThroughItsOpenLiteral) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    added.clear();
    make(4, mode);
    add({pos(0), pos(1)});
    add({pos(0), pos(2)});
    add({neg(0), neg(1), neg(2)});
    add({neg(3), neg(1), neg(0)});
    add({neg(3), pos(1), pos(0)});
    add({pos(3), neg(1), pos(0)});
    add({pos(3), pos(1), neg(0)});
    add({neg(3)});
    solver->push_backtrack_point();
    add({pos(2)});
    EXPECT_FALSE(solver->solve());
    solver->pop_backtrack_point();
    added.pop_back();
    ASSERT_TRUE(solver->solve());
    expect_model_holds();
  }
}

// A variable eliminated at the base level reappears in a clause under a
// point; with re-elimination off it is restored, and after the pop it is
// still answered for correctly.
TEST_F(PreprocessorTest, ReappearingVariableIsRestoredOrReeliminated) {
  for (bool retry : {true, false}) {
    added.clear();
    config.dpll.preprocessor.try_reelimination = retry;
    make(4);
    freeze({1, 2, 3});
    add({pos(0), pos(1)});
    add({neg(0), pos(2)});
    ASSERT_TRUE(solver->solve());
    ASSERT_TRUE(pre().has_been_eliminated(0));
    solver->push_backtrack_point();
    const size_t base = added.size();
    add({neg(0), pos(3)});
    add({neg(1)});
    ASSERT_TRUE(solver->solve());
    EXPECT_EQ(pre().has_been_eliminated(0), retry);
    EXPECT_EQ(solver->get_model_value(0), brox::l_True);
    EXPECT_EQ(solver->get_model_value(2), brox::l_True);
    EXPECT_EQ(solver->get_model_value(3), brox::l_True);
    expect_model_holds();
    add({neg(3)});
    EXPECT_FALSE(solver->solve());
    solver->pop_backtrack_point();
    added.resize(base);
    ASSERT_TRUE(solver->solve(LitVec{neg(1)}));
    expect_model_holds();
    EXPECT_EQ(solver->get_model_value(0), brox::l_True);
  }
}

// Eliminating 0 gives (1 2 3) and eliminating 4 gives (~1 2 3); the second
// shortens the first to (2 3), which then subsumes the second. Restoring 0
// must keep (2 3): without it nothing stands for the eliminated 4's
// clauses, and 1 with neither 2 nor 3 was answered sat.
TEST_F(PreprocessorTest, RestoredVariableKeepsAResolventThatWasShortened) {
  make(5);
  freeze({1, 2, 3});
  add({pos(0), pos(1), pos(2)});
  add({neg(0), pos(3)});
  add({pos(4), neg(1), pos(2)});
  add({neg(4), pos(3)});
  ASSERT_TRUE(solver->solve());
  ASSERT_TRUE(pre().has_been_eliminated(0));
  ASSERT_TRUE(pre().has_been_eliminated(4));
  ASSERT_EQ(pre().strengthened_count(), 1u);
  freeze({0});
  EXPECT_FALSE(solver->solve(LitVec{pos(1), neg(2), neg(3)}));
  EXPECT_FALSE(pre().has_been_eliminated(0));
  ASSERT_TRUE(solver->solve(LitVec{neg(2)}));
  expect_model_holds();
}

// A theory that starts reading a variable freezes it: an eliminated one must
// come back before the search (re-elimination would otherwise keep it out,
// as a variable that did not reappear in any clause).
TEST_F(PreprocessorTest, FreezingAnEliminatedVariableRestoresIt) {
  for (int mode : {1, 2}) {
    added.clear();
    make(3, mode);
    freeze({1, 2});
    add({pos(0), pos(1)});
    add({neg(0), pos(2)});
    ASSERT_TRUE(solver->solve());
    ASSERT_TRUE(pre().has_been_eliminated(0));
    freeze({0});
    ASSERT_TRUE(solver->solve(LitVec{neg(2)}));
    EXPECT_FALSE(pre().has_been_eliminated(0)) << mode;
    EXPECT_EQ(solver->get_model_value(0), brox::l_False);
    EXPECT_EQ(solver->get_model_value(1), brox::l_True);
    expect_model_holds();
    ASSERT_TRUE(solver->solve());
    EXPECT_FALSE(pre().has_been_eliminated(0)) << mode;
    expect_model_holds();
  }
}

// The clause sink marks every variable of a new clause as a problem
// variable, an eliminated one too. The search must still leave it to the
// model extension: a value decided for it made its saved clause look
// satisfied by its own literal, and the extension then flipped it.
TEST_F(PreprocessorTest, EliminatedVariableMarkedAsProblemVariableIsNotDecided) {
  make(4);
  freeze({1, 2, 3});
  add({pos(0), pos(1)});
  add({pos(0), pos(3)});
  add({neg(0), pos(2)});
  ASSERT_TRUE(solver->solve());
  ASSERT_TRUE(pre().has_been_eliminated(0));
  solver->set_problem_var(0, true);
  EXPECT_FALSE(solver->is_decision_var(0));
  ASSERT_TRUE(solver->solve(LitVec{neg(2)}));
  EXPECT_EQ(solver->get_model_value(0), brox::l_False);
  expect_model_holds();
}

TEST_F(PreprocessorTest, StatisticsPrintNineLinesOrTenWhenUnsatisfiable) {
  make(2);
  std::ostringstream text;
  brox::Logger logger;
  logger.out = &text;
  logger.verbosity = 2;
  logger.enable_section("DPLL");
  solver->set_logger(&logger, "DPLL", "P: ");
  pre().print_stats(0.25, false);
  EXPECT_EQ(text.str(),
            "P: number of calls to the elimination method: 0\n"
            "P: number of eliminated vars: 0\n"
            "P: subsumption calls: 0 (0 half, 0 full)\n"
            "P: number of subsumptions: 0\n"
            "P: strengthened clauses: 0\n"
            "P: clauses added: 0\n"
            "P: clauses removed: 0\n"
            "P: elapsed time: 0.250 s\n"
            "P: result: 2 vars, 0 clauses\n");
  text.str("");
  pre().print_stats(1, true);
  EXPECT_NE(text.str().find("P: simplification resulted in UNSAT classification\n"),
            std::string::npos);
  // The three decimals of the elapsed time are that line's own: what the
  // log stream prints next keeps its usual form.
  text.str("");
  text << 0.5;
  EXPECT_EQ(text.str(), "0.5");
}

// Permanent theory lemmas reach the problem as they are, with no check for
// a literal beside its complement; a theory can hand in (a or not a).
struct LemmaSolver : DpllSolver {
  using DpllSolver::DpllSolver;
  Clause* add_permanent_lemma(LitVec lits) {
    if (!btpoint_lits.empty()) lits.push_back(brox::dpll::lit_neg(btpoint_lits.back()));
    Clause* c = make_clause(lits.data(), lits.size(), false, true);
    clauses_.push_back(c);
    tell_preprocessor(c);
    attach_clause(c);
    return c;
  }
};

// 0 and 1 are equal. A tautology over 0 taken as a subsumer strengthened
// (-0 1) to the unit 1, so 0 could no longer be false; resolved on 0 it
// would leave each partner's other literal as a unit. One told under a point
// and popped with it must leave the occurrence counts as they were.
TEST(PreprocessorLemmaTest, TautologicalLemmaLeavesTheProblemAsItIs) {
  for (bool frozen : {true, false}) {
    SCOPED_TRACE(frozen);
    brox::Configuration config;
    config.dpll.preprocessor.mode = 1;
    LemmaSolver s(&config.dpll, nullptr);
    s.new_var();
    s.new_var();
    if (frozen) {
      s.set_frozen(0, true);
      s.set_frozen(1, true);
    }
    LitVec a{neg(0), pos(1)};
    LitVec b{pos(0), neg(1)};
    s.add_clause_inplace(a, false, true);
    s.add_clause_inplace(b, false, true);
    s.add_permanent_lemma({pos(0), neg(0)});
    ASSERT_TRUE(s.solve());
    EXPECT_EQ(s.get_model_value(0), s.get_model_value(1));
    const int32_t occ = s.get_preprocessor()->get_number_of_active_occurences(1);
    s.push_backtrack_point();
    s.add_permanent_lemma({pos(1), neg(1)});
    ASSERT_TRUE(s.solve(LitVec{neg(0)}));
    EXPECT_EQ(s.get_model_value(1), brox::l_False);
    s.pop_backtrack_point();
    EXPECT_EQ(s.get_preprocessor()->get_number_of_active_occurences(1), occ);
    ASSERT_TRUE(s.solve(LitVec{pos(1)}));
    EXPECT_EQ(s.get_model_value(0), brox::l_True);
  }
}

// ---------------------------------------------------------------------------
// Random incremental differential

struct Scope {
  std::vector<LitVec> clauses;
};

bool brute_sat(int vars, const std::vector<Scope>& scopes, const LitVec& assumptions) {
  for (uint32_t a = 0; a < (1u << vars); ++a) {
    auto val = [&](Lit l) { return (((a >> lit_var(l)) & 1) != 0) != ((l & 1) != 0); };
    bool ok = true;
    for (Lit l : assumptions) ok = ok && val(l);
    for (const Scope& s : scopes) {
      for (const LitVec& c : s.clauses) {
        bool holds = false;
        for (Lit l : c) holds = holds || val(l);
        ok = ok && holds;
        if (!ok) break;
      }
      if (!ok) break;
    }
    if (ok) return true;
  }
  return false;
}

struct DiffCase {
  const char* name;
  int mode;
  int elimination_phase;
  bool try_reelimination;
  bool recent_only;
  int clause_size_limit;
};

class PreprocessorDifferential : public ::testing::TestWithParam<DiffCase> {};

TEST_P(PreprocessorDifferential, AnswersAgreeWithEnumerationAndModelsHold) {
  const DiffCase& dc = GetParam();
  std::mt19937 rng(77);
  int answers[2] = {0, 0};
  for (int round = 0; round < 120; ++round) {
    const int vars = 5 + static_cast<int>(rng() % 7);
    brox::Configuration config;
    config.dpll.preprocessor.mode = dc.mode;
    config.dpll.preprocessor.elimination_phase = dc.elimination_phase;
    config.dpll.preprocessor.try_reelimination = dc.try_reelimination;
    config.dpll.preprocessor.elimination_recent_vars_only = dc.recent_only;
    config.dpll.preprocessor.clause_size_limit = dc.clause_size_limit;
    DpllSolver s(&config.dpll, nullptr);
    for (int v = 0; v < vars; ++v) s.new_var();
    std::vector<Scope> scopes(1);
    auto random_clause = [&] {
      LitVec c;
      const int len = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < len; ++k) c.push_back(mk_lit(static_cast<int>(rng() % vars), rng() & 1));
      return c;
    };
    for (int step = 0; step < 24; ++step) {
      const uint32_t op = rng() % 10;
      if (op < 5) {
        for (int k = static_cast<int>(rng() % 4); k >= 0; --k) {
          LitVec c = random_clause();
          // Short clauses make most sets unsatisfiable at once.
          if (c.size() < 2) c.push_back(mk_lit(static_cast<int>(rng() % vars), rng() & 1));
          scopes.back().clauses.push_back(c);
          s.add_clause_inplace(c, false, true);
        }
      } else if (op == 5 && scopes.size() < 4) {
        s.push_backtrack_point();
        scopes.emplace_back();
      } else if (op == 6 && scopes.size() > 1) {
        s.pop_backtrack_point();
        scopes.pop_back();
      } else {
        LitVec assumptions;
        if (op == 9) {
          assumptions.push_back(mk_lit(static_cast<int>(rng() % vars), rng() & 1));
          assumptions.push_back(mk_lit(static_cast<int>(rng() % vars), rng() & 1));
        }
        const bool expected = brute_sat(vars, scopes, assumptions);
        const bool got = s.solve(assumptions);
        ASSERT_EQ(got, expected) << "round " << round << " step " << step;
        ++answers[got ? 1 : 0];
        if (!got) continue;
        for (Lit a : assumptions) {
          ASSERT_EQ(s.get_model_value(lit_var(a)), (a & 1) != 0 ? brox::l_False : brox::l_True);
        }
        for (const Scope& sc : scopes) {
          for (const LitVec& c : sc.clauses) {
            ASSERT_TRUE(model_satisfies(s, c)) << "round " << round << " step " << step;
          }
        }
      }
    }
  }
  EXPECT_GT(answers[0], 50);
  EXPECT_GT(answers[1], 50);
}

INSTANTIATE_TEST_SUITE_P(Modes, PreprocessorDifferential,
                         ::testing::Values(DiffCase{"off", 0, 1, true, false, 20},
                                           DiffCase{"preprocessing", 1, 1, true, false, 20},
                                           DiffCase{"inprocessing", 2, 1, true, false, 20},
                                           DiffCase{"restore", 1, 1, false, false, 20},
                                           DiffCase{"phase3_recent", 1, 3, true, true, 20},
                                           DiffCase{"nolimit", 2, 1, true, false, 0}),
                         [](const ::testing::TestParamInfo<DiffCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

