// The theory manager between the search and the EUF solver: which atoms the
// solvers are told, how assigned literals, conflicts, implications and
// explanations cross as DPLL literals, and the conflict state.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::TheoryManager;
using brox::dpll::Lit;

struct TheoryDispatchTest : SolverFixture {
  TheoryDispatchTest() {
    tm.simplify_enabled = false;
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun b () U) (declare-fun c () U)"
        "(declare-fun p (U) Bool) (declare-fun q () Bool) (declare-fun r () Bool)"
        "(declare-fun x () Int) (declare-fun y () Int)");
  }
  // The variable of an atom, made and told once.
  int32_t var(const char* text) {
    const brox::Term_* atom = term(text);
    int32_t v;
    if (dpll.make_proxy(atom, v) && dpll_told.insert(v).second) mgr.tell_atom(atom, v);
    return v;
  }
  Lit lit(const char* text, bool negative = false) { return 2 * var(text) + (negative ? 1 : 0); }
  // Assigns the literal in the search at a new level and hands it over.
  void assign(Lit l) {
    dpll.new_decision_level();
    mgr.new_decision_level();
    dpll.unchecked_enqueue(l, nullptr);
    mgr.do_assume(l, true);
  }

  // Sends the manager's TMANAGER lines up to level 2 into the fixture's
  // text, emptied first, where a test looks for what was filtered.
  void capture_log(TheoryManager& m) {
    text.str("");
    log.out = &text;
    log.verbosity = 2;
    log.enable_section("TMANAGER");
    m.set_logger(&log);
  }

  // A search and a theory manager of their own over cfg, joined, with the
  // manager's log captured, and the atoms over u, w and z that the
  // combination cases share: arithmetic gives u and w one value (u <= w,
  // w <= u asserted) and keeps z apart (u + 1 <= z), while EUF sees only h.
  struct Combination {
    Combination(TheoryDispatchTest& t, brox::Configuration& cfg)
        : test(t), search(&cfg.dpll, &t.tm), combining(&cfg.theory, &t.tm, &search) {
      search.set_theory_manager(&combining);
      t.capture_log(combining);
    }
    int32_t atom(const char* a) {
      int32_t v;
      search.make_proxy(test.term(a), v);
      return v;
    }
    void make_real_atoms() {
      for (const char* a : {"(h u)", "(h w)", "(h z)"}) atom(a);
      apart = atom("(<= (+ u 1.0) z)");
      uw = atom("(<= u w)");
      wu = atom("(<= w u)");
    }
    TheoryDispatchTest& test;
    brox::DpllSolver search;
    TheoryManager combining;
    int32_t apart = -1, uw = -1, wu = -1;
  };

  brox::Logger log;
  std::ostringstream text;
  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  TheoryManager mgr{&config.theory, &tm, &dpll};
  std::set<int32_t> dpll_told;
};

TEST_F(TheoryDispatchTest, OnlyTheoryAtomsReachTheSolvers) {
  struct Case {
    const char* atom;
    bool pure;
    bool euf;
  };
  for (const Case& c :
       {Case{"q", true, false}, Case{"(and q r)", true, false}, Case{"(= a b)", false, true},
        Case{"(p a)", false, true}, Case{"(<= x y)", false, false}}) {
    const int32_t v = var(c.atom);
    EXPECT_EQ(mgr.pure_boolean_flags()[v], c.pure) << c.atom;
    EXPECT_EQ(mgr.get_atom_solvers(v) & 1, c.euf ? 1u : 0u) << c.atom;
  }
  // A null atom (a variable of no term) is pure Boolean too.
  mgr.tell_atom(nullptr, 7);
  EXPECT_TRUE(mgr.pure_boolean_flags()[7]);
}

