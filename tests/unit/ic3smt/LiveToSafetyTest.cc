// Liveness to safety in the SMT IC3 prover: the encoder's tables and loop
// index, the Farkas ranking search, and whole runs of "live.mode" 1 on
// systems whose verdict is known by construction. Every lasso is replayed by
// hand and, when z3 is installed, by z3: the path is a run of the system,
// its last state repeats the loop-back state and the property is false in
// the loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "ic3smt/abstraction/IC3SmtAbs.h"
#include "ic3smt/core/Prover.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/live/LassoRankFinder.h"
#include "ic3smt/live/LiveRefiner.h"
#include "ic3smt/live/LiveEncoder.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "tests/unit/ic3smt/Z3Oracle.h"

namespace brox::ic3 {
namespace {

// A system over one numeric state variable x, written twice: as terms for
// the engine and as SMT-LIB text over x_i for z3.
struct Family {
  const char* name;
  bool real;
  bool holds;
  // Terms: init, trans (over x and x'), property.
  std::function<void(TermManager*, const Term_*, const Term_*, const Term_*&, const Term_*&,
                     const Term_*&)>
      build;
  // Texts with %c for the current and %n for the next step's variable.
  const char* init;
  const char* trans;
  const char* prop;
};

std::string subst(std::string text, const std::string& cur, const std::string& nxt) {
  for (size_t at; (at = text.find("%c")) != std::string::npos;) text.replace(at, 2, cur);
  for (size_t at; (at = text.find("%n")) != std::string::npos;) text.replace(at, 2, nxt);
  return text;
}

const Term_* minus(TermManager* tm, const Term_* a, int k) {
  return tm->make_plus(a, tm->make_number(-k));
}

// x' = x - 1 while x > 0, from any start; x <= 0 from some step on.
void countdown(TermManager* tm, const Term_* x, const Term_* xn, const Term_*& init,
               const Term_*& trans, const Term_*& prop) {
  init = tm->true_term;
  const Term_* pos = tm->make_not(tm->make_leq(x, tm->make_number(0)));
  trans = tm->make_equal(xn, tm->make_term_ite(pos, minus(tm, x, 1), x));
  prop = tm->make_leq(x, tm->make_number(0));
}

const Family kFamilies[] = {
    // Only a ranking function shows that the countdowns hold.
    {"countdown-int", false, true, countdown, "true", "(= %n (ite (> %c 0) (- %c 1) %c))",
     "(<= %c 0)"},
    {"countdown-real", true, true, countdown, "true", "(= %n (ite (> %c 0.0) (- %c 1.0) %c))",
     "(<= %c 0.0)"},
    // A counter that must reach its bound 5 and then stays there.
    {"counter-to-bound", false, true,
     [](TermManager* tm, const Term_* x, const Term_* xn, const Term_*& init, const Term_*& trans,
        const Term_*& prop) {
       init = tm->make_equal(x, tm->make_number(0));
       const Term_* below = tm->make_not(tm->make_leq(tm->make_number(5), x));
       trans =
           tm->make_equal(xn, tm->make_term_ite(below, tm->make_plus(x, tm->make_number(1)), x));
       prop = tm->make_equal(x, tm->make_number(5));
     },
     "(= %c 0)", "(= %n (ite (< %c 5) (+ %c 1) %c))", "(= %c 5)"},
    // The scheduler picks process 0 or 1 at every step: process 1 may never
    // be served.
    {"starving", false, false,
     [](TermManager* tm, const Term_* x, const Term_* xn, const Term_*& init, const Term_*& trans,
        const Term_*& prop) {
       init = tm->make_equal(x, tm->make_number(0));
       trans = tm->make_or(tm->make_equal(xn, tm->make_number(0)),
                           tm->make_equal(xn, tm->make_number(1)));
       prop = tm->make_equal(x, tm->make_number(1));
     },
     "(= %c 0)", "(or (= %n 0) (= %n 1))", "(= %c 1)"},
    // x' = 1 - x from 0: x = 1 is false at every other step.
    {"toggle", false, false,
     [](TermManager* tm, const Term_* x, const Term_* xn, const Term_*& init, const Term_*& trans,
        const Term_*& prop) {
       init = tm->make_equal(x, tm->make_number(0));
       trans = tm->make_equal(
           xn, tm->make_plus(tm->make_number(1), tm->make_times(tm->make_number(-1), x)));
       prop = tm->make_equal(x, tm->make_number(1));
     },
     "(= %c 0)", "(= %n (- 1 %c))", "(= %c 1)"},
};

class LiveToSafety : public ::testing::Test {
 protected:
  LiveToSafety() : solver(config, false), tm(solver.get_term_manager()) {}

