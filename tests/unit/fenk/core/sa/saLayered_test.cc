/*
 * Runs ComputeFaultTreeParam on a small voter model and checks the printed report, the files
 * written and the fault tree handed back. The fixture's load() prepares everything the engines
 * read, in a fixed order: task file, model, parsed task, Boolean model with its bounded model
 * checking set-up, and last the property. run() then makes the call under error protection and
 * leaves the tree in the fixture, where TearDown releases it.
 */
#include "fenk/core/sa/saLayered.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

// A 2-out-of-3 voter; with `never` the output never fails.
std::string voter(bool never) {
  // With f1 and f2 TRUE the count is 2, so ok turns FALSE in the second state, and the leading "ok
  // &" keeps it FALSE from then on. With one fault the count is 1 and ok stays TRUE.
  return std::string(
             "MODULE main\n"
             "FROZENVAR f1 : boolean; f2 : boolean; f3 : boolean;\n"
             "VAR ok : boolean;\n"
             "ASSIGN init(ok) := TRUE;\n") +
         (never ? "  next(ok) := ok;\n" : "  next(ok) := ok & (count(f1, f2, f3) < 2);\n");
}

// Each fault names itself as its history, which works because the faults are frozen and so hold
// from the first state on or not at all.
const char kTask[] =
    "<travine><fmlist>\n"
    "<fm name=\"f1\" nominal_value=\"FALSE\" probability=\"0.1\" history=\"f1\"/>\n"
    "<fm name=\"f2\" nominal_value=\"FALSE\" probability=\"0.2\" history=\"f2\"/>\n"
    "<fm name=\"f3\" nominal_value=\"FALSE\" probability=\"0.3\" history=\"f3\"/>\n"
    "</fmlist></travine>\n";

class LayeredTest : public SaEnvTest {
 protected:
  LayeredTest() { with_engines = true; }

  // The voter loaded with its task file and its Boolean model.
  void load(bool never) {
    // The task file option has to be set before the model is loaded, since it refuses a new value
    // once a model is read.
    ASSERT_TRUE(set_sa_travine_task_file(opts, write("task.xml", kTask).c_str()));
    ASSERT_TRUE(load_model(voter(never)));
    ASSERT_EQ(TRAVINE_read_task_file(env), 0);
    // Stays false both when a step returns nonzero and when an error is raised inside the block,
    // so one assertion covers the two cases.
    bool ready = false;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      ready = Compile_create_boolean_model(env) == 0 && Bmc_Pkg_bmc_setup(env, false) == 0;
    });
    ASSERT_TRUE(ready);
    auto* em = wff_env_expr_mgr(env);
    // The property states the failure itself, !ok, and not the invariant one would want to hold.
    prop = Prop_create_partial(env, ExprMgr_not(em, get_var_from_string(env, "ok")), Prop_Invar);
    Prop_set_environment_fsms(env, prop);
  }
  // The property and the tree were made in the environment, so they go before the base class takes
  // it down.
  void TearDown() override {
    if (prop != nullptr) Prop_destroy(prop);
    if (tree != nullptr) ft_free(&tree);
    SaEnvTest::TearDown();
  }

  int run(const SaFaultTreeParamOpts& o) {
    // Neither of the statuses the tests expect, 0 and 1, so a call left by an error cannot pass
    // for a finished one.
    int status = -1;
    EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      status = ComputeFaultTreeParam(env, prop, nullptr, o, &tree);
    }));
    return status;
  }

  Prop_ptr prop = nullptr;
  FaultTree_ptr tree = nullptr;
};

TEST_F(LayeredTest, WholeRegionReportSortsTheCutSets) {
  load(false);
  SaFaultTreeParamOpts o;
  o.incremental = false;
  o.synthesis_flag = false;
  o.layering = false;
  ASSERT_EQ(run(o), 0);
  const std::string out = output();
  const size_t header = out.find("\n-- minimal cut sets for specification !ok\n");
  ASSERT_NE(header, std::string::npos) << out;
  // One search string for all three blocks pins their numbering and order as well as their
  // content.
  EXPECT_NE(out.find("1) -------------------------\n    f1 = TRUE\n    f2 = TRUE\n\n"
                     "2) -------------------------\n    f1 = TRUE\n    f3 = TRUE\n\n"
                     "3) -------------------------\n    f2 = TRUE\n    f3 = TRUE\n\n"),
            std::string::npos)
      << out;
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(ft_list_get_size(ft_get_children(tree)), 3);
}

TEST_F(LayeredTest, ReportGoesToTheFileGiven) {
  load(false);
  SaFaultTreeParamOpts o;
  // The options hold only a pointer to the name, so the string must live as long as they are used.
  const std::string file = path("report.txt");
  o.output_file = file.c_str();
  ASSERT_EQ(run(o), 0);
  const std::string report = slurp(file);
  EXPECT_NE(report.find("MINIMAL CUT SETS"), std::string::npos) << report;
  EXPECT_NE(report.find("3) -------------------------\n"), std::string::npos) << report;
  // The statistics follow on the output stream.
  const std::string out = output();
  EXPECT_EQ(out.find("MINIMAL CUT SETS"), std::string::npos) << out;
  EXPECT_NE(out.find("STATISTICS"), std::string::npos) << out;
  // The directory "none" is not created here, so the file cannot be opened; this is reported by
  // status 1 and a message, not by a raised error.
  const std::string missing = path("none/report.txt");
  o.output_file = missing.c_str();
  EXPECT_EQ(run(o), 1);
  EXPECT_NE(errors().find("Unable to open file \"" + missing + "\".\n"), std::string::npos);
}

TEST_F(LayeredTest, NoCutSetGivesANullGateOverFalse) {
  load(true);
  // Both settings of the three options must give the same result when no fault combination makes
  // ok FALSE.
  for (bool incremental : {false, true}) {
    SaFaultTreeParamOpts o;
    o.incremental = o.synthesis_flag = o.layering = incremental;
    ASSERT_EQ(run(o), 0);
    EXPECT_NE(output().find("    [no cut set found]\n"), std::string::npos) << incremental;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ft_get_type(tree), FT_NULL);
    ASSERT_EQ(ft_list_get_size(ft_get_children(tree)), 1);
    EXPECT_TRUE(ft_is_false_leaf(ft_list_get(ft_get_children(tree), 0)));
    ft_free(&tree);
  }
}

TEST_F(LayeredTest, IntermediateTreeOfTheLastLayerIsWritten) {
  load(false);
  SaFaultTreeParamOpts o;
  o.probabilities = true;
  o.intermediate_trees = true;
  // The base is a plain prefix: the rest of the file name follows it directly, with no separator
  // added.
  const std::string base = path("run_");
  o.file_base = base.c_str();
  ASSERT_EQ(run(o), 0);
  const std::string out = output();
  // Two faults are the fewest that bring the voter down, so layer 2 is where the cut sets appear.
  EXPECT_NE(out.find("Generating fault tree for intermediate layer 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Found 3 minimal cut sets of cardinality 2\n\n"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(base + "INTERMEDIATE_FT_UP_TO_2_ft.xml"));
  // 0.1*0.2 + 0.1*0.3 + 0.2*0.3 - 2*0.1*0.2*0.3
  EXPECT_NE(out.find("\nProbability = 9.80e-02\n"), std::string::npos) << out;
}

}  // namespace
