// The SMT trace executors on counterexamples of a small model: complete
// traces replay (and agree with the BDD executor), a flipped value fails
// at its step, partial traces are completed with and without restarts and
// their completions replay.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Drives the SMT executors on traces solved from one small model, with the BDD executor as second
// opinion. A test calls model() first, since it builds the encoders and opens the stream that
// own() hands to each executor. counterexample() then solves for a trace, and executor_output()
// takes what the executors printed since its last call. Traces and executors are collected in
// vectors and released in TearDown.
class SMTTraceExecutorTest : public BroxEncTest {
 protected:
  void TearDown() override {
    for (Trace_ptr t : traces) Trace_destroy(t);
    for (BaseTraceExecutor_ptr e : executors) BaseTraceExecutor_destroy(e);
    // Closed only after the executors that were given this stream are gone; null when model()
    // never ran.
    if (exec_out != nullptr) fclose(exec_out);
    BroxEncTest::TearDown();
  }

  // The colour cycles while go holds; n counts the returns to red.
  void model() {
    // A round r, g, y, r takes three go steps, and n grows on the last of them. So n = 2 needs at
    // least six transitions, and at exactly six go must hold in each one: the colours are r g y r
    // g y r.
    build(
        "MODULE main\nVAR c : {r, g, y}; n : 0..3;\nIVAR go : boolean;\n"
        "ASSIGN init(c) := r; init(n) := 0;\n"
        "next(c) := go ? case c = r : g; c = g : y; TRUE : r; esac : c;\n"
        "next(n) := (c = y & go) ? (n + 1) mod 4 : n;\n");
    exec_out = tmpfile();
  }

  // A counterexample of k transitions reaching n = 2, over the symbols.
  Trace_ptr counterexample(int k, NodeList_ptr symbols) {
    // Drops what an earlier query asserted, so that only this path and goal are solved.
    BroxEnc_reset_assertions(brox);
    // These checks are EXPECT because an ASSERT returns without a value and cannot stand in a
    // function that returns a trace; callers check the result themselves.
    EXPECT_EQ(BroxEnc_assert_expr(brox, BroxBmc_Model_GetPathWithInit(brox, sexp, k)), 0);
    EXPECT_EQ(BroxEnc_assert_expr(brox, at(parse("n = 2"), k)), 0);
    EXPECT_EQ(BroxEnc_solve(brox), 1);
    // Reads the model of the solve just above, so nothing may be asserted or solved in between.
    Trace_ptr t = Brox_create_trace_from_brox_model(brox, symbols, TRACE_TYPE_CNTEXAMPLE, "cex", k);
    traces.push_back(t);
    return t;
  }
  // Returns its argument so that an executor can be created, registered and used in one
  // expression.
  template <typename E>
  E own(E e) {
    BaseTraceExecutor_set_verbosity(e, 1);
    // Both streams share one file, so errors and progress lines are found in the same text.
    BaseTraceExecutor_set_output_stream(e, exec_out);
    BaseTraceExecutor_set_error_stream(e, exec_out);
    executors.push_back(e);
    return e;
  }
  std::string executor_output() {
    std::string text = read_all(exec_out);
    // ftruncate works on the descriptor, so buffered data must be flushed first. The rewind is
    // needed as well: truncating leaves the offset where it was, and the next write would leave a
    // gap of zero bytes before it.
    fflush(exec_out);
    if (ftruncate(fileno(exec_out), 0) == 0) rewind(exec_out);
    return text;
  }

  std::vector<Trace_ptr> traces;
  std::vector<BaseTraceExecutor_ptr> executors;
  FILE* exec_out = nullptr;
};

TEST_F(SMTTraceExecutorTest, CompleteTracesReplayAndFlippedValuesFail) {
  model();
  Trace_ptr cex = counterexample(6, SexpFsm_get_vars_list(sexp));
  ASSERT_NE(cex, nullptr);
  CompleteTraceExecutor_ptr smt = own(SMTCompleteTraceExecutor_create(sexp, brox));
  CompleteTraceExecutor_ptr bdd = own(BDDCompleteTraceExecutor_create(machine(), enc));
  int steps = 0;
  EXPECT_TRUE(CompleteTraceExecutor_execute(smt, cex, &steps));
  EXPECT_EQ(steps, 6);
  const std::string text = executor_output();
  EXPECT_NE(text.find("-- executing step 6 ... ok\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-- Trace execution completed succesfully(6 steps performed).\n"),
            std::string::npos)
      << text;
  // The independent executor agrees.
  EXPECT_TRUE(CompleteTraceExecutor_execute(bdd, cex, &steps));
  // Discards the text, so that the next check sees only the output of its own run.
  executor_output();

  // The colour at step 3 flipped: transitions 1 and 2 still hold.
  TraceIter third = Trace_ith_iter(cex, 4);
  node_ptr c = name("c");
  node_ptr was = Trace_step_get_value(cex, third, c);
  // Picks a colour that differs from the present one. Here r becomes g, which y cannot move to, so
  // transition 3 breaks.
  node_ptr other = parse(print(was) == "r" ? "g" : "r");
  ASSERT_TRUE(Trace_step_put_value(cex, third, c, other));
  EXPECT_FALSE(CompleteTraceExecutor_execute(smt, cex, &steps));
  EXPECT_EQ(steps, 2);
  const std::string failed = executor_output();
  EXPECT_NE(failed.find("-- executing step 2 ... ok\n-- executing step 3 ... failed!\n"),
            std::string::npos)
      << failed;
  EXPECT_NE(failed.find("-- Trace execution failed!(2 steps performed).\n"), std::string::npos);
  EXPECT_FALSE(CompleteTraceExecutor_execute(bdd, cex, &steps));
  executor_output();

  // A first state that is not initial.
  ASSERT_TRUE(Trace_step_put_value(cex, Trace_first_iter(cex), c, parse("y")));
  EXPECT_FALSE(CompleteTraceExecutor_execute(smt, cex, &steps));
  // -1 tells a bad first state from 0, which would mean that the start held and the first
  // transition failed. The colour flipped earlier is still in the trace but is not reached.
  EXPECT_EQ(steps, -1);
  EXPECT_NE(executor_output().find("Error: starting state is not initial state\n"),
            std::string::npos);
}