  void load(const Family& f) {
    const DataType* sort = f.real ? tm->rat_type : tm->int_type;
    const std::string suffix = f.real ? "r" : "i";
    x = tm->make_constant(tm->make_symbol("x" + suffix, sort));
    xn = tm->make_constant(tm->make_symbol("x" + suffix + "'", sort));
    const Term_ *init, *trans, *prop;
    f.build(tm, x, xn, init, trans, prop);
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.set_init(init);
    ts.set_trans(trans);
    ts.add_property(prop, Property::LIVENESS);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    om = std::make_unique<OptionsManager>();
    om->update_options(mm->get_features());
    om->live.mode = 1;
  }

  // The value of x in each step of a trace, as SMT-LIB text.
  std::vector<std::string> x_values(const CubeList& trace) {
    std::vector<std::string> out;
    for (const Cube& step : trace) {
      std::string v;
      for (TheoryLit l : step) {
        const Term_* a = l.atom();
        if (!l.negative() && a->get_arity() == 2 && a->get_child(0) == x) {
          v = solver.to_smt2_string(a->get_child(1));
        }
      }
      out.push_back(v);
    }
    return out;
  }

  // The lasso for z3: a run from an initial state through the listed
  // values whose last state equals the loop-back state, the property false
  // somewhere in the loop.
  std::string lasso_script(const Family& f, const std::vector<std::string>& values, int loop) {
    std::ostringstream s;
    const char* sort = f.real ? "Real" : "Int";
    auto var = [](size_t i) { return "x_" + std::to_string(i); };
    for (size_t i = 0; i < values.size(); ++i) {
      s << "(declare-fun " << var(i) << " () " << sort << ")\n";
      s << "(assert (= " << var(i) << " " << values[i] << "))\n";
    }
    s << "(assert " << subst(f.init, var(0), "") << ")\n";
    for (size_t i = 0; i + 1 < values.size(); ++i) {
      s << "(assert " << subst(f.trans, var(i), var(i + 1)) << ")\n";
    }
    s << "(assert (= " << var(values.size() - 1) << " " << var(loop) << "))\n(assert (or false";
    for (size_t i = loop; i + 1 < values.size(); ++i) {
      s << " (not " << subst(f.prop, var(i), "") << ")";
    }
    s << "))\n(check-sat)\n";
    return s.str();
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  std::unique_ptr<ModelManager> mm;
  std::unique_ptr<OptionsManager> om;
  Logger logger;
  const Term_* x = nullptr;
  const Term_* xn = nullptr;
};

// The concrete prover, IC3 over predicates with abstract liveness to
// safety, and the same with linearization (engine mode 1).
TEST_F(LiveToSafety, VerdictsOfTheFamiliesAndTheirLassos) {
  for (const char* engine : {"concrete", "abstract", "mode 1"}) {
    for (const Family& f : kFamilies) {
      load(f);
      const std::string name = std::string(engine) + " " + f.name;
      std::unique_ptr<Prover> p;
      if (engine[0] == 'c') {
        p = std::make_unique<IC3Smt>(&logger, mm.get(), om.get());
      } else if (engine[0] == 'a') {
        p = std::make_unique<IC3SmtAbs>(&logger, mm.get(), om.get());
      } else {
        p.reset(new_ic3_prover(&logger, mm.get(), om.get(), ProverMode::ABSTRACT));
      }
      ASSERT_EQ(p->prove(0), f.holds ? l_True : l_False) << name;
      if (engine[0] != 'c') {
        // The refinement figures, then those of the encoding.
        const StatList stats = p->get_stats();
        ASSERT_GE(stats.size(), 5u);
        const size_t n = stats.size();
        EXPECT_EQ(stats[n - 5].first, engine[0] == 'a' ? "refinement_time" : "lin_refinement_time");
        EXPECT_EQ(stats[n - 4].first, "num_liveness_predicates");
        EXPECT_EQ(stats[n - 3].first, "num_liveness_rankrels");
        EXPECT_EQ(stats[n - 2].first, "num_liveness_refinements");
        EXPECT_EQ(stats[n - 1].first, "liveness_refinement_time");
      }
      CubeList trace;
      const int loop = p->get_counterexample_trace(trace);
      if (f.holds) {
        EXPECT_EQ(loop, -2) << name;
        continue;
      }
      ASSERT_GE(loop, 0) << name;
      ASSERT_LT(static_cast<size_t>(loop) + 1, trace.size()) << name;
      EXPECT_TRUE(
          WitnessChecker(mm.get(), IC3SolverFactory::get(om.get())).check_lasso(0, trace, loop))
          << name;
      const std::vector<std::string> values = x_values(trace);
      EXPECT_EQ(values.back(), values[loop]) << name;
      if (testing::have_z3()) {
        EXPECT_EQ(testing::z3_answer(lasso_script(f, values, loop)), "sat\n") << name;
      }
    }
  }
}

// Every way of refining gives the known verdict: without prefix
// refinement, without eager ranking, without templates, without the
// k-liveness bound, with one simple lasso per ranking step.
TEST_F(LiveToSafety, RefinementOptionsKeepTheVerdicts) {
  struct Setting {
    const char* name;
    void (*apply)(LivenessOptions&);
  };
  const Setting settings[] = {
      {"no prefix", [](LivenessOptions& o) { o.l2s_max_unroll = 0; }},
      {"lazy ranking", [](LivenessOptions& o) { o.l2s_eager_refine = false; }},
      {"no templates", [](LivenessOptions& o) { o.l2s_refine_ranktemplates = false; }},
      {"no k-liveness", [](LivenessOptions& o) { o.l2s_use_klive = false; }},
      {"one lasso", [](LivenessOptions& o) { o.l2s_max_lassos = 1; }},
  };
  for (const Setting& s : settings) {
    for (const Family& f : kFamilies) {
      load(f);
      s.apply(om->live);
      IC3Smt p(&logger, mm.get(), om.get());
      EXPECT_EQ(p.prove(0), f.holds ? l_True : l_False) << s.name << " " << f.name;
    }
  }
}

// The countdown from an unbounded start has no bound on its violations:
// k-liveness can only stop at its limit, while the ranking relation proves
// it; without ranking the refinement fails, with a bounded BMC and with an
// unbounded one, whose search for a lasso that does not exist must end on
// its own.
TEST_F(LiveToSafety, CountdownNeedsARankingRelation) {
  struct Case {
    int mode;
    bool ranking;
    const char* message;  // null: proved
    int code;
    int32_t bmc_max_k;
  };
  for (const Family& f : {kFamilies[0], kFamilies[1]}) {
    for (const Case& c :
         {Case{1, true, nullptr, 0, 6}, Case{2, true, "exceeded maximum K for K-liveness: ", -4, 6},
          Case{1, false, "live refinement failure", -5, 6},
          Case{1, false, "live refinement failure", -5, 0}}) {
      load(f);
      om->live.mode = c.mode;
      om->live.klive_max_k = 3;
      om->live.l2s_use_ranking = c.ranking;
      om->bmc.max_k = c.bmc_max_k;
      IC3Smt p(&logger, mm.get(), om.get());
      if (c.message == nullptr) {
        EXPECT_EQ(p.prove(0), l_True) << f.name;
        continue;
      }
      try {
        p.prove(0);
        ADD_FAILURE() << f.name << " " << c.message;
      } catch (const Prover::error& e) {
        EXPECT_STREQ(e.what(), c.message) << f.name;
        EXPECT_EQ(e.code(), c.code) << f.name;
      }
    }
  }
}

// A Boolean model in the SMT prover, concrete and over predicates: no
// ranking, every state variable a loop predicate, so a lasso of the
// encoding is confirmed by BMC. The encoding's integer counter must reach
// solvers that the Boolean model alone would configure without arithmetic.
TEST_F(LiveToSafety, BooleanModelsInTheSmtProver) {
  const Term_* b = tm->make_constant(tm->make_symbol("b", tm->bool_type));
  const Term_* bn = tm->make_constant(tm->make_symbol("b'", tm->bool_type));
  struct Case {
    const Term_* init;
    const Term_* next;
    bool holds;
  };
  for (const bool abstract : {false, true}) {
    for (const Case& c : {Case{tm->true_term, tm->make_not(b), false},
                          Case{tm->make_not(b), tm->true_term, true}}) {
      TransitionSystem ts(tm);
      ts.add_state_var(b, bn);
      ts.set_init(c.init);
      ts.set_trans(tm->make_iff(bn, c.next));
      ts.add_property(b, Property::LIVENESS);
      ModelManager model(tm);
      model.init(ts);
      OptionsManager options;
      options.update_options(model.get_features());
      options.live.mode = 1;
      std::unique_ptr<Prover> p;
      if (abstract) {
        p = std::make_unique<IC3SmtAbs>(&logger, &model, &options);
      } else {
        p = std::make_unique<IC3Smt>(&logger, &model, &options);
      }
      ASSERT_EQ(p->prove(0), c.holds ? l_True : l_False) << abstract;
      CubeList trace;
      const int loop = p->get_counterexample_trace(trace);
      EXPECT_EQ(loop >= 0, !c.holds) << abstract;
      if (!c.holds && !abstract) {
        EXPECT_EQ(trace.back(), trace[loop]);
      }
      if (!c.holds && loop >= 0) {
        EXPECT_TRUE(
            WitnessChecker(&model, IC3SolverFactory::get(&options)).check_lasso(0, trace, loop))
            << abstract;
      }
    }
  }
}

TEST_F(LiveToSafety, MinimalDecreaseIsATenthOfTheSmallestNumeralAtEachStep) {
  struct Case {
    const char* step;
    int num, den;  // expected delta
  };
  // 1/10 from the property (its 0 does not count), /10 after the initial
  // numerals 0, then the smallest magnitude of the transition's numerals.
  for (const Case& c : {Case{"1", 1, 1000}, Case{"1/10000", 1, 100000}}) {
    const Term_* xr = tm->make_constant(tm->make_symbol(std::string("d") + c.step, tm->rat_type));
    const Term_* xrn = tm->make_constant(tm->make_symbol(std::string("d'") + c.step, tm->rat_type));
    QNumber q;
    q.from_str(c.step);
    TransitionSystem ts(tm);
    ts.add_state_var(xr, xrn);
    ts.set_init(tm->make_equal(xr, tm->make_number(0)));
    ts.set_trans(tm->make_equal(xrn, tm->make_plus(xr, tm->make_number(QNumber(0) - q))));
    ts.add_property(tm->make_leq(xr, tm->make_number(0)), Property::LIVENESS);
    ModelManager model(tm);
    model.init(ts);
    OptionsManager options;
    LiveEncoder enc(&logger, &model, &options, model.properties()[0].formula, false);
    EXPECT_EQ(enc.get_delta(), tm->make_number(QNumber(c.num, c.den))) << c.step;
  }
}

// The saved copies stand for a state that steps, before the save too: the
// copy of the abbreviation that the countdown's if-then-else becomes agrees
// with the copy of x, so the search never meets copies that disagree (it
// could rule them out only one value at a time). Three Int countdowns at
// once are proved only so.
TEST_F(LiveToSafety, SavedCopiesMeetTheModelsStateConstraints) {
  load(kFamilies[0]);
  mm->remove_ites();
  LiveEncoder enc(&logger, mm.get(), om.get(), mm->properties()[0].formula, false);
  const Term_* zero = tm->make_number(0);
  enc.encode({}, {RankRel{x, tm->make_leq(zero, x)}});
  const std::string hat = ".l2s{hat}.";
  const Term_ *hat_x = nullptr, *hat_abbrev = nullptr;
  for (const Term_* v : mm->statevars()) {
    const std::string name = v->get_symbol()->get_name();
    if (name == hat + "xi") hat_x = v;
    if (name.rfind(hat + ".", 0) == 0) hat_abbrev = v;
  }
  ASSERT_NE(hat_x, nullptr);
  ASSERT_NE(hat_abbrev, nullptr);
  brox::Environment env(config, tm, false);
  env.assert_formula(tm->make_and(mm->trans(), enc.get_trans()));
  EXPECT_NE(env.check(), 0);
  // At x <= 0 the countdown stays, and so does its abbreviation.
  env.assert_formula(
      tm->make_and(tm->make_leq(hat_x, zero), tm->make_not(tm->make_leq(hat_abbrev, zero))));
  EXPECT_EQ(env.check(), 0);

  TransitionSystem ts(tm);
  const Term_* trans = tm->true_term;
  const Term_* prop = tm->true_term;
  for (const char* name : {"n0", "n1", "n2"}) {
    const Term_* v = tm->make_constant(tm->make_symbol(name, tm->int_type));
    const Term_* vn = tm->make_constant(tm->make_symbol(std::string(name) + "'", tm->int_type));
    ts.add_state_var(v, vn);
    const Term_* pos = tm->make_not(tm->make_leq(v, zero));
    trans = tm->make_and(trans, tm->make_equal(vn, tm->make_term_ite(pos, minus(tm, v, 1), v)));
    prop = tm->make_and(prop, tm->make_leq(v, zero));
  }
  ts.set_init(tm->true_term);
  ts.set_trans(trans);
  ts.add_property(prop, Property::LIVENESS);
  ModelManager model(tm);
  model.init(ts);
  OptionsManager options;
  options.update_options(model.get_features());
  options.live.mode = 1;
  IC3Smt p(&logger, &model, &options);
  EXPECT_EQ(p.prove(0), l_True);
}

TEST_F(LiveToSafety, ReencodingKeepsGuessesAndLinksNewMonitors) {
  load(kFamilies[4]);
  om->live.l2s_use_ranking = false;
  LiveEncoder enc(&logger, mm.get(), om.get(), mm->properties()[0].formula, false);
  const Term_* pred = tm->make_leq(x, tm->make_number(0));
  TermSet preds;
  preds.insert(pred);
  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (const Term_* v : mm->statevars())
      n += std::string(v->get_symbol()->get_name()).rfind(prefix, 0) == 0;
    return n;
  };
  enc.encode(preds, {});
  EXPECT_EQ(count(".{l2s.pred}"), 1);
  // Without ranking the property is the negated closing flag.
  const Term_* bad = enc.get_prop()->get_child(0);
  EXPECT_EQ(enc.get_prop(), tm->make_not(bad));
  EXPECT_EQ(std::string(bad->get_symbol()->get_name()).rfind(".{l2s.bad}", 0), 0u);
  enc.encode(preds, {});
  EXPECT_EQ(count(".{l2s.pred}"), 1);
  EXPECT_EQ(count(".{l2s.bad}"), 2);
  EXPECT_EQ(count(".{fairness}"), 1);
  EXPECT_NE(enc.get_prop(), tm->make_not(bad));
}

TEST_F(LiveToSafety, LoopIndexIsTheLatestMatchAtOrBeforeTheLastFairStep) {
  const Term_* a = tm->make_constant(tm->make_symbol("a", tm->bool_type));
  const Term_* an = tm->make_constant(tm->make_symbol("a'", tm->bool_type));
  const Term_* b = tm->make_constant(tm->make_symbol("b", tm->bool_type));
  const Term_* bn = tm->make_constant(tm->make_symbol("b'", tm->bool_type));
  TransitionSystem ts(tm);
  ts.add_state_var(a, an);
  ts.add_state_var(b, bn);
  ts.set_init(tm->true_term);
  ts.set_trans(tm->true_term);
  ts.add_property(a, Property::LIVENESS);
  ModelManager model(tm);
  model.init(ts);
  OptionsManager options;
  options.live.l2s_use_ranking = false;
  LiveEncoder enc(&logger, &model, &options, a, false);
  enc.encode({}, {});
  const TheoryLit F(enc.get_fairness()), nF(enc.get_fairness(), true);
  const TheoryLit A(a), nA(a, true), B(b), nB(b, true);
  struct Case {
    CubeList trace;
    int loop;
  };
  const Case cases[] = {
      {{{nA, B, F}, {A, B, nF}, {nA, B, F}}, 0},        // the match at the fair step itself
      {{{nA, B, F}, {nA, B, F}, {A, nF}, {nA}}, 1},     // a fair step, then back to a match
      {{{nA, nB, F}, {nA, B, nF}, {B, F}, {}}, 2},      // no loop literal: the latest fair step
      {{{nA, B, F}, {nA, nB, F}, {A, B, nF}, {B}}, 0},  // a step lacking one literal is skipped
      {{{nA, B, nF}, {nA, B, nF}, {nA, B}}, -2},        // no fair step
      {{{nA, B, F}}, -2},                               // one step
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(enc.get_loop_index(cases[i].trace, {}), cases[i].loop) << "case " << i;
  }
  // A trace without a loop index has no loop to refine: without ranking and
  // without the lasso search the refinement fails.
  options.live.l2s_use_bmc = false;
  LiveRefiner refiner(&logger, &model, &options, nullptr, &enc, a, false);
  EXPECT_EQ(refiner.refine(cases[4].trace, {}, {}), 2);
  EXPECT_TRUE(refiner.get_new_preds().empty());
}

TEST_F(LiveToSafety, FarkasSearchRanksTerminatingLoopsOnly) {
  load(kFamilies[0]);
  LassoRankFinder finder(&logger, mm.get(), om.get());
  const Term_* zero = tm->make_number(0);
  const Term_* positive = tm->make_not(tm->make_leq(x, zero));
  auto step = [&](int k) {
    const Term_* e = tm->make_plus(x, tm->make_number(k));
    return tm->make_and(tm->make_leq(xn, e), tm->make_leq(e, xn));
  };
  struct Case {
    const Term_* loop;
    bool ranked;
  };
  for (const Case& c :
       {Case{tm->make_and(positive, step(-1)), true}, Case{tm->make_and(positive, step(-3)), true},
        Case{tm->make_and(positive, step(1)), false}, Case{positive, false}}) {
    const auto [r, cond] = finder(tm->true_term, c.loop);
    ASSERT_EQ(r != nullptr, c.ranked) << outterm(tm, c.loop);
    if (r == nullptr) continue;
    // Independent check: the loop lowers r by at least 1 (an integer
    // function), and r is non-negative wherever the condition holds.
    brox::Environment check(config, tm, false);
    check.assert_formula(tm->make_and(
        c.loop, tm->make_not(tm->make_leq(tm->make_plus(mm->next(r), tm->make_number(1)), r))));
    EXPECT_EQ(check.check(), 0) << outterm(tm, r);
    brox::Environment bounded(config, tm, false);
    bounded.assert_formula(tm->make_and(cond, tm->make_not(tm->make_leq(zero, r))));
    EXPECT_EQ(bounded.check(), 0) << outterm(tm, cond);
    EXPECT_EQ(r->get_type(), tm->int_type) << outterm(tm, r);
  }
}

TEST_F(LiveToSafety, InequalitiesAreNormalisedAndPrinted) {
  load(kFamilies[0]);
  LassoRankFinder finder(&logger, mm.get(), om.get());
  const Term_* y = tm->make_constant(tm->make_symbol("y", tm->rat_type));
  struct Case {
    const Term_* atom;
    std::string text;
  };
  const Term_* three = tm->make_number(3);
  for (const Case& c :
       {Case{tm->make_leq(tm->make_plus(x, tm->make_times(tm->make_number(2), y)), three),
             "(<= (+ (* 1 xi) (* 2 y)) 3)"},
        Case{tm->make_not(tm->make_leq(x, three)), "(<= (+ (* (- 1) xi)) (- 4))"},
        Case{tm->make_not(tm->make_leq(y, three)), "(< (+ (* (- 1) y)) (- 3))"}}) {
    std::ostringstream out;
    out << LassoRankFinder::outleq{tm, finder.mk_leq(c.atom)};
    EXPECT_EQ(out.str(), c.text);
  }
}

}  // namespace
}  // namespace brox::ic3
