// The ghost filter on hand-made clauses over a solver whose trail the tests
// set up directly, and on random clause sets, where ghost-guided branching
// must not change an answer and every model must still satisfy the clauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "tests/unit/smtsolver/dpll/dpll_lits.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::DpllSolver;
using brox::dpll::Clause;
using brox::dpll::Clause_new;
using brox::dpll::GhostFilter;
using brox::dpll::Lit;
using brox::dpll::mk_lit;

using dpll_test::neg;
using dpll_test::pos;

struct GhostFilterTest : ::testing::Test {
  brox::Configuration config;
  std::unique_ptr<DpllSolver> solver;
  std::vector<Clause*> made;

  void SetUp() override {
    solver = std::make_unique<DpllSolver>(&config.dpll, nullptr);
    for (int i = 0; i < 6; ++i) solver->new_var();
  }
  void TearDown() override {
    for (Clause* c : made) c->release();
  }
  Clause* clause(std::vector<Lit> lits) {
    made.push_back(Clause_new(false, static_cast<int32_t>(made.size()), lits.data(), lits.size(),
                              false, false));
    return made.back();
  }
  // Assigns the literals in order, each at a new decision level.
  void assign(std::vector<Lit> lits) {
    for (Lit l : lits) {
      solver->new_decision_level();
      solver->unchecked_enqueue(l, nullptr);
    }
  }
};

TEST_F(GhostFilterTest, LiteralIsGhostOnlyWhenEveryClauseHoldsByAnEarlierLiteral) {
  GhostFilter g(solver.get(), true);
  g.tell_clause(clause({pos(0), pos(1)}));
  g.tell_clause(clause({pos(0), pos(2)}));
  // No clause told for variable 4 at all, or beyond every list.
  assign({pos(1), pos(0), pos(4), pos(2)});
  EXPECT_TRUE(g.is_ghost(pos(4), true));
  EXPECT_TRUE(g.is_ghost(neg(5), true));
  // (0 1) holds by 1, assigned before 0; (0 2) only by 2, assigned after.
  EXPECT_FALSE(g.is_ghost(pos(0), true));
  EXPECT_TRUE(g.is_ghost(pos(2), true));
  EXPECT_FALSE(g.is_ghost(pos(1), true));
  // Variable test: both clauses of literal 0 hold by some literal.
  EXPECT_TRUE(g.is_ghost(0));
}

TEST_F(GhostFilterTest, NothingIsACandidateWithoutTheoryManagerUnlessFilteringAll) {
  GhostFilter g(solver.get(), false);
  g.tell_clause(clause({pos(0), pos(1)}));
  assign({pos(1), pos(0)});
  EXPECT_FALSE(g.is_ghost(pos(0), true));
  EXPECT_FALSE(g.is_ghost(pos(3), true));
  EXPECT_FALSE(g.is_ghost(0));
  EXPECT_EQ(g.get_clauses_of(pos(0)), nullptr);
}

TEST_F(GhostFilterTest, VariableWithAnUnsatisfiedOrEmptyClauseIsNoDontCare) {
  GhostFilter g(solver.get(), true);
  g.tell_clause(clause({neg(0), pos(1)}));
  EXPECT_FALSE(g.is_ghost(0));
  EXPECT_TRUE(g.is_ghost(3));
  assign({pos(1)});
  EXPECT_TRUE(g.is_ghost(0));
  g.tell_clause(clause({}));
  EXPECT_TRUE(g.is_ghost(0));
}

TEST_F(GhostFilterTest, NeverGhostMarksAreUndoneOnlyForThePoppedLevel) {
  GhostFilter g(solver.get(), true);
  g.set_never_ghost(3);
  g.push_backtrack_point();
  g.set_never_ghost(3);
  g.set_never_ghost(4);
  g.pop_backtrack_point();
  EXPECT_FALSE(g.is_ghost(pos(3), true));
  EXPECT_TRUE(g.is_ghost(pos(3), false));
  EXPECT_TRUE(g.is_ghost(pos(4), true));
  EXPECT_FALSE(g.is_ghost(3));
}

