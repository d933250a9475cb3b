// Partial traces completed by the SAT executors registered at BMC set-up,
// with and without restart at complete states.

#include <string>
#include <vector>

#include "korvu/core/utils/NodeList.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

// x counts the steps whose input i is set, up to 3; b remembers i.
const char* const kModel =
    "MODULE main\nVAR x : 0..3; b : boolean;\nIVAR i : boolean;\n"
    "INIT x = 0 & !b\nTRANS next(x) = case i & x < 3 : x + 1; TRUE : x; esac & next(b) = i\n";

// A step of a partial trace: -1 leaves the value out.
struct Step {
  int x, b, i;
};

class SatPartialExecTest : public BmcSetupTestEnv {
 protected:
  void SetUp() override {
    BmcSetupTestEnv::SetUp();
    build(kModel);
    language = NodeList_create();
    for (const char* v : {"x", "b", "i"}) NodeList_append(language, name(v));
  }
  void TearDown() override {
    for (Trace_ptr t : owned) Trace_destroy(t);
    NodeList_destroy(language);
    BmcSetupTestEnv::TearDown();
  }

  node_ptr value(const char* var, int v) {
    if (std::string(var) == "x")
      return NodeMgr_find_node(nodes(), NUMBER, NODE_FROM_INT(v), nullptr);
    return NodeMgr_find_node(nodes(), v != 0 ? TRUE : FALSE, nullptr, nullptr);
  }

  Trace_ptr partial(const std::vector<Step>& steps, int loopback_at = -1) {
    Trace_ptr t = Trace_create(st(), "partial", TRACE_TYPE_EXECUTION, language, false);
    owned.push_back(t);
    for (size_t k = 0; k < steps.size(); ++k) {
      TraceIter s = k == 0 ? Trace_first_iter(t) : Trace_append_step(t);
      const Step& step = steps[k];
      if (step.x >= 0) Trace_step_put_value(t, s, name("x"), value("x", step.x));
      if (step.b >= 0) Trace_step_put_value(t, s, name("b"), value("b", step.b));
      if (step.i >= 0) Trace_step_put_value(t, s, name("i"), value("i", step.i));
    }
    // Forced loopbacks are those of a frozen trace.
    if (loopback_at >= 0) {
      Trace_freeze(t);
      Trace_step_force_loopback(t, Trace_ith_iter(t, loopback_at + 1));
    }
    return t;
  }

  // Runs the executor with verbosity 1; its output lands in `executed`.
  Trace_ptr complete(const char* executor, Trace_ptr t, int* steps) {
    BaseTraceExecutor_ptr exec = TraceMgr_get_partial_trace_executor(traces(), executor);
    EXPECT_NE(exec, nullptr);
    FILE* f = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, f);
    BaseTraceExecutor_set_error_stream(exec, f);
    BaseTraceExecutor_set_verbosity(exec, 1);
    Trace_ptr result = PartialTraceExecutor_execute(exec, t, language, steps);
    BaseTraceExecutor_set_verbosity(exec, 0);
    BaseTraceExecutor_set_output_stream(exec, nullptr);
    BaseTraceExecutor_set_error_stream(exec, nullptr);
    executed = read_all(f);
    fclose(f);
    if (result != nullptr) owned.push_back(result);
    return result;
  }

  // The completed values, step by step.
  std::vector<Step> values(Trace_ptr t) {
    std::vector<Step> steps;
    auto as_int = [&](node_ptr v) {
      if (v == nullptr) return -1;
      if (node_get_type(v) == NUMBER) return NODE_TO_INT(car(v));
      return node_get_type(v) == TRUE ? 1 : 0;
    };
    for (TraceIter s = Trace_first_iter(t); s != nullptr; s = TraceIter_get_next(s)) {
      steps.push_back({as_int(Trace_step_get_value(t, s, name("x"))),
                       as_int(Trace_step_get_value(t, s, name("b"))),
                       as_int(Trace_step_get_value(t, s, name("i")))});
    }
    return steps;
  }

  NodeList_ptr language = nullptr;
  std::vector<Trace_ptr> owned;
};

bool operator==(const Step& a, const Step& b) {
  return a.x == b.x && a.b == b.b && a.i == b.i;
}

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "(" << s.x << "," << s.b << "," << s.i << ")";
}

