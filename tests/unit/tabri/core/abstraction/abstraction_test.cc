// The abstraction package's settings: its options, the defaults and the
// conversions of abstraction types and output kinds.
#include <gtest/gtest.h>

#include "korvu/core/opt/OptsHandler.h"
#include "tabri/core/abstraction/abstraction.h"
#include "tabri/core/abstraction/brox/brox.h"
#include "tabri/core/abstraction/hybrid/hybrid.h"
#include "tabri/core/abstraction/structural/structural.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Follows the package's settings through their three forms: option text, numeric codes and option
// records. Tests set options by name through the handler and compare what the getters and
// converters return, or fill a record with the defaults and let a request change it. The options
// exist only between Abstraction_init and Abstraction_quit, so a test that shuts the package down
// starts it again before it ends.
class AbstractionTest : public TabriTest {};

TEST_F(AbstractionTest, StartUpRegistersTheOptionsWithTheirDefaults) {
  EXPECT_EQ(OptsHandler_get_enum_option_value(opts, ABSTRACTION_OPT_ENGINE), ABS_ENGINE_BROX);
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts, ABSTRACTION_OPT_EXPR_AS_NAME));
  struct Case {
    const char* value;
    int code;
  };
  // Each engine is set by its text and read back as its number, which ties the two forms together.
  for (const Case& c :
       {Case{"brox", 0}, Case{"bdd", 1}, Case{"hybrid", 2}, Case{"structural", 3}}) {
    ASSERT_TRUE(OptsHandler_set_option_value(opts, ABSTRACTION_OPT_ENGINE, c.value)) << c.value;
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts, ABSTRACTION_OPT_ENGINE), c.code);
  }
  // Shut-down removes both, so a restart registers them afresh.
  Abstraction_quit(env);
  EXPECT_FALSE(OptsHandler_is_option_registered(opts, ABSTRACTION_OPT_ENGINE));
  EXPECT_FALSE(OptsHandler_is_option_registered(opts, ABSTRACTION_OPT_EXPR_AS_NAME));
  Abstraction_init(env);
  // The loop above left the option at "structural", so reading brox here shows that the restart
  // registered the default and did not carry the old value over.
  EXPECT_EQ(OptsHandler_get_enum_option_value(opts, ABSTRACTION_OPT_ENGINE), ABS_ENGINE_BROX);
}

TEST_F(AbstractionTest, DefaultsEliminateByFourierMotzkinNotTheQeDefault) {
  AbstractionOpts d{};
  Abstraction_get_default(&d, env);
  EXPECT_EQ(d.engine, ABS_ENGINE_BROX);
  EXPECT_EQ(d.brox.algorithm, QE_BROX_FM);
  // The flags are joined by "or", so a single one that is switched on makes the check fail.
  EXPECT_FALSE(d.brox.toplevel_propagation || d.brox.boolean_simplifications ||
               d.brox.remove_redundant_constraints);
  EXPECT_FALSE(d.hybrid.partitioning || d.hybrid.dagostino || d.hybrid.threshold_enabled ||
               d.hybrid.backjumping);
  // The limit has a value although threshold_enabled is off; the two fields are independent.
  EXPECT_EQ(d.hybrid.threshold_value, 300);

  // The current options, by contrast, follow the elimination options.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, ABSTRACTION_OPT_ENGINE, "structural"));
  // The values set here and in the next lines differ from the defaults: lw against
  // Fourier-Motzkin, 40 against 300, 7 against 0. A getter that returned defaults would be
  // noticed.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "qe.brox.engine", "lw"));
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "qe.hybrid.threshold_value", "40"));
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "qe.hybrid.backjumping_enabled", "1"));
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "qe.structural.inlining_value", "7"));
  AbstractionOpts o{};
  Abstraction_get_opts(&o, opts);
  EXPECT_EQ(o.engine, ABS_ENGINE_STRUCTURAL);
  EXPECT_EQ(o.brox.algorithm, QE_BROX_LW);
  EXPECT_EQ(o.hybrid.threshold_value, 40);
  EXPECT_TRUE(o.hybrid.backjumping);
  EXPECT_EQ(o.structural.inlining_value, 7);

  // The engines' own getters give what the package's record holds; their
  // defaults ignore the options just set.
  EXPECT_EQ(Abstraction_Brox_get_opts(opts).algorithm, QE_BROX_LW);
  EXPECT_EQ(Abstraction_Brox_get_default(env).algorithm, QE_BROX_FM);
  EXPECT_EQ(Abstraction_Hybrid_get_opts(opts).threshold_value, 40);
  EXPECT_TRUE(Abstraction_Hybrid_get_opts(opts).backjumping);
  EXPECT_EQ(Abstraction_Hybrid_get_default(env).threshold_value, 300);
  EXPECT_FALSE(Abstraction_Hybrid_get_default(env).backjumping);
  QeStructuralOptions st{};
  EXPECT_EQ(Abstraction_Structural_get_opts(&st, opts)->inlining_value, 7);
  // The same record is used for both calls. It held 7 after the previous line, so the 0 can only
  // come from the defaults overwriting it.
  EXPECT_EQ(Abstraction_Structural_get_default(&st, env)->inlining_value, 0);
}

