// The implicit predicate abstraction of the SMT IC3 engine: the abstractor,
// the refinement by interpolation and its minimiser, IC3 over predicates
// and k-induction over the abstraction, on small integer and real systems
// whose answers are known by construction. Every proof and trace is
// checked by the witness checker on the concrete model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ic3smt/abstraction/IC3SmtAbs.h"
#include "ic3smt/abstraction/PredRefMinimizer.h"
#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/abstraction/SmtItpAbsRefiner.h"
#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/KInductionProver.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

class Abstraction : public ::testing::Test {
 protected:
  Abstraction() : solver(config, false), tm(solver.get_term_manager()) {
    x = var("x", tm->int_type);
    xn = var("x'", tm->int_type);
    y = var("y", tm->int_type);
    yn = var("y'", tm->int_type);
    b = var("b", tm->bool_type);
    bn = var("b'", tm->bool_type);
    r = var("r", tm->rat_type);
    rn = var("r'", tm->rat_type);
    in = var("in", tm->int_type);
    up = var("up", tm->bool_type);
  }

  const Term_* var(const std::string& name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  const Term_* num(int n) { return tm->make_number(n); }
  const Term_* plus(const Term_* a, int n) { return tm->make_plus(a, num(n)); }
  const Term_* eq(const Term_* a, const Term_* c) { return tm->make_equal(a, c); }
  const Term_* eq(const Term_* a, int n) { return eq(a, num(n)); }
  const Term_* leq(const Term_* a, int n) { return tm->make_leq(a, num(n)); }
  const Term_* lt(const Term_* a, int n) { return tm->make_not(tm->make_leq(num(n), a)); }
  const Term_* land(const Term_* a, const Term_* c) { return tm->make_and(a, c); }

  // A fresh model over the state variables each call; the options follow
  // its features.
  void load(const TermList& vars, const Term_* init, const Term_* trans, const Term_* prop,
            Property::kind kind = Property::INVARIANT) {
    TransitionSystem ts(tm);
    for (const Term_* v : vars) ts.add_state_var(v, next_of(v));
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(prop, kind);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    om = std::make_unique<OptionsManager>();
    om->update_options(mm->get_features());
  }
  const Term_* next_of(const Term_* v) {
    if (const auto it = other_next.find(v); it != other_next.end()) return it->second;
    if (v == x) return xn;
    if (v == y) return yn;
    if (v == b) return bn;
    return rn;
  }
  // x' = x + 2 from 0: x is even, never 1.
  void stepper() { load({x}, eq(x, 0), eq(xn, plus(x, 2)), tm->make_not(eq(x, 1))); }

  // The prover's answer, its witness checked on the concrete model.
  lbool checked(Prover& p) {
    const lbool v = p.prove(0);
    WitnessChecker wc(mm.get(), IC3SolverFactory::get(om.get()));
    if (v == l_True) {
      CubeList inv;
      EXPECT_TRUE(p.get_final_invariant(inv));
      EXPECT_TRUE(wc.check_safe(0, inv)) << "invariant";
    } else if (v == l_False) {
      CubeList trace;
      EXPECT_EQ(p.get_counterexample_trace(trace), -1);
      EXPECT_TRUE(wc.check_unsafe(0, trace)) << "trace";
    }
    return v;
  }

  void klive_cases(bool counter, size_t& added);

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  std::unique_ptr<ModelManager> mm;
  std::unique_ptr<OptionsManager> om;
  Logger logger;
  const Term_ *x, *xn, *y, *yn, *b, *bn, *r, *rn, *in, *up;
  // The next-state variables of the variables a test makes.
  std::map<const Term_*, const Term_*> other_next;
};

// The constants a term mentions.
TermList constants_of(TermManager* tm, const Term_* t) {
  TermList out, stack{t};
  hsh::HashSet<const Term_*> seen;
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_arity() == 0 && tm->is_constant(u->get_symbol())) out.push_back(u);
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return out;
}

// The call fails with the engine's error of that code and message.
template <class F>
void expect_error(F call, int code, const char* message) {
  try {
    call();
    ADD_FAILURE() << "no error: " << message;
  } catch (const Prover::error& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_STREQ(e.what(), message);
  }
}

bool mentions(const TermList& l, const Term_* t) {
  return std::find(l.begin(), l.end(), t) != l.end();
}

TEST_F(Abstraction, AbstractorReplacesNextStateVariablesOnly) {
  for (bool bool_vars : {true, false}) {
    const Term_* trans = land(eq(xn, tm->make_plus(x, in)), tm->make_iff(bn, tm->make_not(b)));
    load({x, b}, land(eq(x, 0), b), trans, leq(x, 5));
    SmtAbstractor a(mm.get(), bool_vars);
    EXPECT_FALSE(a.is_abstract_var(x)) << bool_vars;
    EXPECT_EQ(a.abstract(mm->init()), mm->init()) << bool_vars;
    const TermList vars = constants_of(tm, a.abstract(mm->trans()));
    const Term_* ax = a.get_abstract_var(xn);
    EXPECT_EQ(std::string(ax->get_symbol()->get_name()), ".anextx");
    EXPECT_EQ(ax->get_type(), tm->int_type);
    EXPECT_TRUE(a.is_abstract_var(ax));
    EXPECT_FALSE(a.is_abstract_var(xn));
    EXPECT_EQ(a.abstract(xn), ax) << "one variable for every request";
    EXPECT_TRUE(mentions(vars, ax) && mentions(vars, x) && mentions(vars, in) && mentions(vars, b));
    EXPECT_FALSE(mentions(vars, xn)) << bool_vars;
    EXPECT_EQ(mentions(vars, bn), !bool_vars);
    EXPECT_EQ(mentions(vars, var(".anextb", tm->bool_type)), bool_vars);
  }
}