TEST_F(GhostFilterTest, ClausesToldUnderAPointLeaveWithItAndReleaseTheirReferences) {
  {
    GhostFilter g(solver.get(), true);
    Clause* base = clause({pos(0), pos(1)});
    g.tell_clause(base);
    g.push_backtrack_point();
    Clause* inner = clause({pos(0), neg(2)});
    Clause* lemma = clause({pos(0), pos(3), pos(4)});
    g.tell_clause(inner);
    g.tell_clause(lemma);
    EXPECT_EQ(inner->ref_count(), 3u);
    EXPECT_EQ(g.get_clauses_of(pos(0))->size(), 3u);
    g.retract_lemma(lemma);
    // The retracted set keeps one reference until the pop.
    EXPECT_EQ(lemma->ref_count(), 2u);
    g.pop_backtrack_point();
    EXPECT_EQ(lemma->ref_count(), 1u);
    EXPECT_EQ(inner->ref_count(), 1u);
    ASSERT_EQ(g.get_clauses_of(pos(0))->size(), 1u);
    EXPECT_EQ((*g.get_clauses_of(pos(0)))[0], base);
    EXPECT_TRUE(g.get_clauses_of(neg(2))->empty());
    EXPECT_EQ(base->ref_count(), 3u);
    // A lemma retracted at the base level leaves no trace.
    Clause* base_lemma = clause({pos(5), neg(1)});
    g.tell_clause(base_lemma);
    g.retract_lemma(base_lemma);
    EXPECT_EQ(base_lemma->ref_count(), 1u);
    // Retracting a clause never told under a point takes back its reference.
    g.push_backtrack_point();
    Clause* stranger = clause({pos(5)});
    g.retract_lemma(stranger);
    EXPECT_EQ(stranger->ref_count(), 1u);
    g.pop_backtrack_point();
  }
  for (Clause* c : made) EXPECT_EQ(c->ref_count(), 1u);
}

// Lemmas added during the search over a real theory manager. The clauses of
// an all-SAT caller enter as lemmas with the first flag; the EUF solver's
// dynamic Ackermann lemmas come without it.
struct GhostLemmaTest : SolverFixture {
  struct Clauses : brox::AllSatModelFoundHook {
    bool operator()(const std::vector<brox::TheoryLit>&) const override { return true; }
    bool has_new_clauses() const override { return !queue.empty(); }
    void get_new_clause(std::vector<brox::TheoryLit>& out) const override {
      out = queue.front();
      queue.erase(queue.begin());
    }
    mutable std::vector<std::vector<brox::TheoryLit>> queue;
  };
  struct Solver : DpllSolver {
    using DpllSolver::DpllSolver;
    void take_clauses_from(const brox::AllSatModelFoundHook* h) { allsat_hook = h; }
  };

  GhostLemmaTest() {
    tm.simplify_enabled = false;
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun f (U) U)"
        "(declare-fun q () Bool) (declare-fun r () Bool) (declare-fun s () Bool)"
        "(declare-fun t () Bool) (declare-fun u () Bool)");
  }
  // With a filter every variable is a candidate; skipping ghosts also keeps
  // them from the theories.
  void make(bool filter, bool skip_ghosts = true) {
    config.dpll.ghost_filtering = filter && skip_ghosts;
    config.dpll.minimize_model = filter;
    config.theory.euf.dyn_ack = 2;
    dpll = std::make_unique<Solver>(&config.dpll, &tm);
    mgr = std::make_unique<brox::TheoryManager>(&config.theory, &tm, dpll.get());
    dpll->set_theory_manager(mgr.get());
    dpll->take_clauses_from(&hook);
  }
  int32_t var(const char* text) {
    const brox::Term_* atom = term(text);
    int32_t v;
    if (dpll->make_proxy(atom, v)) mgr->tell_atom(atom, v);
    return v;
  }
  void assign(Lit l) {
    dpll->new_decision_level();
    mgr->new_decision_level();
    dpll->unchecked_enqueue(l, nullptr);
    mgr->do_assume(l, true);
  }
  void lemma(std::vector<std::pair<const char*, bool>> lits) {
    std::vector<brox::TheoryLit> c;
    for (auto [atom, negative] : lits) c.emplace_back(term(atom), negative);
    hook.queue.push_back(c);
  }

  brox::Configuration config;
  Clauses hook;
  std::unique_ptr<Solver> dpll;
  std::unique_ptr<brox::TheoryManager> mgr;
};

