// Process traces merged into one trace of the network: a local event moves
// its process alone, a shared one waits until every partner offers its
// side in the same pass, and a process whose trace has ended stutters.
#include <string>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tests/unit/senvil/core/network/network_env.h"

namespace {

class SenvilGlobalTraceTest : public NetworkEnvTest {
 protected:
  void SetUp() override {
    NetworkEnvTest::SetUp();
    st = compile_env_symb_table(env);
    layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    mgr = trace_env_trace_mgr(env);
    net = SENVIL_NETWORK_ASYNC(SenvilNetworkHybridAsync_create(env, atom("EVENT")));
    // P does b alone and a with Q's c; Q does d alone.
    add("P", {"a", "b"});
    add("Q", {"c", "d"});
    SenvilNetworkAsync_add_sync(net, strong("P", "a", "Q", "c"), true);
    hreltl_set_up_encodings(env);
    hreltl_commit_layer_named(env, "model");
  }
  void TearDown() override {
    hreltl_remove_layer_named(env, "model");
    hreltl_release_encodings(env);
    SenvilNetwork_destroy(SENVIL_NETWORK(net));
    NetworkEnvTest::TearDown();
  }

  void add(const std::string& p, const std::vector<std::string>& events) {
    node_ptr values = NodeMgr_cons(node_env_node_mgr(env), stutter(), nullptr);
    for (const std::string& e : events) {
      values = NodeMgr_cons(node_env_node_mgr(env), atom(e), values);
      if (!SymbTable_is_symbol_constant(st, atom(e))) SymbLayer_declare_constant(layer, atom(e));
    }
    if (!SymbTable_is_symbol_constant(st, stutter())) SymbLayer_declare_constant(layer, stutter());
    SymbLayer_declare_state_var(layer, dot(p, "EVENT"),
                                SymbType_create(env, SYMB_TYPE_ENUM, values));
    SymbLayer_declare_state_var(layer, dot(p, "x"),
                                SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    Set_t vars = Set_AddMember(Set_MakeSingleton(dot(p, "EVENT")), dot(p, "x"));
    SenvilNetwork_add_process(
        SENVIL_NETWORK(net),
        SENVIL_NETWORK_PROCESS(SenvilNetworkProcHybrid_create(env, proc(p), vars)));
    Set_ReleaseSet(vars);
  }
  node_ptr stutter() { return sen_vil_utils_get_stutter_event_value(env); }

  // A registered trace of p: x alternates from true, each later step
  // carries the event that leads to it; its 1-based index.
  int process_trace(const std::string& p, const std::vector<std::string>& events) {
    NodeList_ptr symbols = NodeList_create();
    NodeList_append(symbols, dot(p, "EVENT"));
    NodeList_append(symbols, dot(p, "x"));
    Trace_ptr t = Trace_create(st, p.c_str(), TRACE_TYPE_CNTEXAMPLE, symbols, false);
    NodeList_destroy(symbols);
    TraceIter s = Trace_first_iter(t);
    bool x = true;
    Trace_step_put_value(t, s, dot(p, "x"), x ? ExprMgr_true(em) : ExprMgr_false(em));
    for (const std::string& e : events) {
      s = Trace_append_step(t);
      x = !x;
      Trace_step_put_value(t, s, dot(p, "EVENT"), atom(e));
      Trace_step_put_value(t, s, dot(p, "x"), x ? ExprMgr_true(em) : ExprMgr_false(em));
    }
    return TraceMgr_register_trace(mgr, t) + 1;
  }

  // The events of P and Q at every step of the merged trace after the
  // first ("-" for no value).
  std::vector<std::string> merged(const std::vector<std::string>& p,
                                  const std::vector<std::string>& q) {
    hash_ptr indices = new_assoc();
    insert_assoc(indices, proc("P"), NODE_FROM_INT(process_trace("P", p)));
    insert_assoc(indices, proc("Q"), NODE_FROM_INT(process_trace("Q", q)));
    const int index =
        sen_vil_trace_utils_construct_global_trace(Brox_get_brox_encoding(env), net, indices);
    free_assoc(indices);
    Trace_ptr g = TraceMgr_get_trace_at_index(mgr, index);
    EXPECT_STREQ(Trace_get_desc(g), "SCENARIO FEASIBILITY Counterexample");
    std::vector<std::string> out;
    for (TraceIter s = TraceIter_get_next(Trace_first_iter(g)); !TraceIter_is_end(s);
         s = TraceIter_get_next(s)) {
      std::string step;
      for (const char* name : {"P", "Q"}) {
        node_ptr v = Trace_step_get_value(g, s, dot(name, "EVENT"));
        step += v == nullptr ? "-" : v == stutter() ? "_" : printed(v);
      }
      out.push_back(step);
    }
    return out;
  }

  SymbTable_ptr st = nullptr;
  SymbLayer_ptr layer = nullptr;
  TraceMgr_ptr mgr = nullptr;
  SenvilNetworkAsync_ptr net = nullptr;
};

TEST_F(SenvilGlobalTraceTest, ProcessesMoveAloneOrTogetherAndStutterOtherwise) {
  const struct {
    std::vector<std::string> p, q, steps;  // "_" a stutter
  } cases[] = {
      // Local events only: Q's trace ends first, Q stutters after it.
      {{"b", "b"}, {}, {"b_", "b_"}},
      // Q's c waits for P's a: P moves alone on b, then both together.
      {{"b", "a"}, {"c"}, {"b_", "ac"}},
      // Both move alone in one pass, then synchronise.
      {{"b", "a"}, {"d", "c"}, {"bd", "ac"}},
      // One step each: one pass of stutters.
      {{}, {}, {"__"}},
  };
  for (const auto& c : cases) EXPECT_EQ(merged(c.p, c.q), c.steps);
}

TEST_F(SenvilGlobalTraceTest, TheMergedStepsCarryTheValuesOfTheMovedProcesses) {
  hash_ptr indices = new_assoc();
  insert_assoc(indices, proc("P"), NODE_FROM_INT(process_trace("P", {"b", "a"})));
  insert_assoc(indices, proc("Q"), NODE_FROM_INT(process_trace("Q", {"c"})));
  Trace_ptr g = TraceMgr_get_trace_at_index(
      mgr, sen_vil_trace_utils_construct_global_trace(Brox_get_brox_encoding(env), net, indices));
  free_assoc(indices);
  // x of P: true, false, true; Q's: true, none while it stutters, false.
  const bool p_x[] = {true, false, true};
  const bool q_x[] = {true, false, false};
  int i = 0;
  for (TraceIter s = Trace_first_iter(g); !TraceIter_is_end(s); s = TraceIter_get_next(s), ++i) {
    ASSERT_LT(i, 3);
    EXPECT_EQ(Trace_step_get_value(g, s, dot("P", "x")),
              p_x[i] ? ExprMgr_true(em) : ExprMgr_false(em));
    node_ptr q = Trace_step_get_value(g, s, dot("Q", "x"));
    // A stutter step copies nothing of Q.
    if (i == 1) {
      EXPECT_EQ(q, nullptr);
    } else {
      EXPECT_EQ(q, q_x[i] ? ExprMgr_true(em) : ExprMgr_false(em));
    }
  }
  EXPECT_EQ(i, 3);
}

}  // namespace
