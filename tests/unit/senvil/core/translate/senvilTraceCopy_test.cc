// Step copies between traces: a cursor past the end grows the target, a
// symbol without a source value stays unassigned, several steps advance
// both cursors; plugins run on traces no manager holds.
#include <string>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/translate/SenvilTranslateMap.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class SenvilTraceCopyTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    ASSERT_TRUE(load("MODULE main\nVAR a : boolean; b : boolean;\nDEFINE d := a & b;\n"))
        << errors();
    st = compile_env_symb_table(env);
    em = wff_env_expr_mgr(env);
    a = SymbTable_get_symbol_from_str(st, "a");
    b = SymbTable_get_symbol_from_str(st, "b");
    symbols = NodeList_create();
    NodeList_append(symbols, a);
    NodeList_append(symbols, b);
  }
  void TearDown() override {
    NodeList_destroy(symbols);
    TabriTest::TearDown();
  }
  Trace_ptr trace() { return Trace_create(st, "t", TRACE_TYPE_SIMULATION, symbols, false); }
  SymbTable_ptr st = nullptr;
  ExprMgr_ptr em = nullptr;
  node_ptr a = nullptr, b = nullptr;
  NodeList_ptr symbols = nullptr;
};

TEST_F(SenvilTraceCopyTest, CopiesGrowTheTargetAndLeaveMissingValuesUnassigned) {
  Trace_ptr src = trace();
  TraceIter s1 = Trace_first_iter(src);
  Trace_step_put_value(src, s1, a, ExprMgr_true(em));
  TraceIter s2 = Trace_append_step(src);
  Trace_step_put_value(src, s2, a, ExprMgr_false(em));
  Trace_step_put_value(src, s2, b, ExprMgr_true(em));

  Trace_ptr dst = trace();
  TraceIter from = s1, to = Trace_first_iter(dst);
  sen_vil_trace_utils_copy_trace(env, src, dst, &from, &to, 2, symbols);
  EXPECT_TRUE(TraceIter_is_end(from));
  ASSERT_EQ(Trace_get_length(dst), 1);  // two steps: one transition
  TraceIter d1 = Trace_first_iter(dst), d2 = TraceIter_get_next(d1);
  EXPECT_EQ(Trace_step_get_value(dst, d1, a), ExprMgr_true(em));
  EXPECT_EQ(Trace_step_get_value(dst, d1, b), nullptr);
  EXPECT_EQ(Trace_step_get_value(dst, d2, a), ExprMgr_false(em));
  EXPECT_EQ(Trace_step_get_value(dst, d2, b), ExprMgr_true(em));

  // A cursor past the end gets a step of its own; the cursors stay.
  TraceIter end = TraceIter_get_next(d2);
  sen_vil_trace_utils_copy_trace_single_step(env, env, src, nullptr, dst, s1, &end, symbols, false);
  EXPECT_EQ(Trace_get_length(dst), 2);
  EXPECT_EQ(Trace_step_get_value(dst, end, a), ExprMgr_true(em));

  EXPECT_TRUE(sen_vil_trace_utils_filter_der(st, a));
  EXPECT_TRUE(sen_vil_trace_utils_filter_der(st, SymbTable_get_symbol_from_str(st, "d")));
  EXPECT_EQ(sen_vil_trace_utils_print_unregistered_trace(env, dst, nullptr, -1), 0);
  Trace_destroy(dst);
  Trace_destroy(src);
}

// A registered trace mapped through a map that knows only a: the copy,
// registered after it, has a's values and not b; an index without a trace
// gives -1.
TEST_F(SenvilTraceCopyTest, MapAndRegisterGivesTheIndexOfTheMappedTrace) {
  auto* traces = trace_env_trace_mgr(env);
  SenvilTranslateMap_ptr map = SenvilTranslateMap_create();
  SenvilTranslateMap_add_symb_bijection(map, a, a);
  const int size = TraceMgr_get_size(traces);
  EXPECT_EQ(sen_vil_trace_utils_map_and_register(env, env, size, map, false), -1);
  EXPECT_EQ(sen_vil_trace_utils_map_and_register(env, env, -1, map, true), -1);

  Trace_ptr src = trace();
  Trace_step_put_value(src, Trace_first_iter(src), a, ExprMgr_true(em));
  Trace_step_put_value(src, Trace_first_iter(src), b, ExprMgr_true(em));
  Trace_step_put_value(src, Trace_append_step(src), a, ExprMgr_false(em));
  const int index = TraceMgr_register_trace(traces, src);
  const int mapped = sen_vil_trace_utils_map_and_register(env, env, index, map, false);
  ASSERT_EQ(mapped, index + 1);
  Trace_ptr copy = TraceMgr_get_trace_at_index(traces, mapped);
  EXPECT_FALSE(Trace_symbol_in_language(copy, b));
  TraceIter first = Trace_first_iter(copy);
  EXPECT_EQ(Trace_step_get_value(copy, first, a), ExprMgr_true(em));
  EXPECT_EQ(Trace_step_get_value(copy, TraceIter_get_next(first), a), ExprMgr_false(em));
  SenvilTranslateMap_destroy(map);
}

// A map taking a (source) to b (destination): brought back, a reads b's
// values; carried over, b reads a's. Nothing else has a counterpart.
TEST_F(SenvilTraceCopyTest, TheDirectionChoosesWhichSideReadsWhich) {
  auto* traces = trace_env_trace_mgr(env);
  SenvilTranslateMap_ptr map = SenvilTranslateMap_create();
  SenvilTranslateMap_add_symb_bijection(map, a, b);
  Trace_ptr src = trace();
  Trace_step_put_value(src, Trace_first_iter(src), a, ExprMgr_true(em));
  Trace_step_put_value(src, Trace_first_iter(src), b, ExprMgr_false(em));
  const int index = TraceMgr_register_trace(traces, src);
  struct Case {
    bool to_dst;
    node_ptr reader, absent, value;
  };
  for (const Case& c : {Case{false, a, b, ExprMgr_false(em)}, Case{true, b, a, ExprMgr_true(em)}}) {
    const int mapped = sen_vil_trace_utils_map_and_register(env, env, index, map, c.to_dst);
    ASSERT_GT(mapped, index) << c.to_dst;
    Trace_ptr copy = TraceMgr_get_trace_at_index(traces, mapped);
    EXPECT_FALSE(Trace_symbol_in_language(copy, c.absent)) << c.to_dst;
    EXPECT_EQ(Trace_step_get_value(copy, Trace_first_iter(copy), c.reader), c.value) << c.to_dst;
  }
  SenvilTranslateMap_destroy(map);
}

}  // namespace