// A repeated literal in both watched positions hides a lemma that is unit.
TEST_F(GhostLemmaTest, RepeatedLemmaLiteralStillPropagates) {
  for (bool ghosts : {false, true}) {
    make(ghosts);
    const int32_t q = var("q");
    const int32_t r = var("r");
    const int32_t s = var("s");
    // (r s) needs r: the lemma's false literal is no ghost's.
    std::vector<Lit> needs_r{pos(r), pos(s)};
    dpll->add_clause_inplace(needs_r, false, true);
    assign(pos(r));
    lemma({{"q", false}, {"r", true}, {"q", false}});
    dpll->add_theory_lemmas();
    EXPECT_EQ(dpll->value_var(q), brox::l_True) << ghosts;
  }
}

// A lemma whose false literal only falsifies a ghost was out of date from
// below that ghost's level: the search goes back there.
TEST_F(GhostLemmaTest, FalseLiteralOverAGhostBackjumpsBelowItsLevel) {
  make(true);
  const int32_t r = var("r");
  const int32_t s = var("s");
  const int32_t t = var("t");
  var("u");
  std::vector<Lit> held{pos(r), pos(s)};
  dpll->add_clause_inplace(held, false, true);
  assign(pos(s));
  assign(pos(r));  // (r s) held by s already: r is a ghost
  assign(pos(t));  // t sits in no clause: a ghost too, but true in no lemma
  ASSERT_TRUE(dpll->get_ghost_filter()->is_ghost(pos(r), true));
  lemma({{"r", true}, {"u", false}});
  dpll->add_theory_lemmas();
  EXPECT_EQ(dpll->decision_level(), 1);
  EXPECT_EQ(dpll->value_var(r), brox::l_Undef);
}

// A lemma that already holds at or below the level of a backtrack point
// sends the search back to that point, never under it: under it the point
// is placed again and a theory that forgot the lemma hands it in again.
TEST_F(GhostLemmaTest, SatisfiedLemmaBackjumpStopsAtTheBacktrackPoints) {
  for (bool before_point : {true, false}) {
    make(false);
    const int32_t q = var("q");
    var("r");
    var("s");
    if (before_point) dpll->unchecked_enqueue(pos(q), nullptr);
    dpll->push_backtrack_point();
    ASSERT_EQ(dpll->decision_level(), 1);
    if (!before_point) dpll->unchecked_enqueue(pos(q), nullptr);
    assign(pos(var("r")));
    lemma({{"q", false}, {"s", false}});
    dpll->add_theory_lemmas();
    EXPECT_EQ(dpll->decision_level(), 1) << before_point;
    EXPECT_EQ(dpll->value_var(q), brox::l_True) << before_point;
  }
}

// The filter forgets a lemma told under a backtrack point at its pop, so the
// lemma must be guarded by the newest point even when its atoms are older.
TEST_F(GhostLemmaTest, LemmaToldToTheFilterIsGuardedByTheNewestPoint) {
  make(true);
  const int32_t q = var("q");
  var("r");
  dpll->push_backtrack_point();
  const int32_t newest = dpll->push_backtrack_point();
  lemma({{"q", false}, {"r", false}});
  dpll->add_theory_lemmas();
  const std::vector<Clause*>* of_q = dpll->get_ghost_filter()->get_clauses_of(pos(q));
  ASSERT_NE(of_q, nullptr);
  ASSERT_EQ(of_q->size(), 1u);
  const Clause& c = *(*of_q)[0];
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(c[0] == neg(newest) || c[1] == neg(newest) || c[2] == neg(newest));
  dpll->pop_backtrack_point();
  EXPECT_TRUE(of_q->empty());
}

// A dynamic Ackermann lemma is a fact of the theory, not a clause the
// filter weighs: its literals stay ghosts as before.
TEST_F(GhostLemmaTest, LemmaWithoutTheFirstFlagStaysOutOfTheFilter) {
  make(true, false);
  const int32_t ab = var("(= a b)");
  const int32_t fab = var("(= (f a) (f b))");
  // The lemma is queued at the conflict after the one whose explanation
  // went through the congruence.
  for (int round = 0; round < 2; ++round) {
    assign(pos(ab));
    assign(neg(fab));
    mgr->check_approx();
    ASSERT_TRUE(mgr->conflict());
    std::vector<Lit> conflict;
    mgr->get_conflict(conflict);
    dpll->cancel_until(0);
    mgr->cancel_until(0);
  }
  ASSERT_TRUE(mgr->has_lemmas());
  dpll->add_theory_lemmas();
  EXPECT_FALSE(mgr->has_lemmas());
  const GhostFilter* g = dpll->get_ghost_filter();
  for (int32_t v : {ab, fab}) {
    for (Lit l : {pos(v), neg(v)}) {
      const std::vector<Clause*>* of = g->get_clauses_of(l);
      EXPECT_TRUE(of == nullptr || of->empty()) << l;
    }
  }
}

