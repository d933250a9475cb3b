// The hybrid hierarchy flattener: one process per instance of main plus the
// main module's own content, the event variables, the assignments as
// constraints, the reserved names and the EVENT placement rules.
#include "senvil/core/hrc/SenvilHrcFlattener.h"

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/network/SenvilNetworkMatrix.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tests/unit/senvil/core/network/network_env.h"

namespace {

// Writes small models to a file, flattens them and inspects the resulting network, the symbol
// table and the error texts. flatten carries a model through parsing, the module hierarchy, symbol
// declaration and network construction, and leaves the network, the hierarchy and the property
// count in the fixture. The symbols go to the layer that SetUp creates, so a test that flattens
// several models has to renew that layer and release the old hierarchy between runs. The last test
// calls the rewriting of cases directly on hand-built nodes and needs no model.
class SenvilHrcFlattenerTest : public NetworkEnvTest {
 protected:
  void SetUp() override {
    NetworkEnvTest::SetUp();
    st = compile_env_symb_table(env);
    layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  }
  void TearDown() override {
    // Both pointers stay null in a test that never flattens a model, and net also stays null when
    // flattening fails before the network is fetched. They are released before the base class
    // tears down what it set up.
    if (net != nullptr) SenvilNetwork_destroy(net);
    if (root != nullptr) SenvilHrcNode_destroy_recur(root);
    NetworkEnvTest::TearDown();
  }
  // Reads, populates and builds; false when a step fails the command.
  bool flatten(const std::string& text, bool discrete = false) {
    const std::string path = write_file("m.zemo", text);
    set_input_file(opts, path.c_str());
    return ErrorMgr_protect(node_env_error_mgr(env), [&] {
      node_ptr modules = nullptr;
      if (SenvilParser_ReadZemoFromFile(env, path.c_str(), &modules) != 0) return;
      // The hierarchy goes straight into the member, so TearDown can release it even when a later
      // step throws.
      root = SenvilHrc_from_parse_tree(env, modules);
      SenvilHrcFlattener_ptr f = SenvilHrcFlattener_create(env, discrete, root, st, layer);
      // The flattener is held by a local pointer alone. An error leaves these calls as an
      // exception, so the handler destroys the flattener and rethrows, which lets ErrorMgr_protect
      // report the failure.
      try {
        SenvilHrcFlattener_populate_symbol_table(f);
        SenvilHrcFlattener_build_network(f);
      } catch (...) {
        SenvilHrcFlattener_destroy(f);
        throw;
      }
      // The network outlives the flattener and is destroyed in TearDown.
      net = SenvilHrcFlattener_get_network(f);
      // Just the size is kept; the list itself has to be destroyed here.
      Olist_ptr props = SenvilHrcFlattener_get_prop_list(f);
      prop_count = Olist_get_size(props);
      Olist_destroy(props);
      SenvilHrcFlattener_destroy(f);
    });
  }
  SenvilNetworkProcess_ptr process(const char* name) {
    // A null name finds the process that holds the main module's own content.
    return SenvilNetwork_find_process_by_name(net, name == nullptr ? nullptr : proc(name));
  }

  SymbTable_ptr st = nullptr;
  SymbLayer_ptr layer = nullptr;
  SenvilNetwork_ptr net = nullptr;
  SenvilHrcNode_ptr root = nullptr;
  int prop_count = 0;
};

// M is instantiated twice and carries one specification, g belongs to main itself, and Sub sits
// one level below a process. The SYNC line pairs event a of p1 with event b of p2.
const char* kTwoInstances = R"(MODULE main
VAR
  p1 : M;
  p2 : M;
  g : boolean;
SYNC p1, p2 EVENTS a, b;
MODULE M
VAR
  x : 0..3;
  s : Sub;
EVENT a, b;
ASSIGN
  next(x) := x;
LTLSPEC NAME keep := G x = 0;
MODULE Sub
VAR
  y : boolean;
)";

TEST_F(SenvilHrcFlattenerTest, EachInstanceOfMainIsOneProcess) {
  ASSERT_TRUE(flatten(kTwoInstances)) << errors();
  // The three processes are p1, p2 and the one for main's own variable g. The Sub instances add
  // none.
  EXPECT_EQ(SenvilNetwork_get_proc_count(net), 3);
  EXPECT_TRUE(SenvilNetwork_has_main(net));
  SenvilNetworkProcess_ptr p1 = process("p1");
  ASSERT_NE(p1, nullptr);
  Set_t vars = SenvilNetworkProcess_get_proc_vars(p1);
  for (const char* v : {"x", "EVENT"}) EXPECT_TRUE(Set_IsMember(vars, dot("p1", v))) << v;
  // A variable of a nested module belongs to the enclosing process under its full name, here
  // p1.s.y.
  EXPECT_TRUE(Set_IsMember(vars, CompileFlatten_concat_contexts(env, dot("p1", "s"), atom("y"))));
  EXPECT_FALSE(Set_IsMember(vars, dot("p2", "x")));
  EXPECT_TRUE(Set_IsMember(SenvilNetworkProcess_get_proc_vars(process(nullptr)), proc("g")));
  // The event variable is an input variable over the declared events.
  EXPECT_TRUE(SymbTable_is_symbol_input_var(st, dot("p1", "EVENT")));
  // The next assignment is a transition constraint.
  SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(SENVIL_NETWORK_PROC_HYBRID(p1));
  EXPECT_EQ(printed(SenvilSymbolicHA_get_trans_expr(ha)), "next(p1.x) = p1.x");
  // Looking up event a of p1 towards p2 gives the partner's event, b.
  EXPECT_EQ(SenvilNetworkAsync_lookup_shared_event(SENVIL_NETWORK_ASYNC(net), proc("p1"), atom("a"),
                                                   proc("p2")),
            atom("b"));
  // The specification is written once in M but counts once for each instance of M, hence 2.
  EXPECT_EQ(prop_count, 2);
}