TEST_F(SMTTraceExecutorTest, PartialTracesAreCompletedWithAndWithoutRestart) {
  model();
  // Only the states are given: the inputs are left to the executor.
  NodeList_ptr states = Brox_Bmc_Model_GetStateVars(brox, sexp);
  Trace_ptr partial = counterexample(6, states);
  NodeList_destroy(states);
  ASSERT_NE(partial, nullptr);
  NodeList_ptr language = SexpFsm_get_vars_list(sexp);
  CompleteTraceExecutor_ptr check = own(BDDCompleteTraceExecutor_create(machine(), enc));
  // The same partial trace serves both rounds; each completion is a new trace that the fixture
  // releases.
  for (bool restart : {false, true}) {
    PartialTraceExecutor_ptr smt = own(SMTPartialTraceExecutor_create(sexp, brox, restart));
    int steps = 0;
    Trace_ptr completed = PartialTraceExecutor_execute(smt, partial, language, &steps);
    const std::string text = executor_output();
    ASSERT_NE(completed, nullptr) << text;
    traces.push_back(completed);
    EXPECT_EQ(steps, 6);
    // The success line differs by one letter between the two modes, so the expected text depends
    // on restart.
    EXPECT_NE(text.find(restart ? "-- Trace was succesfully completed.\n"
                                : "-- Trace was successfully completed.\n"),
              std::string::npos)
        << text;
    // Holds both ways: the restart line must appear with restart and must be absent without it.
    EXPECT_EQ(text.find("-- complete state found, performing restart.\n") != std::string::npos,
              restart)
        << text;
    EXPECT_EQ(Trace_get_length(completed), 6U);
    EXPECT_TRUE(Trace_is_complete(completed, language, false));
    // The completion is a real execution, by the other engine's judgement.
    EXPECT_TRUE(CompleteTraceExecutor_execute(check, completed, &steps)) << restart;
    executor_output();
  }
}

TEST_F(SMTTraceExecutorTest, TraceWithoutTransitions) {
  model();
  // One initial state: n = 0 is reached at depth 0 by the property n = 0.
  BroxEnc_reset_assertions(brox);
  ASSERT_EQ(BroxEnc_assert_expr(brox, BroxBmc_Model_GetPathWithInit(brox, sexp, 0)), 0);
  ASSERT_EQ(BroxEnc_solve(brox), 1);
  NodeList_ptr language = SexpFsm_get_vars_list(sexp);
  Trace_ptr one =
      Brox_create_trace_from_brox_model(brox, language, TRACE_TYPE_CNTEXAMPLE, "one", 0);
  traces.push_back(one);
  // Starts at a value that no assertion expects, so the 0 checked below must have been written by
  // the executor.
  int steps = -2;
  EXPECT_TRUE(
      CompleteTraceExecutor_execute(own(SMTCompleteTraceExecutor_create(sexp, brox)), one, &steps));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(executor_output(),
            "Warning: trace has no transitions.\n"
            "-- Trace execution completed succesfully(0 steps performed).\n");
  Trace_ptr completed = PartialTraceExecutor_execute(
      own(SMTPartialTraceExecutor_create(sexp, brox, false)), one, language, &steps);
  ASSERT_NE(completed, nullptr);
  traces.push_back(completed);
  EXPECT_EQ(executor_output(),
            "Warning: trace has no transitions.\n-- Trace was successfully completed.\n");
  // The modes part here: without restart the lone state comes back as a completed trace, with
  // restart the result is null.
  EXPECT_EQ(PartialTraceExecutor_execute(own(SMTPartialTraceExecutor_create(sexp, brox, true)), one,
                                         language, &steps),
            nullptr);
  EXPECT_EQ(executor_output(),
            "Warning: trace has no transitions.\n-- Trace could not be completed.\n");
}

}  // namespace
