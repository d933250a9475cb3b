#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

// x keeps its value, y copies x and z copies y: from the only initial
// state nothing changes, but from x the bit walks to z in two steps, so
// "!z" holds yet is not inductive in one step.
TestModel shift_model() {
  return {
      "MODULE main\nVAR x : boolean; y : boolean; z : boolean;\n"
      "INIT !x & !y & !z\nTRANS next(x) = x & next(y) = x & next(z) = y\n",
      {"x", "y", "z"},
      {},
      [](auto& s) { return !s[0] && !s[1] && !s[2]; },
      [](auto& s, auto&, auto& n) { return n[0] == s[0] && n[1] == s[0] && n[2] == s[1]; },
      {}};
}

class BmcInvarTest : public BmcTestEnv {
 protected:
  node_ptr expr(const LtlP& f) { return to_node(f); }
  // Depth of the first reachable violation of a state predicate, -1 if none.
  int first_violation(const std::function<bool(const std::vector<bool>&)>& p, int max_k) {
    for (int k = 0; k <= max_k; ++k) {
      if (exists_path(k, [&](const Path& path) { return !p(path.states.back()); })) return k;
    }
    return -1;
  }
};

TEST_F(BmcInvarTest, InductionAndEenSorensson) {
  build(shift_model());
  node_ptr not_z = expr(ln("z"));
  ASSERT_EQ(first_violation([](auto& s) { return !s[2]; }, 5), -1);
  // One step of induction fails from the unreachable state with y set.
  EXPECT_EQ(Bmc_induction_algorithm(env, fsm, not_z, nullptr, nullptr), BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_z, 2, false, nullptr),
            BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_z, 3, false, nullptr),
            BMC_INVAR_TRUE);
  // No path leaves the single initial state without meeting it again.
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_z, 1, true, nullptr),
            BMC_INVAR_TRUE);
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_z, -1, false, nullptr),
            BMC_INVAR_UNKNOWN);
  // "!x" is inductive.
  EXPECT_EQ(Bmc_induction_algorithm(env, fsm, expr(ln("x")), nullptr, nullptr), BMC_INVAR_TRUE);
}

TEST_F(BmcInvarTest, ViolationsAreFoundAtTheirDepth) {
  build(counter_model());
  // Both bits set is first reached after three steps.
  node_ptr not_both = NodeMgr_find_node(nodes(), OR, expr(ln("a")), expr(ln("b")));
  ASSERT_EQ(first_violation([](auto& s) { return !(s[0] && s[1]); }, 5), 3);
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_both, 2, true, nullptr),
            BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_both, 3, true, nullptr),
            BMC_INVAR_FALSE);
  // A violation in an initial state is no proof either way for induction.
  EXPECT_EQ(Bmc_induction_algorithm(env, fsm, expr(lv("a")), nullptr, nullptr), BMC_INVAR_UNKNOWN);
  EXPECT_EQ(
      Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, expr(lv("a")), 0, false, nullptr),
      BMC_INVAR_FALSE);
  // Bound 0 proves only what holds by itself.
  node_ptr tautology = NodeMgr_find_node(nodes(), OR, expr(lv("a")), expr(ln("a")));
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, tautology, 0, false, nullptr),
            BMC_INVAR_TRUE);
}

TEST_F(BmcInvarTest, InvariantProblemIsBaseOrStepFailure) {
  build(counter_model());
  // "!(a & b)" holds initially but its one-step induction fails from 01.
  node_ptr not_both = NodeMgr_find_node(nodes(), OR, expr(ln("a")), expr(ln("b")));
  Path p;
  EXPECT_TRUE(solve(Bmc_Gen_InvarProblem(fsm, not_both), 1, &p));
  EXPECT_FALSE(solve(Be_Not(be, Bmc_Gen_InvarBaseStep(fsm, not_both)), 0));
  EXPECT_TRUE(solve(Be_Not(be, Bmc_Gen_InvarInductStep(fsm, not_both)), 1));
}

// The counterexample of Een-Sorensson re-executes on the model, and its
// last state is the first violation.
TEST_F(BmcInvarTest, CounterexampleTracesReexecute) {
  build(counter_model());
  node_ptr not_both = NodeMgr_find_node(nodes(), OR, expr(ln("a")), expr(ln("b")));
  Trace_ptr trace = nullptr;
  ASSERT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_both, 5, false, &trace),
            BMC_INVAR_FALSE);
  ASSERT_NE(trace, nullptr);
  EXPECT_STREQ(Trace_get_desc(trace), "BMC Counterexample");
  Path path;
  node_ptr truth = ExprMgr_true(wff_env_expr_mgr(env));
  for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    std::vector<bool> s;
    for (const auto& v : model.state_vars) {
      s.push_back(Trace_step_get_value(trace, step, name(v.c_str())) == truth);
    }
    path.states.push_back(s);
    if (path.states.size() > 1) path.inputs.emplace_back();
  }
  ASSERT_EQ(path.states.size(), 4U);
  EXPECT_TRUE(is_model_path(path));
  EXPECT_TRUE(path.states.back()[0] && path.states.back()[1]);
  Trace_destroy(trace);

  // A failed induction comes back as a step of two states.
  trace = nullptr;
  ASSERT_EQ(Bmc_induction_algorithm(env, fsm, not_both, &trace, SexpFsm_get_symbols_list(sexp)),
            BMC_INVAR_UNKNOWN);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(Trace_get_type(trace), TRACE_TYPE_INDUCTION);
  EXPECT_EQ(Trace_get_length(trace), 1U);
  Trace_destroy(trace);
}

}  // namespace
