// Traces read from the solver's model: a counter forced to reach 2 in two
// steps shows 0, 1, 2, both when extracted and when printed.
#include <string>

#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Solves a bounded path of a small counter model and reads the answer back as traces, once
// extracted directly and once through the printing call. Each test first runs solve, which asserts
// the path and the goal and stores the solver's answer, and the trace calls then read the model
// from the same encoding. Both traces go through one check of the values.
class SenvilSolverTraceTest : public BroxEncTest {
 protected:
  void SetUp() override {
    BroxEncTest::SetUp();
    build("MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n");
  }
  // goal after two steps from an initial state.
  void solve(const char* goal) {
    ASSERT_EQ(BroxEnc_assert_expr(brox, BroxBmc_Model_GetPathWithInit(brox, sexp, 2)), 0);
    ASSERT_EQ(BroxEnc_assert_expr(brox, at(parse(goal), 2)), 0);
    answer = BroxEnc_solve(brox);
  }
  void expect_counts(Trace_ptr t) {
    int expected = 0;
    for (TraceIter s = Trace_first_iter(t); !TraceIter_is_end(s); s = TraceIter_get_next(s))
      EXPECT_EQ(Trace_step_get_value(t, s, name("x")), ExprMgr_number(exprs(), expected++));
    // Three steps make two transitions; this also rejects a trace that stops early with correct
    // values.
    EXPECT_EQ(expected, 3);
  }
  // A failed assertion inside solve returns only from solve, so the -1 left here makes the test's
  // own check of the answer stop it.
  int answer = -1;
};

TEST_F(SenvilSolverTraceTest, ExtractedAndPrintedTracesFollowTheModel) {
  solve("x = 2");
  ASSERT_EQ(answer, 1);
  Trace_ptr t = sen_vil_trace_utils_extract_trace(brox, st(), "extracted");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(Trace_get_desc(t), "extracted");
  expect_counts(t);
  Trace_destroy(t);

  auto* traces = trace_env_trace_mgr(env);
  const int before = TraceMgr_get_size(traces);
  // Drops earlier output, so that the text taken later starts with the printed trace.
  take_output();
  sen_vil_trace_utils_print_trace(brox, 5);  // capped at the last time, 2
  ASSERT_EQ(TraceMgr_get_size(traces), before + 1);
  Trace_ptr printed = TraceMgr_get_trace_at_index(traces, before);
  EXPECT_STREQ(Trace_get_desc(printed), "BROX BMC Counterexample");
  expect_counts(printed);
  const std::string text = take_output();
  EXPECT_EQ(text.rfind("-- as demonstrated by the following execution sequence\n", 0), 0u) << text;
  EXPECT_NE(text.find("x = 2"), std::string::npos) << text;
  EXPECT_FALSE(TraceMgr_is_layer_registered(traces, "model"));
}

}  // namespace
