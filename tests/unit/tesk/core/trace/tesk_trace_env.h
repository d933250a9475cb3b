// An environment started like the program's with a model of one parameter
// p, two state ports a and b and an event e, and a lasso trace over it, for
// the tests of the trace plugins and the result writers.
#ifndef TESTS_UNIT_TESK_CORE_TRACE_TESK_TRACE_ENV_H
#define TESTS_UNIT_TESK_CORE_TRACE_TESK_TRACE_ENV_H

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/trace/TraceTesk.h"
#include "tesk/core/trace/TraceTeskXml.h"
#include "tesk/core/teskInt.h"
#include "unit/tesk/shell/shell_test_env.h"

class TeskTraceTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    st = compile_env_symb_table(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_BOTTOM);
    SymbType_ptr boolean = SymbTablePkg_boolean_type(env);
    // Flattened names, as the model compiler declares them.
    auto var = [&](const char* name) {
      return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, name));
    };
    p = var("p");
    a = var("a");
    b = var("b");
    e = var("e");
    SymbLayer_declare_frozen_var(layer, p, SymbType_copy(boolean));
    SymbLayer_declare_state_var(layer, a, SymbType_copy(boolean));
    SymbLayer_declare_state_var(layer, b, SymbType_copy(boolean));
    SymbLayer_declare_input_var(layer, e, SymbType_copy(boolean));
    traces = trace_env_trace_mgr(env);
  }

  node_ptr value(bool v) {
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    return v ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
  }

  // Four states of (a, b): FF, TF, TT, TF, so that the loop starts at the
  // second; e is true on the first transition only; p is true throughout.
  void make_trace() {
    NodeList_ptr symbols = NodeList_create();
    for (node_ptr s : {p, a, b, e}) NodeList_append(symbols, s);
    Trace_ptr t = Trace_create(st, "refinement of c", TRACE_TYPE_CNTEXAMPLE, symbols, true);
    NodeList_destroy(symbols);
    const bool as[] = {false, true, true, true};
    const bool bs[] = {false, false, true, false};
    TraceIter step = Trace_first_iter(t);
    for (int k = 0; k < 4; ++k) {
      if (k > 0) {
        step = Trace_append_step(t);
        Trace_step_put_value(t, step, e, value(k == 1));
      }
      Trace_step_put_value(t, step, p, value(true));
      Trace_step_put_value(t, step, a, value(as[k]));
      Trace_step_put_value(t, step, b, value(bs[k]));
    }
    TraceMgr_register_trace(traces, t);
  }

  // What the changes-only plugin prints of the trace.
  static std::string changes_only_text() {
    return "\nTrace Description: refinement of c \n"
           "Trace Type: Counterexample \n"
           "  -> Parameters: 1 <-\n"
           "    p = TRUE\n"
           "  \n"
           "  -> State Ports: 1.1 <-\n"
           "    a = FALSE\n"
           "    b = FALSE\n"
           "  \n"
           "  -> Transition Events: 1.2 <-\n"
           "    e = TRUE\n"
           "  \n"
           "  -- Loop starts here\n"
           "  -> State Ports: 1.2 <-\n"
           "    a = TRUE\n"
           "  \n"
           "  -> Transition Events: 1.3 <-\n"
           "    e = FALSE\n"
           "  \n"
           "  -> State Ports: 1.3 <-\n"
           "    b = TRUE\n"
           "  \n"
           "  -> Transition Events: 1.4 <-\n"
           "  \n"
           "  -> State Ports: 1.4 <-\n"
           "    b = FALSE\n"
           "  \n";
  }

  int plugin(const char* key) {
    return static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, key))) - 1;
  }

  // The printout of the last trace by a plugin, on the captured output.
  std::string show(const char* key, int from = 0, int to = 0) {
    TraceOpt_ptr opts = TraceOpt_create_from_env(env);
    TraceOpt_set_from_here(opts, from);
    TraceOpt_set_to_here(opts, to);
    EXPECT_EQ(TraceMgr_execute_plugin(traces, opts, plugin(key), -1), 0);
    TraceOpt_destroy(opts);
    return output();
  }

  SymbTable_ptr st = nullptr;
  TraceMgr_ptr traces = nullptr;
  node_ptr p, a, b, e;
};

#endif
