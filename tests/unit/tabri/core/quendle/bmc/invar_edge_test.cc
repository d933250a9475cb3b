// What the SMT invariant algorithms print and leave behind in the cases
// that set them apart: a model only dual can prove, falsification batches,
// the incremental step for callers that drive the bounds, properties
// already decided, failed induction, errors and invalid codes.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/trace/trace_env.h"
#include "tabri/core/quendle/bmc/bmcInc.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "unit/tabri/core/quendle/bmc/invar_test_env.h"

namespace {

// d keeps the invariant, its only predecessor is itself and its successor
// c breaks it; neither is reachable from a.
const char* const kDualOnly =
    "MODULE main\nVAR s : {a, b, c, d};\nASSIGN init(s) := a;\n"
    "next(s) := case s = a : {a, b}; s = b : a; s = d : {c, d}; TRUE : c; esac;\n";

// n equals the step number up to 9, so the shortest counterexample to n != v has length v. The
// tests choose their bounds by this.
const char* const kCounter =
    "MODULE main\nVAR n : 0..9;\nASSIGN init(n) := 0;\nnext(n) := n < 9 ? n + 1 : 9;\n";

class InvarEdgeTest : public InvarTest {
 protected:
  // Runs one check without dumps and with the extra step off. The result is 0 when the algorithm
  // ran, even if the property stays undecided, and 1 after an error; the verdict has to be read
  // from the property.
  int check(Prop_ptr p, int algorithm, int k, int step = 1, bool incremental = false) {
    return Quendle_bmc_check_invar(env, p, k, step, algorithm, incremental, false, false,
                                   BROX_BMC_DUMP_SMTLIB2, nullptr);
  }
  // X (x > 0) as an invariant: its translation fails.
  Prop_ptr temporal_invariant() {
    // The property is built by hand around a next operator. The model must declare a numeric x.
    // The status is set to unchecked because a property without status is skipped, and the failing
    // translation would not be reached.
    props.push_back(Prop_create_partial(env, mk(X, parse("x > 0")), Prop_Invar));
    Prop_set_status(props.back(), Prop_Unchecked);
    return props.back();
  }
};

TEST_F(InvarEdgeTest, DualProvesWhereZigzagStaysUndecided) {
  ASSERT_NO_FATAL_FAILURE(setup(kDualOnly));
  // The run d, d, ..., d, c keeps the invariant for as many steps as wanted and then breaks it.
  // Induction that admits repeated states therefore fails at each bound, while no real
  // counterexample exists.
  Prop_ptr zigzag = invariant("s != c");
  ASSERT_EQ(check(zigzag, BROX_BMC_INVAR_ZIGZAG, 5), 0);
  EXPECT_EQ(Prop_get_status(zigzag), Prop_Unchecked);
  std::string text = take_output();
  // Bounds run from 0 to k inclusive, so k = 5 gives six lines.
  for (int i = 0; i <= 5; ++i) {
    const std::string line =
        "-- no proof or counter-example found with bound " + std::to_string(i) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
  EXPECT_EQ(text.find("is true"), std::string::npos) << text;

  Prop_ptr dual = invariant("s != c");
  ASSERT_EQ(check(dual, BROX_BMC_INVAR_DUAL, 5), 0);
  EXPECT_EQ(Prop_get_status(dual), Prop_True);
  text = take_output();
  // The verdict follows directly on the line for bound 1 and there is no such line for bound 2, so
  // the search ended well before the limit of 5.
  EXPECT_NE(text.find("with bound 1\n-- invariant "), std::string::npos) << text;
  EXPECT_EQ(text.find("with bound 2"), std::string::npos) << text;
  EXPECT_NE(text.find("is true\n"), std::string::npos) << text;
}

TEST_F(InvarEdgeTest, CounterexampleLinesAndDescriptions) {
  struct Row {
    int algorithm;
    bool incremental;
    const char* desc;
  };
  // Descriptions are compared letter for letter, and each row holds the exact text of its
  // algorithm.
  const Row rows[] = {
      {BROX_BMC_INVAR_ZIGZAG, false, "BROX BMC Counterexample"},
      {BROX_BMC_INVAR_DUAL, false, "BROX BMC counterxample"},
      {BROX_BMC_INVAR_FALSIFICATION, true, "BROX BMC counterexample"},
      {BROX_BMC_INVAR_FALSIFICATION, false, "BROX BMC counterexample"},
      {BROX_BMC_INVAR_EEN_SORENSSON, false, "BROX BMC counterexample"},
  };
  ASSERT_NO_FATAL_FAILURE(setup(kCounter));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.desc);
    Prop_ptr p = invariant("n != 2");
    // Drops earlier output so that the text checked below belongs to this row alone.
    take_output();
    ASSERT_EQ(check(p, r.algorithm, 5, 1, r.incremental), 0);
    ASSERT_EQ(Prop_get_status(p), Prop_False);
    EXPECT_STREQ(Trace_get_desc(trace_of(p)), r.desc);
    const std::string text = take_output();
    // Een-Sorensson prints its verdict without a size. The others name size 2, since n reaches 2
    // after two steps and the step of 1 tries each bound in turn.
    const char* verdict =
        r.algorithm == BROX_BMC_INVAR_EEN_SORENSSON
            ? " is false\n-- as demonstrated by the following execution sequence\n"
            : "is false, a counter-example of size 2 exists\n"
              "-- as demonstrated by the following execution sequence\n";
    EXPECT_NE(text.find(verdict), std::string::npos) << text;
  }
}

