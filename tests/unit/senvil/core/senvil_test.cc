// Start-up of the hybrid layer: its reserved names are options registered
// once per environment, so what a user set survives a restart of the layer.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "senvil/core/senvil.h"
#include "senvil/core/senvilOpt.h"
#include "senvil/core/utils/senvilUtils.h"
#include "unit/korvu/core/opt/opt_table_walk.h"
#include "korvu/core/node/node_env.h"

namespace {

// Starts the core with the layer's init and quit pair on a fresh environment for each fixture test
// and reads the layer's options from there. One test changes two names, registers the options a
// second time and resets the layer, expecting the changed names to stay and an untouched one to
// keep its default. The other works without the fixture and hands the layer's option table to a
// shared walk over its defaults.
class SenvilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is static so that it outlives this call, should the core keep the pointer until
    // KorvuCore_quit.
    static FP_V_E pairs[][2] = {{Senvil_init, Senvil_quit}};
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, pairs, 1);
    opts = node_env_options(env);
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }
  std::string value(const char* name) { return OptsHandler_get_string_option_value(opts, name); }

  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;
};

TEST_F(SenvilTest, NamesAreOptionsThatSurviveARestart) {
  const std::pair<const char*, const char*> defaults[] = {
      {SENVIL_DELTA_SYMBOL, "delta"},
      {SENVIL_EVENT_SYMBOL, "EVENT"},
      {SENVIL_TIME_SYMBOL, "time"},
      {SENVIL_NOT_TIME_EVENT_VALUE, "discrete"},
      {SENVIL_STUTTER_EVENT_VALUE, "stutter"},
      {SENVIL_TIME_EVENT_VALUE, "timed"},
      {SENVIL_GLOBAL_TIME, "global_time_event"},
  };
  for (auto& [name, text] : defaults) {
    EXPECT_EQ(value(name), text) << name;
    EXPECT_FALSE(OptsHandler_is_option_public(opts, name)) << name;
  }
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts, OPT_SENVIL_INITIALIZED));
  EXPECT_EQ(get_bdd_static_order_heuristics(opts), BDD_STATIC_ORDER_HEURISTICS_NONE);

  ASSERT_TRUE(OptsHandler_set_option_value(opts, SENVIL_TIME_SYMBOL, "t"));
  ASSERT_TRUE(sen_vil_utils_set_stutter_event_value(env, "__senvil_stutter__"));
  // Registering again must succeed with 0 and leave the values set just above.
  EXPECT_EQ(Senvil_init_opt(env), 0);
  Senvil_reset(env);
  EXPECT_EQ(value(SENVIL_TIME_SYMBOL), "t");
  EXPECT_EQ(value(SENVIL_STUTTER_EVENT_VALUE), "__senvil_stutter__");
  EXPECT_EQ(value(SENVIL_DELTA_SYMBOL), "delta");
}

// The macro expands the option list, so an option added there gets its accessors here without an
// edit.
const opt_table_walk::RowAccessors senvil_accessors[] = OPT_WALK_ACCESSORS(SENVIL_OPTIONS);

TEST(SenvilOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  opt_table_walk::walk_defaults(opt_table_walk::table_of(
      Senvil_opt_rows, senvil_accessors, [](KorvuEnv_ptr env) { Senvil_init_opt(env); }));
}

}  // namespace
