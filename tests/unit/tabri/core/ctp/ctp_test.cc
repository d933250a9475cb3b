// Trace property sets: what a solver answer means for a step, the failure
// of the command on answers that are neither sat nor unsat, and the
// package's start-up and shut-down. The relation itself is checked against
// replays by the core's batch run (tests/drivers/ctpcheck).
#include <gtest/gtest.h>

#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/ctp/ctp.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class CtpTest : public TabriTest {};

struct Answer {
  bool use_smt;
  int answer;
  bool violates;        // for sat and unsat only
  const char* failure;  // the message of an answer that fails the check
};

const Answer kAnswers[] = {
    {true, 1, true, nullptr},
    {true, 0, false, nullptr},
    {true, -1, false, "Unexpected result from Quendle (-1)\n"},
    {true, 2, false, "Unexpected result from Quendle (2)\n"},
    {false, SAT_SOLVER_SATISFIABLE_PROBLEM, true, nullptr},
    {false, SAT_SOLVER_UNSATISFIABLE_PROBLEM, false, nullptr},
    {false, SAT_SOLVER_TIMEOUT, false, "Unexpected result from SAT_SOLVER (0)\n"},
    {false, SAT_SOLVER_MEMOUT, false, "Unexpected result from SAT_SOLVER (1)\n"},
    {false, SAT_SOLVER_INTERNAL_ERROR, false, "Unexpected result from SAT_SOLVER (-1)\n"},
};

// Sat is a violation, unsat a step that keeps the invariant; anything else
// returns to the command's recovery point with the message, never as a
// step that holds.
TEST_F(CtpTest, SolverAnswers) {
  for (const Answer& a : kAnswers) {
    SCOPED_TRACE(testing::Message() << (a.use_smt ? "smt " : "sat ") << a.answer);
    const long before = ftell(err);
    bool violates = !a.violates;
    const bool completed = ErrorMgr_protect(
        node_env_error_mgr(env), [&] { violates = ctp_step_violates(env, a.use_smt, a.answer); });
    fflush(err);
    fseek(err, before, SEEK_SET);
    std::string said;
    for (int c; (c = fgetc(err)) != EOF;) said += static_cast<char>(c);
    if (a.failure == nullptr) {
      EXPECT_TRUE(completed);
      EXPECT_EQ(violates, a.violates);
      EXPECT_EQ(said, "");
    } else {
      EXPECT_FALSE(completed);
      EXPECT_EQ(said, a.failure);
    }
  }
}

// The package logs at a verbose level above 0 only; quitting with no
// stored relation is harmless and leaves none.
TEST_F(CtpTest, StartUpAndShutDownLog) {
  log_to_errors();
  Ctp_quit(env);
  Ctp_init(env);
  EXPECT_EQ(errors(), "");
  set_verbose_level(opts, 1);
  Ctp_quit(env);
  Ctp_init(env);
  EXPECT_EQ(errors(),
            "Quitting Trace Property Set (CTP) package... \n"
            "Initializing Trace Property Set (CTP) package... \n");
  set_verbose_level(opts, 0);
  EXPECT_FALSE(KorvuEnv_has_value(env, CTP_STATE_KEY));
}

}  // namespace
