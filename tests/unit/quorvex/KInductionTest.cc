#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/KInduction.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {
namespace {

using testmodels::BoundRecorder;
using testmodels::Circuit;

struct KInductionMode {
  bool incremental;
  bool simple_cnf;
  bool preproc;
};

class KInductionModes : public ::testing::TestWithParam<KInductionMode> {
 protected:
  Options opts() const {
    Options o;
    o.bmc_incr_unroll = GetParam().incremental;
    o.cnf_algo = GetParam().simple_cnf;
    o.sat_preproc = GetParam().preproc;
    return o;
  }
  static std::string stat(Prover& p, const std::string& name) {
    for (const auto& [n, v] : p.get_stats())
      if (n == name) return v;
    return "absent";
  }
};

TEST_P(KInductionModes, ProvesSafeModelsAtTheirInductionDepth) {
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    if (!c.holds || c.ind_depth < 0) continue;
    SCOPED_TRACE(c.name);
    auto m = c.make();
    KInduction ind(opts(), m.get(), 0);
    EXPECT_EQ(ind.prove(), 1);
    EXPECT_EQ(stat(ind, "reached_depth"), std::to_string(c.ind_depth));
    EXPECT_EQ(stat(ind, "num_simple_path_constraints") != "0", c.simple_path);
    Prover::Rows out{{5}};
    EXPECT_EQ(ind.get_counterexample_trace(&out), -2);
    EXPECT_EQ(out, (Prover::Rows{{5}}));
    EXPECT_FALSE(ind.get_final_invariant(&out));
  }
}

TEST_P(KInductionModes, CounterexamplesHaveMinimalLength) {
  for (const testmodels::VerdictCase& c : testmodels::verdict_cases()) {
    auto m = c.make();
    if (c.holds || m->properties()[0].get_kind() != Property::SAFETY) continue;
    SCOPED_TRACE(c.name);
    KInduction ind(opts(), m.get(), 0);
    EXPECT_EQ(ind.prove(), 0);
    Prover::Rows trace;
    EXPECT_EQ(ind.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), c.steps);
    testmodels::replay(*m, trace, AigManager::aig_not(m->properties()[0].get_literal()));
    EXPECT_EQ(stat(ind, "reached_depth"), std::to_string(c.steps - 1));
    for (const auto& row : trace)
      for (size_t i = 1; i < row.size(); ++i) EXPECT_TRUE(aig_lt(row[i - 1], row[i]));
  }
}

TEST_P(KInductionModes, BoundExhaustedWithCallbackAndProgress) {
  auto m = testmodels::zero_pipeline(4);
  BoundRecorder rec;
  Options o = opts();
  o.maxdepth = 2;
  o.verbosity = 1;
  KInduction ind(o, m.get(), 0);
  EXPECT_TRUE(ind.set_search_bound_callback(&rec));
  testing::internal::CaptureStdout();
  EXPECT_EQ(ind.prove(), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "checking bound 0\nchecking bound 1\nchecking bound 2\n");
  EXPECT_EQ(rec.seen, (std::vector<int>{0, 1, 2}));
  const Stats s = ind.get_stats();
  std::vector<std::string> names;
  for (const auto& [n, v] : s) names.push_back(n);
  std::vector<std::string> want{"reached_depth", "num_simple_path_constraints", "clausify_time",
                                "base_time", "step_time"};
  if (GetParam().preproc && GetParam().incremental) want.push_back("preprocess_time");
  want.insert(want.end(), {"prove_time", "memory_used_mb"});
  EXPECT_EQ(names, want);
  EXPECT_EQ(s[0].second, "2");
}

// A ring of n stations passing tokens when the input `move` is high; a
// station becomes critical when it holds a token and its own input asks;
// bad when two stations are critical. Tokens are neither made nor lost.
std::unique_ptr<Model> token_ring(int n, int tokens) {
  Circuit c;
  const unsigned move = c.input();
  std::vector<unsigned> t, crit;
  for (int i = 0; i < n; ++i) t.push_back(c.latch());
  for (int i = 0; i < n; ++i) crit.push_back(c.latch());
  for (int i = 0; i < n; ++i) {
    const unsigned prev = t[size_t((i + n - 1) % n)];
    const unsigned take = c.and_(move, prev), keep = c.and_(Circuit::neg(move), t[size_t(i)]);
    c.set_latch(t[size_t(i)], c.or_(take, keep), i < tokens ? 1 : 0);
    c.set_latch(crit[size_t(i)], c.and_(t[size_t(i)], c.input()));
  }
  unsigned two = 0, one = 0;
  for (unsigned x : crit) {
    two = c.or_(two, c.and_(one, x));
    one = c.or_(one, x);
  }
  aiger_add_bad(c.a, two, nullptr);
  return c.load();
}