// The all-SAT caller's clauses bind the enumeration also without theories.
// Every reported cube, whatever the filter left out of it, must imply the
// problem and the caller's clause; together the cubes cover each solution
// once.
TEST_F(GhostLemmaTest, AllSatCallerClausesJoinWithoutTheories) {
  struct Cubes : Clauses {
    bool operator()(const std::vector<brox::TheoryLit>& cube) const override {
      found.push_back(cube);
      return true;
    }
    mutable std::vector<std::vector<brox::TheoryLit>> found;
  };
  const brox::Term_* atoms[] = {term("q"), term("r"), term("s")};
  // (q r) and the caller's (-q s): four of the eight assignments.
  auto solution = [](unsigned m) {
    const bool q = (m & 1) != 0, r = (m & 2) != 0, s = (m & 4) != 0;
    return (q || r) && (!q || s);
  };
  for (auto [skip_ghosts, minimize] : {std::pair{false, false}, {true, false}, {true, true}}) {
    config.dpll.ghost_filtering = skip_ghosts;
    config.dpll.allsat_minimize_model = minimize;
    Solver s(&config.dpll, &tm);
    int32_t v[3];
    for (int i = 0; i < 3; ++i) s.make_proxy(atoms[i], v[i]);
    std::vector<Lit> problem{pos(v[0]), pos(v[1])};
    s.add_clause_inplace(problem, false, true);
    Cubes cubes;
    cubes.queue.push_back({brox::TheoryLit(atoms[0], true), brox::TheoryLit(atoms[2])});
    const int32_t count = s.allsat(&cubes, {});
    EXPECT_EQ(count, static_cast<int32_t>(cubes.found.size()));
    std::vector<int> covered(8, 0);
    for (const auto& cube : cubes.found) {
      for (unsigned m = 0; m < 8; ++m) {
        bool agrees = true;
        for (brox::TheoryLit l : cube) {
          const size_t i = static_cast<size_t>(std::find(atoms, atoms + 3, l.atom()) - atoms);
          agrees = agrees && ((m >> i & 1) != 0) != l.negative();
        }
        covered[m] += agrees ? 1 : 0;
      }
    }
    for (unsigned m = 0; m < 8; ++m) {
      EXPECT_EQ(covered[m], solution(m) ? 1 : 0) << m << " " << skip_ghosts << minimize;
    }
  }
}

// A variable skipped as a ghost decision waits for the next backtrack; a
// clause added before then that needs it must bring it back, or the search
// sees no decision left while the clause does not hold.
TEST(GhostFilterSearch, ClauseAddedDuringTheSearchReturnsSkippedVariablesToTheOrder) {
  brox::Configuration config;
  config.dpll.ghost_filtering = true;
  config.dpll.minimize_model = true;
  DpllSolver s(&config.dpll, nullptr);
  for (int v = 0; v < 3; ++v) s.new_var();
  std::vector<Lit> base{pos(0), pos(1)};
  s.add_clause_inplace(base, false, true);
  s.new_decision_level();
  s.unchecked_enqueue(pos(0), nullptr);
  // (0 1) holds and 2 is in no clause: both are skipped.
  ASSERT_EQ(s.pick_branch_lit(), brox::dpll::lit_Undef);
  std::vector<Lit> added{neg(0), pos(2), pos(1)};
  s.add_clause_inplace(added, false, true);
  const Lit next = s.pick_branch_lit();
  ASSERT_NE(next, brox::dpll::lit_Undef);
  EXPECT_NE(brox::dpll::lit_var(next), 0);
}