TEST_F(InvarEdgeTest, FalsificationBatches) {
  ASSERT_NO_FATAL_FAILURE(setup(kCounter));
  // Batches 0..2, 3..5: the violation at 4 is reported with the batch's end.
  Prop_ptr p = invariant("n != 4");
  ASSERT_EQ(check(p, BROX_BMC_INVAR_FALSIFICATION, 7, 3), 0);
  ASSERT_EQ(Prop_get_status(p), Prop_False);
  std::string text = take_output();
  EXPECT_NE(text.find("-- no counterexample found with bound between 0 and 2\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("is false, a counter-example of size 5 exists\n"), std::string::npos) << text;
  // The trace has the length of the batch end, 5, though n = 4 is already reached at step 4. Only
  // a step of 1 gives the shortest length.
  EXPECT_EQ(Trace_get_length(trace_of(p)), 5u);

  // The last batch is cut at the bound: 0..2, 3..5, 6..7.
  Prop_ptr never = invariant("n != 8");
  ASSERT_EQ(check(never, BROX_BMC_INVAR_FALSIFICATION, 7, 3), 0);
  // n first equals 8 at step 8, one past the bound of 7. Finding nothing is no proof, so the
  // property stays unchecked and does not become true.
  EXPECT_EQ(Prop_get_status(never), Prop_Unchecked);
  text = take_output();
  EXPECT_NE(text.find("between 3 and 5\n-- no counterexample found with bound between 6 and 7\n"),
            std::string::npos)
      << text;

  // Incremental, step 2, bound 3: progress for 0 and for 2, nothing set.
  Prop_ptr inc = invariant("n != 8");
  // The bounds tried are 0 and 2; the next would be 4, which is beyond 3.
  ASSERT_EQ(check(inc, BROX_BMC_INVAR_FALSIFICATION, 3, 2, true), 0);
  EXPECT_EQ(Prop_get_status(inc), Prop_Unchecked);
  text = take_output();
  EXPECT_NE(text.find("-- no counterexample found for invariant "), std::string::npos) << text;
  EXPECT_NE(text.find("up to 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("up to 2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("up to 1\n"), std::string::npos) << text;
}

TEST_F(InvarEdgeTest, HiddenTracesPrintNoVerdictOfFalsification) {
  ASSERT_NO_FATAL_FAILURE(setup(kCounter));
  // With this option off the verdict and the trace are not printed, but the property still becomes
  // false and still refers to a trace.
  OptsHandler_register_bool_option(opts, BROX_BMC_SHOW_TRACE_OPTION, false, false);
  Prop_ptr p = invariant("n != 2");
  ASSERT_EQ(check(p, BROX_BMC_INVAR_FALSIFICATION, 5, 1, true), 0);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_NE(Prop_get_trace(p), 0);
  const std::string text = take_output();
  // n != 2 fails at bound 2, so only 0 and 1 leave a line. These lines are shorter than the ones
  // printed with traces shown, which also name the invariant.
  EXPECT_EQ(text, "-- no counterexample up to 0\n-- no counterexample up to 1\n");
  OptsHandler_unregister_option(opts, BROX_BMC_SHOW_TRACE_OPTION);
}

TEST_F(InvarEdgeTest, IncrementalStepForCallersDrivingTheBounds) {
  ASSERT_NO_FATAL_FAILURE(setup(kCounter));
  Prop_ptr p = invariant("n != 2");
  auto* traces = trace_env_trace_mgr(env);
  const int registered = TraceMgr_get_size(traces);
  // The caller raises the bound itself, and a null result means no counterexample at that bound.
  // For n != 2 that is the case at 0 and 1, and 2 returns the trace.
  EXPECT_EQ(BroxBmc_SolveInvar_falsification_incremental_step(env, brox, p, 0), nullptr);
  EXPECT_EQ(BroxBmc_SolveInvar_falsification_incremental_step(env, brox, p, 1), nullptr);
  Trace_ptr trace = BroxBmc_SolveInvar_falsification_incremental_step(env, brox, p, 2);
  ASSERT_NE(trace, nullptr);
  // The trace is not registered with the manager, so it belongs to the caller, who destroys it at
  // the end.
  EXPECT_EQ(TraceMgr_get_size(traces), registered);
  EXPECT_STREQ(Trace_get_desc(trace), "BROX BMC Counterexample");
  expect_counterexample(trace, 2, "n != 2");
  Trace_destroy(trace);
}

TEST_F(InvarEdgeTest, DecidedPropertiesAreLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(setup(kCounter));
  // n != 2 is false in this model, so a status that stays true shows that no check ran. A property
  // without status is skipped in the same way.
  for (Prop_Status status : {Prop_True, Prop_False, Prop_NoStatus}) {
    // The loop relies on the algorithm codes being consecutive from classic to zigzag.
    for (int algorithm = BROX_BMC_INVAR_CLASSIC; algorithm <= BROX_BMC_INVAR_ZIGZAG; ++algorithm) {
      Prop_ptr p = invariant("n != 2");
      Prop_set_status(p, status);
      EXPECT_EQ(check(p, algorithm, 4), 0);
      EXPECT_EQ(Prop_get_status(p), status);
    }
  }
  EXPECT_EQ(take_output(), "");
}

TEST_F(InvarEdgeTest, ClassicInduction) {
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR e : {p, q}; n : 0..3;\nASSIGN init(e) := q; init(n) := 0;\n"
            "next(e) := e; next(n) := n < 3 ? n + 1 : 3;\n"));
  // The initial state violates it: the induction fails, no counterexample.
  Prop_ptr initial = invariant("e = p");
  // e starts as q, so the base case fails at once. Classic induction still leaves the property
  // unchecked, because a failed induction counts as neither true nor false.
  ASSERT_EQ(check(initial, BROX_BMC_INVAR_CLASSIC, 1), 0);
  EXPECT_EQ(Prop_get_status(initial), Prop_Unchecked);
  std::string text = take_output();
  EXPECT_EQ(text.rfind("-- cannot prove the invariant ", 0), 0u) << text;
  EXPECT_NE(text.find(" is true or false : the induction failed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-- as demonstrated by the following induction step sequence\n"),
            std::string::npos)
      << text;

  // The range 0..3 already implies n <= 3, so both the base case and the step hold.
  Prop_ptr inductive = invariant("n <= 3");
  ASSERT_EQ(check(inductive, BROX_BMC_INVAR_CLASSIC, 1), 0);
  EXPECT_EQ(Prop_get_status(inductive), Prop_True);
  text = take_output();
  EXPECT_EQ(text.rfind("-- invariant ", 0), 0u) << text;
  EXPECT_NE(text.find(" is true\n"), std::string::npos) << text;
}

TEST_F(InvarEdgeTest, EenSorenssonExtraStepProvesOnReturnToInit) {
  // The step problem stays satisfiable (an unreachable two-state loop
  // keeps the invariant before reaching a bad state through it) but every
  // path from the initial state returns to it at once: the extra problem
  // of bound 1 proves the invariant.
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR s : {i, u, v, bad};\nASSIGN init(s) := i;\n"
            "next(s) := case s = i : i; s = u : {v, bad}; s = v : u; TRUE : bad; esac;\n"));
  Prop_ptr plain = invariant("s != bad");
  // Called directly because check() fixes the extra step, the last of the three flags, to false.
  // This call and the next differ only in that flag, so the change of verdict comes from it.
  ASSERT_EQ(Quendle_bmc_check_invar(env, plain, 1, 1, BROX_BMC_INVAR_EEN_SORENSSON, false, false,
                                    false, BROX_BMC_DUMP_SMTLIB2, nullptr),
            0);
  EXPECT_EQ(Prop_get_status(plain), Prop_Unchecked);
  EXPECT_NE(take_output().find("-- no proof or counterexample found with bound 1\n"),
            std::string::npos);
  Prop_ptr extra = invariant("s != bad");
  ASSERT_EQ(Quendle_bmc_check_invar(env, extra, 1, 1, BROX_BMC_INVAR_EEN_SORENSSON, false, false,
                                    true, BROX_BMC_DUMP_SMTLIB2, nullptr),
            0);
  EXPECT_EQ(Prop_get_status(extra), Prop_True);
  // The two spaces before the verdict are part of the expected text.
  EXPECT_NE(take_output().find("  is true\n"), std::string::npos);
}

