// Carrying expressions, declarations and traces from one environment to
// another: what arrives must print, type and evaluate as what left, and
// never share a node with the source environment.
#include "tabri/core/abstraction/utils/e2e.h"

#include <string>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

// Copies expressions, symbol tables and traces from the environment of CompileTest into a second
// one, to, and compares the two sides. Nodes belong to one environment, so equality across them is
// judged by printed text, each side with its own printer, while pointers are compared only to show
// sharing or its absence. Symbols are looked up in the target through ported, and a trace can be
// carried over only after the table that declares its symbols.
class E2ETest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // The array pairs the start-up function with its shut-down function. Being static, it outlives
    // this call.
    static FP_V_E pairs[][2] = {{compile_test_hrc_init, Hrc_quit}};
    to = KorvuEnv_create();
    KorvuCore_init(to, pairs, 1);
  }
  void TearDown() override {
    // The table was created in the target environment, so it has to go before that environment is
    // shut down; only then is the source torn down by the base class.
    if (table != nullptr) SymbTable_destroy(table);
    KorvuCore_quit_extended(to, true);
    KorvuEnv_destroy(to);
    CompileTest::TearDown();
  }

  static std::string print(KorvuEnv_ptr e, node_ptr n) {
    // The printer returns allocated text, which is copied into the string before it is freed.
    char* text = sprint_node(node_env_wff_printer(e), n);
    std::string result = text;
    FREE(text);
    return result;
  }
  static std::string print_type(KorvuEnv_ptr e, SymbType_ptr t) {
    char* text = SymbType_sprint(t, node_env_wff_printer(e));
    std::string result = text;
    FREE(text);
    return result;
  }
  // Porting the same symbol again gives the same target node, so the result can serve as a key
  // into the target's table.
  node_ptr ported(const char* symbol) { return E2E_port_node(env, to, name(symbol)); }

  KorvuEnv_ptr to = nullptr;
  SymbTable_ptr table = nullptr;
};

// The defines are chosen for their constants and operators: d has an unsigned word, n a signed
// one, and e an enumeration value, an array element and an integer comparison. The variables cover
// state, input and frozen ones.
const char* const kE2eModel =
    "MODULE main\n"
    "VAR b : boolean; c : {red, green}; w : unsigned word[8]; s : signed word[4];\n"
    "    r : 0..3; a : array 0..1 of boolean;\n"
    "IVAR i : boolean;\n"
    "FROZENVAR f : boolean;\n"
    "DEFINE d := w + 0ud8_255; n := s - 0sd4_3; e := c = green & a[1] & r > 2;\n";

TEST_F(E2ETest, NodesArriveAsTheyLeft) {
  ASSERT_TRUE(load(kE2eModel)) << errors();
  for (const char* define : {"d", "n", "e"}) {
    node_ptr body = SymbTable_get_define_body(st(), name(define));
    node_ptr arrived = E2E_port_node(env, to, body);
    EXPECT_EQ(print(to, arrived), print(env, body)) << define;
    EXPECT_NE(arrived, body) << define;
    // Hash-consing in the target: a second port meets the first.
    EXPECT_EQ(E2E_port_node(env, to, body), arrived) << define;
  }
  EXPECT_EQ(E2E_port_node(env, to, nullptr), nullptr);
}

// Abstract expressions can be conjunctions of many thousands of cubes: a
// chain deeper than any call stack arrives whole, its shared leaf once.
TEST_F(E2ETest, DeepExpressionsArriveWhole) {
  // One AND node per level with x on its left makes a chain 300000 levels deep. A copy that
  // recursed once per level would need as many stack frames.
  const int depth = 300000;
  node_ptr leaf = name("x");
  node_ptr chain = leaf;
  for (int i = 0; i < depth; ++i) {
    chain = NodeMgr_find_node(node_env_node_mgr(env), AND, leaf, chain);
  }
  node_ptr arrived = E2E_port_node(env, to, chain);
  node_ptr leaf_there = ported("x");
  int length = 0;
  // The walk goes down the right side and ends at the innermost x, which is no AND, so the count
  // equals the depth. The same leaf pointer on each level shows that x was not duplicated.
  for (node_ptr n = arrived; node_get_type(n) == AND; n = cdr(n)) {
    ASSERT_EQ(car(n), leaf_there) << length;
    ++length;
  }
  EXPECT_EQ(length, depth);
}

