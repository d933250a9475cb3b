// The BMC and k-induction provers on systems whose runs are known by
// construction: a counter for invariants, a two-state cycle for lassos and
// k-liveness bounds, and a system whose invariant needs simple paths.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/BmcProver.h"
#include "ic3smt/provers/KInductionProver.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

class Bounded : public ::testing::Test {
 protected:
  Bounded() : solver(config, false), tm(solver.get_term_manager()), mm(tm) {}

  const Term_* var(const std::string& name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  const Term_* num(int n) { return tm->make_number(n); }

  // x from 0 counting up by one; the invariant x < bound, or x >= 0.
  void counter(int bound, bool nonnegative = false) {
    x = var("x", tm->int_type);
    const Term_* xn = var("x'", tm->int_type);
    TransitionSystem ts(tm);
    ts.add_state_var(x, xn);
    ts.set_init(tm->make_equal(x, num(0)));
    ts.set_trans(tm->make_equal(xn, tm->make_plus(x, num(1))));
    ts.add_property(
        nonnegative ? tm->make_leq(num(0), x) : tm->make_not(tm->make_leq(num(bound), x)),
        Property::INVARIANT);
    mm.init(ts);
    om.update_options(mm.get_features());
  }
  // s0 = (s false), s1 = (s true), s0, ...; a liveness property over s.
  void cycle(bool false_in_s0) {
    s = var("s", tm->bool_type);
    const Term_* sn = var("s'", tm->bool_type);
    TransitionSystem ts(tm);
    ts.add_state_var(s, sn);
    ts.set_init(tm->make_not(s));
    ts.set_trans(tm->make_iff(sn, tm->make_not(s)));
    ts.add_property(false_in_s0 ? s : tm->make_not(s), Property::LIVENESS);
    mm.init(ts);
    om.update_options(mm.get_features());
  }
  std::string stat(Prover& p, const std::string& name) {
    for (const auto& [n, v] : p.get_stats()) {
      if (n == name) return v;
    }
    return "absent";
  }
  // The value the cube gives a Boolean variable: 1, 0, or -1 when absent.
  static int value_of(const Cube& cube, const Term_* v) {
    for (TheoryLit l : cube) {
      if (l.atom() == v) return l.negative() ? 0 : 1;
    }
    return -1;
  }

  struct Record : Prover::SearchBoundCallback {
    mutable std::vector<int> bounds;
    void operator()(int b) const override { bounds.push_back(b); }
  };

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  ModelManager mm;
  OptionsManager om;
  Logger logger;
  const Term_* x = nullptr;
  const Term_* s = nullptr;
};

TEST_F(Bounded, BmcInvariantViolationsAtTheirDepthWithTheirTrace) {
  for (int bound : {0, 3}) {
    counter(bound);
    BmcProver p(&logger, &mm, &om);
    EXPECT_EQ(stat(p, "reached_k"), "-1");
    EXPECT_EQ(stat(p, "live_reached_k"), "absent");
    ASSERT_EQ(p.prove(0), l_False) << bound;
    EXPECT_EQ(stat(p, "reached_k"), std::to_string(bound));
    CubeList trace;
    EXPECT_EQ(p.get_counterexample_trace(trace), -1);
    ASSERT_EQ(trace.size(), static_cast<size_t>(bound + 1));
    for (int i = 0; i <= bound; ++i) {
      ASSERT_EQ(trace[i].size(), 1u);
      EXPECT_EQ(trace[i][0], TheoryLit(tm->make_equal(x, num(i)))) << i;
    }
    CubeList none;
    EXPECT_FALSE(p.get_final_invariant(none));
    EXPECT_TRUE(none.empty());
  }
}

TEST_F(Bounded, BmcDepthBoundEndsTheSearchAfterCheckingIt) {
  counter(10);
  om.bmc.max_k = 3;
  Record record;
  BmcProver p(&logger, &mm, &om);
  p.set_search_bound_callback(&record);
  EXPECT_EQ(p.prove(0), l_Undef);
  EXPECT_EQ(record.bounds, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(stat(p, "reached_k"), "3");
}

TEST_F(Bounded, BmcLassosOfATwoStateCycle) {
  struct Case {
    bool false_in_s0;
    int depth, loopback;
  };
  for (const Case& c : {Case{true, 2, 0}, Case{false, 3, 1}}) {
    cycle(c.false_in_s0);
    BmcProver p(&logger, &mm, &om);
    ASSERT_EQ(p.prove(0), l_False) << c.depth;
    EXPECT_EQ(p.k, c.depth);
    CubeList trace;
    EXPECT_EQ(p.get_counterexample_trace(trace), c.loopback);
    ASSERT_EQ(trace.size(), static_cast<size_t>(c.depth + 1));
    for (int i = 0; i <= c.depth; ++i) EXPECT_EQ(value_of(trace[i], s), i % 2) << i;
    // The last state repeats the loop-back state.
    EXPECT_EQ(trace.back(), trace[c.loopback]);
  }
}

TEST_F(Bounded, BmcKLivenessRaisesItsBoundAndNeverFails) {
  // The property fails in s0, at steps 0, 2, 4: the counter of violations
  // exceeds the bound at depths 0, 3 and 5.
  cycle(true);
  om.bmc.use_kliveness = true;
  om.bmc.max_k = 5;
  BmcProver p(&logger, &mm, &om);
  EXPECT_EQ(p.prove(0), l_Undef);
  EXPECT_EQ(stat(p, "live_reached_k"), "3");
  // The counter made by the set-up is no traced variable.
  CubeList trace;
  p.get_counterexample_trace(trace);
  for (const Cube& cube : trace) EXPECT_LE(cube.size(), 1u);
  // k-liveness is set up on every run.
  BmcProver again(&logger, &mm, &om);
  try {
    again.prove(0);
    ADD_FAILURE() << "second set-up accepted";
  } catch (const ModelManager::error& e) {
    EXPECT_STREQ(e.what(), "klive data already initialized for property");
  }
}

TEST_F(Bounded, KInductionVerdictsAndDepths) {
  struct Case {
    int bound;
    bool nonnegative;
    lbool verdict;
    int depth;
  };
  // x >= 0 is inductive by itself: proved by the second step.
  for (const Case& c :
       {Case{0, false, l_False, 0}, Case{3, false, l_False, 3}, Case{0, true, l_True, 1}}) {
    counter(c.bound, c.nonnegative);
    KInductionProver p(&logger, &mm, &om);
    ASSERT_EQ(p.prove(0), c.verdict) << c.bound;
    EXPECT_EQ(stat(p, "reached_k"), std::to_string(c.depth));
    CubeList trace;
    if (c.verdict == l_False) {
      EXPECT_EQ(p.get_counterexample_trace(trace), -1);
      ASSERT_EQ(trace.size(), static_cast<size_t>(c.depth + 1));
      for (int i = 0; i <= c.depth; ++i) {
        EXPECT_EQ(trace[i], Cube{TheoryLit(tm->make_equal(x, num(i)))}) << i;
      }
    } else {
      EXPECT_TRUE(p.get_final_invariant(trace));
      EXPECT_EQ(trace, CubeList{Cube{literal_of(tm, mm.properties()[0].formula)}});
      EXPECT_EQ(p.get_invariant_depth(), 1);
      EXPECT_TRUE(WitnessChecker(&mm, nullptr).check_safe(0, trace, p.get_invariant_depth()));
    }
  }
}

TEST_F(Bounded, KInductionBoundAndLivenessRefusal) {
  counter(10);
  om.kind.max_k = 2;
  Record record;
  KInductionProver p(&logger, &mm, &om);
  p.set_search_bound_callback(&record);
  EXPECT_EQ(p.prove(0), l_Undef);
  EXPECT_EQ(record.bounds, (std::vector<int>{0, 1, 2}));
  cycle(true);
  try {
    p.prove(0);
    ADD_FAILURE() << "liveness accepted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "K-induction engine supports only INVAR properties");
  }
}

TEST_F(Bounded, KInductionNeedsSimplePaths) {
  // Reachable: 0 and 1. Unreachable: 3, which stays or moves to 4, and 4,
  // which stays. Only a path repeating state 3 reaches 4 after two states
  // other than 4, so the property is 2-inductive on simple paths alone.
  x = var("x", tm->int_type);
  const Term_* xn = var("x'", tm->int_type);
  auto is = [&](const Term_* v, int n) { return tm->make_equal(v, num(n)); };
  auto move = [&](int from, int to) { return tm->make_and(is(x, from), is(xn, to)); };
  TransitionSystem ts(tm);
  ts.add_state_var(x, xn);
  ts.set_init(is(x, 0));
  ts.set_trans(tm->make_or(tm->make_or(move(0, 1), move(1, 0)),
                           tm->make_or(tm->make_or(move(3, 3), move(3, 4)), move(4, 4))));
  ts.add_property(tm->make_not(is(x, 4)), Property::INVARIANT);
  mm.init(ts);
  om.update_options(mm.get_features());
  KInductionProver p(&logger, &mm, &om);
  EXPECT_EQ(p.prove(0), l_True);
  EXPECT_EQ(stat(p, "reached_k"), "2");
  EXPECT_NE(stat(p, "num_simple_path_constraints"), "0");
  // The property is the invariant, inductive over two distinct steps only:
  // 3 leads to 4 in one step, and 3, 3, 4 repeats a state.
  CubeList inv;
  ASSERT_TRUE(p.get_final_invariant(inv));
  EXPECT_EQ(p.get_invariant_depth(), 2);
  WitnessChecker wc(&mm, nullptr);
  EXPECT_TRUE(wc.check_safe(0, inv, 2));
  EXPECT_FALSE(wc.check_safe(0, inv, 1));
  // A property that holds but is inductive over no depth: x counts from
  // 0 by two and never meets 7, nor do the odd values below it.
  ModelManager odd(tm);
  TransitionSystem t(tm);
  t.add_state_var(x, xn);
  t.set_init(is(x, 0));
  t.set_trans(tm->make_equal(xn, tm->make_plus(x, num(2))));
  t.add_property(tm->make_not(is(x, 7)), Property::INVARIANT);
  odd.init(t);
  const CubeList never{Cube{literal_of(tm, odd.properties()[0].formula)}};
  for (int depth = 1; depth <= 4; ++depth) {
    EXPECT_FALSE(WitnessChecker(&odd, nullptr).check_safe(0, never, depth)) << depth;
  }
}

TEST_F(Bounded, KLivenessInIC3WithoutLassoSearchEndsAtItsBound) {
  // The cycle violates s infinitely often: without the BMC lasso search the
  // run can only end at the K limit, after the third counterexample, while
  // liveness to safety finds the lasso.
  struct Case {
    int live_mode;
    int max_k;
    const char* message;  // null: violated
    int code;
  };
  for (const Case& c :
       {Case{2, 3, "exceeded maximum K for K-liveness: ", -4}, Case{1, 0, nullptr, 0}}) {
    cycle(true);
    om.live.mode = c.live_mode;
    om.live.klive_max_k = c.max_k;
    std::unique_ptr<Prover> p(new_ic3_prover(&logger, &mm, &om, ProverMode::CONCRETE));
    if (c.message == nullptr) {
      EXPECT_EQ(p->prove(0), l_False);
      continue;
    }
    try {
      p->prove(0);
      ADD_FAILURE() << c.message;
    } catch (const Prover::error& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.code(), c.code);
    }
  }
}

TEST_F(Bounded, LivenessToSafetyWithoutLassoSearchEndsAtTheKBound) {
  // x alternates 0, 1, 0, ...: x = 0 fails infinitely often. Without the
  // lasso search only the k-liveness bound can grow, up to its limit; with
  // it the lasso is found.
  x = var("x", tm->int_type);
  const Term_* xn = var("x'", tm->int_type);
  TransitionSystem ts(tm);
  ts.add_state_var(x, xn);
  ts.set_init(tm->make_equal(x, num(0)));
  ts.set_trans(tm->make_equal(xn, tm->make_plus(num(1), tm->make_times(num(-1), x))));
  ts.add_property(tm->make_equal(x, num(0)), Property::LIVENESS);
  mm.init(ts);
  om.update_options(mm.get_features());
  om.live.mode = 1;
  om.live.klive_max_k = 3;
  for (bool bmc : {false, true}) {
    om.live.l2s_use_bmc = bmc;
    std::unique_ptr<Prover> p(new_ic3_prover(&logger, &mm, &om, ProverMode::CONCRETE));
    if (bmc) {
      EXPECT_EQ(p->prove(0), l_False);
      continue;
    }
    try {
      p->prove(0);
      ADD_FAILURE() << "no verdict expected";
    } catch (const Prover::error& e) {
      EXPECT_STREQ(e.what(), "exceeded maximum K for K-liveness: ");
      EXPECT_EQ(e.code(), -4);
    }
  }
}

}  // namespace
}  // namespace brox::ic3