TEST_F(Abstraction, AbstractorRefusesANameTakenByTheModel) {
  const Term_* taken = var(".anextx", tm->int_type);
  load({x}, eq(x, 0), eq(xn, tm->make_plus(x, taken)), leq(x, 5));
  SmtAbstractor a(mm.get(), true);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      a.abstract(mm->trans());
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "aux var clashing with model var");
    }
  }
}

TEST_F(Abstraction, InitialPredicatesAreTheAtomsOfPropertyAndInitialStates) {
  for (bool bool_vars : {true, false}) {
    const Term_* a = leq(x, 3);
    load({x, b}, land(eq(x, 0), a), eq(xn, plus(x, 1)), tm->make_or(a, b));
    SmtAbstractor abstractor(mm.get(), true);
    SmtAbsRefiner refiner(&abstractor, om.get());
    refiner.abstract_bool_vars = bool_vars;
    refiner.initialize(mm->properties()[0].formula);
    const TermList preds = refiner.get_initial_predicates();
    // x <= 3 once, x = 0, and b only when Boolean variables count.
    EXPECT_EQ(preds.size(), bool_vars ? 3u : 2u);
    EXPECT_TRUE(mentions(preds, a));
    EXPECT_EQ(mentions(preds, b), bool_vars);
    for (size_t i = 1; i < preds.size(); ++i) EXPECT_LT(preds[i - 1]->get_id(), preds[i]->get_id());
    EXPECT_EQ(refiner.get_all_predicates(), preds);
    EXPECT_EQ(&refiner.get_initial_predicates(), &refiner.get_new_predicates()) << "computed once";
    CubeList none;
    EXPECT_EQ(refiner.get_counterexample_trace(none), -2);
    expect_error([&] { refiner.refine({{}}); }, -5, "refinement failure: ");
    refiner.set_predicates({});
    EXPECT_EQ(refiner.get_predicate_eqs(), tm->true_term);
  }
  load({x, b}, eq(x, 0), eq(xn, x), leq(x, 3));
  const Term_* a = tm->make_not(tm->make_leq(x, y));
  EXPECT_EQ(SmtAbsRefiner::count_atoms(mm.get(), land(a, tm->make_or(a, b))), 2u);
}

// The trace x = 0, then x = 3 of the stepper is spurious (x' = x + 2), and
// the initial predicate x = 1 does not rule it out.
TEST_F(Abstraction, InterpolationRefinementBlocksASpuriousTraceInEveryMode) {
  for (int mode : {0, 1, 2}) {
    for (bool consider_trace : {true, false}) {
      stepper();
      om->ic3abs.refinement_mode = mode;
      om->ic3abs.refine_consider_trace = consider_trace;
      SmtAbstractor a(mm.get(), true);
      SmtItpAbsRefiner refiner(&a, om.get());
      refiner.initialize(mm->properties()[0].formula);
      refiner.get_initial_predicates();
      const CubeList trace{{TheoryLit(eq(x, 0))}, {TheoryLit(eq(x, 3))}};
      // Abstractly feasible with the initial predicates, blocked with the
      // new ones: the unrolling of the abstraction along the trace.
      auto feasible = [&] {
        std::unique_ptr<IC3SatSolver> s(
            IC3SolverFactory::get(om.get())->new_satsolver(mm.get(), om.get(), false, false));
        Unroller u(mm.get());
        for (int k = 0; k < 2; ++k) {
          for (TheoryLit l : trace[k]) s->add_formula(u.at_time(lit_term(tm, l), k), {});
        }
        s->add_formula(u.at_time(a.abstract(mm->trans()), 0), {});
        s->add_formula(u.at_time(refiner.get_predicate_eqs(), 0), {});
        return s->solve({});
      };
      EXPECT_TRUE(feasible()) << mode << consider_trace;
      const size_t before = refiner.get_all_predicates().size();
      ASSERT_TRUE(refiner.refine(trace)) << mode << consider_trace;
      EXPECT_FALSE(refiner.get_new_predicates().empty());
      EXPECT_EQ(refiner.get_all_predicates().size(), before + refiner.get_new_predicates().size());
      EXPECT_FALSE(feasible()) << mode << consider_trace;
      CubeList none;
      EXPECT_EQ(refiner.get_counterexample_trace(none), -2);
    }
  }
}