// With one token in a ring of two, no two stations are ever critical. The
// unreachable two-token states are where the step case fails: the three of
// them with at most one critical station each lead to one another and to
// bad in one step (the tokens stay where they are when move is low), so a
// path into bad can repeat no state only for k up to 3, and k = 4 is the
// first depth at which the step case holds. With two tokens both stations
// may ask at once: bad after one step.
TEST_P(KInductionModes, TokenRingNeedsSimplePathsToDepthFour) {
  auto safe = token_ring(2, 1);
  for (int bound : {3, 0}) {
    SCOPED_TRACE(bound);
    Options o = opts();
    o.maxdepth = bound;
    KInduction ind(o, safe.get(), 0);
    EXPECT_EQ(ind.prove(), bound ? 2 : 1);
    EXPECT_EQ(stat(ind, "reached_depth"), bound ? "3" : "4");
    EXPECT_NE(stat(ind, "num_simple_path_constraints"), "0");
  }
  auto unsafe = token_ring(2, 2);
  KInduction ind(opts(), unsafe.get(), 0);
  EXPECT_EQ(ind.prove(), 0);
  Prover::Rows trace;
  EXPECT_EQ(ind.get_counterexample_trace(&trace), -1);
  EXPECT_EQ(trace.size(), 2u);
  testmodels::replay(*unsafe, trace, AigManager::aig_not(unsafe->properties()[0].get_literal()));
}

INSTANTIATE_TEST_SUITE_P(Unrolling, KInductionModes,
                         ::testing::Values(KInductionMode{true, false, false},
                                           KInductionMode{true, true, true},
                                           KInductionMode{false, false, true}),
                         [](const auto& info) {
                           return std::string(info.param.incremental ? "Incremental" : "Unrolled") +
                                  (info.param.simple_cnf ? "Simple" : "Cuts") +
                                  (info.param.preproc ? "Preproc" : "");
                         });

TEST(KInduction, LivenessIsLeftUndecided) {
  Circuit c;
  const unsigned t = c.latch();
  c.set_latch(t, Circuit::neg(t));
  aiger_add_justice(c.a, 1, &t, nullptr);
  auto m = c.load();
  KInduction ind(Options(), m.get(), 0);
  EXPECT_EQ(ind.prove(), 2);
  Prover::Rows out;
  EXPECT_EQ(ind.get_counterexample_trace(&out), -2);
}

// A campaign circuit whose invariant constraint and bad state share nodes:
// each step clausifies the constraint when it opens and the property after
// the preprocessing in between, which must not have eliminated the shared
// nodes' variables (it did, and k-induction reported a counterexample that
// does not replay, at depth 2). The property holds.
const char* const kConstraintSharesNodesWithBad =
    "aag 34 3 6 0 25 1 1 0 0\n"
    "2\n"
    "4\n"
    "6\n"
    "8 67\n"
    "10 36 1\n"
    "12 40\n"
    "14 67 1\n"
    "16 34 1\n"
    "18 62\n"
    "40\n"
    "48\n"
    "20 6 1\n"
    "22 5 1\n"
    "24 16 20\n"
    "26 13 25\n"
    "28 6 25\n"
    "30 13 27\n"
    "32 4 20\n"
    "34 27 9\n"
    "36 31 6\n"
    "38 5 20\n"
    "40 3 34\n"
    "42 27 9\n"
    "44 34 34\n"
    "46 9 35\n"
    "48 6 41\n"
    "50 46 32\n"
    "52 11 47\n"
    "54 13 51\n"
    "56 11 28\n"
    "58 18 0\n"
    "60 20 1\n"
    "62 61 35\n"
    "64 52 22\n"
    "66 14 20\n"
    "68 53 50\n";

TEST(KInduction, PreprocessingKeepsNodesTheStepReuses) {
  Circuit c;
  ASSERT_EQ(aiger_read_from_string(c.a, kConstraintSharesNodesWithBad), nullptr);
  auto m = c.load();
  Options o;
  o.maxdepth = 6;
  KInduction ind(o, m.get(), 0);
  EXPECT_EQ(ind.prove(), 1);
}

TEST(KInduction, RegistryCreatesItByName) {
  auto m = testmodels::safe_toggle();
  std::unique_ptr<Prover> p(Prover::get("ind", Options(), m.get(), 0));
  ASSERT_NE(dynamic_cast<KInduction*>(p.get()), nullptr);
  EXPECT_EQ(p->prove(), 1);
}

}  // namespace
}  // namespace quorvex