// Random 3-CNF near the threshold, decided with ghost-guided branching and
// without; both answers must agree, and a model found with ghosts skipped
// must satisfy every clause even with variables left unassigned.
TEST(GhostFilterSearch, GhostBranchingKeepsAnswersAndModels) {
  std::mt19937 rng(2026);
  int sat = 0;
  for (int round = 0; round < 200; ++round) {
    const int vars = 6 + static_cast<int>(rng() % 10);
    const int nclauses = static_cast<int>(vars * 4.2);
    std::vector<std::vector<Lit>> cnf(nclauses);
    for (auto& c : cnf) {
      for (int k = 0; k < 3; ++k) c.push_back(mk_lit(static_cast<int>(rng() % vars), rng() & 1));
    }
    bool answers[2];
    for (int ghosts = 0; ghosts < 2; ++ghosts) {
      brox::Configuration config;
      config.dpll.ghost_filtering = ghosts != 0;
      config.dpll.minimize_model = ghosts != 0;
      DpllSolver s(&config.dpll, nullptr);
      for (int v = 0; v < vars; ++v) s.new_var();
      for (auto c : cnf) s.add_clause_inplace(c, false, true);
      answers[ghosts] = s.solve();
      if (!answers[ghosts]) continue;
      for (const auto& c : cnf) {
        // A tautology holds whatever the model leaves open.
        bool holds = false;
        for (Lit l : c) holds = holds || std::find(c.begin(), c.end(), l ^ 1) != c.end();
        for (Lit l : c) {
          const brox::lbool v = s.get_model_value(brox::dpll::lit_var(l));
          holds = holds || (v != brox::l_Undef && (v ^ (l & 1)) == brox::l_True);
        }
        ASSERT_TRUE(holds) << "round " << round << " ghosts " << ghosts;
      }
    }
    ASSERT_EQ(answers[0], answers[1]) << "round " << round;
    sat += answers[0] ? 1 : 0;
  }
  // The set mixes both answers, or the comparison shows little.
  EXPECT_GT(sat, 20);
  EXPECT_LT(sat, 180);
}

// A partial model leaves open what no clause needs: each clause keeps a
// defined true literal, a variable in no clause and one whose clauses hold
// by other literals are dropped, and the variables up to the open
// backtrack points (level 0 and the point literals) keep their values.
TEST(PartialModels, MinimizedModelKeepsADefinedTrueLiteralInEveryClause) {
  struct Case {
    const char* name;
    int vars;
    bool under_point;
    std::vector<std::vector<Lit>> cnf;
    std::vector<int> kept;     // defined in every minimised model
    std::vector<int> dropped;  // undefined in every minimised model
    std::vector<Lit> assume = {};
  };
  const Case cases[] = {
      {"free variable", 3, false, {{pos(0), pos(1)}}, {}, {2}},
      {"level-0 unit", 3, false, {{pos(0)}, {pos(0), pos(1), pos(2)}}, {0}, {1, 2}},
      {"forced chain", 3, false, {{pos(0), pos(1)}, {neg(0), pos(2)}, {neg(1), pos(2)}}, {2}, {}},
      {"implied pair", 4, false, {{pos(0), pos(1)}, {neg(0), neg(1)}, {pos(2), pos(3)}}, {}, {}},
      {"under a point", 4, true, {{pos(0), pos(1)}, {pos(1), pos(2)}}, {}, {3}},
      // No clause records an assumption: its value must stay.
      {"assumed", 4, false, {{pos(0), pos(1)}, {neg(0), pos(2)}}, {0, 2, 3}, {1}, {neg(3), pos(0)}},
  };
  for (const Case& k : cases) {
    for (bool by_search : {false, true}) {
      brox::Configuration config;
      config.dpll.minimize_model = true;
      DpllSolver s(&config.dpll, nullptr);
      for (int v = 0; v < k.vars; ++v) s.new_var();
      if (k.under_point) s.push_backtrack_point();
      for (auto c : k.cnf) s.add_clause_inplace(c, false, true);
      int32_t dropped = 0;
      if (by_search) {
        ASSERT_TRUE(s.solve(k.assume)) << k.name;
        // A second pass finds nothing more: a kept variable is the only
        // true literal of some clause, and dropping others adds none.
        EXPECT_EQ(s.minimize_model(), 0) << k.name;
      } else {
        ASSERT_TRUE(s.solve(k.assume, true)) << k.name;
        s.build_model();
        int32_t defined = 0;
        for (int v = 0; v < k.vars; ++v) defined += s.get_model_value(v) != brox::l_Undef;
        dropped = s.minimize_model();
        for (int v = 0; v < k.vars; ++v) defined -= s.get_model_value(v) != brox::l_Undef;
        EXPECT_EQ(dropped, defined) << k.name;
      }
      for (const auto& c : k.cnf) {
        bool holds = false;
        for (Lit l : c) {
          const brox::lbool v = s.get_model_value(brox::dpll::lit_var(l));
          holds = holds || (v != brox::l_Undef && (v ^ (l & 1)) == brox::l_True);
        }
        EXPECT_TRUE(holds) << k.name << " " << by_search;
      }
      EXPECT_TRUE(s.model_is_good(false)) << k.name;
      for (Lit a : k.assume) {
        const brox::lbool v = s.get_model_value(brox::dpll::lit_var(a));
        EXPECT_EQ(v ^ (a & 1), brox::l_True) << k.name;
      }
      for (int v : k.kept) EXPECT_NE(s.get_model_value(v), brox::l_Undef) << k.name << " " << v;
      for (int v : k.dropped) EXPECT_EQ(s.get_model_value(v), brox::l_Undef) << k.name << " " << v;
      // The point's own literal sits at the point's level and stays.
      if (k.under_point) {
        EXPECT_NE(s.get_model_value(k.vars), brox::l_Undef) << k.name;
      }
      // A variable made after the model has no value in it.
      const int32_t late = s.new_var();
      EXPECT_EQ(s.get_model_value(late), brox::l_Undef) << k.name;
    }
  }
}

