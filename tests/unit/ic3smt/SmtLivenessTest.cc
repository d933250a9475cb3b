// Liveness in the SMT IC3 prover by k-liveness, on integer systems whose
// answers are known by construction: a toggle that violates its property
// infinitely often and a countdown that reaches its property for good.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

class SmtLiveness : public ::testing::Test {
 protected:
  SmtLiveness() : solver(config, false), tm(solver.get_term_manager()) {}

  const Term_* num(int n) { return tm->make_number(n); }

  // x' = 1 - x from 0; x = 1 is false at every other step.
  void toggle() { system(0, tm->make_plus(num(1), tm->make_times(num(-1), x_var())), 1); }
  // x' = ite(x <= 0, 0, x - 1) from start: x = 0 from step start on.
  void countdown(int start = 3) {
    const Term_* x = x_var();
    system(start, tm->make_term_ite(tm->make_leq(x, num(0)), num(0), tm->make_plus(x, num(-1))), 0);
  }
  const Term_* x_var() {
    if (x == nullptr) {
      x = tm->make_constant(tm->make_symbol("x", tm->int_type));
      xn = tm->make_constant(tm->make_symbol("x'", tm->int_type));
    }
    return x;
  }
  // A fresh model over x for each case.
  void system(int start, const Term_* next, int goal) {
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.set_init(tm->make_equal(x, num(start)));
    ts.set_trans(tm->make_equal(xn, next));
    ts.add_property(tm->make_equal(x, num(goal)), Property::LIVENESS);
    mm = std::make_unique<ModelManager>(tm);
    mm->init(ts);
    om.update_options(mm->get_features());
  }
  // The value of x in a step: 0 or 1, -1 when the step says neither.
  int x_value(const Cube& step) {
    for (int v : {0, 1}) {
      for (TheoryLit l : step) {
        if (!l.negative() && l.atom() == tm->make_equal(x, num(v))) return v;
      }
    }
    return -1;
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  std::unique_ptr<ModelManager> mm;
  OptionsManager om;
  Logger logger;
  const Term_* x = nullptr;
  const Term_* xn = nullptr;
};

TEST_F(SmtLiveness, ToggleIsViolatedByALassoThatClosesOnItsLoopBackState) {
  for (bool counter : {true, false}) {
    toggle();
    om.live.klive_use_bmc = true;
    om.live.klive_use_counter = counter;
    IC3Smt p(&logger, mm.get(), &om);
    ASSERT_EQ(p.prove(0), l_False) << counter;
    CubeList trace;
    const int loop = p.get_counterexample_trace(trace);
    ASSERT_GE(loop, 0) << counter;
    ASSERT_LT(static_cast<size_t>(loop) + 1, trace.size()) << counter;
    // A real path of the toggle from x = 0 whose last state repeats the
    // loop-back state, with x = 1 false inside the loop.
    bool violated_in_loop = false;
    for (size_t i = 0; i < trace.size(); ++i) {
      EXPECT_EQ(x_value(trace[i]), static_cast<int>(i % 2)) << counter << " step " << i;
      if (i >= static_cast<size_t>(loop) && x_value(trace[i]) == 0) violated_in_loop = true;
    }
    EXPECT_EQ(x_value(trace.back()), x_value(trace[loop])) << counter;
    EXPECT_TRUE(violated_in_loop) << counter;
  }
}

TEST_F(SmtLiveness, CountdownHoldsWithAndWithoutTheLassoSearch) {
  for (bool counter : {true, false}) {
    for (bool bmc : {true, false}) {
      countdown();
      om.live.klive_use_bmc = bmc;
      om.live.klive_use_counter = counter;
      IC3Smt p(&logger, mm.get(), &om);
      EXPECT_EQ(p.prove(0), l_True) << counter << bmc;
      CubeList trace;
      EXPECT_EQ(p.get_counterexample_trace(trace), -2);
    }
  }
}

TEST_F(SmtLiveness, RefusalsAndTheBoundOnK) {
  struct Case {
    int mode;
    int max_k;
    const char* message;
    int code;
  };
  // Without the lasso search the toggle's counterexamples are never
  // confirmed: the run can only end at the bound.
  for (const Case& c : {Case{2, 3, "exceeded maximum K for K-liveness: ", -4}}) {
    for (bool counter : {true, false}) {
      toggle();
      om.live.mode = c.mode;
      om.live.klive_max_k = c.max_k;
      om.live.klive_use_counter = counter;
      IC3Smt p(&logger, mm.get(), &om);
      try {
        p.prove(0);
        ADD_FAILURE() << c.message;
      } catch (const Prover::error& e) {
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.code(), c.code);
      }
    }
  }
}

