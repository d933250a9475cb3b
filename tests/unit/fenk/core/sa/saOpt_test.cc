/*
 * Checks the safety analysis options: their defaults, the values they accept, and how they
 * interact with a loaded model, a restart and the trace plugins. The tests on SaEnvTest set
 * options through the public setters or by name and read them back through the getters. The last
 * test walks the whole option table on its own, without that fixture.
 */
#include "fenk/core/sa/saOpt.h"

#include <gtest/gtest.h>

#include "fenk/core/fenk.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "tests/unit/fenk/core/sa/sa_env.h"
#include "unit/korvu/core/opt/opt_table_walk.h"

namespace {

using SaOptTest = SaEnvTest;

TEST_F(SaOptTest, DefaultsAfterStartUp) {
  EXPECT_FALSE(opt_sa_ft_layering(opts));
  EXPECT_FALSE(opt_sa_ft_dcoi(opts));
  EXPECT_STREQ(get_sa_fm_file(opts), "");
  EXPECT_FALSE(opt_sa_travine(opts));
  // This option starts out as null, unlike the fault mode file above, which starts as an empty
  // string.
  EXPECT_EQ(get_sa_travine_task_file(opts), nullptr);
  EXPECT_EQ(get_sa_print_probability_digits(opts), 2);
}

TEST_F(SaOptTest, ProbabilityDigitsTakeWholeNonNegativeNumbers) {
  // Leading zeros are read as decimal, so "007" gives 7, while trailing text, a sign or an empty
  // string is refused.
  struct Case {
    const char* text;
    bool accepted;
    int value;  // the value read afterwards
  } cases[] = {{"007", true, 7}, {"0", true, 0}, {"-1", false, 0},
               {"2x", false, 0}, {"", false, 0}, {"12", true, 12}};
  for (const Case& c : cases) {
    // Starting from 3 before each text makes both outcomes visible: a refused text leaves 3, and
    // no accepted one gives 3.
    ASSERT_TRUE(OptsHandler_set_option_value(opts, SA_PRINT_PROBABILITY_DIGITS, "3"));
    EXPECT_EQ(OptsHandler_set_option_value(opts, SA_PRINT_PROBABILITY_DIGITS, c.text), c.accepted)
        << c.text;
    EXPECT_EQ(get_sa_print_probability_digits(opts), c.accepted ? c.value : 3) << c.text;
  }
}

TEST_F(SaOptTest, ValuesSurviveARestartOfTheLayer) {
  set_sa_ft_layering(opts);
  set_sa_fm_file(opts, "modes.xml");
  ASSERT_TRUE(OptsHandler_set_option_value(opts, SA_PRINT_PROBABILITY_DIGITS, "5"));
  // Neither registering the options again nor resetting the layer may put the values back to their
  // defaults.
  Sa_init_opt(env);
  FENK_reset(env);
  EXPECT_TRUE(opt_sa_ft_layering(opts));
  EXPECT_STREQ(get_sa_fm_file(opts), "modes.xml");
  EXPECT_EQ(get_sa_print_probability_digits(opts), 5);
  EXPECT_TRUE(reset_sa_fm_file(opts));
  EXPECT_STREQ(get_sa_fm_file(opts), "");
  EXPECT_TRUE(unset_sa_ft_layering(opts));
  EXPECT_FALSE(opt_sa_ft_layering(opts));
}

TEST_F(SaOptTest, CompatibilityModeMakesTheXmlDumperTheDefaultPlugin) {
  // Fixes a known plugin first, which shows that unsetting the mode does not touch the choice.
  ASSERT_TRUE(set_default_trace_plugin(opts, 0));
  EXPECT_TRUE(unset_sa_travine(opts));
  EXPECT_EQ(get_default_trace_plugin(opts), 0);
  ASSERT_TRUE(KorvuEnv_has_value(env, ENV_TRACE_XML_DUMPER));
  const int xml =
      static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_XML_DUMPER)));
  EXPECT_TRUE(set_sa_travine(opts));
  EXPECT_TRUE(opt_sa_travine(opts));
  // The environment holds the dumper's number plus one, so a stored 4 would stand for plugin 3.
  EXPECT_EQ(get_default_trace_plugin(opts), xml - 1);
}

TEST_F(SaOptTest, TaskFileIsKeptOnceAModelIsRead) {
  EXPECT_TRUE(set_sa_travine_task_file(opts, "a.xml"));
  // Setting the flag is enough for the refusal; no model needs to be loaded.
  cmp_struct_set_read_model(Compile_get_state(env));
  EXPECT_FALSE(set_sa_travine_task_file(opts, "b.xml"));
  EXPECT_STREQ(get_sa_travine_task_file(opts), "a.xml");
  EXPECT_EQ(output(),
            "***** Warning: a model is already loaded -- sa_travine_task_file not changed.\n"
            "***** The model should be reset (e.g., using command \"reset\")\n"
            "***** before the sa_travine_task_file can be changed.\n");
  // Clearing the file is allowed even while the model counts as read.
  EXPECT_TRUE(reset_sa_travine_task_file(opts));
  EXPECT_EQ(get_sa_travine_task_file(opts), nullptr);
}

const opt_table_walk::RowAccessors sa_accessors[] = OPT_WALK_ACCESSORS(SA_OPTIONS);

TEST(SaOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  opt_table_walk::Table table = opt_table_walk::table_of(
      Sa_opt_rows, sa_accessors, [](KorvuEnv_ptr env) { Sa_init_opt(env); });
  // Without a trace manager there is no XML dumper to make the default.
  table.refused = {SA_TRAVINE};
  opt_table_walk::walk_defaults(table);
}

}  // namespace