TEST_F(SenvilHrcFlattenerTest, AProcessWithoutEventsKeepsItsSingleValuedEventVariable) {
  ASSERT_TRUE(flatten("MODULE main\nVAR\n  p : M;\nMODULE M\nVAR\n  x : boolean;\n")) << errors();
  node_ptr ev = dot("p", "EVENT");
  ASSERT_TRUE(SymbTable_is_symbol_var(st, ev));
  // The type is an enumeration: car gives its one value, the event value for steps that are not
  // time steps, and the null cdr shows that no other follows.
  node_ptr values = SymbType_get_enum_type_values(SymbTable_get_var_type(st, ev));
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(car(values), sen_vil_utils_get_not_time_event_value(env));
  EXPECT_EQ(cdr(values), nullptr);
}

TEST_F(SenvilHrcFlattenerTest, ModelErrorsGiveTheirMessages) {
  // The first three models take names that the flattener reserves, and the message gives the
  // flattened form, such as p.delta for a variable of process p. The other two place EVENT in main
  // and in a module nested inside a process.
  struct Case {
    const char* model;
    const char* message;
  } cases[] = {
      {"MODULE main\nVAR\n  time : boolean;\n", "multiple declaration of identifier: time"},
      {"MODULE main\nVAR\n  p : M;\nMODULE M\nVAR\n  delta : boolean;\n",
       "multiple declaration of identifier: p.delta"},
      {"MODULE main\nVAR\n  p : M;\nMODULE M\nVAR\n  s : {go, stutter};\n",
       "multiple declaration of identifier: stutter"},
      {"MODULE main\nEVENT a;\n", "Error, found EVENT declarations in the main node."},
      {"MODULE main\nVAR\n  p : M;\nMODULE M\nVAR\n  s : Sub;\nMODULE Sub\nEVENT a;\n",
       "Error, found an EVENT declarations in a MODULE that does not define a process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // A fresh layer keeps symbols left by the previous model from being reported as duplicates of
    // the next one.
    SymbTable_remove_layer(st, layer);
    layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    // A failed run can still leave a hierarchy behind. It is released and the pointer cleared, so
    // that TearDown does not destroy it a second time if the next run stops early.
    if (root != nullptr) SenvilHrcNode_destroy_recur(root);
    root = nullptr;
    EXPECT_FALSE(flatten(c.model));
    const std::string text = errors();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // The report must also name the model's file.
    EXPECT_NE(text.find("m.zemo"), std::string::npos) << text;
  }
}

TEST_F(SenvilHrcFlattenerTest, CasesInFlowsBecomeGuardedImplications) {
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr a = atom("a"), b = atom("b"), f1 = atom("f1"), f2 = atom("f2");
  auto colon = [&](node_ptr k, node_ptr v) { return NodeMgr_find_node(nm, COLON, k, v); };
  // The FAILURE node closes a chain of cases and must not turn into an implication of its own.
  node_ptr failure = NodeMgr_find_node(nm, FAILURE, nullptr, nullptr);
  // This is a case with two branches, a : f1 and then b : f2; the second applies when a is false.
  node_ptr c =
      NodeMgr_find_node(nm, CASE, colon(a, f1), NodeMgr_find_node(nm, CASE, colon(b, f2), failure));
  node_ptr other = NodeMgr_find_node(nm, CASE, colon(b, f2), failure);
  // TRUE is the starting guard. The conjunct c gives a -> f1 and (!a & b) -> f2, while other gives
  // b -> f2 without the !a.
  node_ptr flow =
      senvil_hrc_flattener_remove_cases(env, ExprMgr_and(em, c, other), ExprMgr_true(em));
  // The second case is guarded by its own conditions only.
  std::vector<node_ptr> want = {
      NodeMgr_find_node(nm, IMPLIES, a, f1),
      NodeMgr_find_node(nm, IMPLIES, ExprMgr_and(em, ExprMgr_not(em, a), b), f2),
      NodeMgr_find_node(nm, IMPLIES, b, f2)};
  std::vector<node_ptr> got;
  SenvilExprIter_ptr it = SenvilExprIter_create(flow);
  for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it))
    got.push_back(SenvilExprIter_get_expr(it));
  SenvilExprIter_destroy(it);
  // The conjuncts are compared by node identity and in order.
  EXPECT_EQ(got, want) << printed(flow);
  EXPECT_EQ(senvil_hrc_flattener_remove_cases(env, nullptr, ExprMgr_true(em)), nullptr);
}

}  // namespace