TEST_F(Abstraction, DiagnosticsSeeTheAbstractPathAndRecordTheQueries) {
  stepper();
  SmtAbstractor a(mm.get(), true);
  SmtItpAbsRefiner refiner(&a, om.get());
  refiner.initialize(mm->properties()[0].formula);
  refiner.get_initial_predicates();
  const CubeList spurious{{TheoryLit(eq(x, 0))}, {TheoryLit(eq(x, 3))}};
  EXPECT_TRUE(refiner.debug_check_abstraction(spurious));
  EXPECT_FALSE(refiner.debug_check_abstraction({{TheoryLit(eq(x, 5))}, {TheoryLit(eq(x, 7))}}));
  const std::string path = ::testing::TempDir() + "abs-interpolation.smt2";
  std::remove(path.c_str());
  refiner.debug_dump_interpolation(spurious, path);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("(check-sat)"), std::string::npos) << text;
  std::remove(path.c_str());
  ASSERT_TRUE(refiner.refine(spurious));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(refiner.debug_check_abstraction(spurious));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(".pred."), std::string::npos);
}

TEST_F(Abstraction, RealTracesAndRefinementFailures) {
  stepper();
  SmtAbstractor a(mm.get(), true);
  SmtItpAbsRefiner refiner(&a, om.get());
  refiner.initialize(mm->properties()[0].formula);
  refiner.get_initial_predicates();
  // Consistent with the initial states, and x = 2 reached: real, one
  // literal per state variable at each step.
  const CubeList real{{TheoryLit(leq(x, 0))}, {TheoryLit(eq(x, 2))}};
  EXPECT_FALSE(refiner.refine(real));
  CubeList cex;
  ASSERT_EQ(refiner.get_counterexample_trace(cex), -1);
  ASSERT_EQ(cex.size(), 2u);
  EXPECT_EQ(cex[0], Cube{literal_of(tm, eq(x, 0))});
  EXPECT_EQ(cex[1], Cube{literal_of(tm, eq(x, 2))});
  EXPECT_FALSE(refiner.refine({{TheoryLit(eq(x, 0))}}));
  EXPECT_TRUE(refiner.debug_check_concrete_bug(real));
  EXPECT_FALSE(refiner.debug_check_concrete_bug({{TheoryLit(eq(x, 0))}, {TheoryLit(eq(x, 1))}}));
  struct Case {
    CubeList trace;
    bool minimize;
    const char* message;
  };
  const CubeList spurious{{TheoryLit(eq(x, 0))}, {TheoryLit(eq(x, 3))}};
  ASSERT_TRUE(refiner.refine(spurious));
  // The trace again: every atom of the interpolants is known by now.
  const Case cases[] = {
      {spurious, true, "refinement failure (no new predicate found)"},
      {spurious, false, "refinement failure (no new predicate found)"},
      // A first state outside the initial states: nothing to interpolate,
      // and the known predicates do not rule the state out.
      {{{TheoryLit(eq(x, 5))}}, true, "refinement failure (predicates do not block the cex)"},
      {{{TheoryLit(eq(x, 5))}}, false, "refinement failure (no new predicate found)"},
  };
  for (const Case& c : cases) {
    om->ic3abs.refine_minimize_preds = c.minimize;
    const size_t before = refiner.get_all_predicates().size();
    expect_error([&] { refiner.refine(c.trace); }, -5, c.message);
    EXPECT_EQ(refiner.get_all_predicates().size(), before) << "a failure adds nothing";
  }
}

// The check of the whole path in the main solver only finds real paths
// sooner: when that solver throws or gives up, interpolation still tells
// the real path from the spurious one. The stepper carries a word that
// never decreases; with proofs asked of it the main solver's eager words
// refuse the word's atom.
TEST_F(Abstraction, RefinementDecidesWhenTheMainSolverFails) {
  struct Case {
    const char* how;
    std::function<void(Configuration&)> spoil;
  };
  const Case cases[] = {
      {"throws", [](Configuration& c) { c.proof_generation = true; }},
      {"gives up", [](Configuration& c) { c.solver_enabled = false; }},
  };
  const Term_* w = var("w", tm->get_bv_type(4));
  const Term_* wn = var("w'", tm->get_bv_type(4));
  for (const Case& c : cases) {
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.add_state_var(w, wn);
    ts.set_init(eq(x, 0));
    ts.set_trans(land(eq(xn, plus(x, 2)), tm->make_bv_ule(w, wn)));
    ts.add_property(tm->make_not(eq(x, 1)), Property::INVARIANT);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    om = std::make_unique<OptionsManager>();
    om->update_options(mm->get_features());
    SmtAbstractor a(mm.get(), true);
    SmtItpAbsRefiner refiner(&a, om.get());
    refiner.initialize(mm->properties()[0].formula);
    refiner.get_initial_predicates();
    // The interpolating solver was configured with the refiner.
    c.spoil(*om->configurations[OptionsManager::SOLVER]);
    EXPECT_FALSE(refiner.refine({{TheoryLit(leq(x, 0))}, {TheoryLit(eq(x, 2))}})) << c.how;
    CubeList cex;
    ASSERT_EQ(refiner.get_counterexample_trace(cex), -1) << c.how;
    ASSERT_EQ(cex.size(), 2u) << c.how;
    EXPECT_NE(std::find(cex[1].begin(), cex[1].end(), literal_of(tm, eq(x, 2))), cex[1].end())
        << c.how;
    EXPECT_TRUE(refiner.refine({{TheoryLit(eq(x, 0))}, {TheoryLit(eq(x, 3))}})) << c.how;
    EXPECT_FALSE(refiner.get_new_predicates().empty()) << c.how;
  }
}

