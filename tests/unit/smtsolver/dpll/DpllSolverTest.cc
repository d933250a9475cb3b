/*
 * Checks the solver against results worked out by hand: clause records, root simplification,
 * conflict analysis, restarts, limits and backtrack points. Most tests share a fixture whose
 * config is handed to each solver by address, so options are set before make is called. Tests that
 * watch the search send the solver's log into a string stream and read learnt clauses or restart
 * points back from its text. Pigeonhole problems supply searches long enough to reach budgets and
 * clause reduction. The last test runs random incremental sessions and compares each answer with
 * enumeration.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "tests/unit/smtsolver/dpll/dpll_lits.h"

namespace {

using brox::DpllSolver;
using brox::dpll::Clause;
using brox::dpll::Lit;
using brox::dpll::lit_neg;
using brox::dpll::mk_lit;
using DpllSolverLitVec = std::vector<Lit>;

using dpll_test::neg;
using dpll_test::pos;

// Holds what the solvers point to. Solvers are locals of the test bodies, so they are destroyed
// before config, logger and logtext.
struct Fixture : ::testing::Test {
  brox::Configuration config;
  std::ostringstream logtext;
  brox::Logger logger;

  std::unique_ptr<DpllSolver> make(int vars) {
    auto s = std::make_unique<DpllSolver>(&config.dpll, nullptr);
    for (int i = 0; i < vars; ++i) s->new_var();
    return s;
  }

  // Enables the same section name that the solver is given. The tests use verbosity 2 to read
  // restart lines and 3 to read learnt clauses. Call it before solving, or the first run is not in
  // the text.
  void capture(DpllSolver& s, int verbosity) {
    logger.out = &logtext;
    logger.verbosity = verbosity;
    logger.enable_section("DPLL");
    s.set_logger(&logger, "DPLL", "");
  }

  // Takes the literals by value, so the caller's vector stays as it was whatever the solver does
  // with its argument.
  static void add(DpllSolver& s, DpllSolverLitVec lits) { s.add_clause_inplace(lits, false, true); }

  // Pigeons into holes: unsatisfiable when pigeons > holes, and hard enough
  // to need many conflicts.
  static void pigeonhole(DpllSolver& s, int pigeons, int holes) {
    auto var = [&](int p, int h) { return p * holes + h; };
    while (s.next_var() < pigeons * holes) s.new_var();
    for (int p = 0; p < pigeons; ++p) {
      DpllSolverLitVec c;
      for (int h = 0; h < holes; ++h) c.push_back(pos(var(p, h)));
      add(s, c);
    }
    for (int h = 0; h < holes; ++h) {
      for (int p = 0; p < pigeons; ++p) {
        for (int q = p + 1; q < pigeons; ++q) add(s, {neg(var(p, h)), neg(var(q, h))});
      }
    }
  }

  // Conflict counts at which the runs of a solve call began.
  std::vector<uint64_t> run_starts() const {
    std::vector<uint64_t> out;
    std::regex re("restarting \\(after ([0-9]+) conflicts");
    // Needs a name: the regex iterators refer into the string, and a temporary from str() would be
    // gone after the first expression.
    const std::string text = logtext.str();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
      out.push_back(std::stoull((*it)[1]));
    }
    return out;
  }
};

TEST(DpllClause, RecordLayoutTextAndReferences) {
  const Lit lits[] = {pos(3), neg(5)};
  // The record starts with one reference owned by the test, which is why each of the two clauses
  // ends with a release.
  Clause* c = brox::dpll::Clause_new(false, 17, lits, 2, true, false);
  std::ostringstream text;
  text << *c;
  EXPECT_EQ(text.str(), "C17L(3 ~5) S:A L:-1 lrnt:1)");
  EXPECT_FALSE(c->is_extended());
  Clause* e = brox::dpll::Clause_new(true, 4, lits, 2, false, true);
  std::ostringstream etext;
  etext << *e;
  EXPECT_EQ(etext.str(), "C4T(3 ~5) S:A L:-1 lrnt:0)");
  // One bit per variable, signs ignored: variables 3 and 5 give 8 + 32 = 40.
  EXPECT_EQ(e->abstraction(), (1u << 3) | (1u << 5));
  e->release();
  c->retain();
  EXPECT_EQ(c->ref_count(), 2u);
  c->release();
  EXPECT_EQ(c->ref_count(), 1u);
  // The stored value saturates at 255 instead of wrapping round.
  c->set_lbd(300);
  EXPECT_EQ(c->get_lbd(), 255u);
  EXPECT_EQ(c->size(), 2u);
  c->release();

  std::ostringstream l;
  l << brox::dpll::outlit(neg(7)) << "," << brox::dpll::outlit(pos(7));
  EXPECT_EQ(l.str(), "~7,7");
}

// The size 1 << 24 is 16777216, one past the maximum. The literal pointer is null, so the length
// must be refused before a literal is read.
TEST(DpllClause, TooLongClauseIsRefusedBeforeAllocation) {
  try {
    brox::dpll::Clause_new(false, 0, nullptr, size_t(1) << 24, false, false);
    FAIL() << "no error";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "max clause size exceeded (size: 16777216, max: 16777215)");
  }
}

TEST_F(Fixture, NewSolverAndUnsupportedOperations) {
  auto s = make(0);
  EXPECT_EQ(s->next_var(), 0);
  const brox::DpllStats st = s->get_stats();
  // The counters are unsigned, so barring wraparound a zero sum means that each one is zero.
  EXPECT_EQ(st.solve_calls + st.search_runs + st.decisions + st.conflicts, 0u);
  EXPECT_TRUE(s->solve());
  const brox::DpllStats after = s->get_stats();
  EXPECT_EQ(after.solve_calls, 1u);
  EXPECT_EQ(after.search_runs, 1u);
  // Even with no variables the search counts one decision, the attempt that finds nothing left to
  // branch on.
  EXPECT_EQ(after.decisions, 1u);
  EXPECT_EQ(after.random_decisions, 0u);
  EXPECT_EQ(s->get_conflicts(), static_cast<int64_t>(after.conflicts));
  // Leaving an optimization that was never set is harmless; setting one
  // takes a hook (the bare form stays unimplemented).
  EXPECT_NO_THROW(s->optimization_unset());
  using Op = void (DpllSolver::*)();
  // The casts pick the overloads without parameters; the bare names would be ambiguous if others
  // exist.
  for (Op op : {static_cast<Op>(&DpllSolver::optimization_set),
                static_cast<Op>(&DpllSolver::learnt_clauses)}) {
    try {
      ((*s).*op)();
      ADD_FAILURE() << "no error";
    } catch (const brox::Exception& e) {
      EXPECT_STREQ(e.what(), "unimplemented");
    }
  }
}

TEST_F(Fixture, ProofGenerationRefusesSatLevelPreprocessing) {
  config.proof_generation = true;
  config.dpll.preprocessor.mode = 1;
  // The constructor itself must throw, so the bad combination never yields a solver.
  try {
    DpllSolver s(&config.dpll, nullptr);
    FAIL() << "no error";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "proof generation is not compatible with SAT-level preprocessing");
  }
}

TEST_F(Fixture, RootAdditionSimplifies) {
  auto s = make(3);
  // A tautology adds nothing.
  DpllSolverLitVec taut{pos(0), neg(0), pos(1)};
  EXPECT_EQ(s->add_clause_inplace(taut, false, true), nullptr);
  EXPECT_TRUE(s->problem_clauses().empty());
  // A root unit makes no record and sits on the trail without a reason.
  DpllSolverLitVec unit{neg(2)};
  EXPECT_EQ(s->add_clause_inplace(unit, false, true), nullptr);
  EXPECT_EQ(s->value(neg(2)), brox::l_True);
  EXPECT_EQ(s->level_of(2), 0);
  EXPECT_EQ(s->reason_of(2), nullptr);
  // Duplicates and root-false literals are dropped.
  DpllSolverLitVec c{pos(1), pos(2), pos(1), pos(0)};
  Clause* r = s->add_clause_inplace(c, false, true);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], pos(0));
  EXPECT_EQ((*r)[1], pos(1));
  EXPECT_EQ(r->get_id(), 0);
  // A clause false at the root leaves nothing and makes the solver unsatisfiable.
  DpllSolverLitVec f{pos(2)};
  s->add_clause_inplace(f, false, true);
  EXPECT_EQ(s->get_unsat_level(), 0);
  EXPECT_FALSE(s->solve());
}

// Both literals are already false at the root, yet with cores on the record keeps both, where the
// plain addition in the previous test drops false literals. The call reports the contradiction by
// returning false and still hands the clause back through r.
TEST_F(Fixture, UnsatCoresKeepFalseLiteralsAndBuildTheRecord) {
  config.unsat_core_generation = 1;
  auto s = make(2);
  add(*s, {neg(0)});
  add(*s, {neg(1)});
  DpllSolverLitVec c{pos(0), pos(1)};
  Clause* r = nullptr;
  EXPECT_FALSE(s->do_add_clause(c, r, true));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->size(), 2u);
  EXPECT_EQ(s->get_unsat_level(), 0);
}

TEST_F(Fixture, BinaryConflictPutsTheOtherLiteralFirst) {
  auto s = make(3);
  add(*s, {neg(0), pos(1)});
  add(*s, {neg(0), pos(2)});
  add(*s, {neg(1), neg(2)});
  // Drives the search by hand: the assignment needs its own decision level, otherwise 0 would
  // become a root fact instead of a decision.
  s->new_decision_level();
  s->unchecked_enqueue(pos(0), nullptr);
  Clause* confl = s->propagate();
  ASSERT_NE(confl, nullptr);
  ASSERT_EQ(confl->size(), 2u);
  // 1 and 2 are both implied by 0; propagating 1 meets the clause, so ~1 is
  // the falsified literal and the other one comes first.
  EXPECT_EQ(confl->ref_count(), 2u);
  EXPECT_EQ((*confl)[0], neg(2));
  EXPECT_EQ((*confl)[1], neg(1));
  // Gives back the extra reference that came with the conflict, the second of the two counted
  // above.
  confl->release();
}

// Deciding 0, 1 and 2 true on levels 1 to 3 implies 4 and 5, which clash in (~4 ~5). Resolving
// with both reasons gives (~0 ~1 ~2), whose only level 3 literal is ~2. The search therefore
// returns to level 2 and asserts ~2.
TEST_F(Fixture, FirstUipClauseAndBackjumpLevel) {
  auto s = make(6);
  capture(*s, 3);
  const int a = 0, b = 1, c = 2, x = 4, y = 5;
  add(*s, {neg(a), neg(c), pos(x)});
  add(*s, {neg(b), neg(c), pos(y)});
  add(*s, {neg(x), neg(y)});
  for (int v : {a, b, c}) {
    s->add_preferred_for_branching(v);
    s->preferred_phase_of(v) = brox::l_True;
  }
  ASSERT_TRUE(s->solve());
  ASSERT_EQ(s->learnt_clause_list().size(), 1u);
  const Clause* l = s->learnt_clause_list()[0];
  ASSERT_EQ(l->size(), 3u);
  // The asserting literal stands first and one from the backjump level second; three distinct
  // levels give the LBD of 3.
  EXPECT_EQ((*l)[0], neg(c));
  EXPECT_EQ((*l)[1], neg(b));
  EXPECT_EQ((*l)[2], neg(a));
  EXPECT_EQ(l->get_lbd(), 3u);
  EXPECT_NE(logtext.str().find("backtracking to level 2\nlearnt clause: ~2 ~1 ~0\n"),
            std::string::npos)
      << logtext.str();
  EXPECT_EQ(s->get_model_value(c), brox::l_False);
}

TEST_F(Fixture, RestartBudgets) {
  struct Case {
    int strategy;
    int initial;
    std::vector<uint64_t> budgets;
  };
  // Strategy 1 multiplies the first budget by 1, 1, 2, 1, 1, 2, 4; strategy 0 grows it by half
  // each time, as 200, 300, 450, 675.
  const Case cases[] = {
      {1, 100, {100, 100, 200, 100, 100, 200, 400}},
      {0, 200, {200, 300, 450, 675}},
      // A first budget below 1 counts as 1.
      {1, 0, {1, 1, 2, 1, 1, 2, 4}},
  };
  for (const Case& k : cases) {
    // Drops the previous case's restart lines, which run_starts would otherwise count again.
    logtext.str("");
    config.dpll.restart_strategy = k.strategy;
    config.dpll.restart_initial = k.initial;
    auto s = make(0);
    capture(*s, 2);
    pigeonhole(*s, 9, 8);
    // The limit of 3000 conflicts must exceed the sum of the listed budgets, at most 1625, and the
    // problem must stay unsolved until then.
    EXPECT_EQ(s->solve_limited({}, 3000, 0, 0, false), brox::l_Undef);
    const std::vector<uint64_t> starts = run_starts();
    // Strictly greater, since run i is measured by the start of run i + 1.
    ASSERT_GT(starts.size(), k.budgets.size());
    for (size_t i = 0; i < k.budgets.size(); ++i) {
      EXPECT_EQ(starts[i + 1] - starts[i], k.budgets[i])
          << "strategy " << k.strategy << " run " << i;
    }
  }
}

// The agility's three digits belong to the restart line: the shared log
// stream keeps printing numbers in its own form.
TEST_F(Fixture, AgilityLineLeavesTheLogStreamsNumberFormat) {
  config.dpll.restart_strategy = 2;
  auto s = make(2);
  capture(*s, 2);
  add(*s, {pos(0), pos(1)});
  ASSERT_TRUE(s->solve());
  ASSERT_NE(logtext.str().find("with agility "), std::string::npos) << logtext.str();
  logtext.str("");
  // A precision of three digits left behind on the stream would print 0.123 here.
  logtext << 0.123456;
  EXPECT_EQ(logtext.str(), "0.123456");
}

TEST_F(Fixture, ConflictBudgetStopsAtTheBase) {
  auto s = make(0);
  pigeonhole(*s, 8, 7);
  // Opened after the clauses, so they belong to the base while the search runs above the point.
  s->push_backtrack_point();
  EXPECT_EQ(s->solve_limited({}, 10, 0, 0, false), brox::l_Undef);
  EXPECT_GE(s->solve_call_conflicts(), 10u);
  // The search may pass its budget a little before it stops, but not by as much again.
  EXPECT_LT(s->solve_call_conflicts(), 20u);
  // The solver returns to level 1, the level of the open point, and not to 0. The unlimited call
  // that follows must still find the refutation, so neither the limit nor the undecided answer may
  // stick.
  EXPECT_EQ(s->decision_level(), 1);
  EXPECT_FALSE(s->solve());
}

TEST_F(Fixture, TerminationTestEndsTheSearch) {
  struct Stop : brox::TerminationTest {
    bool operator()() const override {
      // Lets two polls pass and throws on the third, so the exception has to leave from inside a
      // running solve. The counter is mutable because the call operator is const.
      if (++calls == 3) throw terminated();
      return false;
    }
    mutable int calls = 0;
  } stop;
  auto s = make(0);
  pigeonhole(*s, 8, 7);
  s->set_termination_test(&stop);
  try {
    s->solve();
    FAIL() << "no error";
  } catch (const brox::TerminationTest::terminated& e) {
    EXPECT_STREQ(e.what(), "user-requested termination");
  }
}

// The same problem is refuted twice, first at the base and then under a point. The unsat level
// tells the two apart: 0 is permanent, while 1 ends with the pop, which also takes back variables,
// clauses and learnt clauses.
TEST_F(Fixture, PoppedPointTakesItsClausesLearntsAndVariables) {
  auto s = make(0);
  pigeonhole(*s, 5, 4);
  const int base_vars = s->next_var();
  const size_t base_clauses = s->problem_clauses().size();
  EXPECT_FALSE(s->solve());
  EXPECT_EQ(s->get_unsat_level(), 0);

  auto t = make(0);
  const int point = t->push_backtrack_point();
  pigeonhole(*t, 5, 4);
  EXPECT_EQ(point, 0);
  EXPECT_FALSE(t->solve());
  EXPECT_EQ(t->get_unsat_level(), 1);
  EXPECT_EQ(t->pop_backtrack_point(), point);
  EXPECT_EQ(t->get_unsat_level(), -1);
  EXPECT_EQ(t->next_var(), 0);
  EXPECT_TRUE(t->problem_clauses().empty());
  EXPECT_TRUE(t->learnt_clause_list().empty());
  EXPECT_TRUE(t->solve());
  EXPECT_EQ(base_vars, 20);
  EXPECT_GT(base_clauses, 0u);
}

// The contradiction over x and y belongs to the second of three points. Popping the third must
// keep the answer at level 2; only popping the second clears it. One variable then remains, that
// of the first point, whose level 1 stays in place.
TEST_F(Fixture, FalsifiedSecondPointKeepsUnsatUntilPopped) {
  auto s = make(0);
  s->push_backtrack_point();
  s->push_backtrack_point();
  const int x = s->new_var();
  const int y = s->new_var();
  add(*s, {pos(x), pos(y)});
  add(*s, {neg(x), pos(y)});
  add(*s, {pos(x), neg(y)});
  add(*s, {neg(x), neg(y)});
  s->push_backtrack_point();
  EXPECT_FALSE(s->solve());
  EXPECT_EQ(s->get_unsat_level(), 2);
  EXPECT_FALSE(s->solve());
  s->pop_backtrack_point();
  EXPECT_EQ(s->get_unsat_level(), 2);
  s->pop_backtrack_point();
  EXPECT_EQ(s->get_unsat_level(), -1);
  EXPECT_EQ(s->next_var(), 1);
  EXPECT_TRUE(s->solve());
  EXPECT_EQ(s->decision_level(), 1);
}

// Assuming a gives b, and b excludes c, so the final conflict is (~a ~c). The assumption d plays
// no part and must be missing, as must the variable of the open point.
TEST_F(Fixture, FinalConflictNamesOnlyAssumptions) {
  auto s = make(0);
  s->push_backtrack_point();
  const int a = s->new_var(), b = s->new_var(), c = s->new_var(), d = s->new_var();
  add(*s, {neg(a), pos(b)});
  add(*s, {neg(b), neg(c)});
  EXPECT_FALSE(s->solve(DpllSolverLitVec{pos(d), pos(a), pos(c)}));
  DpllSolverLitVec fc = s->get_final_conflict();
  // The order of the literals in the final conflict is not part of the check.
  std::sort(fc.begin(), fc.end());
  EXPECT_EQ(fc, (DpllSolverLitVec{neg(a), neg(c)}));
  // The answer is not kept: the next call without assumptions is satisfiable.
  EXPECT_TRUE(s->solve());
  EXPECT_TRUE(s->get_final_conflict().empty());
}

// The contradiction on x makes the point itself false at the root. Undoing that must not lose a
// and b, which were true at the root before the point existed; b matters most, as it was derived
// through (~a b) and not added as a unit.
TEST_F(Fixture, PoppingAPointFalseAtTheRootRestoresTheOtherRootLiterals) {
  auto s = make(0);
  const int a = s->new_var(), b = s->new_var();
  add(*s, {pos(a)});
  add(*s, {neg(a), pos(b)});
  const int p = s->push_backtrack_point();
  const int x = s->new_var();
  add(*s, {pos(x)});
  add(*s, {neg(x)});
  EXPECT_FALSE(s->solve());
  s->pop_backtrack_point();
  EXPECT_EQ(s->next_var(), p);
  EXPECT_EQ(s->value(pos(a)), brox::l_True);
  EXPECT_EQ(s->value(pos(b)), brox::l_True);
  EXPECT_TRUE(s->solve());
}

TEST_F(Fixture, RemoveClausesKeepsReasonsOfTrueLiterals) {
  auto s = make(3);
  add(*s, {neg(0), pos(1)});
  add(*s, {pos(0), pos(2)});
  // Added last on purpose. Were 0 already true, (~0 1) would shrink to a unit and leave no record.
  // Now it becomes the reason of 1, while (0 2) is merely satisfied and is the one clause that can
  // go.
  add(*s, {pos(0)});
  ASSERT_EQ(s->problem_clauses().size(), 2u);
  brox::hsh::HashSet<Clause*> all;
  for (Clause* c : s->problem_clauses()) all.insert(c);
  EXPECT_EQ(s->remove_clauses(all), 1u);
  ASSERT_EQ(s->problem_clauses().size(), 1u);
  EXPECT_EQ(s->reason_of(1), s->problem_clauses()[0]);
}

TEST_F(Fixture, ResetVarOrderDecidesInIndexOrder) {
  // Random branching would make the picked variable unpredictable.
  config.dpll.branching_random_frequency = 0;
  auto s = make(4);
  add(*s, {pos(3), pos(2)});
  add(*s, {pos(3), neg(2)});
  ASSERT_TRUE(s->solve());
  // Clears the activities left by the solve, so ties fall back to the lowest index and variable 0
  // is picked, in negative phase.
  s->reset_var_order();
  for (int v = 0; v < 4; ++v) EXPECT_EQ(s->activity_of(v), 0.0);
  s->new_decision_level();
  EXPECT_EQ(s->pick_branch_lit(), neg(0));
}

TEST_F(Fixture, ReductionKeepsGlueAndLockedClauses) {
  auto s = make(0);
  pigeonhole(*s, 7, 6);
  EXPECT_EQ(s->solve_limited({}, 400, 0, 0, true), brox::l_Undef);
  std::vector<const Clause*> keep;
  size_t others = 0;
  for (Clause* c : s->learnt_clause_list()) {
    // A clause is locked while it is the reason of its own first literal; deleting it would leave
    // that assignment pointing at a freed record.
    const bool locked =
        s->reason_of(brox::dpll::lit_var((*c)[0])) == c && s->value((*c)[0]) == brox::l_True;
    if (c->get_lbd() <= 2 || locked) {
      keep.push_back(c);
    } else {
      ++others;
    }
  }
  // Makes sure that the reduction has enough candidates, so the check for removed clauses means
  // something.
  ASSERT_GT(others, 10u);
  const size_t before = s->learnt_clause_list().size();
  const uint64_t removed = s->reduce_db();
  EXPECT_GT(removed, 0u);
  EXPECT_EQ(s->learnt_clause_list().size(), before - removed);
  // Compares addresses only and does not read through them, so a wrongly removed clause shows up
  // as a failed search in the list.
  for (const Clause* c : keep) {
    EXPECT_NE(std::find(s->learnt_clause_list().begin(), s->learnt_clause_list().end(), c),
              s->learnt_clause_list().end());
  }
  // The removed clauses left every watch list: the search goes on over
  // the kept ones to the known answer.
  EXPECT_FALSE(s->solve());
}

// Every answer is checked by brute force over a small variable set: models
// must satisfy the active clauses, unsatisfiable answers must have no
// model, and a final conflict must itself rule out every model.
TEST_F(Fixture, RandomIncrementalAgreesWithEnumeration) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 60; ++round) {
    config.dpll.restart_strategy = round % 4;
    config.dpll.restart_initial = 1 + round % 7;
    config.dpll.glucose_var_activity = round % 3 == 0;
    config.dpll.glucose_learnt_minimization = round % 5 == 0;
    config.dpll.deep_learnt_minimization = round % 2 == 0;
    config.dpll.branching_cache_phase = round % 3;
    config.random_seed = round + 1;
    auto s = make(0);
    const int n = 9;
    std::vector<std::vector<DpllSolverLitVec>> frames(1);
    // The user variables are created first and get the numbers 0 to 8. The bit tests below rely on
    // that, since they use l >> 1 directly as the bit position.
    std::vector<int> user(n);
    for (int i = 0; i < n; ++i) user[i] = s->new_var();
    for (int step = 0; step < 40; ++step) {
      const int what = rng() % 10;
      if (what < 5) {
        DpllSolverLitVec c;
        const int len = 1 + rng() % 3;
        for (int k = 0; k < len; ++k) c.push_back(mk_lit(user[rng() % n], rng() % 2));
        frames.back().push_back(c);
        // The solver works on a copy, because the frame must keep the clause as it was drawn.
        DpllSolverLitVec copy = c;
        s->add_clause_inplace(copy, false, true);
      } else if (what == 5) {
        s->push_backtrack_point();
        frames.emplace_back();
      } else if (what == 6 && frames.size() > 1) {
        s->pop_backtrack_point();
        frames.pop_back();
      } else {
        DpllSolverLitVec assumptions;
        const int na = rng() % 3;
        for (int k = 0; k < na; ++k) assumptions.push_back(mk_lit(user[rng() % n], rng() % 2));
        auto satisfies = [&](unsigned m, const DpllSolverLitVec& extra) {
          auto val = [&](Lit l) { return (((m >> (l >> 1)) & 1) != 0) != ((l & 1) != 0); };
          for (Lit l : extra) {
            if (!val(l)) return false;
          }
          for (auto& f : frames) {
            for (auto& c : f) {
              bool any = false;
              for (Lit l : c) any = any || val(l);
              if (!any) return false;
            }
          }
          return true;
        };
        bool expected = false;
        // At most 512 assignments; points need no modelling here, because only clauses of open
        // frames are tested.
        for (unsigned m = 0; m < (1u << n) && !expected; ++m) expected = satisfies(m, assumptions);
        const bool got = s->solve(assumptions);
        ASSERT_EQ(got, expected) << "round " << round << " step " << step;
        if (got) {
          unsigned m = 0;
          for (int i = 0; i < n; ++i) {
            // A variable that is not reported true counts as false, and the resulting full
            // assignment must still satisfy every active clause.
            if (s->get_model_value(user[i]) == brox::l_True) m |= 1u << i;
          }
          // With a negative unsat level the clauses are not refuted by themselves, so the
          // assumptions must be to blame and the final conflict is worth checking.
          EXPECT_TRUE(satisfies(m, assumptions)) << "round " << round << " step " << step;
        } else if (!assumptions.empty() && s->get_unsat_level() < 0) {
          DpllSolverLitVec implied;
          // Turns the conflict back into the assumptions it blames. With assumptions 3 and ~5 and
          // the conflict (~3), implied is just 3, and the loop below demands that the active
          // clauses have no model with 3 true.
          for (Lit l : s->get_final_conflict()) {
            ASSERT_NE(std::find(assumptions.begin(), assumptions.end(), lit_neg(l)),
                      assumptions.end());
            implied.push_back(lit_neg(l));
          }
          for (unsigned m = 0; m < (1u << n); ++m) {
            ASSERT_FALSE(satisfies(m, implied)) << "round " << round << " step " << step;
          }
        }
      }
    }
  }
}

}  // namespace
