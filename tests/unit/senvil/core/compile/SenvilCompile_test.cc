// The hybrid pipeline's compile step: the missing and repeated steps, the
// model stored in the environment, and the reset after a model error.
#include "senvil/core/compile/SenvilCompile.h"

#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilCmdUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

class SenvilCompileTest : public ZemoEnvTest {
 protected:
  SenvilCompileStruct_ptr record() { return SenvilCompile_get_compile_struct(env); }
  int read(const std::string& text) {
    const std::string path = write_file("m.zemo", text);
    set_input_file(opts, path.c_str());
    return SenvilParseFile(env, record(), path.c_str());
  }
  int compile() {
    int status = 1;
    EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env),
                                 [&] { status = SenvilCompileModel(env, record(), false); }));
    return status;
  }
};

const char* kModel = "MODULE main\nVAR\n  p : M;\nMODULE M\nVAR\n  x : boolean;\nEVENT a;\n";

TEST_F(SenvilCompileTest, CompilingNeedsAReadModelAndHappensOnce) {
  EXPECT_EQ(compile(), 1);
  EXPECT_EQ(errors(), "A model must be read before!\n\n");
  ASSERT_EQ(read(kModel), 0) << errors();
  ASSERT_EQ(compile(), 0) << errors();
  EXPECT_EQ(SenvilCompileStruct_get_status(record()), 3u);
  EXPECT_EQ(SenvilGetModelType(env), SENVIL_MODEL_HYBRID);
  ASSERT_NE(SenvilGetModel(env), nullptr);
  EXPECT_EQ(SenvilNetwork_get_children_count(SenvilGetModel(env)), 1);
  SenvilNetwork_ptr model = SenvilGetModel(env);
  EXPECT_EQ(compile(), 1);
  EXPECT_EQ(errors(), "The network of processes has already been built.\n");
  EXPECT_EQ(SenvilGetModel(env), model);
}

TEST_F(SenvilCompileTest, AModelErrorResetsTheEnvironment) {
  ASSERT_EQ(read("MODULE main\nVAR\n  time : boolean;\n"), 0);
  SenvilCompileStruct_ptr before = record();
  EXPECT_EQ(compile(), 1);
  EXPECT_NE(errors().find("multiple declaration of identifier: time"), std::string::npos);
  EXPECT_NE(record(), before);
  EXPECT_EQ(SenvilCompileStruct_get_status(record()), 0u);
  EXPECT_EQ(SenvilGetModel(env), nullptr);
  // A good model reads and compiles in the fresh environment.
  ASSERT_EQ(read(kModel), 0) << errors();
  EXPECT_EQ(compile(), 0) << errors();
}

TEST_F(SenvilCompileTest, StepMessagesAndBounds) {
  struct Case {
    unsigned step;
    const char* missing;
  } cases[] = {{2, "The network of hybrid processes must be built before!\n\n"},
               {32, "The discrete state machine must be built before!\n\n"}};
  for (const Case& c : cases) {
    senvil_cmd_utils_missing_step_error(env, c.step);
    EXPECT_EQ(errors(), c.missing);
  }
  senvil_cmd_utils_already_performed_step_error(env, 1);
  EXPECT_EQ(errors(), "A model has already been read!\n\n");
  int bound = -1;
  EXPECT_TRUE(senvil_cmd_utils_read_bmc_bound(env, "7", &bound));
  EXPECT_EQ(bound, 7);
  EXPECT_FALSE(senvil_cmd_utils_read_bmc_bound(env, "-3", &bound));
  EXPECT_EQ(errors(), "Positive Number expected as argument of -k\n ");
  EXPECT_FALSE(senvil_cmd_utils_read_bmc_bound(env, "x7", &bound));
  EXPECT_EQ(errors(), "Number expected as argument of -k\n ");
  EXPECT_EQ(bound, 7);
  EXPECT_EXIT(senvil_cmd_utils_missing_step_error(env, 8), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

}  // namespace