TEST_F(Abstraction, MinimiserKeepsTheCandidatesTheTraceNeeds) {
  stepper();
  SmtAbstractor a(mm.get(), true);
  Unroller u(mm.get());
  PredRefMinimizer minimize(mm.get(), om.get(), &a, &u);
  const CubeList spurious{{TheoryLit(eq(x, 0))}, {TheoryLit(eq(x, 1))}};
  const Term_* needed = eq(x, 1);
  const Term_* loose = leq(x, 100);
  const Term_* looser = tm->make_not(leq(x, -5));
  struct Case {
    int maxiter;
    TermSet known;
    TermList candidates;
    CubeList trace;
    bool result;
    TermList left;
  };
  TermSet with_needed;
  with_needed.insert(needed);
  const Case cases[] = {
      {1, {}, {loose, needed, looser}, spurious, true, {needed}},
      // The known predicates rule the trace out already: all remain.
      {1, with_needed, {loose, looser}, spurious, true, {loose, looser}},
      {1, {}, {}, spurious, false, {}},
      {1, with_needed, {}, spurious, true, {}},
      {1, {}, {loose, looser}, spurious, false, {loose, looser}},
      // No check at all.
      {0, {}, {loose, looser}, spurious, true, {loose, looser}},
      // One step: only its cube, not the initial states.
      {1, {}, {}, {{TheoryLit(eq(x, 1))}}, false, {}},
      {-1, {}, {loose, needed}, spurious, true, {needed}},
  };
  for (const Case& c : cases) {
    om->ic3abs.refine_minimize_preds_maxiter = c.maxiter;
    om->ic3abs.refine_minimize_preds_maxfail = c.maxiter < 0 ? -1 : 1;
    TermList cands = c.candidates;
    EXPECT_EQ(minimize(spurious == c.trace ? spurious : c.trace, mm->trans(), c.known, cands),
              c.result)
        << c.maxiter << " " << c.candidates.size();
    EXPECT_EQ(cands, c.left) << c.maxiter << " " << c.candidates.size();
  }
}

// Integer and real systems whose verdicts hold by construction.
struct Verdict {
  const char* name;
  int verdict;  // 0 holds, 1 violated
};
struct SystemCase {
  Verdict v;
  TermList vars;
  const Term_* init;
  const Term_* trans;
  const Term_* prop;
};

TEST_F(Abstraction, IC3OverPredicatesDecidesLikeConcreteIC3) {
  const Term_* cycle = tm->make_term_ite(lt(x, 6), plus(x, 1), num(0));
  const Term_* half = tm->make_divide(num(1), num(2));
  const Term_* rcycle = tm->make_term_ite(tm->make_not(tm->make_leq(tm->make_number(2), r)),
                                          tm->make_plus(r, half), tm->make_number(0));
  const Term_* five_halves = tm->make_divide(num(5), num(2));
  const Term_* follow = land(eq(xn, tm->make_term_ite(up, plus(x, 1), x)),
                             eq(yn, tm->make_term_ite(up, plus(y, 1), y)));
  const Term_* drift = land(eq(xn, tm->make_term_ite(up, plus(x, 1), x)), eq(yn, plus(y, 1)));
  const SystemCase cases[] = {
      {{"cycle to 6", 0}, {x}, eq(x, 0), eq(xn, cycle), leq(x, 6)},
      {{"cycle past 5", 1}, {x}, eq(x, 0), eq(xn, cycle), leq(x, 5)},
      {{"even never 7", 0}, {x}, eq(x, 0), eq(xn, plus(x, 2)), tm->make_not(eq(x, 7))},
      {{"even reaches 8", 1}, {x}, eq(x, 0), eq(xn, plus(x, 2)), tm->make_not(eq(x, 8))},
      {{"y follows x", 0}, {x, y}, land(eq(x, 0), eq(y, 0)), follow, eq(x, y)},
      {{"y drifts", 1}, {x, y}, land(eq(x, 0), eq(y, 0)), drift, eq(x, y)},
      {{"halves to 5/2", 0},
       {r},
       eq(r, tm->make_number(0)),
       eq(rn, rcycle),
       tm->make_leq(r, five_halves)},
      {{"halves reach 2", 1},
       {r},
       eq(r, tm->make_number(0)),
       eq(rn, rcycle),
       tm->make_not(tm->make_leq(tm->make_number(2), r))},
      {{"initial violation", 1}, {x}, tm->make_not(leq(x, -1)), eq(xn, x), tm->make_not(eq(x, 3))},
  };
  for (const SystemCase& c : cases) {
    load(c.vars, c.init, c.trans, c.prop);
    IC3SmtAbs abs(&logger, mm.get(), om.get());
    const lbool expected = c.v.verdict == 0 ? l_True : l_False;
    EXPECT_EQ(checked(abs), expected) << c.v.name;
    const StatList stats = abs.get_stats();
    load(c.vars, c.init, c.trans, c.prop);
    IC3Smt concrete(&logger, mm.get(), om.get());
    EXPECT_EQ(checked(concrete), expected) << c.v.name;
    // The core's figures, then the abstraction's three.
    ASSERT_GE(stats.size(), 3u);
    const size_t n = stats.size();
    EXPECT_EQ(stats[n - 4].first, "prove_time") << c.v.name;
    EXPECT_EQ(stats[n - 3].first, "num_predicates");
    EXPECT_EQ(stats[n - 2].first, "num_refinements");
    EXPECT_EQ(stats[n - 1].first, "refinement_time");
  }
}

