// The zeno-state and clock analyses over a model whose answers are known by
// construction (s toggles once per time unit, x never exceeds 1; once s has
// held, z may stop time for ever), and the symbol table left as each check
// found it.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tabri/core/hasdel/hasdelPatterns.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Time passes, toggles or stops, by the three alternatives of TRANS. The first lets t grow and x
// with it by the same amount; INVAR caps x at 1, so from x = 0 at most one unit can pass. The
// second then resets x and flips s with t unchanged. The third needs z or s and sets z; as the
// other two require !z, t is frozen from then on.
const char* const kHasdelModel =
    "MODULE main\n"
    "VAR t : real; x : real; s : boolean; z : boolean;\n"
    "INIT t = 0 & x = 0 & !s & !z\n"
    "INVAR x <= 1\n"
    "TRANS next(t) >= t &\n"
    "  ((!z & !next(z) & next(t) > t & next(x) = x + (next(t) - t) & next(s) = s) |\n"
    "   (!z & !next(z) & next(t) = t & x = 1 & next(x) = 0 & next(s) = !s) |\n"
    "   ((z | s) & next(z) & next(t) = t & next(x) = x & next(s) = s))\n";

// Without z: time never stops.
const char* const kToggle =
    "MODULE main\n"
    "VAR t : real; x : real; s : boolean;\n"
    "INIT t = 0 & x = 0 & !s\n"
    "INVAR x <= 1\n"
    "TRANS next(t) >= t &\n"
    "  ((next(t) > t & next(x) = x + (next(t) - t) & next(s) = s) |\n"
    "   (next(t) = t & x = 1 & next(x) = 0 & next(s) = !s))\n";

// Builds the state machine of a timed model and hands it to the analyses with t as the time
// variable. A derived fixture changes the model by overriding model_text(), which works because
// SetUp() runs after construction. The machine is stored in env as well as in fsm, and TearDown()
// takes it out of env before destroying it.
class HasdelTest : public TabriTest {
 protected:
  virtual const char* model_text() const { return kHasdelModel; }
  void SetUp() override {
    TabriTest::SetUp();
    Quendle_init_opt(env);
    ASSERT_TRUE(load(model_text())) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    fsm = SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
    KorvuEnv_set_value(env, ENV_SEXP_FSM, fsm);
    Brox_init_brox_encoding(env);
    HasdelZenoOpts_init(&zeno, env);
    zeno.time_var = name("t");
  }
  void TearDown() override {
    SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
    TabriTest::TearDown();
  }
  node_ptr expr(const char* text) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, Prop_Invar);
    EXPECT_NE(e, nullptr) << text;
    return e;
  }
  bool no_artifacts() {
    SymbTable_ptr table = SexpFsm_get_symb_table(fsm);
    // Both the zeno check and the patterns add a symbol layer of their own while they run; neither
    // may remain.
    return SymbTable_get_layer(table, "_kzeno_layer_") == nullptr &&
           SymbTable_get_layer(table, "_layer_hasdel_patterns") == nullptr;
  }

  SexpFsm_ptr fsm = nullptr;
  HasdelZenoOpts zeno;
};

TEST_F(HasdelTest, ZenoStatesAndClocks) {
  struct Case {
    const char* state;
    int verdict;
    bool traced;
  };
  // x > 1 breaks INVAR, so there is no state to trace. From z time cannot move again. From s & !z
  // it can, although z may also be chosen there.
  for (const Case& c :
       {Case{"x > 1", HASDEL_STATE_UNREACHABLE, false}, Case{"z", HASDEL_STATE_ZENO, true},
        Case{"s & !z", HASDEL_STATE_NON_ZENO, true}}) {
    HasdelZenoStateResult* r = hasdel_check_zeno_state(env, fsm, expr(c.state), zeno);
    ASSERT_NE(r, nullptr) << c.state;
    EXPECT_EQ(r->verdict, c.verdict) << c.state;
    EXPECT_EQ(r->trace_index >= 0, c.traced) << c.state;
    delete r;
    EXPECT_TRUE(no_artifacts()) << c.state;
  }
  // Refused before any engine runs.
  HasdelZenoOpts untimed = zeno;
  // The name is not declared in the model. Working on a copy keeps the time variable in zeno for
  // the other checks.
  untimed.time_var = name("s_missing");
  EXPECT_EQ(hasdel_check_zeno_state(env, fsm, expr("z"), untimed), nullptr);

  // INVAR keeps x at or below 1, so the bound holds and there is no trace to show.
  HasdelClockDivergenceResult* bounded =
      hasdel_check_clock_divergence(env, fsm, name("x"), expr("1"), false, -1, 0);
  ASSERT_NE(bounded, nullptr);
  EXPECT_TRUE(bounded->decided && bounded->bounded);
  EXPECT_EQ(bounded->trace_index, -1);
  delete bounded;
  // t has no upper limit, so it passes 3 and a trace shows it.
  HasdelClockDivergenceResult* grows =
      hasdel_check_clock_divergence(env, fsm, name("t"), expr("3"), false, -1, 0);
  ASSERT_NE(grows, nullptr);
  EXPECT_TRUE(grows->decided && !grows->bounded);
  EXPECT_GE(grows->trace_index, 0);
  delete grows;
  // With no bound expression and the flag set, the result is null.
  EXPECT_EQ(hasdel_check_clock_divergence(env, fsm, name("x"), nullptr, true, -1, 0), nullptr);
}

class HasdelPatternTest : public HasdelTest {
 protected:
  const char* model_text() const override { return kToggle; }
};

// A true and a false pattern of each kind of model extension (the clock
// alone, the clock and the unconstrained variable).
TEST_F(HasdelPatternTest, PatternsLeaveTheTableAsTheyFoundIt) {
  struct Case {
    HasdelPatternResult* result;
    int status;
  };
  // All four checks run before the loop body starts, so each must clear its layers for the next
  // one. s is false at t = 0, hence no existence within 0. Once true, s lasts one time unit, so !s
  // answers it within 2 but not within 0.
  for (const Case& c :
       {Case{hasdelPatterns_check_absence(env, fsm, expr("x > 1"), expr("5"), zeno), Prop_True},
        Case{hasdelPatterns_check_existence(env, fsm, expr("s"), expr("0"), zeno), Prop_False},
        Case{hasdelPatterns_check_response_global(env, fsm, expr("s"), expr("!s"), expr("2"), zeno),
             Prop_True},
        Case{hasdelPatterns_check_response_global(env, fsm, expr("s"), expr("!s"), expr("0"), zeno),
             Prop_False}}) {
    ASSERT_NE(c.result, nullptr);
    EXPECT_EQ(c.result->status, c.status);
    // Only a refuted pattern comes with a trace, its counterexample.
    EXPECT_EQ(c.result->trace_index >= 0, c.status == Prop_False);
    delete c.result;
  }
  EXPECT_TRUE(no_artifacts());
}

}  // namespace
