/*
 * Checks bounded model checking on small circuits with known answers, along with engine lookup by
 * name and the formatting of statistics. The parameterized tests repeat each search under several
 * unrolling, CNF and solver settings, which the fixture turns into options. A test builds a model,
 * runs the search, then reads the trace and statistics from the same prover. The search answers 0
 * for a counterexample and 2 when the bound runs out; the trace call answers -1 for a plain path,
 * a row index for a lasso and -2 when there is no trace.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/Bmc.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {
namespace {

using testmodels::BoundRecorder;
using testmodels::Circuit;

TEST(ProverRegistry, CreatesAndRefusesByName) {
  Options opts;
  auto m = testmodels::safe_toggle();
  std::unique_ptr<Prover> bmc(Prover::get("bmc", opts, m.get(), 0));
  ASSERT_NE(bmc, nullptr);
  EXPECT_NE(dynamic_cast<BMC*>(bmc.get()), nullptr);
  // Names match exactly: upper case, a trailing space or an empty string finds no engine, and the
  // l2s- prefix is refused when nothing, or an engine such as bmc, follows it.
  for (const char* bad :
       {"IC3", "BMC", "l2s-", "l2s-bmc", "l2s-rarity", "l2s-parambmc", "bmc ", "", "foo"})
    EXPECT_EQ(Prover::get(bad, opts, m.get(), 0), nullptr) << bad;
  const std::vector<std::string> names = Prover::getnames();
  EXPECT_EQ(names.size(), 20u);
  EXPECT_EQ(names.back(), "rarity");
  // Every listed engine exists.
  for (const std::string& n : names) {
    std::unique_ptr<Prover> p(Prover::get(n, opts, m.get(), 0));
    EXPECT_NE(p, nullptr) << n;
  }
  try {
    opts.set("-a", "Ic3");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "unknown algorithm `Ic3'");
  }
}

TEST(ProverStats, TimesWithThreeDecimals) {
  Stats s;
  add_stat(s, "t", 0.5);
  add_stat(s, "u", 0.125);
  add_stat(s, "v", 2.0);
  EXPECT_EQ(s, (Stats{{"t", "0.500"}, {"u", "0.125"}, {"v", "2.000"}}));
}

struct Mode {
  bool incremental;
  bool simple_cnf;
  const char* solver;
};

class BmcModes : public ::testing::TestWithParam<Mode> {
 protected:
  Options opts() const {
    Options o;
    o.bmc_incr_unroll = GetParam().incremental;
    o.cnf_algo = GetParam().simple_cnf;
    o.solver = GetParam().solver;
    return o;
  }
  std::string stat(Prover& p, const std::string& name) {
    for (const auto& [n, v] : p.get_stats())
      if (n == name) return v;
    return "absent";
  }
};

literal bad_of(const Model& m) {
  return AigManager::aig_not(m.properties()[0].get_literal());
}

bool is_safety(const Model& m) {
  return m.properties()[0].get_kind() == Property::SAFETY;
}

TEST_P(BmcModes, FindsCounterexamplesAtTheShortestDepth) {
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    auto m = c.make();
    if (c.holds || !is_safety(*m)) continue;
    SCOPED_TRACE(c.name);
    BMC bmc(opts(), m.get(), 0);
    EXPECT_EQ(bmc.prove(), 0);
    Prover::Rows trace;
    EXPECT_EQ(bmc.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), c.steps);
    testmodels::replay(*m, trace, bad_of(*m));
    EXPECT_EQ(stat(bmc, "reached_depth"), std::to_string(c.steps));
    // Unrolled frames encode only the cone of the target: the input of the
    // counter at 0 never reaches the solver there.
    if (std::string(c.name) == "counter at 0") {
      EXPECT_EQ(trace[0].size(), GetParam().incremental ? 4u : 3u);
    }
    for (const auto& row : trace)
      for (size_t i = 1; i < row.size(); ++i) EXPECT_TRUE(aig_lt(row[i - 1], row[i]));
  }
}

TEST_P(BmcModes, SafeCasesExhaustTheBound) {
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    auto m = c.make();
    if (!c.holds) continue;
    SCOPED_TRACE(c.name);
    Options o = opts();
    // Bounds 0 to 3 are tried, which makes four, so the reached depth is 4. Cases that hold are
    // taken whatever their property kind.
    o.maxdepth = 3;
    BMC bmc(o, m.get(), 0);
    EXPECT_EQ(bmc.prove(), 2);
    EXPECT_EQ(stat(bmc, "reached_depth"), "4");
  }
}

TEST_P(BmcModes, SafeModelExhaustsTheBound) {
  auto m = testmodels::safe_toggle();
  BoundRecorder rec;
  Options o = opts();
  o.bmc_mindepth = 3;
  o.maxdepth = 5;
  o.verbosity = 1;
  BMC bmc(o, m.get(), 0);
  EXPECT_TRUE(bmc.set_search_bound_callback(&rec));
  testing::internal::CaptureStdout();
  EXPECT_EQ(bmc.prove(), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "checking bound 3\nchecking bound 4\nchecking bound 5\n");
  EXPECT_EQ(rec.seen, (std::vector<int>{3, 4, 5}));
  // One past the last bound checked, not the number of checks: bounds 3, 4 and 5 give 6.
  EXPECT_EQ(stat(bmc, "reached_depth"), "6");
  EXPECT_EQ(stat(bmc, "preprocess_time") == "absent", !GetParam().incremental);
  // The sentinel row shows that a call with no trace to give leaves the caller's rows untouched.
  Prover::Rows out{{7}};
  EXPECT_EQ(bmc.get_counterexample_trace(&out), -2);
  EXPECT_EQ(out, (Prover::Rows{{7}}));
  Prover::Rows inv;
  EXPECT_FALSE(bmc.get_final_invariant(&inv));
}

TEST_P(BmcModes, LivenessLasso) {
  Circuit c;  // a toggling latch must not be high infinitely often
  const unsigned t = c.latch();
  c.set_latch(t, Circuit::neg(t));
  aiger_add_justice(c.a, 1, &t, nullptr);
  auto m = c.load();
  ASSERT_EQ(m->properties()[0].get_kind(), Property::LIVENESS);
  BMC bmc(opts(), m.get(), 0);
  EXPECT_EQ(bmc.prove(), 0);
  Prover::Rows trace;
  // The latch is low in row 0 and high in row 1, and its next value is low again, so the path
  // closes back to row 0.
  const int loop = bmc.get_counterexample_trace(&trace);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(loop, 0);
  const literal tl = m->statevars()[0];
  EXPECT_EQ(trace[0], (std::vector<literal>{AigManager::aig_not(tl)}));
  EXPECT_EQ(trace[1], (std::vector<literal>{tl}));

  Prover::Rows without;
  // Excluding the only latch empties both rows but keeps them, so the length and the loop index
  // still hold.
  const std::vector<literal> exclude{tl};
  EXPECT_EQ(bmc.get_counterexample_trace(&without, &exclude), 0);
  EXPECT_EQ(without, (Prover::Rows{{}, {}}));
}

TEST_P(BmcModes, StepwiseSearch) {
  auto m = testmodels::counter(3);
  Options o = opts();
  BMC bmc(o, m.get(), 0);
  std::vector<int> results;
  // An undecided step moves one bound on: bounds 0, 1 and 2 give 2, bound 3 gives 0. Later steps
  // repeat the 0 without advancing, so bound stays at 4.
  for (int i = 0; i < 6; ++i) results.push_back(bmc.prove_step());
  EXPECT_EQ(results, (std::vector<int>{2, 2, 2, 0, 0, 0}));
  EXPECT_EQ(bmc.bound, 4);
  auto m2 = testmodels::shift_register();
  BMC reach(o, m2.get(), 0);
  const literal r0 = m2->statevars()[0], r3 = m2->statevars()[3];
  EXPECT_TRUE(reach.check_reachable({r0, AigManager::aig_not(r3)}));
}

INSTANTIATE_TEST_SUITE_P(Unrolling, BmcModes,
                         ::testing::Values(Mode{true, false, "cdcl"}, Mode{true, true, "cdcl"},
                                           Mode{false, false, "cdcl"},
                                           Mode{false, true, "cdcl-core"}),
                         [](const auto& info) {
                           // Index 4 is the terminator of cdcl and the hyphen of cdcl-core, so
                           // only the latter gets the suffix. A solver name shorter than four
                           // characters would be read out of range, and the test names must stay
                           // distinct.
                           return std::string(info.param.incremental ? "Incremental" : "Unrolled") +
                                  (info.param.simple_cnf ? "Simple" : "Cuts") +
                                  (info.param.solver[4] ? "Core" : "");
                         });

}  // namespace
}  // namespace quorvex