// Steps on which time r passes hold the words u and w, as a hybrid model
// holds its inputs; the engine tells its solver that a predicate over held
// words keeps its value there. A lemma with the guard read the wrong way,
// or for a predicate with a word that moves, would hide the violations.
TEST_F(Abstraction, PredicatesOverHeldWordsKeepTheirValueWhileTimePasses) {
  const DataType* word = tm->get_bv_type(8);
  const Term_* u = var("u", word);
  const Term_* un = var("u'", word);
  const Term_* w = var("w", word);
  const Term_* wn = var("w'", word);
  auto bv = [&](int n) { return tm->make_bv_number(n, 8); };
  auto inc = [&](const Term_* a) { return tm->make_bv_add(a, bv(1)); };
  const Term_* jump = tm->make_leq(rn, r);
  const Term_* held = tm->make_or(jump, land(eq(un, u), eq(wn, w)));
  const Term_* sum = tm->make_bv_add(u, w);
  const Term_* start = land(land(eq(u, bv(0)), eq(w, bv(0))), eq(r, tm->make_number(0)));
  const Term_* capped = tm->make_term_ite(tm->make_bv_ult(u, bv(1)), inc(u), u);
  const SystemCase cases[] = {
      // Jumps count u up: u + w reaches 2 after two of them.
      {{"jumps count", 1},
       {u, w, r},
       start,
       land(held, tm->make_or(tm->make_not(jump), land(eq(un, inc(u)), eq(wn, w)))),
       tm->make_bv_ult(sum, bv(2))},
      // Time always passes and holds u only; w counts on every step.
      {{"one word moves", 1},
       {u, w, r},
       start,
       land(land(tm->make_or(jump, eq(un, u)), tm->make_not(jump)), eq(wn, inc(w))),
       tm->make_bv_ult(sum, bv(2))},
      // Jumps count u up to 1 only.
      {{"jumps capped", 0},
       {u, w, r},
       start,
       land(held, tm->make_or(tm->make_not(jump), land(eq(un, capped), eq(wn, w)))),
       tm->make_bv_ule(sum, bv(1))},
  };
  other_next = {{u, un}, {w, wn}};
  for (const SystemCase& c : cases) {
    load(c.vars, c.init, c.trans, c.prop);
    IC3SmtAbs abs(&logger, mm.get(), om.get());
    EXPECT_EQ(checked(abs), c.v.verdict == 0 ? l_True : l_False) << c.v.name;
  }
}

TEST_F(Abstraction, LearntPredicatesSeedTheNextRun) {
  stepper();
  IC3SmtAbs first(&logger, mm.get(), om.get());
  ASSERT_EQ(checked(first), l_True);
  std::unique_ptr<Prover::LearntInfo> info(first.get_learnt_info());
  auto* abs = dynamic_cast<IC3SmtAbsLearntInfo*>(info.get());
  ASSERT_NE(abs, nullptr);
  EXPECT_FALSE(abs->predicates.empty());
  EXPECT_FALSE(abs->clauses.empty());
  IC3SmtAbs second(&logger, mm.get(), om.get());
  second.set_learnt_info(info.get());
  ASSERT_EQ(checked(second), l_True);
  EXPECT_EQ(checked(first), l_True) << "a second run of the same prover";
  StatList stats = second.get_stats();
  EXPECT_EQ(stats.back().first, "refinement_time");
  EXPECT_EQ(stats[stats.size() - 2].second, "0") << "nothing left to refine";
}

TEST_F(Abstraction, InitialModelChangesFollowTheAtomCounts) {
  // Four atoms in the initial states, two in the property.
  const Term_* init = land(land(eq(x, 0), eq(y, 0)), land(leq(x, 9), leq(y, 9)));
  const Term_* prop = land(leq(x, 20), leq(y, 20));
  struct Case {
    int max_init_preds;
    bool simple, reset;
    const char* log;
  };
  const Case cases[] = {
      {0, false, false, ""},
      {5, false, false, "converting the property to a single Bool var\n"},
      {3, false, false, "converting the property to a single Bool var\nadding initial reset\n"},
      {-1, false, true, "adding initial reset\n"},
      {0, true, false, "converting the property to a single Bool var\n"},
  };
  for (const Case& c : cases) {
    load({x, y}, init, land(eq(xn, x), eq(yn, y)), prop);
    om->ic3abs.max_init_preds = c.max_init_preds;
    om->ic3abs.make_simple_property = c.simple;
    om->ic3abs.add_initial_reset = c.reset;
    std::ostringstream out;
    Logger log;
    log.out = &out;
    log.verbosity = 4;
    log.enable_section("IC3");
    IC3SmtAbs abs(&log, mm.get(), om.get());
    EXPECT_EQ(abs.prove(0), l_True) << c.max_init_preds;
    std::string changes;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("converting", 0) == 0 || line.rfind("adding initial", 0) == 0) {
        changes += line + "\n";
      }
    }
    EXPECT_EQ(changes, c.log) << c.max_init_preds;
  }
}