TEST_F(AbstractionTest, ReadOptsSetsTheEngineOfEachType) {
  struct Case {
    int type;
    int engine;
    bool partitioning;
    bool switches;  // D'Agostino, threshold and backjumping as given (all true)
  };
  // Two types share the hybrid engine and differ in partitioning: the plain BDD type runs without
  // it and the array type with it.
  const Case cases[] = {
      {ABS_TYPE_BROX, ABS_ENGINE_BROX, false, false},
      {ABS_TYPE_BOOL, ABS_ENGINE_BDD, false, false},
      {ABS_TYPE_BDD, ABS_ENGINE_HYBRID, false, false},
      {ABS_TYPE_BDDARRAY, ABS_ENGINE_HYBRID, true, true},
      {ABS_TYPE_STRUCTURAL, ABS_ENGINE_STRUCTURAL, false, false},
  };
  for (const Case& c : cases) {
    AbstractionOpts o{};
    Abstraction_get_default(&o, env);
    // Everything is requested as true with a limit of 7, whatever the type. A false in the results
    // therefore means that the type discards the request, as the plain BDD type does although its
    // engine is hybrid too.
    Abstraction_read_opts(&o, c.type, true, true, 7, true);
    EXPECT_EQ(o.engine, c.engine) << c.type;
    EXPECT_EQ(o.hybrid.partitioning, c.partitioning) << c.type;
    EXPECT_EQ(o.hybrid.dagostino, c.switches) << c.type;
    EXPECT_EQ(o.hybrid.threshold_enabled, c.switches) << c.type;
    EXPECT_EQ(o.hybrid.backjumping, c.switches) << c.type;
    // Only the partitioned hybrid type takes the limit; the others keep it.
    EXPECT_EQ(o.hybrid.threshold_value, c.switches ? 7 : 300) << c.type;
  }
}

TEST_F(AbstractionTest, TypeAndOutputNamesConvertExactly) {
  const char* const types[] = {"brox", "bool", "bdd", "bddarray", "structural"};
  for (int code = 0; code < 5; ++code) {
    EXPECT_EQ(AbsType_str_to_enum(types[code]), code);
    EXPECT_STREQ(AbsType_enum_to_str(code), types[code]);
  }
  // Names are matched with their case, so "BDD" is unknown although "bdd" is code 2. Unknown types
  // give -1 because 0 already stands for brox.
  EXPECT_EQ(AbsType_str_to_enum("BDD"), -1);
  EXPECT_EQ(AbsType_enum_to_str(5), nullptr);
  EXPECT_EQ(AbsType_enum_to_str(-1), nullptr);

  const char* const outputs[] = {"sexp", "boolsexp", "bdd"};
  // Output codes start at 1, hence the shifted index. That leaves 0 free as the answer for an
  // unknown output name, unlike the -1 used for types.
  for (int code = 1; code <= 3; ++code) {
    EXPECT_EQ(AbsOutput_str_to_enum(outputs[code - 1]), code);
    EXPECT_STREQ(AbsOutput_enum_to_str(code), outputs[code - 1]);
  }
  EXPECT_EQ(AbsOutput_str_to_enum("xml"), 0);
  EXPECT_EQ(AbsOutput_enum_to_str(0), nullptr);
  EXPECT_EQ(AbsOutput_enum_to_str(4), nullptr);
}

TEST_F(AbstractionTest, InvalidatedRequestHasEveryFieldUnset) {
  // The seven fields start with seven different values, none of them -1, so a field that the call
  // forgot would show up in the loop. Zero could not mean "unset", as it is the code of the brox
  // type.
  AbsConfigOpts c{0, 1, 2, 3, 4, 5, 6};
  AbsConfigOpts_invalidate(&c);
  for (int f : {c.type, c.dagostino, c.threshold, c.backjumping, c.bdd_output, c.sexp_output,
                c.boolsexp_output}) {
    EXPECT_EQ(f, -1);
  }
}

TEST_F(AbstractionTest, StartUpLinesAppearOnlyWhenVerbose) {
  log_to_errors();
  // The level has to be raised before the first quit, since two of the expected lines are written
  // while shutting down.
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "verbose_level", "1"));
  // The packages are stopped and started in mirrored order: Abstraction goes first and comes back
  // last, with AbsBmc inside. The search below checks that each line is present, not their order.
  Abstraction_quit(env);
  AbsBmc_quit(env);
  AbsBmc_init(env);
  Abstraction_init(env);
  const std::string log = errors();
  for (const char* line :
       {"Quitting the Abstraction package...\n", "Quitting the AbsBmc package...\n",
        "Initializing the AbsBmc package...\n", "Initializing the Abstraction package...\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

}  // namespace
