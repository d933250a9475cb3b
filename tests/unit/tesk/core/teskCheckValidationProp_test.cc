// The validation checks give the output stream and the default trace
// plugin back when a summary run ends in an error.
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/teskCheckValidationProp.h"
#include "tesk_compile_env.h"

namespace {

TEST_F(TeskCompileTest, FailedSummaryRunGivesTheStreamAndPluginBack) {
  ASSERT_NE(compile("COMPONENT system\nINTERFACE\n"
                    "  INPUT PORT q : boolean; OUTPUT PORT p : boolean;\n"
                    "  CONTRACT c1 assume: true; guarantee: always p;\n"
                    "REFINEMENT SUB l : Leaf;\n"
                    "  CONNECTION l.x := q; CONNECTION p := l.y;\n"
                    "  CONSISTENCY NAME cons := c1.GUARANTEE;\n"
                    "COMPONENT Leaf\nINTERFACE\n"
                    "  INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"),
            nullptr)
      << errors();
  TeskPkg_state_env_init(env);
  TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), spec);
  TeskValidationProp_ptr prop = TeskSpec_get_first_validation_prop(spec, "cons");
  ASSERT_NE(prop, nullptr);
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  const int plugin = TraceMgr_get_default_plugin(traces);
  // An architecture without the leaf's instance: the run fails once it
  // has silenced the engines, and nothing of it is left behind.
  HrcNode_ptr arch = HrcNode_create(env);
  TeskOutputMgr_ptr mgr = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
  CheckValidationPropDumper_ptr writer = CheckValidationPropDumper_create(env, mgr, false, false);
  EXPECT_FALSE(ok([&] {
    Tesk_CheckValidationProp_check_validation_prop(spec, arch, TESK_ALGO_BDD, prop, true, writer);
  }));
  EXPECT_EQ(StreamMgr_get_output_stream(node_env_streams(env)), out);
  EXPECT_EQ(TraceMgr_get_default_plugin(traces), plugin);
  EXPECT_EQ(errors(), "\nfile stdin: line 1: \"system_inst.l.y\" undefined\n\n");
  HrcNode_destroy(arch);
  CheckValidationPropDumper_destroy(writer);
  TeskOutputMgr_destroy(mgr);
  TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), nullptr);
  TeskPkg_state_env_quit(env);
}

}  // namespace