// Counting the violations on the model's counter or by a flag per K
// ("live.klive_use_counter") gives the same answers and bounds.
TEST_F(Abstraction, KLivenessOverPredicates) {
  // The flags are state variables of their own: one for each of the three
  // steps up to the bound.
  size_t flags = 0, counter = 0;
  klive_cases(false, flags);
  klive_cases(true, counter);
  EXPECT_EQ(flags, counter + 3);
}

// The state variables that the run to the bound added to the model.
void Abstraction::klive_cases(bool counter, size_t& added) {
  SCOPED_TRACE(counter ? "counter" : "flags");
  // x' = ite(x <= 0, 0, x - 1) from 3: x = 0 for good; x' = 1 - x toggles.
  const Term_* down = tm->make_term_ite(leq(x, 0), num(0), plus(x, -1));
  const Term_* toggle = tm->make_plus(num(1), tm->make_times(num(-1), x));
  load({x}, eq(x, 3), eq(xn, down), eq(x, 0), Property::LIVENESS);
  om->live.klive_use_counter = counter;
  IC3SmtAbs holds(&logger, mm.get(), om.get());
  EXPECT_EQ(holds.prove(0), l_True);
  const StatList stats = holds.get_stats();
  ASSERT_GE(stats.size(), 3u);
  const size_t n = stats.size();
  EXPECT_EQ(stats[n - 3].first, "num_liveness_refinements");
  EXPECT_EQ(stats[n - 2].first, "liveness_refinement_time");
  EXPECT_EQ(stats[n - 1].first, "liveness_klive_reached_k");
  EXPECT_EQ(stats[n - 4].first, "refinement_time");

  load({x}, eq(x, 0), eq(xn, toggle), eq(x, 1), Property::LIVENESS);
  om->live.klive_use_counter = counter;
  om->live.klive_max_k = 3;
  IC3SmtAbs bounded(&logger, mm.get(), om.get());
  const size_t vars = mm->statevars().size();
  expect_error([&] { bounded.prove(0); }, -4, "exceeded maximum K for K-liveness: ");
  added = mm->statevars().size() - vars;
  const StatList at_bound = bounded.get_stats();
  EXPECT_EQ(at_bound.back().second, "3");

  // Without liveness support the first abstract lasso ends the run.
  load({x}, eq(x, 0), eq(xn, toggle), eq(x, 1), Property::LIVENESS);
  om->live.klive_use_counter = counter;
  om->live.mode = 0;
  IC3SmtAbs unsupported(&logger, mm.get(), om.get());
  expect_error([&] { unsupported.prove(0); }, -5, "live refinement failure");

  load({x}, eq(x, 0), eq(xn, toggle), eq(x, 1), Property::LIVENESS);
  om->live.klive_use_counter = counter;
  om->live.klive_use_bmc = true;
  IC3SmtAbs lasso(&logger, mm.get(), om.get());
  EXPECT_EQ(lasso.prove(0), l_False);
  CubeList trace;
  const int loop = lasso.get_counterexample_trace(trace);
  ASSERT_GE(loop, 0);
  // Checked on the system as loaded, without the counter or the flags.
  TermList diverging;
  lasso.get_counterexample_diverging_vars(diverging);
  int32_t back = loop;
  mm->set_witness(0, Property::VIOLATED, trace, back);
  EXPECT_TRUE(WitnessChecker(mm.get(), IC3SolverFactory::get(om.get()), true).check(0, diverging));
}