// Under ghost filtering the theories never see a ghost, so its value in the
// model is theirs to change: minimisation must keep, for every clause, a
// defined true literal that is no ghost. Each literal is decided at a level
// of its own in the order given; the last one is a ghost.
TEST(PartialModels, GhostsHoldNoClauseOfAMinimizedModel) {
  struct Case {
    const char* name;
    std::vector<std::vector<Lit>> cnf;
    std::vector<Lit> decided;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"one clause", {{pos(0), pos(1)}}, {pos(0), pos(1)}, {0}},
      {"two clauses", {{pos(0), pos(1)}, {pos(1), pos(2)}}, {pos(0), pos(2), pos(1)}, {0, 2}},
  };
  for (const Case& k : cases) {
    brox::Configuration config;
    config.dpll.ghost_filtering = true;
    config.dpll.minimize_model = true;
    DpllSolver s(&config.dpll, nullptr);
    for (int v = 0; v < 3; ++v) s.new_var();
    for (auto c : k.cnf) s.add_clause_inplace(c, false, true);
    for (Lit l : k.decided) {
      s.new_decision_level();
      s.unchecked_enqueue(l, nullptr);
    }
    s.build_model();
    ASSERT_TRUE(s.is_model_ghost(brox::dpll::lit_var(k.decided.back()))) << k.name;
    s.minimize_model();
    for (const auto& c : k.cnf) {
      bool holds = false;
      for (Lit l : c) {
        const int32_t v = brox::dpll::lit_var(l);
        const brox::lbool m = s.get_model_value(v);
        holds =
            holds || (!s.is_model_ghost(v) && m != brox::l_Undef && (m ^ (l & 1)) == brox::l_True);
      }
      EXPECT_TRUE(holds) << k.name;
    }
    for (int v : k.kept) EXPECT_NE(s.get_model_value(v), brox::l_Undef) << k.name << " " << v;
  }
}

// The model check counts an open variable as true only when asked and
// only for a variable the search never decides.
TEST(PartialModels, ModelCheckTakesOpenNonDecisionVariablesOnlyWhenAsked) {
  brox::Configuration config;
  DpllSolver s(&config.dpll, nullptr);
  for (int v = 0; v < 3; ++v) s.new_var();
  std::vector<Lit> c{pos(0), pos(1)};
  s.add_clause_inplace(c, false, true);
  // No model yet: every variable is open.
  EXPECT_FALSE(s.model_is_good(false));
  EXPECT_FALSE(s.model_is_good(true));
  s.set_decision_var(1, false);
  EXPECT_FALSE(s.model_is_good(false));
  EXPECT_TRUE(s.model_is_good(true));
  ASSERT_TRUE(s.solve());
  EXPECT_TRUE(s.model_is_good(false));
}