// With a solver switched off nothing decides its atoms: taken as free
// Booleans (or as uninterpreted terms by EUF) they were answered wrongly.
// Such an atom is refused, and only such an atom, also when the term of
// that theory lies below an arithmetic atom, where the linear solver would
// take it as an unknown of its own.
TEST_F(TheoryDispatchTest, AnAtomOfASwitchedOffTheoryIsRefused) {
  read(
      "(declare-fun u () (_ BitVec 4)) (declare-fun w () (_ BitVec 4))"
      "(declare-fun m () (Array Int Int)) (declare-fun n () (Array Int Int))"
      "(declare-fun f () Float32) (declare-fun g () Float32)"
      "(declare-fun h (Int) Int) (declare-fun k ((_ BitVec 4)) Int)");
  struct Case {
    void (*off)(brox::Configuration::Theory&);
    std::vector<const char*> refused;
    std::vector<const char*> accepted;
    const char* message;
  };
  const Case cases[] = {
      {[](auto& t) { t.la.enabled = false; },
       {"(<= x y)", "(= (+ x 1) y)"},
       {"(= a b)", "(p a)"},
       "arithmetic atom while the linear arithmetic solver is disabled"},
      {[](auto& t) { t.na.enabled = false; },
       {"(<= (* x y) 1)"},
       {"(<= (* 2 x) y)"},
       "non-linear atom while the non-linear arithmetic solver is disabled"},
      {[](auto& t) { t.bv.enabled = false; },
       {"(bvult u w)", "(= (bvadd u w) u)", "(<= (ubv_to_int u) x)"},
       {"(<= x y)", "(<= (k u) x)"},
       "bit-vector atom while the bit-vector solver is disabled"},
      {[](auto& t) { t.arr.enabled = false; },
       {"(= m n)", "(<= (select (store m x 3) y) 2)", "(= (+ (select m x) 1) y)"},
       {"(<= x y)"},
       "array atom while the array solver is disabled"},
      {[](auto& t) { t.fp.enabled = false; },
       {"(fp.lt f g)"},
       {"(<= x y)"},
       "floating-point atom while the floating-point solver is disabled"},
      {[](auto& t) { t.euf.enabled = false; },
       {"(= a b)", "(p a)", "(<= (h x) 0)", "(= (+ x (h y)) 1)", "(<= (k u) x)"},
       {"(<= x y)", "(= x y)", "(= u w)", "(= (div x 0) y)", "(<= (mod (+ x 1) 0) y)",
        "(<= (ubv_to_int u) x)"},
       "uninterpreted atom while the EUF solver is disabled"},
  };
  for (const Case& c : cases) {
    brox::Configuration cfg;
    c.off(cfg.theory);
    brox::DpllSolver search(&cfg.dpll, &tm);
    TheoryManager m(&cfg.theory, &tm, &search);
    auto tell = [&](const char* text) {
      const brox::Term_* atom = term(text);
      int32_t v;
      search.make_proxy(atom, v);
      m.tell_atom(atom, v);
      return v;
    };
    for (const char* a : c.accepted) {
      EXPECT_FALSE(m.pure_boolean_flags()[tell(a)]) << c.message << ": " << a;
    }
    for (const char* a : c.refused) {
      try {
        tell(a);
        ADD_FAILURE() << c.message << ": " << a << " was told";
      } catch (const brox::Exception& e) {
        EXPECT_STREQ(e.what(), c.message) << a;
      }
    }
  }
}

TEST_F(TheoryDispatchTest, PerVariableEntriesGrowAndShrink) {
  mgr.tell_atom(nullptr, 2);
  EXPECT_EQ(mgr.num_var_entries(), 3u);
  mgr.tell_atom(nullptr, 10);
  EXPECT_EQ(mgr.num_var_entries(), 11u);  // twice 3 is less than 11
  mgr.retract_atom(nullptr, 4);
  EXPECT_EQ(mgr.num_var_entries(), 4u);
}

TEST_F(TheoryDispatchTest, SkippedChecksCountForEveryEnabledSolverUntilATheoryAtom) {
  var("q");
  var("(and q r)");
  EXPECT_FALSE(mgr.has_theory_atoms());
  mgr.count_idle_check();
  mgr.check_complete();
  auto expect_calls = [&](uint64_t total, uint64_t complete) {
    const std::vector<TheoryManager::TSBasicStats> stats = mgr.get_solver_stats();
    for (size_t i = 0; i < stats.size(); ++i) {
      const bool on = mgr.is_enabled(i);
      EXPECT_EQ(stats[i].total_calls, on ? total : 0) << i;
      EXPECT_EQ(stats[i].complete_calls, on ? complete : 0) << i;
    }
  };
  expect_calls(2, 1);
  const int32_t v = var("(= a b)");
  EXPECT_TRUE(mgr.has_theory_atoms());
  mgr.check_complete();
  expect_calls(3, 2);
  // Retracting the atom does not make the theories idle again.
  mgr.retract_atom(term("(= a b)"), v);
  EXPECT_TRUE(mgr.has_theory_atoms());
}

