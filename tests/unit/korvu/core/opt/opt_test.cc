/*
 * Checks the option package by setting options by name and through their own accessors, then
 * reading back values, return codes and printed messages. The fixture swaps two decision-diagram
 * hooks for recorders that write to the global dd_log, and points the error stream at a temporary
 * file that errors() reads back. The hook table outlives a single test, so SetUp saves it before
 * changing it and TearDown puts it back last.
 */
#include "korvu/core/opt/opt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/node/node_env.h"

namespace {

// What the decision-diagram layer was asked to do.
struct DdLog {
  int enabled = 0;
  int disabled = 0;
  // Holds the method passed to the latest enable call; -1 means there was none.
  int method = -1;
};
// Global because the hooks are plain functions that get no pointer to the fixture.
DdLog dd_log;

void record_enable(KorvuEnv_ptr, int method) {
  ++dd_log.enabled;
  dd_log.method = method;
}
void record_disable(KorvuEnv_ptr) {
  ++dd_log.disabled;
}

class CoreOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks = *Opt_get_hooks();
    Opt_get_hooks()->dd_autodyn_enable = record_enable;
    Opt_get_hooks()->dd_autodyn_disable = record_disable;
    // Cleared before the package starts, so hook calls made during start-up would be counted too.
    dd_log = DdLog();
    env = KorvuEnv_create();
    Stream_init(env);
    StreamMgr_set_error_stream(streams(), tmpfile());
    Opt_Pkg_init(env);
    opts = node_env_options(env);
  }
  void TearDown() override {
    Opt_Pkg_deinit(env);
    Stream_quit(env);
    KorvuEnv_destroy(env);
    *Opt_get_hooks() = saved_hooks;
  }

  StreamMgr_ptr streams() { return node_env_streams(env); }

  // Everything printed on the error stream so far.
  std::string errors() {
    FILE* f = StreamMgr_get_error_stream(streams());
    // Flushing is required between writing a stream and reading it. Reading to the end then leaves
    // the position where the next message is appended, so each call returns the whole text again.
    fflush(f);
    rewind(f);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  OptHooks saved_hooks;
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
};

TEST_F(CoreOptionsTest, DynamicReorderingFollowsSetAndUnset) {
  OptsHandler_set_option_value(opts, OPT_REORDER_METHOD, "window4");
  EXPECT_EQ(get_reorder_method(opts), 10);
  // Choosing a method while dynamic reordering is off leaves it off.
  EXPECT_EQ(dd_log.enabled, 1);
  EXPECT_EQ(dd_log.disabled, 1);

  // Turning reordering on hands over the method chosen earlier, here code 10 for "window4".
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_DYNAMIC_REORDER, "1"));
  EXPECT_EQ(dd_log.enabled, 2);
  EXPECT_EQ(dd_log.method, 10);
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_DYNAMIC_REORDER, "0"));
  EXPECT_EQ(dd_log.disabled, 2);
  EXPECT_TRUE(set_dynamic_reorder(opts));
  EXPECT_TRUE(unset_dynamic_reorder(opts));
  EXPECT_EQ(dd_log.disabled, 3);
  // Reordering is already off here, yet the reset still calls the disable hook, taking the count
  // from 3 to 4.
  EXPECT_TRUE(OptsHandler_reset_option_value(opts, OPT_DYNAMIC_REORDER));
  EXPECT_EQ(dd_log.disabled, 4);
  EXPECT_FALSE(opt_dynamic_reorder(opts));
}

TEST_F(CoreOptionsTest, TriggersActOnRelatedOptions) {
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_FORWARD_SEARCH, "0"));
  EXPECT_FALSE(opt_use_reachable_states(opts));
  // Asking for reachable states to be printed turns on the two options it depends on, both off
  // just before.
  EXPECT_TRUE(set_print_reachable(opts));
  EXPECT_TRUE(opt_forward_search(opts));
  EXPECT_TRUE(opt_use_reachable_states(opts));

  EXPECT_TRUE(set_trans_order_file(opts, "order.txt"));
  EXPECT_FALSE(opt_affinity(opts));
  // A null name clears the order file, and affinity comes back on with it.
  EXPECT_TRUE(set_trans_order_file(opts, nullptr));
  EXPECT_TRUE(opt_affinity(opts));

  set_batch(opts);
  EXPECT_TRUE(set_script_file(opts, "x.cmd"));
  EXPECT_FALSE(opt_batch(opts));
}

TEST_F(CoreOptionsTest, RefusedValuesKeepTheOldOneAndSayWhy) {
  EXPECT_FALSE(OptsHandler_set_option_value(opts, "run_cpp", "1"));
  EXPECT_FALSE(OptsHandler_reset_option_value(opts, "run_cpp"));
  EXPECT_FALSE(set_rbc_inlining_lazy(opts));
  EXPECT_FALSE(OptsHandler_set_option_value(opts, OPT_SHOWN_STATES, "65536"));
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_SHOWN_STATES, "65535"));
  EXPECT_FALSE(OptsHandler_set_option_value(opts, OPT_OUTPUT_WORD_FORMAT, "x"));
  EXPECT_FALSE(OptsHandler_set_option_value(opts, "pp_list", "m4  m4"));
  EXPECT_TRUE(OptsHandler_set_option_value(opts, "pp_list", ""));
  // The comparison is exact and covers the whole test: accepted values print nothing, and neither
  // does the refused word format "x".
  EXPECT_EQ(errors(),
            "Error: the \"run_cpp\" option is no longer supported - use \"pp_list cpp\" instead.\n"
            "Error: the \"run_cpp\" option is no longer supported - use \"pp_list cpp\" instead.\n"
            "Warning: setting of variable rbc_inlining_lazyis not currently allowed\n"
            "Number must be 1 <= n <= 65535\n"
            "Some of the specified preprocessors does not exist\n");
  EXPECT_EQ(opt_shown_states_level(opts), 65535);
}

TEST_F(CoreOptionsTest, CodeAccessorsMapToTheValueTexts) {
  EXPECT_TRUE(set_check_invar_strategy(opts, 2));
  EXPECT_STREQ(opt_check_invar_strategy_as_string(opts), "forward-backward");
  EXPECT_TRUE(set_partition_method(opts, 0));
  EXPECT_TRUE(opt_monolithic(opts));
  EXPECT_TRUE(set_rbc2cnf_algorithm(opts, 1));
  EXPECT_EQ(get_rbc2cnf_algorithm(opts), 1);
  // Unsetting returns to the default, code 2, rather than to the 1 set before.
  EXPECT_TRUE(unset_rbc2cnf_algorithm(opts));
  EXPECT_EQ(get_rbc2cnf_algorithm(opts), 2);
  EXPECT_FALSE(set_reorder_method(opts, 1));
  EXPECT_TRUE(is_default_order_file(opts));
  EXPECT_TRUE(opt_verbose_level_le(opts, 0));
}

}  // namespace
