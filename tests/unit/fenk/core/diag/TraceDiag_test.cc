/*
 * Checks the order in which the diagnosis trace plugin lists symbols and the text it prints for a
 * trace. The comparison is tested pair by pair, then through the sort built for symbol lists. The
 * printing tests build a small trace by hand, fetch the plugin by its registered index and run it
 * over different step ranges. The twins are stored right before left, so the printed order shows
 * the sorting at work.
 */
#include "fenk/core/diag/TraceDiag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/fenk/core/diag/diag_env.h"

namespace {

using TraceDiagTest = DiagEnvTest;

TEST_F(TraceDiagTest, DiagnosisOrderPutsTwinsSideBySide) {
  // The twin tag is left out of the name comparison: twin_R.a.b sorts before twin_L.b because a.b
  // comes before b. Twins of one name are less-or-equal whichever side comes first, as is a name
  // with itself. Untagged names precede tagged ones, and i3 precedes i30.
  const struct {
    const char *a, *b;
    bool before;
  } cases[] = {
      {"twin_L.b", "twin_R.a.b", false},
      {"twin_L.a.b", "twin_L.a.b", true},
      {"twin_L.a.b", "twin_R.a.b", true},
      {"twin_R.i3", "twin_L.i3", true},
      {"twin_L.a.b", "a.b", false},
      {"a.b", "b.a", true},
      {"b.a", "a.b", false},
      {"twin_L.i30", "twin_R.i3", false},
      {"twin_L.i30", "twin_L.i3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qs_less_equal(env, name(c.a), name(c.b)), c.before) << c.a << " " << c.b;
  }
  NodeList_ptr list = NodeList_create();
  for (const char* n : {"b.a", "twin_L.i3", "twin_R.a.b", "twin_L.i30", "twin_L.a.b", "twin_R.i3",
                        "a.b", "a.a.b"}) {
    NodeList_append(list, name(n));
  }
  // The sorted list is a new one and the input keeps its order, so both need destroying.
  NodeList_ptr sorted = sort_symblist(env, list);
  std::string order;
  for (ListIter_ptr it = NodeList_get_first_iter(sorted); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    order += str(NodeList_get_elem_at(sorted, it)) + " ";
  }
  EXPECT_EQ(order, "a.a.b a.b b.a twin_L.a.b twin_R.a.b twin_L.i3 twin_R.i3 twin_L.i30 ");
  EXPECT_EQ(str(NodeList_get_elem_at(list, NodeList_get_first_iter(list))), "b.a");  // unchanged
  NodeList_destroy(sorted);
  NodeList_destroy(list);
}

// A trace of three steps over twin_R.x and twin_L.x, without inputs.
class TraceDiagPrintTest : public TraceDiagTest {
 protected:
  void SetUp() override {
    TraceDiagTest::SetUp();
    ASSERT_TRUE(
        load_model("MODULE m\nVAR x : boolean;\nMODULE main\nVAR twin_R : m; twin_L : m;\n"));
    auto* st = compile_env_symb_table(env);
    NodeList_ptr symbols = NodeList_create();
    NodeList_append(symbols, name("twin_R.x"));
    NodeList_append(symbols, name("twin_L.x"));
    trace = Trace_create(st, "t", TRACE_TYPE_CNTEXAMPLE, symbols, false);
    NodeList_destroy(symbols);
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    for (int i = 0; i < 3; ++i) {
      // A new trace already has its first step, so steps are appended from the second one on.
      TraceIter step = i == 0 ? Trace_first_iter(trace) : Trace_append_step(trace);
      // twin_L.x runs FALSE, TRUE, FALSE while twin_R.x stays FALSE, which makes states 0 and 2
      // equal.
      Trace_step_put_value(trace, step, name("twin_L.x"),
                           i % 2 ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
      Trace_step_put_value(trace, step, name("twin_R.x"), ExprMgr_false(exprs));
    }
  }
  void TearDown() override {
    // Released before the base TearDown, in the reverse order of SetUp.
    Trace_destroy(trace);
    TraceDiagTest::TearDown();
  }
  // Steps count from 1 and 0 sets no bound, so (0, 0) prints the whole trace, (2, 3) the last two
  // steps and (1, 1) the first alone.
  std::string print(int from, int to) {
    auto* traces = trace_env_trace_mgr(env);
    TracePlugin_ptr plugin = TraceMgr_get_plugin_at_index(traces, Diag_get_trace_plugin_index(env));
    TraceOpt_ptr options = TraceOpt_create_from_env(env);
    TraceOpt_set_from_here(options, from);
    TraceOpt_set_to_here(options, to);
    EXPECT_EQ(TracePlugin_action(plugin, trace, options), 0);
    TraceOpt_destroy(options);
    return output();
  }
  Trace_ptr trace = nullptr;
};

TEST_F(TraceDiagPrintTest, StepsAreNumberedFromTheFirstPrinted) {
  // The last state equals the first: the loop starts at the first.
  EXPECT_EQ(print(0, 0),
            "  --On input:\n  <Unchanged>\n  -- Loop starts here\n  ''Goes to state 0:\n    "
            "twin_L.x = FALSE\n"
            "    twin_R.x = FALSE\n"
            "  --On input:\n  <Unchanged>\n  ''Goes to state 1:\n    twin_L.x = TRUE\n"
            "    twin_R.x = FALSE\n"
            "  --On input:\n  <Unchanged>\n  ''Goes to state 2:\n    twin_L.x = FALSE\n"
            "    twin_R.x = FALSE\n");
  // State numbers are positions in the trace counted from 0, so step 2 prints as state 1. With an
  // explicit start, the first state reads "--State" and later ones "Goes to state". The loop mark
  // belongs to state 0, outside this range, and is absent.
  EXPECT_EQ(print(2, 3),
            "  --On input:\n  <Unchanged>\n  --State 1:\n    twin_L.x = TRUE\n"
            "    twin_R.x = FALSE\n"
            "  --On input:\n  <Unchanged>\n  ''Goes to state 2:\n    twin_L.x = FALSE\n"
            "    twin_R.x = FALSE\n");
  // The loop mark appears although state 2, which closes the loop, is not printed: the loop is
  // found on the whole trace.
  EXPECT_EQ(
      print(1, 1),
      "  --On input:\n  <Unchanged>\n  -- Loop starts here\n  --State 0:\n    twin_L.x = FALSE\n"
      "    twin_R.x = FALSE\n");
}

}  // namespace