// x from 0 and y from 1 count up to a cap and stay there, so x != y fails
// for good once x reaches it: the shortest real lasso has cap + 3 states.
// The first predicates (x = 0, y = 1, x = y) let abstract paths skip
// counts, and each refinement refutes one of them. Stepped at the refuted
// paths too ("live.klive_bmc_on_refuted"), as deep as the frames, the lasso
// search may end the run at a refinement once the frames reach the lasso's
// depth, rather than only once a path survives the refiner; the lasso is
// the same.
TEST_F(Abstraction, LassoSearchKeepsPaceWithRefutedAbstractPaths) {
  const struct {
    int cap;
    bool on_refuted;
    const char* refinements;
  } cases[] = {{3, false, "2"}, {4, false, "3"}, {5, false, "5"},
               {3, true, "2"},  {4, true, "3"},  {5, true, "4"}};
  for (const auto& c : cases) {
    const std::string where = std::to_string(c.cap) + (c.on_refuted ? " on refuted" : "");
    const auto count = [&](const Term_* v) {
      return tm->make_term_ite(leq(v, c.cap - 1), plus(v, 1), num(c.cap));
    };
    load({x, y}, land(eq(x, 0), eq(y, 1)), land(eq(xn, count(x)), eq(yn, count(y))),
         tm->make_not(eq(x, y)), Property::LIVENESS);
    om->live.klive_use_bmc = true;
    om->live.klive_bmc_on_refuted = c.on_refuted;
    IC3SmtAbs p(&logger, mm.get(), om.get());
    ASSERT_EQ(p.prove(0), l_False) << where;
    const StatList stats = p.get_stats();
    const auto refinements = std::find_if(
        stats.begin(), stats.end(), [](const auto& s) { return s.first == "num_refinements"; });
    ASSERT_NE(refinements, stats.end());
    EXPECT_EQ(refinements->second, c.refinements) << where;
    CubeList trace;
    int32_t loop = p.get_counterexample_trace(trace);
    ASSERT_GE(loop, 0) << where;
    EXPECT_EQ(trace.size(), static_cast<size_t>(c.cap) + 3) << where;
    TermList diverging;
    p.get_counterexample_diverging_vars(diverging);
    mm->set_witness(0, Property::VIOLATED, trace, loop);
    EXPECT_TRUE(WitnessChecker(mm.get(), IC3SolverFactory::get(om.get()), true).check(0, diverging))
        << where;
  }
}

// k-zeno over a real time r (the bound 1): only paths along which time
// diverges count. Time itself may differ at the two ends of a lasso, so
// guards read a clock c that follows it. The verdicts follow from the
// transition relations; each case runs on the concrete engine and on
// implicit abstraction, with the bound fixed and growing.
TEST_F(Abstraction, KZenoCountsOnlyPathsAlongWhichTimeDiverges) {
  const Term_* c = var("c", tm->rat_type);
  const Term_* cn = var("c'", tm->rat_type);
  const Term_* elapse = tm->make_plus(rn, tm->make_times(num(-1), r));
  const Term_* ticks = land(tm->make_leq(r, rn), eq(cn, tm->make_plus(c, elapse)));
  const Term_* late = tm->make_not(tm->make_leq(cn, num(5)));
  struct Case {
    const char* name;
    const Term_* trans;
    lbool kzeno;  // with the time variable
    lbool klive;  // the same system without it
  };
  const Case cases[] = {
      // b turns on for good once time is past 5; before, time may stall.
      {"answer after 5", land(ticks, tm->make_iff(bn, tm->make_or(b, late))), l_True, l_False},
      // Once b is off, it stays off and time stands still.
      {"off stops time", land(ticks, tm->make_or(b, land(tm->make_not(bn), eq(rn, r)))), l_True,
       l_False},
      // b is free: off forever while time passes (the clock stopped, so
      // that the lasso can close on it).
      {"free", land(tm->make_leq(r, rn), eq(cn, c)), l_False, l_False},
  };
  // The time bound (frequency, increment): fixed; grown by 5 at every step;
  // grown from the counterexamples.
  const std::pair<int32_t, int32_t> growths[] = {{-1, 5}, {0, 5}, {0, 0}};
  for (const Case& k : cases) {
    for (const bool timed : {true, false}) {
      for (const int mode : {ProverMode::CONCRETE, ProverMode::ABSTRACT}) {
        for (const auto& [frequency, increment] : growths) {
          if (!timed && frequency >= 0) continue;
          TransitionSystem ts(tm);
          ts.add_state_var(b, bn);
          ts.add_state_var(r, rn);
          ts.add_state_var(c, cn);
          ts.set_init(land(tm->make_not(b), land(eq(r, 0), eq(c, 0))));
          ts.set_trans(k.trans);
          ts.add_property(b, Property::LIVENESS);
          if (timed) {
            ts.set_kzeno_time_var(r);
            ts.add_kzeno_bound(0, num(1));
          }
          mm = std::make_unique<ModelManager>(tm);
          mm->init(ts);
          om = std::make_unique<OptionsManager>();
          om->update_options(mm->get_features());
          om->live.klive_use_bmc = true;
          om->live.kzeno_increment_frequency = frequency;
          om->live.kzeno_increment = increment;
          std::unique_ptr<Prover> p(new_ic3_prover(&logger, mm.get(), om.get(), mode));
          EXPECT_EQ(p->prove(0), timed ? k.kzeno : k.klive)
              << k.name << (timed ? " timed" : " untimed") << " mode " << mode << " frequency "
              << frequency << " increment " << increment;
        }
      }
    }
  }
}

