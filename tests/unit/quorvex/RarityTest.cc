#include "quorvex/Rarity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/Options.h"

namespace quorvex {
namespace {

using testmodels::Circuit;

std::string rarity_stat(Prover& p, const std::string& name) {
  for (const auto& [n, v] : p.get_stats())
    if (n == name) return v;
  return "absent";
}

// Violated safety properties, the bad literal on an AND node: the
// violation lies on the step before the last state of the trace.
TEST(Rarity, FindsReachableBugsWithReplayableTraces) {
  std::vector<std::unique_ptr<Model>> models;
  models.push_back(testmodels::counter(5));
  models.push_back(testmodels::counter(7));
  models.push_back(testmodels::shift_register());
  for (unsigned seed = 1; seed <= 90; ++seed) {
    if (seed % 3 == 0) continue;  // constrained: not simulated
    testmodels::RandomCase rc = testmodels::random_case(seed, false);
    // Open latches included: some violations need one to start true.
    if (!rc.holds && aig_is_and(rc.model->properties()[0].get_literal()))
      models.push_back(std::move(rc.model));
  }
  ASSERT_GE(models.size(), 10u);
  for (size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(i);
    Model& m = *models[i];
    Options o;
    o.rarity_round_num = 20;
    RaritySimulationProver p(o, &m, 0);
    ASSERT_EQ(p.prove(), 0);
    Prover::Rows trace;
    ASSERT_EQ(p.get_counterexample_trace(&trace), -1);
    const literal bad = AigManager::aig_not(m.properties()[0].get_literal());
    if (trace.size() > 1) trace.pop_back();
    testmodels::replay(m, trace, bad);
  }
}

// Violations that need latches without a reset value to start true: every
// run draws their start, so the search reaches them, and the trace's first
// step gives the start that leads to the violation.
TEST(Rarity, FindsViolationsNeedingOpenLatchesTrue) {
  struct Case {
    const char* name;
    std::unique_ptr<Model> (*build)();
    size_t steps;  // of the trace
  };
  const Case cases[] = {
      {"bad is an open latch",
       [] {
         Circuit c;
         const unsigned a = c.latch();
         c.set_latch(a, a, a);
         aiger_add_bad(c.a, a, nullptr);
         return c.load();
       },
       1},
      {"two open latches true, one false",
       [] {
         Circuit c;
         const unsigned a = c.latch(), b = c.latch(), d = c.latch();
         c.set_latch(a, a, a);
         c.set_latch(b, b, b);
         c.set_latch(d, d, d);
         aiger_add_bad(c.a, c.and_(c.and_(a, b), Circuit::neg(d)), nullptr);
         return c.load();
       },
       1},
      {"an open latch shifted through two reset stages",
       [] {
         Circuit c;
         const unsigned f = c.latch(), d1 = c.latch(), d2 = c.latch();
         c.set_latch(f, f, f);
         c.set_latch(d1, f);
         c.set_latch(d2, d1);
         aiger_add_bad(c.a, d2, nullptr);
         return c.load();
       },
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto m = k.build();
    Options o;
    o.rarity_round_num = 3;
    RaritySimulationProver p(o, m.get(), 0);
    ASSERT_EQ(p.prove(), 0);
    Prover::Rows trace;
    ASSERT_EQ(p.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), k.steps);
    // The bad literal is a latch or an AND of latches: it holds in the last
    // state for a latch, on the step before it for an AND node.
    const literal bad = AigManager::aig_not(m->properties()[0].get_literal());
    if (aig_is_and(bad) && trace.size() > 1) trace.pop_back();
    testmodels::replay(*m, trace, bad);
  }
}

// Twelve open latches that must all start true: about half the runs miss
// them, so some seeds find them only after a restart draws new starts, whose
// trace must begin from the restarted run's start.
TEST(Rarity, OpenLatchStartsAfterARestart) {
  Circuit c;
  unsigned all = 1;
  for (int i = 0; i < 12; ++i) {
    const unsigned l = c.latch();
    c.set_latch(l, l, l);
    all = c.and_(all, l);
  }
  aiger_add_bad(c.a, all, nullptr);
  auto m = c.load();
  const literal bad = AigManager::aig_not(m->properties()[0].get_literal());
  int after_restart = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Options o;
    o.seed = seed;
    o.rarity_frame_num = 1;
    o.rarity_restarts = 1;
    o.rarity_round_num = 60;
    RaritySimulationProver p(o, m.get(), 0);
    ASSERT_EQ(p.prove(), 0);
    Prover::Rows trace;
    ASSERT_EQ(p.get_counterexample_trace(&trace), -1);
    if (trace.size() > 1) trace.pop_back();
    testmodels::replay(*m, trace, bad);
    after_restart += rarity_stat(p, "restart_num") != "0.000";
  }
  EXPECT_GT(after_restart, 0);
}

// Only the latches without a reset value start either way: a latch reset
// to false stays false beside an open one, and the search ends undecided at
// its round limit.
TEST(Rarity, OpenLatchesNeverGiveAFalseViolation) {
  Circuit c;
  const unsigned a = c.latch(), z = c.latch();
  c.set_latch(a, Circuit::neg(a), a);
  c.set_latch(z, z);
  aiger_add_bad(c.a, c.and_(z, a), nullptr);
  auto m = c.load();
  Options o;
  o.rarity_round_num = 4;
  RaritySimulationProver p(o, m.get(), 0);
  EXPECT_EQ(p.prove(), 2);
  Prover::Rows trace;
  EXPECT_EQ(p.get_counterexample_trace(&trace), -2);
}

TEST(Rarity, BadInitialStateAndProgressLines) {
  auto m = testmodels::counter(0);
  Options o;
  o.verbosity = 1;
  RaritySimulationProver p(o, m.get(), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(p.prove(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Counterexample found at round <0> iteration [0] depth 0\n");
  Prover::Rows trace;
  ASSERT_EQ(p.get_counterexample_trace(&trace), -1);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].size(), 3u);  // the latches only
  EXPECT_EQ(rarity_stat(p, "reached_round"), "-1.000");
  EXPECT_EQ(rarity_stat(p, "reached_depth"), "0.000");
  std::vector<std::string> names;
  for (const auto& [n, v] : p.get_stats()) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "performed_relenc_optimization", "relenc_optimization_time", "reached_depth",
                       "reached_round", "restart_num", "simulate_time", "update_scores_time",
                       "compute_counterexample_time", "check_for_counterexample_time",
                       "reached_number_of_restarts", "prove_time", "memory_used_mb"}));
  EXPECT_EQ(rarity_stat(p, "performed_relenc_optimization"), "0.000");
}

