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

using testmodels::Circuit;

// A line of n latches fed by 0; bad when the last one is high. Safe, and
// the step case needs exactly n transitions to push the 0 through.
std::unique_ptr<Model> zero_pipeline(int n) {
  Circuit c;
  unsigned prev = 0, last = 0;
  for (int i = 0; i < n; ++i) {
    last = c.latch();
    c.set_latch(last, prev);
    prev = last;
  }
  aiger_add_bad(c.a, last, nullptr);
  return c.load();
}

// Latches a, b from 0 with a' = a, b' = a and x; bad is a and b. Only the
// state 00 is reachable, but the unreachable a=1, b=0 loops on itself and
// then steps into bad, so the step case holds only on simple paths.
std::unique_ptr<Model> unreachable_loop() {
  Circuit c;
  const unsigned x = c.input(), a = c.latch(), b = c.latch();
  c.set_latch(a, a);
  c.set_latch(b, c.and_(a, x));
  aiger_add_bad(c.a, c.and_(a, b), nullptr);
  return c.load();
}

struct Mode {
  bool incremental;
  bool simple_cnf;
  bool preproc;
};

class KInductionModes : public ::testing::TestWithParam<Mode> {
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
  struct Case {
    const char* name;
    std::unique_ptr<Model> model;
    int depth;
    bool needs_simple_path;
  };
  std::vector<Case> cases;
  {
    Circuit c;  // bad is constant false: the step case fails at once
    aiger_add_bad(c.a, 0, nullptr);
    cases.push_back({"always true", c.load(), 0, false});
  }
  cases.push_back({"stuck latch", testmodels::safe_toggle(), 1, false});
  cases.push_back({"pipeline of 1", zero_pipeline(1), 1, false});
  cases.push_back({"pipeline of 4", zero_pipeline(4), 4, false});
  cases.push_back({"unreachable loop", unreachable_loop(), 2, true});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    KInduction ind(opts(), c.model.get(), 0);
    EXPECT_EQ(ind.prove(), 1);
    EXPECT_EQ(stat(ind, "reached_depth"), std::to_string(c.depth));
    EXPECT_EQ(stat(ind, "num_simple_path_constraints") != "0", c.needs_simple_path);
    Prover::Rows out{{5}};
    EXPECT_EQ(ind.get_counterexample_trace(&out), -2);
    EXPECT_EQ(out, (Prover::Rows{{5}}));
    EXPECT_FALSE(ind.get_final_invariant(&out));
  }
}

TEST_P(KInductionModes, CounterexamplesHaveMinimalLength) {
  struct Case {
    const char* name;
    std::unique_ptr<Model> model;
    size_t steps;
  };
  std::vector<Case> cases;
  cases.push_back({"counter at 0", testmodels::counter(0), 1});
  cases.push_back({"counter to 5", testmodels::counter(5), 6});
  cases.push_back({"shift register", testmodels::shift_register(), 5});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    KInduction ind(opts(), c.model.get(), 0);
    EXPECT_EQ(ind.prove(), 0);
    Prover::Rows trace;
    EXPECT_EQ(ind.get_counterexample_trace(&trace), -1);
    EXPECT_EQ(trace.size(), c.steps);
    testmodels::replay(*c.model, trace,
                       AigManager::aig_not(c.model->properties()[0].get_literal()));
    EXPECT_EQ(stat(ind, "reached_depth"), std::to_string(c.steps - 1));
    for (const auto& row : trace)
      for (size_t i = 1; i < row.size(); ++i) EXPECT_TRUE(aig_lt(row[i - 1], row[i]));
  }
}

TEST_P(KInductionModes, BoundExhaustedWithCallbackAndProgress) {
  auto m = zero_pipeline(4);
  struct Recorder : Prover::SearchBoundCallback {
    mutable std::vector<int> seen;
    bool operator()(int b) const override {
      seen.push_back(b);
      return true;
    }
  } rec;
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

INSTANTIATE_TEST_SUITE_P(Unrolling, KInductionModes,
                         ::testing::Values(Mode{true, false, false}, Mode{true, true, true},
                                           Mode{false, false, true}),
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

TEST(KInduction, RegistryCreatesItByName) {
  auto m = testmodels::safe_toggle();
  std::unique_ptr<Prover> p(Prover::get("ind", Options(), m.get(), 0));
  ASSERT_NE(dynamic_cast<KInduction*>(p.get()), nullptr);
  EXPECT_EQ(p->prove(), 1);
}

}  // namespace
}  // namespace quorvex