// All-SAT with minimised blocking clauses: every cube implies the problem
// (each of its completions is a solution), the cubes cover every solution
// exactly once, and a projected atom no clause needs never shows up. The
// plain enumeration reports one total cube per solution.
TEST_F(GhostLemmaTest, MinimizedAllSatCubesImplyAndCoverEverySolution) {
  struct Cubes : brox::AllSatModelFoundHook {
    bool operator()(const std::vector<brox::TheoryLit>& cube) const override {
      found.push_back(cube);
      return true;
    }
    mutable std::vector<std::vector<brox::TheoryLit>> found;
  };
  const brox::Term_* atoms[] = {term("q"), term("r"), term("s"), term("t")};
  struct Case {
    const char* name;
    std::vector<std::vector<std::pair<int, bool>>> cnf;  // atom index, negated
    size_t max_cubes;                                    // with minimisation
    std::vector<std::pair<int, bool>> assume = {};
  };
  const Case cases[] = {
      {"one clause", {{{0, false}, {1, false}}}, 3},
      {"implication chain", {{{0, true}, {1, false}}, {{1, true}, {2, false}}}, 4},
      {"xor pair", {{{0, false}, {1, false}}, {{0, true}, {1, true}}}, 2},
      {"unsatisfiable", {{{0, false}}, {{0, true}}}, 0},
      // No clause records the assumption on t, yet every cube must keep it.
      {"assumed open atom", {{{0, false}, {1, false}}}, 3, {{3, true}}},
  };
  for (const Case& k : cases) {
    auto solution = [&](unsigned m) {
      for (auto [i, negated] : k.assume) {
        if ((((m >> i) & 1) != 0) == negated) return false;
      }
      for (const auto& c : k.cnf) {
        bool holds = false;
        for (auto [i, negated] : c) holds = holds || (((m >> i) & 1) != 0) != negated;
        if (!holds) return false;
      }
      return true;
    };
    size_t total = 0;
    for (unsigned m = 0; m < 16; ++m) total += solution(m) ? 1 : 0;
    for (bool minimize : {false, true}) {
      config.dpll.allsat_minimize_model = minimize;
      Solver s(&config.dpll, &tm);
      int32_t v[4];
      for (int i = 0; i < 4; ++i) s.make_proxy(atoms[i], v[i]);
      for (const auto& c : k.cnf) {
        std::vector<Lit> lits;
        for (auto [i, negated] : c) lits.push_back(mk_lit(v[i], negated));
        s.add_clause_inplace(lits, false, true);
      }
      Cubes cubes;
      std::vector<Lit> assumptions;
      for (auto [i, negated] : k.assume) assumptions.push_back(mk_lit(v[i], negated));
      const int32_t count = s.allsat(&cubes, {}, assumptions);
      ASSERT_EQ(count, static_cast<int32_t>(cubes.found.size())) << k.name;
      std::vector<int> covered(16, 0);
      for (const auto& cube : cubes.found) {
        if (minimize) {
          // t is in no clause.
          const bool t_in = std::any_of(cube.begin(), cube.end(),
                                        [&](brox::TheoryLit l) { return l.atom() == atoms[3]; });
          EXPECT_EQ(t_in, !k.assume.empty()) << k.name;
        } else {
          EXPECT_EQ(cube.size(), 4u) << k.name;
        }
        for (unsigned m = 0; m < 16; ++m) {
          bool agrees = true;
          for (brox::TheoryLit l : cube) {
            const size_t i = static_cast<size_t>(std::find(atoms, atoms + 4, l.atom()) - atoms);
            agrees = agrees && ((m >> i & 1) != 0) != l.negative();
          }
          if (!agrees) continue;
          ++covered[m];
          EXPECT_TRUE(solution(m)) << k.name << " cube implies a non-solution " << m;
        }
      }
      for (unsigned m = 0; m < 16; ++m) {
        EXPECT_EQ(covered[m], solution(m) ? 1 : 0) << k.name << " " << m << " " << minimize;
      }
      EXPECT_LE(cubes.found.size(), minimize ? k.max_cubes : total) << k.name;
    }
  }
}

}  // namespace