TEST(Rarity, UndecidedCases) {
  {
    auto m = testmodels::constrained_input();
    RaritySimulationProver p(Options(), m.get(), 0);
    EXPECT_EQ(p.prove(), 2);
    EXPECT_TRUE(p.get_stats().empty());
    Prover::Rows trace;
    EXPECT_EQ(p.get_counterexample_trace(&trace), -2);
  }
  {
    auto m = testmodels::toggling_latch();
    RaritySimulationProver p(Options(), m.get(), 0);
    EXPECT_EQ(p.prove(), 2);
    EXPECT_EQ(rarity_stat(p, "reached_round"), "-1.000");
  }
  struct Case {
    int rounds, restarts, frames;
    const char *round, *restart_num, *depth;
  };
  // Rounds 0, 1, 2; none; 3 rounds, restart, 3 rounds, restart, 1 round.
  const Case cases[] = {{3, 0, 20, "2.000", "0.000", "60.000"},
                        {-1, 0, 20, "-1.000", "0.000", "0.000"},
                        {5, 2, 20, "1.000", "2.000", "20.000"},
                        {2, 0, -4, "1.000", "0.000", "0.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rounds);
    auto m = testmodels::safe_toggle();
    Options o;
    o.rarity_round_num = c.rounds;
    o.rarity_restarts = c.restarts;
    o.rarity_frame_num = c.frames;
    RaritySimulationProver p(o, m.get(), 0);
    EXPECT_EQ(p.prove(), 2);
    EXPECT_EQ(rarity_stat(p, "reached_round"), c.round);
    EXPECT_EQ(rarity_stat(p, "restart_num"), c.restart_num);
    EXPECT_EQ(rarity_stat(p, "reached_depth"), c.depth);
  }
}

// A relational encoding: an init latch, a valid latch with next state
// (a and b) or (c and d), latches fed by inputs; the property is valid and
// a latch.
TEST(Rarity, RelationalEncodingIsRecodedWhenAsked) {
  for (int props : {1, 2}) {
    for (bool opt : {false, true}) {
      Circuit c;
      const unsigned x = c.input(), y = c.input();
      const unsigned init = c.latch(), valid = c.latch(), l1 = c.latch(), l2 = c.latch();
      c.set_latch(init, 1);
      c.set_latch(valid, c.or_(c.and_(init, l1), c.and_(x, l2)));
      c.set_latch(l1, x);
      c.set_latch(l2, Circuit::neg(y));
      aiger_add_bad(c.a, c.and_(valid, l1), nullptr);
      if (props == 2) aiger_add_bad(c.a, l2, nullptr);
      auto m = c.load();
      Options o;
      o.rarity_relenc_opt = opt;
      o.rarity_round_num = 2;
      RaritySimulationProver p(o, m.get(), 0);
      p.prove();
      EXPECT_EQ(rarity_stat(p, "performed_relenc_optimization"),
                opt && props == 1 ? "1.000" : "0.000")
          << props << " " << opt;
    }
  }
}

}  // namespace
}  // namespace quorvex
