// AG-only checking: verdicts on the reachable states, shortest
// counterexamples that re-execute, and the formulas it skips.

#include <string>

#include "korvu/core/mc/mc.h"
#include "korvu/core/opt/opt.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

// x counts to 5 while go is given, and stays there; 6 and 7 are never
// reached.
const char* const kModel =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "IVAR go : boolean;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case go & x < 5 : x + 1; TRUE : x; esac\n";

// Each test starts from a newly read kModel and its machine. check() calls the AG-only checker
// directly, while the dispatcher test goes through Prop_verify, where the options choose the
// algorithm.
class AgOnlyTest : public McTestEnv {
 protected:
  void SetUp() override {
    McTestEnv::SetUp();
    read(kModel);
    fsm = machine();
  }
  Prop_ptr ctl(const char* text) { return property(text, Prop_Ctl, fsm); }
  // The verdict is read back from the property, so a skipped formula shows as Prop_Unchecked
  // rather than as an error.
  Prop_Status check(Prop_ptr p) {
    Mc_CheckAGOnlySpec(env, p);
    return Prop_get_status(p);
  }

  BddFsm_ptr fsm = nullptr;
};

TEST_F(AgOnlyTest, RecognisesOneAgOverBooleanConnectives) {
  struct Case {
    const char* text;
    bool ag_only;
  } cases[] = {
      {"AG x < 3", true},
      {"x = 0 -> AG x < 6", true},
      {"!(AG x < 3)", true},
      {"x < 3", true},
      {"AG x < 3 & AG x < 4", false},
      {"AG (x < 3 & AG x < 4)", false},
      {"AG EX x = 1", false},
      {"EF x = 3", false},
      {"AG (x < 3 | A [x < 2 U x = 2])", false},
  };
  for (const Case& c : cases) {
    // A new counter for each formula keeps what was counted in one case out of the next.
    int count = 0;
    EXPECT_EQ(is_AG_only_formula_recur(Prop_get_expr(ctl(c.text)), &count), c.ag_only) << c.text;
  }
}

// x can hold 0 to 7 but only 0 to 5 are reachable, so a verdict taken over all values would
// differ: x <= 5 fails at 6, which no run reaches. AG x = 0 is false because one step with go true
// gives x = 1.
TEST_F(AgOnlyTest, VerdictsOnTheReachableStates) {
  struct Case {
    const char* text;
    Prop_Status status;
  } cases[] = {
      {"AG x <= 5", Prop_True},
      // Bad states exist (6 and 7) but none is reachable.
      {"AG x != 7", Prop_True},
      {"AG (x = 0 -> x < 6)", Prop_True},
      {"AG x = 0", Prop_False},
  };
  for (const Case& c : cases) EXPECT_EQ(check(ctl(c.text)), c.status) << c.text;
  const std::string out = output();
  EXPECT_NE(out.find("-- specification AG x <= 5  is true\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-- specification AG x = 0  is false\n"), std::string::npos) << out;
}

TEST_F(AgOnlyTest, AShortestCounterexampleThatReExecutes) {
  // With go true at every step x runs 0, 1, 2, 3, and 3 is the first value to break x < 3. A step
  // with go false leaves x unchanged and would only lengthen the path.
  Prop_ptr p = ctl("AG x < 3");
  EXPECT_EQ(check(p), Prop_False);
  ASSERT_GT(Prop_get_trace(p), 0);
  Trace_ptr t = trace_of(p);
  // Violated three steps from the initial state: four states.
  EXPECT_EQ(Trace_get_length(t), 3u);
  EXPECT_STREQ(Trace_get_desc(t), "AG Only counterexample");
  EXPECT_EQ(Trace_get_type(t), TRACE_TYPE_CNTEXAMPLE);
  EXPECT_TRUE(executes(p, fsm)) << executed;
  const std::string out = output();
  EXPECT_NE(out.find("-- specification AG x < 3  is false\n"
                     "-- as demonstrated by the following execution sequence\n"
                     "Trace Description: AG Only counterexample \n"),
            std::string::npos)
      << out;
  // The bad state itself is initial: a one-state trace.
  Prop_ptr init = ctl("AG x != 0");
  // The length counts steps, not states, so a violation at x = 0 gives 0.
  EXPECT_EQ(check(init), Prop_False);
  EXPECT_EQ(Trace_get_length(trace_of(init)), 0u);
}

