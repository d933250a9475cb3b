// Define values computed by the SMT evaluator from the values of a step:
// arithmetic the core's evaluator leaves unreduced (reals, integer
// division, native words, function applications) comes out as constants.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/node/node_kinds.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

TEST_F(BroxEncTest, EvaluatorReducesValuesThroughTheSolver) {
  build(
      "MODULE main\nVAR i : integer; j : integer; r : real; u : unsigned word[4]; b : boolean;\n"
      "FUN f : integer -> integer;\n",
      true);
  ExprMgr_ptr m = exprs();
  BroxEvaluator_ptr ev = BroxEvaluator_create(brox);
  TraceEvalEnv values;
  values[name("i")] = ExprMgr_number(m, -7);
  values[name("r")] = ExprMgr_number(m, 3);
  values[name("u")] = parse("0ud4_9");
  values[name("b")] = ExprMgr_true(m);
  values[name("j")] = ExprMgr_number(m, 2);
  BaseEvaluator_set_context(BASE_EVALUATOR(ev), st(), &values);
  const struct {
    const char* expr;
    const char* value;
  } cases[] = {
      {"i * 2 + 1", "-13"},
      {"i / 2", "-3"},
      {"i mod 2", "-1"},
      {"r + r", "6"},
      {"r * 3 - i", "16"},
      {"i < r", "TRUE"},
      {"u + 0ud4_9", "0ud4_2"},
      {"u >> 1", "0ud4_4"},
      {"b & i > 0", "FALSE"},
      // No value for the application: it goes to the solver and back.
      {"f(j) + 1", "f(2) + 1"},
  };
  for (const auto& c : cases) {
    node_ptr v = nullptr;
    EXPECT_EQ(failure([&] { v = BaseEvaluator_evaluate(BASE_EVALUATOR(ev), parse(c.expr)); }), "")
        << c.expr;
    EXPECT_EQ(v == nullptr ? "<null>" : print(v), c.value) << c.expr;
  }
  BroxEvaluator_destroy(ev);
}

}  // namespace