TEST_F(Abstraction, KInductionRefinesItsAbstraction) {
  const Term_* two = land(eq(xn, plus(x, 1)), eq(yn, plus(y, 1)));
  const Term_* lag =
      land(eq(xn, plus(x, 1)), eq(yn, tm->make_term_ite(leq(x, 2), plus(y, 1), num(0))));
  // r counts down from 1 to 0 and stays; from above 4 it would step to 3.
  // The step check's steps of one abstract state must be told apart by a
  // predicate: told apart by r alone, they took new real values for ever.
  const Term_* down = plus(r, -1);
  const Term_* countdown =
      eq(rn, tm->make_term_ite(tm->make_not(tm->make_leq(num(0), down)), num(0),
                               tm->make_term_ite(leq(down, 3), down, num(3))));
  const SystemCase cases[] = {
      {{"two counters", 0}, {x, y}, land(eq(x, 0), eq(y, 0)), two, eq(x, y)},
      {{"one resets", 1}, {x, y}, land(eq(x, 0), eq(y, 0)), lag, eq(x, y)},
      {{"even reaches 8", 1}, {x}, eq(x, 0), eq(xn, plus(x, 2)), tm->make_not(eq(x, 8))},
      {{"initial violation", 1}, {x}, tm->make_not(leq(x, -1)), eq(xn, x), tm->make_not(eq(x, 3))},
      {{"real steps stay below 5/2", 0},
       {r},
       eq(r, tm->make_number(0)),
       eq(rn, tm->make_term_ite(tm->make_not(tm->make_leq(tm->make_number(2), r)),
                                tm->make_plus(r, tm->make_divide(num(1), num(2))), num(0))),
       tm->make_leq(r, tm->make_divide(num(5), num(2)))},
      {{"real countdown never at 3", 0}, {r}, eq(r, 1), countdown, tm->make_not(eq(r, 3))},
  };
  // The depth of each violation, by construction.
  const std::map<std::string, size_t> depth{
      {"one resets", 4}, {"even reaches 8", 4}, {"initial violation", 0}};
  for (const SystemCase& c : cases) {
    load(c.vars, c.init, c.trans, c.prop);
    om->kind.use_abstraction = true;
    om->kind.max_k = 20;
    KInductionProver p(&logger, mm.get(), om.get());
    const lbool v = p.prove(0);
    EXPECT_EQ(v, c.v.verdict == 0 ? l_True : l_False) << c.v.name;
    if (v == l_False) {
      CubeList trace;
      EXPECT_EQ(p.get_counterexample_trace(trace), -1) << c.v.name;
      EXPECT_EQ(trace.size(), depth.at(c.v.name) + 1) << c.v.name;
      WitnessChecker wc(mm.get(), IC3SolverFactory::get(om.get()));
      EXPECT_TRUE(wc.check_unsafe(0, trace)) << c.v.name;
    }
    std::vector<std::string> names;
    for (const auto& [name, value] : p.get_stats()) names.push_back(name);
    const std::vector<std::string> expected{"reached_k",       "num_simple_path_constraints",
                                            "num_refinements", "num_predicates",
                                            "solve_init_time", "solve_step_time",
                                            "refinement_time", "prove_time"};
    EXPECT_EQ(names, expected) << c.v.name;
  }
  // A purely Boolean model is never abstracted.
  load({b}, b, tm->make_iff(bn, b), b);
  om->kind.use_abstraction = true;
  KInductionProver p(&logger, mm.get(), om.get());
  EXPECT_EQ(p.prove(0), l_True);
  std::vector<std::string> names;
  for (const auto& [name, value] : p.get_stats()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"reached_k", "num_simple_path_constraints",
                                             "solve_init_time", "solve_step_time", "prove_time"}));
}

// x rises from 1 for ever and never meets 0, which it would reach from
// below; the states below 0 lead to it over any number of distinct steps,
// so no depth makes the property k-inductive on the model. Over the
// predicates the three abstract states below, at and above 0 admit no
// path that long, and the witness check has to test that claim.
TEST_F(Abstraction, KInductionOverAbstractionHasItsWitnessCheckedOverTheAbstraction) {
  const Term_* up = eq(xn, plus(x, 1));
  const Term_* prop = tm->make_not(eq(x, 0));
  load({x}, eq(x, 1), tm->make_or(land(eq(x, 0), eq(xn, x)), land(tm->make_not(eq(x, 0)), up)),
       prop);
  om->kind.use_abstraction = true;
  om->kind.max_k = 10;
  KInductionProver p(&logger, mm.get(), om.get());
  ASSERT_EQ(p.prove(0), l_True);
  const int32_t depth = p.get_invariant_depth();
  const TermList preds = p.get_invariant_predicates();
  ASSERT_FALSE(preds.empty());
  CubeList inv;
  ASSERT_TRUE(p.get_final_invariant(inv));
  WitnessChecker wc(mm.get(), IC3SolverFactory::get(om.get()));
  EXPECT_FALSE(wc.check_safe(0, inv, depth));
  EXPECT_TRUE(wc.check_abstract_induction(0, depth, preds));
  // Refused without the predicates that tell the states apart, and where
  // 0 is reachable (from -2).
  EXPECT_FALSE(wc.check_abstract_induction(0, depth, {}));
  load({x}, eq(x, -2), tm->make_or(land(eq(x, 0), eq(xn, x)), land(tm->make_not(eq(x, 0)), up)),
       prop);
  EXPECT_FALSE(WitnessChecker(mm.get(), nullptr).check_abstract_induction(0, depth, preds));
  // Without abstraction the prover claims nothing of predicates.
  om->kind.use_abstraction = false;
  KInductionProver q(&logger, mm.get(), om.get());
  EXPECT_EQ(q.prove(0), l_False);
  EXPECT_TRUE(q.get_invariant_predicates().empty());
}

}  // namespace
}  // namespace brox::ic3
