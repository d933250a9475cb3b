#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <memory>
#include <sstream>

#include "ic3smt/core/Prover.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/horn/SmtModelParser.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "ic3smt/core/IC3SatSolver.h"
#include "tests/unit/ic3smt/ArithSystems.h"

namespace brox::ic3 {
namespace {

struct Outcome {
  int verdict;  // 0 holds, 1 violated, 2 unknown
  std::vector<std::string> stat_names;
  std::string error;
  std::map<std::string, std::string> stats;
};

// A VMT text through the engine's classes in the given mode. The raw
// witness is checked against the model the prover ran on (CTIGAR brings it
// into functional form): an invariant must be inductive and imply the
// property, a trace must replay; an invariant is checked once more after
// the witness builders took it back to the loaded model.
Outcome run(const std::string& text, int mode,
            const std::vector<std::pair<const char*, const char*>>& options = {}) {
  Configuration config;
  brox::Environment solver(config, false);
  TermManager* tm = solver.get_term_manager();
  Logger logger;
  OptionsManager om;
  ModelManager mm(tm);
  Outcome out{-9, {}, "", {}};
  try {
    SmtModelParser parser(logger, tm, om);
    std::istringstream in(text);
    parser.parse(in);
    TransitionSystem ts(tm);
    for (const auto& [c, n] : parser.statevars) ts.add_state_var(c, n);
    ts.set_init(parser.init);
    ts.set_trans(parser.trans);
    for (const Property& p : parser.properties) ts.add_property(p.formula, p.property_kind);
    for (const Term_* p : parser.predicates) ts.add_predicate(p);
    mm.init(ts);
    for (const auto& [name, value] : options) {
      const std::string n = name;
      om.set_option(n.substr(0, n.find('.')), n.substr(n.find('.') + 1), value);
    }
    om.update_options(mm.get_features());
    std::unique_ptr<Prover> prover(new_ic3_prover(&logger, &mm, &om, mode));
    const lbool r = prover->prove(0);
    out.verdict = r == l_True ? 0 : r == l_False ? 1 : 2;
    WitnessChecker checker(&mm, IC3SolverFactory::get(&om));
    CubeList w;
    if (r == l_True) {
      EXPECT_TRUE(prover->get_final_invariant(w));
      EXPECT_TRUE(checker.check_safe(0, w)) << text;
      // Taken back to the model as it was loaded, the invariant is one of
      // that model.
      ModelManager loaded(tm);
      loaded.init(ts);
      CubeList back = w;
      int32_t none = -1;
      mm.set_witness(0, Property::HOLDS, back, none);
      EXPECT_TRUE(WitnessChecker(&loaded, IC3SolverFactory::get(&om)).check_safe(0, back)) << text;
    } else if (r == l_False) {
      EXPECT_EQ(prover->get_counterexample_trace(w), -1);
      EXPECT_TRUE(checker.check_unsafe(0, w)) << text;
    }
    for (const auto& [name, value] : prover->get_stats()) {
      out.stat_names.push_back(name);
      out.stats[name] = value;
    }
  } catch (const Prover::error& e) {
    out.verdict = e.code();
    out.error = e.what();
  }
  return out;
}

using testing::vmt;

// Every case decided as IC3 on the concrete model decides it (its verdict
// known by construction), in the default set-up and in the corners of the
// options: refinement of consecution failures never, or at the first one;
// no lifting; every refinement step along a spurious trace; CTGs, whose
// predecessors belong to no obligation.
TEST(CTIGAR, DecidesLikeConcreteIC3) {
  const std::vector<std::vector<std::pair<const char*, const char*>>> setups{
      {},
      {{"ctigar.refine_caf_threshold", "0"}},
      {{"ctigar.refine_caf_threshold", "1"}},
      {{"ctigar.use_lifting", "false"}},
      {{"ctigar.refine_max_steps", "0"}, {"ctigar.refine_add_extra_preds", "false"}},
      {{"ic3core.use_ctg", "true"}},
  };
  // Violated at the second state (x2 = 1 there); with CTGs, the concrete
  // state of a predecessor found for no obligation went to the next
  // obligation, and the search claimed a proof.
  std::vector<testing::KnownCase> cases = testing::arithmetic_cases();
  cases.push_back(
      {vmt("(declare-fun x0 () Int)(declare-fun x0.n () Int)(declare-fun x1 () Int)"
           "(declare-fun x1.n () Int)(declare-fun x2 () Int)(declare-fun x2.n () Int)"
           "(define-fun s0 () Int (! x0 :next x0.n))(define-fun s1 () Int (! x1 :next x1.n))"
           "(define-fun s2 () Int (! x2 :next x2.n))\n",
           "(and (= x0 2) (<= 0 x1) (<= x1 2) (= x2 2))",
           "(and (= x0.n (ite (distinct (+ x2 (- 3)) 6) (+ x2 x0) (- x1 x0))) (= x1.n (- x0 x0)) "
           "(= x2.n (ite (> x2 (+ x2 3)) (+ x2 2) (- x1 x0))))",
           "(distinct (* 3 x2) 3)"),
       1});
  // No transition leaves the initial state: the invariant over the
  // functional form held a clause on the reset variable, which the witness
  // builders left in the loaded model's invariant.
  cases.push_back({vmt(testing::kInt, "(= x 0)", "(and (> x 5) (= x.n (+ x 1)))", "(= x 0)"), 0});
  unsigned long refinements = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(run(c.text, 0).verdict, c.verdict) << c.text;
    for (const auto& setup : setups) {
      Outcome o = run(c.text, 5, setup);
      EXPECT_EQ(o.verdict, c.verdict) << c.text << o.error;
      refinements += std::stoul(o.stats["num_refinements"]);
    }
  }
  // The initial predicates alone do not decide the counters: the
  // refinements ran.
  EXPECT_NE(refinements, 0u);
}

// An abstract cube can take in the initial reset state although the
// concrete predecessor behind it is none. Blocked at a frame above 0, it
// cut the initial state out of the frames: "holds" with an invariant that
// excludes it, or "holds" for a violated system. Such a cube ends an
// abstract counterexample instead; here none replays unrefined, so the
// answer may be "unknown", never a wrong one (run() checks every witness).
TEST(CTIGAR, AnAbstractCubeThatMeetsTheInitialStatesIsNotBlocked) {
  const struct {
    const char* text;
    std::vector<std::pair<const char*, const char*>> options;
    int verdict;
  } cases[] = {
      {"(declare-fun x0 () (_ BitVec 6))(declare-fun x0.next () (_ BitVec 6))"
       "(declare-fun x1 () (_ BitVec 6))(declare-fun x1.next () (_ BitVec 6))"
       "(declare-fun x2 () (_ BitVec 6))(declare-fun x2.next () (_ BitVec 6))"
       "(declare-fun i0 () (_ BitVec 6))\n"
       "(define-fun sv0 () (_ BitVec 6) (! x0 :next x0.next))"
       "(define-fun sv1 () (_ BitVec 6) (! x1 :next x1.next))"
       "(define-fun sv2 () (_ BitVec 6) (! x2 :next x2.next))\n"
       "(define-fun init () Bool (! (and (= x0 (_ bv0 6)) (= x1 (_ bv0 6)) (= x2 (_ bv0 6))) "
       ":init true))\n"
       "(define-fun trans () Bool (! (and (= x0.next (ite (bvsle x1 x1) (bvxor i0 (bvadd i0 x2)) "
       "x2)) (= x1.next (ite (bvslt (bvsub x0 (_ bv5 6)) (_ bv41 6)) (bvlshr i0 (_ bv5 6)) "
       "(bvshl x2 (_ bv6 6)))) (= x2.next (bvsub i0 ((_ zero_extend 1) ((_ extract 4 0) x1)))) "
       "(bvult (bvnot x1) (bvxor x2 (_ bv3 6)))) :trans true))\n"
       "(define-fun prop () Bool (! (= (bvmul x2 (_ bv6 6)) x0) :invar-property 0))\n"
       "(assert true)\n",
       {},
       0},
      {"(declare-fun x0 () (_ BitVec 5))(declare-fun x0.next () (_ BitVec 5))"
       "(declare-fun x1 () (_ BitVec 5))(declare-fun x1.next () (_ BitVec 5))"
       "(declare-fun b0 () Bool)(declare-fun b0.next () Bool)\n"
       "(define-fun sv0 () (_ BitVec 5) (! x0 :next x0.next))"
       "(define-fun sv1 () (_ BitVec 5) (! x1 :next x1.next))"
       "(define-fun sv2 () Bool (! b0 :next b0.next))\n"
       "(define-fun init () Bool (! (and (= x0 (_ bv1 5)) (= x1 (_ bv0 5)) b0) :init true))\n"
       "(define-fun trans () Bool (! (and (= x0.next (ite (not b0) (bvnot x0) (bvadd x1 "
       "(_ bv11 5)))) (= x1.next (ite (bvslt (bvor x1 (bvashr x1 (_ bv6 5))) (_ bv25 5)) "
       "(bvnot x1) (bvnot x1))) (= b0.next (bvult x0 (_ bv4 5))) (bvule (bvashr x0 (_ bv4 5)) "
       "x0)) :trans true))\n"
       "(define-fun prop () Bool (! (bvsgt (bvshl x0 (_ bv2 5)) (bvnot x1)) :invar-property 0))\n"
       "(assert true)\n",
       {{"ic3core.use_ctg", "true"}},
       1},
  };
  for (const auto& c : cases) {
    const Outcome o = run(c.text, 5, c.options);
    EXPECT_TRUE(o.verdict == c.verdict || o.verdict == 2) << c.text << o.verdict << o.error;
  }
}

// A counterexample whose obligations met no consecution abstraction
// failure (every count 0) is reported as it is, without refinement; run()
// replays it on the model.
TEST(CTIGAR, ACounterexampleWithoutAbstractionFailuresIsReportedUnrefined) {
  const std::string bit =
      std::string(testing::kInt) +
      "(declare-fun b () Bool)(declare-fun b.n () Bool)(define-fun s1 () Bool (! b :next b.n))\n";
  for (const std::string& text :
       {vmt(bit, "(and (= x 0) (not b))", "(and (= x.n x) b.n)", "(not b)"),
        vmt(bit, "(and (= x 0) (not b))", "(and (= x.n (+ x 1)) (= b.n b))", "(not (= x 1))")}) {
    Outcome o = run(text, 5);
    EXPECT_EQ(o.verdict, 1) << text << o.error;
    EXPECT_EQ(o.stats["num_refinements"], "0") << text;
    EXPECT_EQ(o.stats["num_consecution_abstraction_failures"], "0") << text;
  }
}

// A counterexample that no refinement looked at and that does not replay
// leaves the property undecided, never "violated"; concrete IC3 proves the
// system, and so does CTIGAR without lifting (the abstract cube is then the
// whole bad state).
TEST(CTIGAR, AnUnrefinedCounterexampleThatDoesNotReplayLeavesThePropertyUndecided) {
  const std::string text = testing::unrefined_spurious_cex();
  ASSERT_EQ(run(text, 0).verdict, 0);
  const struct {
    std::vector<std::pair<const char*, const char*>> options;
    int verdict;
  } cases[] = {
      {{}, 2},
      {{{"ctigar.refine_add_extra_preds", "false"}}, 2},
      {{{"ctigar.use_lifting", "false"}}, 0},
  };
  for (const auto& c : cases) {
    Outcome o = run(text, 5, c.options);
    EXPECT_EQ(o.verdict, c.verdict) << (c.options.empty() ? "" : c.options[0].first) << o.error;
    if (c.verdict == 2) {
      EXPECT_EQ(o.stats["num_refinements"], "0");
    }
  }
}

// The model's own predicate x >= 0 is the invariant: taken among the
// initial predicates, no refinement is needed. "ctigar.max_init_preds" 1
// keeps only the refiner's first predicate in term order, the initial
// atom x = 0, made before the annotation.
TEST(CTIGAR, InitialPredicatesComeFromTheRefiner) {
  std::string text = vmt(testing::kInt, "(= x 0)", "(= x.n (+ x 1))", "(not (= x (- 1)))");
  text.insert(text.find("(assert"), "(define-fun q () Bool (! (>= x 0) :predicate true))\n");
  const struct {
    std::vector<std::pair<const char*, const char*>> options;
    const char* refinements;
  } cases[] = {
      {{}, "0"},
      {{{"ctigar.max_init_preds", "3"}}, "0"},
      {{{"ctigar.max_init_preds", "1"}}, "1"},
      {{{"ctigar.refine_add_extra_preds", "false"}}, "1"},
  };
  for (const auto& c : cases) {
    Outcome o = run(text, 5, c.options);
    EXPECT_EQ(o.verdict, 0) << o.error;
    EXPECT_EQ(o.stats["num_refinements"], c.refinements)
        << (c.options.empty() ? "" : c.options[0].first);
  }
}

TEST(CTIGAR, StatisticsFollowTheCoresAndLivenessIsRefused) {
  const Outcome o = run(testing::arithmetic_cases()[0].text, 5);
  ASSERT_EQ(o.verdict, 0);
  const std::vector<std::string> tail{"num_predicates",
                                      "num_refinements",
                                      "refinement_time",
                                      "num_lifting_abstraction_successes",
                                      "num_lifting_abstraction_failures",
                                      "num_consecution_abstraction_failures"};
  ASSERT_GE(o.stat_names.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(o.stat_names.end() - static_cast<std::ptrdiff_t>(tail.size()),
                                     o.stat_names.end()),
            tail);
  const Outcome live =
      run(vmt(testing::kInt, "(= x 0)", "(= x.n (+ x 1))", "(> x 3)", ":live-property"), 5);
  EXPECT_EQ(live.verdict, -1);
  EXPECT_EQ(live.error, "liveness not yet supported by CTIGAR");
}

}  // namespace
}  // namespace brox::ic3
