// The BMC package in a session: the set-up registers the SAT executors, the
// core's reset and shut-down quit the package, and user constraints are
// read from text into BEs.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

const char* const kBmcSessionModel =
    "MODULE main\nVAR x : 0..3; b : boolean;\nIVAR i : boolean;\n"
    "INIT x = 0 & !b\nTRANS next(x) = case i & x < 3 : x + 1; TRUE : x; esac & next(b) = i\n";

class BmcSessionTest : public BmcSetupTestEnv {
 protected:
  // Whether two untimed BEs agree on every assignment.
  bool equivalent(be_ptr f, be_ptr g) {
    Be_Manager_ptr be = BeEnc_get_be_manager(be_enc());
    SatIncSolver_ptr solver = Sat_CreateIncSolver(env, "CdclSat");
    Bmc_Utils_add_be_into_inc_solver_positively(
        solver, SatSolver_get_permanent_group(SAT_SOLVER(solver)), Be_Xor(be, f, g), be_enc(),
        get_rbc2cnf_algorithm(opts));
    const bool differ =
        SatSolver_solve_all_groups(SAT_SOLVER(solver)) == SAT_SOLVER_SATISFIABLE_PROBLEM;
    SatIncSolver_destroy(solver);
    return !differ;
  }
  be_ptr var(const char* v) { return BeEnc_name_to_untimed(be_enc(), name(v)); }
  be_ptr next_var(const char* v) {
    return BeEnc_name_to_untimed(be_enc(), NodeMgr_find_node(nodes(), NEXT, name(v), nullptr));
  }
};

TEST_F(BmcSessionTest, SetUpRegistersTheSatExecutors) {
  build(kBmcSessionModel);
  ASSERT_NE(TraceMgr_get_complete_trace_executor(traces(), "sat"), nullptr);
  ASSERT_NE(TraceMgr_get_partial_trace_executor(traces(), "sat"), nullptr);
  ASSERT_NE(TraceMgr_get_partial_trace_executor(traces(), "sat_r"), nullptr);
  EXPECT_STREQ(TraceMgr_get_complete_trace_executor_desc(traces(), "sat"),
               "SAT complete trace execution");
  EXPECT_STREQ(TraceMgr_get_partial_trace_executor_desc(traces(), "sat"),
               "SAT partial trace execution (no restart)");
  EXPECT_STREQ(TraceMgr_get_partial_trace_executor_desc(traces(), "sat_r"),
               "SAT partial trace execution (restart)");
  // The BDD ones stay beside them.
  EXPECT_NE(TraceMgr_get_complete_trace_executor(traces(), "bdd"), nullptr);
}

// A reset quits the package: the master machine goes and the next set-up
// starts the package again. Shut-down frees a set-up left in place.
TEST_F(BmcSessionTest, ResetQuitsThePackage) {
  build(kBmcSessionModel);
  ASSERT_TRUE(KorvuEnv_has_value(env, ENV_BE_FSM));
  ASSERT_TRUE(cmp_struct_get_bmc_init(Compile_get_state(env)));
  KorvuCore_reset(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BE_FSM));
  EXPECT_FALSE(cmp_struct_get_bmc_init(Compile_get_state(env)));
  build(kBmcSessionModel);
  EXPECT_TRUE(KorvuEnv_has_value(env, ENV_BE_FSM));
  EXPECT_TRUE(cmp_struct_get_bmc_init(Compile_get_state(env)));
}

TEST_F(BmcSessionTest, ConstraintsFromText) {
  build(kBmcSessionModel);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc());
  node_ptr parsed = nullptr;
  be_ptr f = Bmc_Utils_simple_costraint_from_string(be_enc(), bdd_enc(), "b & !i", &parsed);
  EXPECT_TRUE(equivalent(f, Be_And(be, var("b"), Be_Not(be, var("i")))));
  EXPECT_NE(print(parsed).find("b & !i"), std::string::npos) << print(parsed);
  // A scalar comparison becomes a condition on the variable's bits.
  be_ptr x2 = Bmc_Utils_simple_costraint_from_string(be_enc(), bdd_enc(), "x = 2", nullptr);
  be_ptr x_not2 = Bmc_Utils_simple_costraint_from_string(be_enc(), bdd_enc(), "x != 2", nullptr);
  EXPECT_TRUE(equivalent(x_not2, Be_Not(be, x2)));
  EXPECT_FALSE(equivalent(x2, Be_Falsity(be)));
  be_ptr g = Bmc_Utils_next_costraint_from_string(be_enc(), bdd_enc(), "next(b) = !b", &parsed);
  EXPECT_TRUE(equivalent(g, Be_Iff(be, next_var("b"), Be_Not(be, var("b")))));
  EXPECT_NE(parsed, nullptr);

  // Each failure raises the same error and leaves no expression.
  const struct {
    const char* text;
    bool next;
  } bad[] = {
      {"b &", false},             // does not parse
      {"next(b)", false},         // next in the simple form
      {"undeclared & b", false},  // unknown identifier
      {"x + 1", false},           // not Boolean
      {"next(b) = ", true},       // does not parse
      {"x = TRUE", true},         // ill typed
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    clear_errors();
    node_ptr expr = name("b");
    be_ptr result = nullptr;
    const bool completed = ErrorMgr_protect(errmgr(), [&] {
      result = c.next ? Bmc_Utils_next_costraint_from_string(be_enc(), bdd_enc(), c.text, &expr)
                      : Bmc_Utils_simple_costraint_from_string(be_enc(), bdd_enc(), c.text, &expr);
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(expr, nullptr);
    EXPECT_NE(errors().find("Conversion from expression to BE (aka RBC) failed."),
              std::string::npos)
        << errors();
  }
}

}  // namespace