TEST_F(E2ETest, TablesCopyLayerByLayer) {
  ASSERT_TRUE(load(kE2eModel)) << errors();
  // The predicates' layer stays where it is; a symbol the target declares
  // already keeps its declaration.
  SymbLayer_ptr predicates =
      SymbTable_create_layer(st(), "____PI___LAYER___", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_state_var(predicates, name("p"),
                              SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  table = SymbTable_create(to);
  SymbLayer_ptr own = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
  // In the source b is a state variable; here it is declared frozen before the copy. If it is
  // still frozen afterwards, the target's declaration was kept.
  SymbLayer_declare_frozen_var(own, ported("b"), SymbType_create(to, SYMB_TYPE_BOOLEAN, nullptr));

  // The call returns a set that the caller must release; this test has no use for its contents.
  Set_t names = E2E_copy_table(st(), table, nullptr, nullptr, false);
  Set_ReleaseSet(names);
  EXPECT_FALSE(SymbTable_is_symbol_declared(table, ported("p")));
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(table, ported("b")));
  // The variable b is left out, since its category now differs on purpose, and the array a has a
  // check of its own below.
  for (const char* var : {"c", "w", "s", "r", "i", "f"}) {
    EXPECT_EQ(SymbTable_get_symbol_category(table, ported(var)),
              SymbTable_get_symbol_category(st(), name(var)))
        << var;
    EXPECT_EQ(print_type(to, SymbTable_get_var_type(table, ported(var))),
              print_type(env, SymbTable_get_var_type(st(), name(var))))
        << var;
  }
  EXPECT_TRUE(SymbTable_is_symbol_variable_array(table, ported("a")));
  for (const char* define : {"d", "n", "e"}) {
    EXPECT_EQ(print(to, SymbTable_get_define_body(table, ported(define))),
              print(env, SymbTable_get_define_body(st(), name(define))))
        << define;
  }
}

TEST_F(E2ETest, TracesKeepStepsAndLoopsButNoDefineValues) {
  ASSERT_TRUE(load(kE2eModel)) << errors();
  table = SymbTable_create(to);
  // The trace carried over below is built on this table, so the symbols have to be declared there
  // first.
  Set_ReleaseSet(E2E_copy_table(st(), table, nullptr, nullptr, false));

  NodeList_ptr symbols = NodeList_create();
  // The define d is listed with the variables so that the check at the end can show that its value
  // is not carried over.
  for (const char* s : {"b", "w", "i", "d"}) NodeList_append(symbols, name(s));
  Trace_ptr trace = Trace_create(st(), "probe", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  NodeList_destroy(symbols);
  TraceIter first = Trace_first_iter(trace);
  TraceIter second = Trace_append_step(trace);
  auto* nodes = node_env_node_mgr(env);
  node_ptr t = NodeMgr_find_node(nodes, TRUE, nullptr, nullptr);
  node_ptr f = NodeMgr_find_node(nodes, FALSE, nullptr, nullptr);
  // The body is w + 0ud8_255; its right operand, taken below, is a ready-made word constant for w.
  node_ptr w0 = SymbTable_get_define_body(st(), name("d"));  // any word value will do
  // A frozen lasso whose loop starts at the first state.
  node_ptr word = cdr(w0);  // 0ud8_255
  // Both steps receive the same b and w, so a loop from the second state back to the first is
  // consistent.
  for (TraceIter step : {first, second}) {
    ASSERT_TRUE(Trace_step_put_value(trace, step, name("b"), t));
    ASSERT_TRUE(Trace_step_put_value(trace, step, name("w"), word));
  }
  ASSERT_TRUE(Trace_step_put_value(trace, first, name("i"), f));
  Trace_freeze(trace);
  Trace_step_force_loopback(trace, first);

  Trace_ptr copy = E2E_port_trace(env, to, table, trace);
  ASSERT_EQ(Trace_get_length(copy), Trace_get_length(trace));
  EXPECT_STREQ(Trace_get_desc(copy), "probe");
  TraceIter a = Trace_first_iter(copy);
  TraceIter b = TraceIter_get_next(a);
  EXPECT_EQ(print(to, Trace_step_get_value(copy, a, ported("b"))), "TRUE");
  EXPECT_EQ(print(to, Trace_step_get_value(copy, b, ported("b"))), "TRUE");
  EXPECT_EQ(print(to, Trace_step_get_value(copy, a, ported("i"))), "FALSE");
  EXPECT_EQ(print(to, Trace_step_get_value(copy, b, ported("w"))), "0ud8_255");
  // The loop mark has to stay on the first step alone, as it was set in the source.
  EXPECT_TRUE(Trace_step_is_loopback(copy, a));
  EXPECT_FALSE(Trace_step_is_loopback(copy, b));
  EXPECT_EQ(errors(), "");
  // The copy knows d as a symbol but holds no value for it.
  EXPECT_FALSE(Trace_symbol_is_assigned(copy, a, ported("d")));
  // The copy refers to the target's table, so it is destroyed here, before tear-down destroys that
  // table.
  Trace_destroy(copy);
  Trace_destroy(trace);
}

}  // namespace
