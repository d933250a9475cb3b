// Sub-environments of the leaf checks: the contract model they get is the
// one in memory, their log lines join the main environment's, and their
// traces come back related to the same component.
#include "tesk/core/utils/TeskEnvUtils.h"

#include <fstream>
#include <sstream>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Logger.h"
#include "tesk/core/TeskSpecTraces.h"
#include "unit/tesk/core/tesk_compile_env.h"

namespace {

// The smallest model with a leaf below a system: i feeds l.x and l.y drives o, so L is the
// component whose check would run in an environment of its own. The contract and both connections
// give the printed comparison something of each kind to lose.
const char* const kEnvUtilsSpec =
    "COMPONENT system\nINTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
    "REFINEMENT SUB l : L; CONNECTION l.x := i; CONNECTION o := l.y;\n"
    "COMPONENT L INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"
    "  CONTRACT k assume: always x; guarantee: always (y = x);\n";

// Holds the sub-environment and the copied model as members rather than locals, so that a test
// stopped by a failed ASSERT still has them released in TearDown.
class TeskEnvUtilsTest : public TeskCompileTest {
 protected:
  // The order matters: the copy is built from nodes of the sub-environment, so it goes first, then
  // that environment, then the main one with the base class. A test that made neither leaves both
  // pointers null and skips the two steps.
  void TearDown() override {
    if (copy != nullptr) TeskSpec_destroy(copy);
    if (sub != nullptr) TeskEnvUtils_destroy_env_for_impl(sub);
    TeskCompileTest::TearDown();
  }
  // Two environments intern their names separately, so models from both cannot be compared by
  // node. Their printed texts can, and a temporary file turns the printer's output into a string.
  std::string printed(TeskSpec_ptr s) {
    FILE* file = tmpfile();
    TeskSpec_print(s, file);
    std::string text = drain(file);
    fclose(file);
    return text;
  }
  KorvuEnv_ptr sub = nullptr;
  TeskSpec_ptr copy = nullptr;
};

// The model was never in a file: the copy comes from memory.
TEST_F(TeskEnvUtilsTest, TheCopyIsTheModelInMemory) {
  ASSERT_NE(compile(kEnvUtilsSpec), nullptr) << errors();
  TeskSpec_normalize(spec);
  // Set on the model after it was compiled, so a copy made by parsing the specification again
  // would come without it.
  TeskSpec_set_time_port(spec, sym_intern(env, "o"));
  sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
  ASSERT_TRUE(ok([&] { copy = TeskEnvUtils_create_and_setup_tesk_for_impl(env, sub, spec); }))
      << errors();
  EXPECT_EQ(printed(copy), printed(spec));
  EXPECT_EQ(TeskSpec_get_time_port(copy), sym_intern(sub, "o"));
  // The same name is a different node in each environment. This inequality shows that the copy
  // refers to the sub-environment's o and did not just keep the main environment's pointer.
  EXPECT_NE(TeskSpec_get_time_port(copy), TeskSpec_get_time_port(spec));
}

// Both loggers write to one file. Flushing every open stream after each line puts it in the file
// before the other logger writes, so the expected order does not depend on buffering. The
// sub-environment is destroyed midway to show that the main logger can still append, and sub is
// cleared so that TearDown does not destroy it twice.
TEST_F(TeskEnvUtilsTest, SubEnvironmentsAppendToTheLog) {
  Logger_log(tesk_logger(env), "first\n");
  fflush(nullptr);
  sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
  Logger_log(tesk_logger(sub), "second\n");
  fflush(nullptr);
  TeskEnvUtils_destroy_env_for_impl(sub);
  sub = nullptr;
  Logger_log(tesk_logger(env), "third\n");
  fflush(nullptr);
  std::ifstream in(dir + "/" TESK_LOG_FILE_NAME);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first\nsecond\nthird\n");
}

// A trace of the sub-environment related to L comes back related to the
// first environment's L, with its kind of check; an unrelated one stays.
TEST_F(TeskEnvUtilsTest, RelatedTracesComeBack) {
  ASSERT_NE(compile(kEnvUtilsSpec), nullptr) << errors();
  TeskSpec_normalize(spec);
  sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
  ASSERT_TRUE(ok([&] { copy = TeskEnvUtils_create_and_setup_tesk_for_impl(env, sub, spec); }));
  auto* table = compile_env_symb_table(sub);
  SymbLayer_ptr layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
  // The traces below assign y, so it has to be a declared variable of the sub-environment's own
  // symbol table first.
  SymbLayer_declare_state_var(layer, sym_intern(sub, "y"),
                              SymbType_create(sub, SYMB_TYPE_BOOLEAN, nullptr));
  TraceMgr_ptr sub_traces = trace_env_trace_mgr(sub);
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  for (const char* desc : {"related", "unrelated"}) {
    NodeList_ptr symbols = NodeList_create_from_element(sym_intern(sub, "y"));
    Trace_ptr trace = Trace_create(table, desc, TRACE_TYPE_CNTEXAMPLE, symbols, false);
    NodeList_destroy(symbols);
    Trace_step_put_value(trace, Trace_first_iter(trace), sym_intern(sub, "y"),
                         NodeMgr_find_node(node_env_node_mgr(sub), TRUE, nullptr, nullptr));
    TraceMgr_register_trace(sub_traces, trace);
  }
  // Index 0 is the trace registered first, "related"; "unrelated" at index 1 is given no
  // component.
  TeskSpec_add_rel_trace_comp(copy, 0, TeskSpec_get_component(copy, sym_intern(sub, "L")),
                              TESK_TRACE_IMPLEMENTATION_CHECK);
  // The size before the port is also the index the next trace gets. With two traces in the
  // sub-environment, growth by exactly one shows that the unrelated one was left behind.
  const int before = TraceMgr_get_size(traces);
  TeskEnvUtils_port_result(sub, env, copy, spec);
  ASSERT_EQ(TraceMgr_get_size(traces), before + 1);
  Trace_ptr back = TraceMgr_get_trace_at_index(traces, before);
  EXPECT_STREQ(Trace_get_desc(back), "related");
  // The value must be the main environment's TRUE node for the main environment's y; nodes of the
  // sub-environment would not survive its destruction in TearDown.
  EXPECT_EQ(Trace_step_get_value(back, Trace_first_iter(back), sym_intern(env, "y")),
            NodeMgr_find_node(node_env_node_mgr(env), TRUE, nullptr, nullptr));
  EXPECT_EQ(TeskSpec_get_comp_info_from_trace(spec, before),
            TeskSpec_get_component(spec, sym_intern(env, "L")));
  EXPECT_EQ(TeskSpec_get_categ_check_from_trace(spec, before), TESK_TRACE_IMPLEMENTATION_CHECK);
}

}  // namespace