// Only x is given: the inputs and b follow, and the completed trace is a
// run that the complete executor accepts, for both partial executors.
TEST_F(SatPartialExecTest, CompletesMissingInputs) {
  const std::vector<Step> expected = {{0, 0, -1}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}};
  for (const char* executor : {"sat", "sat_r"}) {
    SCOPED_TRACE(executor);
    int steps = 0;
    Trace_ptr done =
        complete(executor, partial({{0, -1, -1}, {1, -1, -1}, {1, -1, -1}, {2, -1, -1}}), &steps);
    ASSERT_NE(done, nullptr) << executed;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(values(done), expected);
    EXPECT_STREQ(Trace_get_desc(done), "BMC Execution");
    EXPECT_EQ(Trace_get_type(done), TRACE_TYPE_EXECUTION);
    EXPECT_EQ(executed,
              "-- executing step 1 ... ok\n-- executing step 2 ... ok\n"
              "-- executing step 3 ... ok\n-- Trace was successfully completed.\n");
    EXPECT_TRUE(sat_executes(done)) << executed;
  }
}

// Complete states restart the solver at every step; the segments join
// into one trace of the whole length.
TEST_F(SatPartialExecTest, RestartsAtCompleteStates) {
  int steps = 0;
  Trace_ptr done =
      complete("sat_r", partial({{0, 0, -1}, {1, 1, -1}, {1, 0, -1}, {2, 1, -1}}), &steps);
  ASSERT_NE(done, nullptr) << executed;
  EXPECT_EQ(steps, 3);
  const std::vector<Step> expected = {{0, 0, -1}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}};
  EXPECT_EQ(values(done), expected);
  EXPECT_STREQ(Trace_get_desc(done), "BMC Execution");
  EXPECT_EQ(Trace_get_type(done), TRACE_TYPE_EXECUTION);
  const std::string restart = "ok\n-- complete state found, performing restart.\n";
  EXPECT_EQ(executed, "-- executing step 1 ... " + restart + "-- executing step 2 ... " + restart +
                          "-- executing step 3 ... " + restart +
                          "-- Trace was successfully completed.\n");
  EXPECT_TRUE(sat_executes(done)) << executed;

  // A single initial state is a run of no transitions, with restart too.
  for (const char* executor : {"sat", "sat_r"}) {
    done = complete(executor, partial({{0, -1, -1}}), &steps);
    ASSERT_NE(done, nullptr) << executor << executed;
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(Trace_get_length(done), 0U);
    EXPECT_EQ(executed,
              "Warning: trace has no transitions.\n-- Trace was successfully completed.\n");
  }
}

TEST_F(SatPartialExecTest, TracesThatAreNoRun) {
  for (const char* executor : {"sat", "sat_r"}) {
    SCOPED_TRACE(executor);
    int steps = 0;
    EXPECT_EQ(complete(executor, partial({{1, -1, -1}, {1, -1, -1}}), &steps), nullptr);
    EXPECT_EQ(steps, -1);
    EXPECT_EQ(executed,
              "Error: starting state is not initial state\n-- Trace could not be completed.\n");
    // x cannot grow by two; with restart the first step is complete.
    EXPECT_EQ(complete(executor, partial({{0, -1, -1}, {1, 1, -1}, {3, -1, -1}}), &steps), nullptr);
    EXPECT_EQ(steps, 1);
    EXPECT_NE(executed.find("-- executing step 2 ... failed!\n-- Trace could not be completed.\n"),
              std::string::npos)
        << executed;
    // The loopback step's state must be the last one.
    EXPECT_EQ(complete(executor, partial({{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}, 1), &steps),
              nullptr);
    EXPECT_NE(executed.find("Inconsistent loopback information found at step 2.\n"),
              std::string::npos)
        << executed;
  }
}

TEST_F(SatPartialExecTest, ACompletedTraceIsRegistered) {
  BaseTraceExecutor_ptr exec = TraceMgr_get_partial_trace_executor(traces(), "sat");
  FILE* f = tmpfile();
  BaseTraceExecutor_set_output_stream(exec, f);
  ASSERT_EQ(Trace_execute_partial_trace(env, partial({{0, -1, -1}, {0, -1, -1}}), exec, language),
            0);
  BaseTraceExecutor_set_output_stream(exec, nullptr);
  fclose(f);
  const int count = TraceMgr_get_size(traces());
  EXPECT_EQ(output(), "-- New complete trace is stored at " + std::to_string(count) + " index.\n");
  EXPECT_EQ(values(TraceMgr_get_trace_at_index(traces(), count - 1))[1].i, 0);
}

}  // namespace