TEST_F(AgOnlyTest, WithoutCounterexamplesOnlyTheVerdict) {
  unset_counter_examples(opts);
  Prop_ptr p = ctl("AG x < 3");
  EXPECT_EQ(check(p), Prop_False);
  // Trace number 0 means that no trace was registered; the tests that expect one require a number
  // above 0.
  EXPECT_EQ(Prop_get_trace(p), 0);
  EXPECT_EQ(output().find("as demonstrated"), std::string::npos);
}

// The checker accepts less than is_AG_only_formula_recur does: x = 0 -> AG x < 6 passes the
// recogniser, yet here it is skipped and stays Prop_Unchecked.
TEST_F(AgOnlyTest, FormulasItCannotDecideAreSkipped) {
  for (const char* text :
       {"AG x < 3 & AG x < 4", "EF x = 3", "x = 0 -> AG x < 6", "AG x < 6 & x = 0"}) {
    // Clearing first ties the warning found below to this formula and not to an earlier one.
    clear_errors();
    Prop_ptr p = ctl(text);
    EXPECT_EQ(check(p), Prop_Unchecked) << text;
    const std::string err = errors();
    EXPECT_NE(err.find("\n********   WARNING   ********\nThe specification "), std::string::npos)
        << err;
    EXPECT_NE(err.find("\nis not an AG-only formula: Skipped\n******** END WARNING ********\n"),
              std::string::npos)
        << err;
  }
  EXPECT_EQ(output().find("-- specification"), std::string::npos) << output();
  // Asked directly, the check answers false for a conjunct without AG, with
  // a note at verbose level 1.
  Trace_ptr trace = nullptr;
  Prop_ptr p = ctl("AG x < 6 & x = 0");
  capture_log();
  set_verbose_level(opts, 1);
  EXPECT_FALSE(check_AG_only(fsm, enc, p, Prop_get_expr_core(p), nullptr,
                             SexpFsm_get_symbols_list(sexp), &trace));
  set_verbose_level(opts, 0);
  EXPECT_EQ(trace, nullptr);
  EXPECT_EQ(logged(),
            "*** WARNING - specification (AG x < 6 & x = 0)  skipped: it is not an AG-only "
            "formula\n");
}

TEST_F(AgOnlyTest, TheDispatcherUsesItWithForwardSearch) {
  // Both options are needed for Prop_verify to choose this checker; the second half drops only
  // forward search and gets the CTL trace instead. x < 2 breaks at 2, two steps from the start,
  // hence the length 2.
  set_ag_only(opts);
  set_forward_search(opts);
  Prop_ptr p = ctl("AG x < 2");
  Prop_verify(p);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_STREQ(Trace_get_desc(trace_of(p)), "AG Only counterexample");
  EXPECT_EQ(Trace_get_length(trace_of(p)), 2u);

  // Without forward search the standard CTL check runs, after a warning.
  unset_forward_search(opts);
  // A second property with the same text, since p already carries a verdict and a trace.
  Prop_ptr q = ctl("AG x < 2");
  Prop_verify(q);
  EXPECT_EQ(Prop_get_status(q), Prop_False);
  EXPECT_STREQ(Trace_get_desc(trace_of(q)), "CTL Counterexample");
}

TEST_F(AgOnlyTest, NoPathToUnreachableStates) {
  // 7 lies within the range of x, so the target set is not empty; the null result comes from x
  // stopping at 5, which leaves no path to it.
  bdd_ptr unreachable = expr("x = 7");
  EXPECT_EQ(make_AG_counterexample(fsm, unreachable), nullptr);
}

}  // namespace
