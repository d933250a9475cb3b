/*
 * Checks what an analysis needs before it starts and what a reset clears. CheckModelBuilt returns
 * 1 while something is lacking and 0 once the task file named in the options can be read, which
 * also leaves the task information in the environment. FENK_reset drops that information but not
 * the option.
 */
#include "fenk/core/fenk.h"

#include <gtest/gtest.h>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

using FenkTest = SaEnvTest;

TEST_F(FenkTest, AnalysesNeedAModelAndATaskFile) {
  EXPECT_EQ(CheckModelBuilt(env, SA_ENGINE_BDD, false), 1);
  EXPECT_NE(errors(), "");
  // An engine kind with no model check still needs the task file.
  EXPECT_EQ(CheckModelBuilt(env, 7, false), 1);
  EXPECT_EQ(errors(),
            "Warning: TRAVINE task file not set\n"
            "Error: the TRAVINE task file could not be read\n");
  set_sa_travine_task_file(opts, write("t.xml",
                                       "<travine><fmlist><fm name=\"a\" nominal_value=\"FALSE\" "
                                       "history=\"a\"/></fmlist></travine>")
                                     .c_str());
  EXPECT_EQ(CheckModelBuilt(env, 7, false), 0);
  EXPECT_NE(TRAVINE_get_task_info(env), nullptr);
}

TEST_F(FenkTest, ResetForgetsTheTaskInformationAndKeepsOptions) {
  set_sa_travine_task_file(opts, write("t.xml",
                                       "<travine><fmlist><fm name=\"a\" nominal_value=\"FALSE\" "
                                       "history=\"a\"/></fmlist></travine>")
                                     .c_str());
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  FENK_reset(env);
  EXPECT_EQ(TRAVINE_get_task_info(env), nullptr);
  EXPECT_STREQ(get_sa_travine_task_file(opts), path("t.xml").c_str());
  // This works without setting the option again because the path outlived the reset and t.xml is
  // still on disk.
  EXPECT_EQ(TRAVINE_read_task_file(env), 0);  // read afresh
}

}  // namespace
