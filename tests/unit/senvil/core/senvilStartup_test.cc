// Reading a zemo model into the environment, and the reserved names the
// layer builds its variables from.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/utils/UStringMgr.h"
#include "senvil/core/senvilOpt.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

class SenvilStartupTest : public ZemoEnvTest {};

TEST_F(SenvilStartupTest, ParseFileStoresTheTreeOnce) {
  const std::string good = write_file("good.zemo", "MODULE main\nVAR x : boolean;\n");
  const std::string bad = write_file("bad.zemo", "MODULE main\nVAR x : ;\n");
  SenvilCompileStruct_ptr first = SenvilCompileStruct_create();
  ASSERT_EQ(SenvilParseFile(env, first, good.c_str()), 0);
  EXPECT_EQ(SenvilCompileStruct_get_status(first), unsigned{SENVIL_COMPILE_READ});
  EXPECT_TRUE(KorvuEnv_has_value(env, SENVIL_PARSE_TREE));
  // A second read on the same record does nothing.
  EXPECT_EQ(SenvilParseFile(env, first, bad.c_str()), 1);
  EXPECT_TRUE(KorvuEnv_has_value(env, SENVIL_PARSE_TREE));
  EXPECT_EQ(errors(), "");

  // A failed read with another record leaves no tree.
  SenvilCompileStruct_ptr second = SenvilCompileStruct_create();
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { SenvilParseFile(env, second, bad.c_str()); }));
  EXPECT_EQ(SenvilCompileStruct_get_status(second), 0u);
  EXPECT_FALSE(KorvuEnv_has_value(env, SENVIL_PARSE_TREE));
  EXPECT_NE(errors().find("syntax error"), std::string::npos);
  SenvilCompileStruct_destroy(second);
  SenvilCompileStruct_destroy(first);
}

TEST_F(SenvilStartupTest, EventVariablesFollowTheOption) {
  node_ptr p = sym_intern(env, "p");
  node_ptr before = sen_vil_utils_get_event_var(env, p);
  ASSERT_TRUE(OptsHandler_set_option_value(opts, SENVIL_EVENT_SYMBOL, "EV"));
  node_ptr after = sen_vil_utils_get_event_var(env, p);
  EXPECT_NE(before, after);
  EXPECT_EQ(cdr(after), sym_intern(env, "EV"));
  // The option survives a restart of the layer.
  Senvil_reset(env);
  EXPECT_EQ(sen_vil_utils_get_event_symbol(env), sym_intern(env, "EV"));
}

}  // namespace