TEST_F(InvarEdgeTest, ErrorsInsideAnAlgorithmAnswerOne) {
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR x : integer; y : integer;\nASSIGN init(x) := 0; init(y) := 1;\n"
            "next(x) := x + y; next(y) := y;\n"));
  // The solver has no temporal operators.
  Prop_ptr p = temporal_invariant();
  // The error is caught inside the check and comes back as 1, with its message kept by the error
  // manager and the property left undecided.
  EXPECT_EQ(check(p, BROX_BMC_INVAR_ZIGZAG, 3), 1);
  EXPECT_NE(errors().find("Temporal ops not supported by quendle"), std::string::npos) << errors();
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  // The session goes on: a later check works.
  Prop_ptr q = invariant("x < 2");
  EXPECT_EQ(check(q, BROX_BMC_INVAR_ZIGZAG, 3), 0);
  // With y fixed at 1, x runs 0, 1, 2, so x < 2 fails at step 2, within the bound of 3.
  EXPECT_EQ(Prop_get_status(q), Prop_False);
}

TEST_F(InvarEdgeTest, InvalidAlgorithmCodeEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(setup(kCounter));
  Prop_ptr p = invariant("n != 2");
  // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test program.
  // The child must stop with status 4 and print the message to standard error.
  EXPECT_EXIT(check(p, 8, 3), ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST_F(InvarEdgeTest, CheckingAListStopsAtTheFirstFailure) {
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR x : integer; y : integer;\nASSIGN init(x) := 0; init(y) := 1;\n"
            "next(x) := x + y; next(y) := y;\n"));
  NodeList_ptr list = NodeList_create();
  Prop_ptr first = invariant("x < 2");
  Prop_ptr failing = temporal_invariant();
  Prop_ptr never = invariant("y = 1");
  // The list stores node pointers, so the properties are cast to fit. Their order matters: one
  // that is decided, one that fails, one that must not be reached.
  for (Prop_ptr p : {first, failing, never}) NodeList_append(list, reinterpret_cast<node_ptr>(p));
  EXPECT_EQ(Quendle_bmc_check_invar_props(env, list, 3, 1, BROX_BMC_INVAR_ZIGZAG, false, false,
                                          false, BROX_BMC_DUMP_SMTLIB2, nullptr),
            1);
  // Only the list is destroyed. The properties are still read below.
  NodeList_destroy(list);
  EXPECT_EQ(Prop_get_status(first), Prop_False);
  // y stays 1, so y = 1 would be proved if it were checked. The unchecked status shows that the
  // run stopped at the failing property.
  EXPECT_EQ(Prop_get_status(never), Prop_Unchecked);
}

}  // namespace