TEST_F(SmtLiveness, ABoundOfZeroOnKIsNoBound) {
  // The countdown from 8 misses x = 0 eight times, so no proof exists
  // below K = 8: a bound of 0 lets K grow that far, a bound below it ends
  // the run.
  struct Case {
    int max_k;
    bool proved;
  };
  for (const Case& c : {Case{0, true}, Case{8, true}, Case{7, false}}) {
    countdown(8);
    om.live.klive_max_k = c.max_k;
    IC3Smt p(&logger, mm.get(), &om);
    try {
      EXPECT_EQ(p.prove(0), l_True) << c.max_k;
      EXPECT_TRUE(c.proved) << c.max_k;
    } catch (const Prover::error& e) {
      EXPECT_FALSE(c.proved) << c.max_k;
      EXPECT_STREQ(e.what(), "exceeded maximum K for K-liveness: ");
      EXPECT_EQ(e.code(), -4);
    }
  }
}

// The k-zeno bound grows from counterexamples: the check reads how much
// time passes from the last step that left the time copy free to the end
// of the path, as the counterexample handler writes paths (an equality per
// variable and step), and the new multiplier lifts the bound above the
// time at the end.
TEST_F(SmtLiveness, TheTimeBoundGrowsAboveACounterexampleThatOutlastsIt) {
  auto var = [&](const char* name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  };
  const Term_* r = var("r", tm->rat_type);
  const Term_* set = var("set", tm->bool_type);
  const Term_* bound = var("bound", tm->rat_type);
  const Term_* base = var("base", tm->rat_type);
  struct Case {
    const char* name;
    std::vector<int> time;
    std::vector<bool> frozen;  // the time copy held in the step
    int bound;                 // a constant, or -1: base, with bound 6 at the end
    int multiplier;
    bool violated;
    int t, b;
  };
  const Case cases[] = {
      {"the stretch from step 1 outlasts 1", {0, 2, 5}, {false, true, true}, 1, 1, true, 5, 1},
      {"the end step's own copy is not read", {0, 2, 5}, {false, true, false}, 1, 1, true, 5, 1},
      {"a grown bound per unit of multiplier", {0, 1, 10}, {false, true, true}, -1, 3, true, 10, 2},
      {"a copy free just before the end", {0, 2, 5}, {false, false, true}, 1, 1, false, 0, 0},
      {"the copy never free", {0, 2, 5}, {true, true, true}, 1, 1, false, 0, 0},
      {"a stretch as long as the bound", {0, 2, 3}, {false, true, true}, 1, 1, false, 0, 0},
      {"a bound of 0 has no multiple above", {0, 2, 5}, {false, true, true}, 0, 1, false, 0, 0},
      {"one step", {5}, {false}, 1, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    ModelManager::KLiveData d;
    d.time_set = set;
    d.bound_var = bound;
    d.kzeno_bound = c.bound >= 0 ? num(c.bound) : base;
    CubeList trace;
    for (size_t i = 0; i < c.time.size(); ++i) {
      Cube& step = trace.emplace_back();
      step.push_back(literal_of(tm, make_value_equal(tm, r, num(c.time[i]))));
      step.push_back(
          literal_of(tm, make_value_equal(tm, set, c.frozen[i] ? tm->true_term : tm->false_term)));
      step.push_back(literal_of(tm, make_value_equal(tm, bound, num(6))));
    }
    QNumber t(-1), b(-1);
    const bool violated = kzeno_bound_violated(tm, d, r, trace, QNumber(c.multiplier), t, b);
    EXPECT_EQ(violated, c.violated) << c.name;
    if (!c.violated) continue;
    EXPECT_EQ(t, QNumber(c.t)) << c.name;
    EXPECT_EQ(b, QNumber(c.b)) << c.name;
  }
  // The offset -increment when the end comes before b times it, else the
  // first integer above t / b.
  struct Growth {
    QNumber t, b;
    int32_t increment;
    QNumber multiplier;
  };
  for (const Growth& g : {Growth{5, 1, 0, 6}, Growth{5, 1, -10, 10}, Growth{5, 1, -5, 6},
                          Growth{QNumber(7, 2), 1, -1, 4}, Growth{10, 4, -1, 3}}) {
    EXPECT_EQ(kzeno_cex_multiplier(g.t, g.b, g.increment), g.multiplier)
        << g.t << " " << g.b << " " << g.increment;
  }
}

}  // namespace
}  // namespace brox::ic3