TEST_F(TheoryDispatchTest, TheFirstConflictStaysUntilCancel) {
  const Lit ab = lit("(= a b)");
  const Lit bc = lit("(= b c)");
  const Lit ac = lit("(= a c)", true);
  assign(ab);
  assign(bc);
  assign(ac);
  mgr.check_approx();
  ASSERT_TRUE(mgr.conflict());
  std::vector<Lit> out;
  mgr.get_conflict(out);
  std::sort(out.begin(), out.end());
  std::vector<Lit> want = {ab, bc, ac};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(out, want);
  EXPECT_EQ(mgr.get_solver_stats()[0].conflicts, 1u);
  const uint64_t calls = mgr.get_solver_stats()[0].total_calls;
  mgr.check_complete();  // nobody is asked while the conflict stands
  EXPECT_EQ(mgr.get_solver_stats()[0].total_calls, calls);
  EXPECT_EQ(mgr.get_solver_stats()[0].complete_calls, 0u);
  dpll.cancel_until(0);
  mgr.cancel_until(0);
  EXPECT_FALSE(mgr.conflict());
  mgr.check_complete();
  EXPECT_FALSE(mgr.conflict());
  EXPECT_EQ(mgr.get_solver_stats()[0].complete_calls, 1u);
}

TEST_F(TheoryDispatchTest, ImpliedLiteralsAreHandedOutOnceWithTheirExplanations) {
  const Lit pb = lit("(p b)");
  const Lit not_pa = lit("(p a)", true);
  const Lit ab = lit("(= a b)");
  assign(not_pa);
  assign(ab);
  mgr.check_approx();
  ASSERT_FALSE(mgr.conflict());
  // The assigned literals come back from the solver and are skipped.
  EXPECT_EQ(mgr.get_next_implied(), pb ^ 1);
  EXPECT_EQ(mgr.get_next_implied(), brox::dpll::lit_Undef);
  EXPECT_EQ(mgr.get_solver_stats()[0].implications, 1u);
  std::vector<Lit> why{99};
  EXPECT_FALSE(mgr.get_explanation(pb ^ 1, false, why));
  EXPECT_EQ(why, std::vector<Lit>{99});
  ASSERT_TRUE(mgr.get_explanation(pb ^ 1, true, why));
  std::sort(why.begin(), why.end());
  std::vector<Lit> want = {not_pa, ab};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(why, want);
  EXPECT_EQ(mgr.get_solver_stats()[0].explanations, 1u);
  EXPECT_FALSE(mgr.has_lemmas());
  EXPECT_EQ(mgr.boolean_model_found(), -1);
}

TEST_F(TheoryDispatchTest, PureLiteralFilteringDropsUselessPolarities) {
  config.theory.pure_literal_filtering = true;
  TheoryManager filtering(&config.theory, &tm, &dpll);
  brox::PolarityChecker polarity(&tm);
  polarity.set_enabled(true);
  const brox::Term_* ab = term("(= a b)");
  polarity.add_literal(ab, false);  // occurs only positively
  filtering.set_polarity_checker(&polarity);
  capture_log(filtering);
  int32_t v;
  dpll.make_proxy(ab, v);
  filtering.tell_atom(ab, v);
  const int32_t bc = var("(= b c)");
  filtering.tell_atom(term("(= b c)"), bc);
  // At level 0 nothing is filtered.
  dpll.unchecked_enqueue(2 * v + 1, nullptr);
  filtering.do_assume(2 * v + 1, true);
  filtering.check_approx();
  EXPECT_TRUE(text.str().empty());
  dpll.cancel_until(0);
  filtering.cancel_until(0);
  dpll.new_decision_level();
  filtering.new_decision_level();
  dpll.unchecked_enqueue(2 * v + 1, nullptr);
  filtering.do_assume(2 * v + 1, true);
  EXPECT_NE(text.str().find("TMANAGER - filtering out (not "), std::string::npos) << text.str();
  // The filtered literal never reached EUF: b = c with a = b false is fine,
  // and a = b itself stays unknown to the solver's classes.
  filtering.check_approx();
  EXPECT_FALSE(filtering.conflict());
}

