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
    // Every run starts with open latches false: only fixed starts count.
    bool fixed = true;
    for (literal l : rc.model->statevars()) fixed = fixed && rc.model->init_value(l) != l;
    if (!rc.holds && fixed && aig_is_and(rc.model->properties()[0].get_literal()))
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