// Under ghost filtering only a ghost that a learnt clause implied is kept
// from the theories. Arithmetic then has u = w while EUF does not, so the
// model-based batch asks for the equality again: it is stale, and the
// generation asks to backtrack below its level. The batch marks it never a
// ghost; the equalities of the eager pairwise search stay ghosts.
TEST_F(TheoryDispatchTest, AGhostALearntClauseImpliedIsFilteredAndMakesItsEqualityStale) {
  read(
      "(declare-fun u () Real) (declare-fun w () Real) (declare-fun z () Real)"
      "(declare-fun h (Real) Bool)");
  struct Case {
    bool ghost_filtering;
    bool learnt_reason;
    int32_t backtrack;
  };
  for (const Case& c : {Case{true, true, 3}, Case{true, false, -1}, Case{false, true, -1}}) {
    SCOPED_TRACE(std::string(c.ghost_filtering ? "ghost filtering" : "no filtering") +
                 (c.learnt_reason ? ", learnt reason" : ", decision"));
    brox::Configuration cfg;
    cfg.dpll.ghost_filtering = c.ghost_filtering;
    cfg.theory.interface_eq_policy = 1;
    Combination joined(*this, cfg);
    brox::DpllSolver& search = joined.search;
    TheoryManager& combining = joined.combining;
    joined.make_real_atoms();
    const int32_t apart = joined.apart, uw = joined.uw, wu = joined.wu;
    const int32_t eq = joined.atom("(= u w)");
    auto assign = [&](Lit l, brox::dpll::Clause* why) {
      search.new_decision_level();
      search.unchecked_enqueue(l, why);
      combining.do_assume(l, true);
    };
    assign(2 * apart, nullptr);
    assign(2 * uw, nullptr);
    assign(2 * wu, nullptr);
    const Lit because[] = {2 * eq, 2 * uw + 1};
    brox::dpll::Clause* learnt = brox::dpll::Clause_new(false, 1, because, 2, true, false);
    assign(2 * eq, c.learnt_reason ? learnt : nullptr);  // level 4
    const bool filtered = text.str().find("filtering out (= u w)") != std::string::npos;
    EXPECT_EQ(filtered, c.backtrack >= 0) << text.str();
    combining.check_complete();
    EXPECT_FALSE(combining.conflict());
    bool made = false;
    EXPECT_EQ(combining.generate_interface_equalities(made), c.backtrack);
    if (c.backtrack >= 0) {
      const brox::dpll::GhostFilter* ghosts = search.get_ghost_filter();
      EXPECT_FALSE(ghosts->is_ghost(2 * eq, true));
      const int32_t pair = search.proxy_var(brox::make_interface_equality(&tm, con("u"), con("z")));
      EXPECT_GE(pair, 0) << text.str();
      if (pair >= 0) {
        EXPECT_FALSE(search.is_decision_var(pair));
        EXPECT_TRUE(ghosts->is_ghost(2 * pair, true));
      }
    }
    search.cancel_until(0);
    learnt->release();
  }
}

// Pure-literal filtering kept u = w, true but recorded only negatively, from
// EUF while arithmetic has u = w: the batch asks for the equality again, and
// it is stale, although the batch records both polarities for it; from then
// on the search's next value for it reaches the theories.
TEST_F(TheoryDispatchTest, AnEqualityPureLiteralFilteringKeptFromEufIsStale) {
  read(
      "(declare-fun u () Real) (declare-fun w () Real) (declare-fun z () Real)"
      "(declare-fun h (Real) Bool)");
  struct Case {
    bool filtering;
    brox::Polarity recorded;
    int32_t backtrack;
  };
  const Case cases[] = {
      {true, brox::POL_NEGATIVE, 3},
      {true, brox::POL_BOTH, -1},
      {false, brox::POL_NEGATIVE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filtering ? "filtering" : "no filtering") + ", polarity " +
                 std::to_string(c.recorded));
    brox::Configuration cfg;
    cfg.theory.pure_literal_filtering = c.filtering;
    cfg.theory.interface_eq_policy = 1;
    Combination joined(*this, cfg);
    brox::DpllSolver& search = joined.search;
    TheoryManager& combining = joined.combining;
    brox::PolarityChecker polarity(&tm);
    combining.set_polarity_checker(&polarity);
    joined.make_real_atoms();
    const int32_t apart = joined.apart, uw = joined.uw, wu = joined.wu;
    const brox::Term_* equal = term("(= u w)");
    const int32_t eq = joined.atom("(= u w)");
    polarity.add_literal(equal, true);
    if (c.recorded == brox::POL_BOTH) polarity.add_literal(equal, false);
    for (const Lit l : {2 * apart, 2 * uw, 2 * wu, 2 * eq}) {  // eq at level 4
      search.new_decision_level();
      search.unchecked_enqueue(l, nullptr);
      combining.do_assume(l, true);
    }
    const bool filtered = text.str().find("filtering out (= u w)") != std::string::npos;
    EXPECT_EQ(filtered, c.backtrack >= 0) << text.str();
    combining.check_complete();
    EXPECT_FALSE(combining.conflict());
    bool made = false;
    EXPECT_EQ(combining.generate_interface_equalities(made), c.backtrack);
    // Without filtering EUF has u = w and the batch does not ask for it.
    EXPECT_EQ(polarity(equal), filtered ? brox::POL_BOTH : c.recorded);
    search.cancel_until(0);
  }
}

// Arithmetic gives u, w, z and v one value while EUF keeps them apart. With
// interpolation the batch first takes only the pairs within one group, and
// the pairs across the groups only once those are all atoms already.
TEST_F(TheoryDispatchTest, WithInterpolationTheBatchKeepsToOneGroupFirst) {
  read(
      "(declare-fun u () Real) (declare-fun w () Real) (declare-fun z () Real)"
      "(declare-fun v () Real) (declare-fun h (Real) Bool)");
  const char* inside[] = {"(u w)", "(z v)"};
  const char* all[] = {"(u w)", "(u z)", "(u v)", "(w z)", "(w v)", "(z v)"};
  struct Case {
    bool interpolating;
    std::vector<std::string> first;
    std::vector<std::string> second;
  };
  const Case cases[] = {
      {false, {std::begin(all), std::end(all)}, {}},
      {true, {std::begin(inside), std::end(inside)}, {"(u z)", "(u v)", "(w z)", "(w v)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interpolating ? "interpolating" : "plain");
    brox::Configuration cfg;
    cfg.theory.interface_eq_policy = 2;
    brox::DpllSolver search(&cfg.dpll, &tm);
    TheoryManager combining(&cfg.theory, &tm, &search);
    search.set_theory_manager(&combining);
    brox::itp::AtomClassifier groups;
    groups.dpll = &search;
    if (c.interpolating) {
      groups.new_group_index();
      groups.new_group_index();
      combining.set_classifier(&groups);
    }
    auto atom = [&](const char* a, int32_t group) {
      int32_t v;
      search.make_proxy(term(a), v);
      if (c.interpolating) groups.add_atom(v, group);
      return v;
    };
    for (const char* a : {"(h u)", "(h w)"}) atom(a, 0);
    for (const char* a : {"(h z)", "(h v)"}) atom(a, 1);
    std::vector<int32_t> bounds;
    for (const char* a : {"(<= u 1.0)", "(<= 1.0 u)", "(<= w 1.0)", "(<= 1.0 w)"}) {
      bounds.push_back(atom(a, 0));
    }
    for (const char* a : {"(<= z 1.0)", "(<= 1.0 z)", "(<= v 1.0)", "(<= 1.0 v)"}) {
      bounds.push_back(atom(a, 1));
    }
    for (const int32_t b : bounds) {
      search.new_decision_level();
      search.unchecked_enqueue(2 * b, nullptr);
      combining.do_assume(2 * b, true);
    }
    combining.check_complete();
    ASSERT_FALSE(combining.conflict());
    // The pairs whose equality became an atom since the last look.
    std::set<std::string> seen;
    auto newly_made = [&] {
      std::vector<std::string> fresh;
      for (const std::string p : all) {
        const brox::Term_* e = brox::make_interface_equality(&tm, con(p.substr(1, 1).c_str()),
                                                             con(p.substr(3, 1).c_str()));
        if (search.proxy_var(e) >= 0 && seen.insert(p).second) fresh.push_back(p);
      }
      return fresh;
    };
    bool made = false;
    EXPECT_EQ(combining.generate_interface_equalities(made), -1);
    EXPECT_TRUE(made);
    EXPECT_EQ(newly_made(), c.first);
    EXPECT_EQ(combining.generate_interface_equalities(made), -1);
    EXPECT_EQ(made, !c.second.empty());
    EXPECT_EQ(newly_made(), c.second);
    search.cancel_until(0);
  }
}

}  // namespace
