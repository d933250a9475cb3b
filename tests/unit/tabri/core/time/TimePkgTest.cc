// The timed package on small timed models: set-up and its failures, the
// untimed forms of properties, the monitor layer's lifetime, and the timed
// executor on a trace it cannot discretise.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/BaseNodeWalker.h"
#include "tabri/core/time/TimePkg.h"
#include "tabri/core/time/TimedReqan.h"
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/time/TranslateUntime.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class TimePkgTest : public TabriTest {
 protected:
  bool timed(const std::string& text) {
    return load_timed(text) && Compile_create_flat_model(env) == 0;
  }
  TranslateUntime_ptr translation() {
    return KorvuEnv_has_value(env, ENV_TRANSLATE_UNTIME)
               ? static_cast<TranslateUntime_ptr>(KorvuEnv_get_value(env, ENV_TRANSLATE_UNTIME))
               : nullptr;
  }
  SymbTable_ptr disc_table() {
    return compile_env_symb_table(translate_untime_get_disc_env(translation()));
  }
  // The untimed form of a property of the given type, printed.
  std::string untimed(const char* text, Prop_Type type) {
    Prop_ptr prop = Prop_create_from_string(env, text, type);
    SymbTable_ptr st = disc_table();
    SymbLayer_ptr layer = SymbTable_create_layer(st, "Untime_monitors", SYMB_LAYER_POS_DEFAULT);
    Prop_ptr res = TranslateBase_trans_property(TRANSLATE_BASE(translation()), prop, layer);
    std::string printed = print(Prop_get_expr(res));
    Prop_destroy(res);
    Prop_destroy(prop);
    SymbTable_remove_layer(st, layer);
    return printed;
  }
  TraceMgr_ptr traces() { return trace_env_trace_mgr(env); }
};

constexpr const char* kTimePkgToggle =
    "VAR s : boolean; c : clock;\nINIT !s & c = 0\nINVAR !s -> c <= 3\n"
    "TRANS next(s) = !s & next(c) = 0\n";

TEST_F(TimePkgTest, SetUpTwiceKeepsOnlyTheNewTranslation) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  TranslateUntime_ptr first = translation();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  EXPECT_NE(translation(), first);
  EXPECT_TRUE(TimePkg_is_ready(env));
  // The reserved symbols of the untimed model, whatever the model.
  for (const char* name : {"time", "__delta", "__iota", "__is_timed_trans"}) {
    EXPECT_TRUE(SymbTable_is_symbol_declared(disc_table(),
                                             SymbTable_get_symbol_from_str(disc_table(), name)))
        << name;
  }
}

TEST_F(TimePkgTest, FailedSetUpLeavesNoTranslation) {
  struct Case {
    const char* model;
    const char* message;
  } cases[] = {
      {"VAR __iota : boolean; c : clock;\n", "Invalid usage of reserved word: __iota\n"},
      {"VAR b : boolean; c : clock;\nINVAR b -> c != 3\n", "is not a convex formula"},
  };
  for (const Case& c : cases) {
    rebuild();
    ASSERT_TRUE(timed(c.model)) << errors();
    EXPECT_EQ(TimePkg_setup_time(env), 1);
    EXPECT_EQ(translation(), nullptr);
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.model << errors();
  }
}

TEST_F(TimePkgTest, PropertiesTakeTheirTimedAssumptions) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  // Invariants are required at time points only; an LTL property without
  // timed operators assumes only the alternation of points and intervals.
  EXPECT_EQ(untimed("s", Prop_Invar), "(!__iota | s)");
  EXPECT_EQ(untimed("G s", Prop_Ltl),
            "(!( G (!__is_timed_trans | (__iota xor  X __iota)) &  F ( G TRUE)) |  G s)");
}

TEST_F(TimePkgTest, ConstraintsWithoutTimedQuantities) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  SymbTable_ptr st = compile_env_symb_table(env);
  auto flat = [&](const char* text) {
    Prop_ptr p = Prop_create_from_string(env, text, Prop_Ltl);
    node_ptr e = Prop_get_expr(p);
    if (node_get_type(e) == CONTEXT) e = Compile_FlattenSexp(st, cdr(e), car(e));
    Prop_destroy(p);
    return e;
  };
  const struct {
    const char* text;
    const char* refusal;  // null: accepted
  } cases[] = {
      {"s & c > 1", nullptr},
      {"time_until(s) < 2", "Constraint cannot contain `time at` operators\n"},
      {"time > 3", "Constraint cannot contain `time` comparisons\n"},
  };
  const int symbols_before = SymbTable_get_symbols_num(disc_table());
  for (const auto& c : cases) {
    FILE* said = tmpfile();
    node_ptr res = TranslateUntime_trans_expression(translation(), flat(c.text), nullptr, said);
    EXPECT_EQ(res == nullptr, c.refusal != nullptr) << c.text;
    EXPECT_EQ(read_all(said), c.refusal != nullptr ? c.refusal : "") << c.text;
    fclose(said);
  }
  // Nothing was declared for the refused monitor.
  EXPECT_EQ(SymbTable_get_symbols_num(disc_table()), symbols_before);
}

TEST_F(TimePkgTest, ChecksLeaveNoMonitorLayer) {
  ASSERT_TRUE(timed("VAR s : boolean; c : clock;\nINIT !s & c = 0\nTRANS next(c) = 0\n"))
      << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  // Each refuted by a run that enters s and stays there while time passes
  // (the clock then passes 2).
  const struct {
    const char* text;
    Prop_Type type;
    bool bmc;
  } cases[] = {
      {"G (s -> F [0, 2] !s)", Prop_Ltl, true},
      {"s -> c <= 2", Prop_Invar, true},
      {"s -> c <= 2", Prop_Invar, false},
  };
  for (const auto& c : cases) {
    Prop_ptr prop = Prop_create_from_string(env, c.text, c.type);
    Olist_ptr props = Olist_create();
    Olist_append(props, prop);
    for (int round = 0; round < 2; ++round) {
      Prop_set_status(prop, Prop_Unchecked);
      const int res = c.type == Prop_Ltl
                          ? TimePkg_check_ltl_properties(env, props, 4, c.bmc)
                          : TimePkg_check_invar_properties(env, props, 4, false, c.bmc);
      ASSERT_EQ(res, 0) << c.text << errors();
      EXPECT_FALSE(SymbTable_has_layer(disc_table(), "Untime_monitors")) << c.text;
      EXPECT_EQ(Prop_get_status(prop), Prop_False) << c.text << " " << c.bmc << " " << round;
    }
    Olist_destroy(props);
    Prop_destroy(prop);
  }
}

// The concrete SMT IC3 engine takes Boolean and real arithmetic only: on an
// integer it fails with the reason and the hint, implicit abstraction
// proves the invariant.
TEST_F(TimePkgTest, ConcreteInvariantCheckHintsAtAbstraction) {
  ASSERT_TRUE(timed("VAR n : integer; c : clock;\nINIT n = 0 & c = 0\nTRANS next(n) = n\n"))
      << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  const char kHint[] = "Try with abstraction enabled `-a 1`\n";
  for (const bool abstraction : {false, true}) {
    clear_errors();
    Prop_ptr prop = Prop_create_from_string(env, "n = 0", Prop_Invar);
    const Prop_Status before = Prop_get_status(prop);
    Olist_ptr props = Olist_create();
    Olist_append(props, prop);
    const int res = TimePkg_check_invar_properties(env, props, 4, abstraction, false);
    const std::string said = errors();
    EXPECT_EQ(res != 0, !abstraction) << said;
    EXPECT_EQ(said.find(kHint) != std::string::npos, !abstraction) << said;
    EXPECT_EQ(Prop_get_status(prop), abstraction ? Prop_True : before);
    EXPECT_FALSE(SymbTable_has_layer(disc_table(), "Untime_monitors"));
    Olist_destroy(props);
    Prop_destroy(prop);
  }
}

// The type rules already refuse these in a model's own properties; a
// property made elsewhere reaches the untiming unchecked, which must refuse
// it at the offending node, fail the check and leave no monitor layer.
TEST_F(TimePkgTest, MisusedTimeOperatorsFailTheCheck) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  const std::string ltl_operator =
      "` allowed only as operand of: `<`, `>`, `<=`, `>=`, `=`, `!=`\n";
  const struct {
    const char* text;
    std::string message;  // the message, then the offending node printed
  } cases[] = {
      {"G !time_since(s)",
       "Error: usage of LTL operator `time_since" + ltl_operator + "!time_since(s)\n"},
      {"G !time_until(s)",
       "Error: usage of LTL operator `time_until" + ltl_operator + "!time_until(s)\n"},
      {"G (time + 1 > 3)",
       "Error: usage of builtin `time` allowed only as operand of: `<`, `>`, `<=`, `>=`, `=`, "
       "`!=` and as first operand of `@F~`, `@O~` only in comparisons\ntime + 1\n"},
  };
  const int symbols_before = SymbTable_get_symbols_num(disc_table());
  for (const auto& c : cases) {
    clear_errors();
    Prop_ptr prop = Prop_create_from_string(env, c.text, Prop_Ltl);
    ASSERT_NE(prop, nullptr) << c.text << errors();
    const Prop_Status status = Prop_get_status(prop);
    Olist_ptr props = Olist_create();
    Olist_append(props, prop);
    EXPECT_EQ(TimePkg_check_ltl_properties(env, props, 2, true), 1) << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << errors();
    EXPECT_EQ(Prop_get_status(prop), status) << c.text;  // no verdict
    EXPECT_FALSE(SymbTable_has_layer(disc_table(), "Untime_monitors")) << c.text;
    EXPECT_EQ(SymbTable_get_symbols_num(disc_table()), symbols_before) << c.text;
    Olist_destroy(props);
    Prop_destroy(prop);
  }
  // The translation is untouched: a sound property is checked after them
  // (refuted by a run that enters s and stays there while time passes).
  Prop_ptr prop = Prop_create_from_string(env, "G (s -> F !s)", Prop_Ltl);
  Olist_ptr props = Olist_create();
  Olist_append(props, prop);
  ASSERT_EQ(TimePkg_check_ltl_properties(env, props, 4, true), 0) << errors();
  EXPECT_EQ(Prop_get_status(prop), Prop_False);
  Olist_destroy(props);
  Prop_destroy(prop);
}

// x must rise once the clock reaches 1, and the clock cannot pass 1
// before: F x holds on every run along which time diverges, and fails only
// on runs that stop time before 1 (which the IC3 route must not count).
// Its weak twin, a clock that may stay below 1 for ever, is refuted with a
// loop along which time grows.
TEST_F(TimePkgTest, LtlByIc3CountsOnlyRunsAlongWhichTimeDiverges) {
  const struct {
    const char* model;
    Prop_Status status;
  } cases[] = {
      {"VAR x : boolean; c : clock;\nINIT !x & c = 0\nINVAR !x -> c <= 1\n"
       "TRANS next(x) = (x | c >= 1) & next(c) = c\n",
       Prop_True},
      {"VAR x : boolean; c : clock;\nINIT !x & c = 0\n"
       "TRANS next(x) = (x | c >= 1) & next(c) = 0\n",
       Prop_False},
  };
  for (const auto& c : cases) {
    rebuild();
    ASSERT_TRUE(timed(c.model)) << errors();
    ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
    Prop_ptr prop = Prop_create_from_string(env, "F x", Prop_Ltl);
    Olist_ptr props = Olist_create();
    Olist_append(props, prop);
    ASSERT_EQ(TimePkg_check_ltl_properties(env, props, 10, false), 0) << errors();
    EXPECT_EQ(Prop_get_status(prop), c.status) << c.model;
    if (c.status == Prop_False) {
      ASSERT_GT(Prop_get_trace(prop), 0);
      Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(prop) - 1);
      // Every step of the loop keeps x false, and time passes in it.
      TraceIter loop = nullptr;
      ASSERT_GE(Trace_get_first_loopback_from(trace, &loop), 0);
      bool elapses = false;
      for (TraceIter s = loop; !TraceIter_is_end(s); s = TraceIter_get_next(s)) {
        node_ptr delta = TimedTrace_get_delta(trace, s);
        elapses = elapses || (delta != nullptr && !timed_trace_util_is_zero(env, delta));
      }
      EXPECT_TRUE(elapses);
    }
    Olist_destroy(props);
    Prop_destroy(prop);
  }
}

TEST_F(TimePkgTest, TraceWithoutTimeIsRefused) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeList_ptr symbols = NodeList_create();
  Trace_ptr trace = TimedTrace_create(st, "no time", TRACE_TYPE_SIMULATION, symbols, false);
  NodeList_destroy(symbols);
  Trace_freeze(trace);
  const int id = TraceMgr_register_trace(traces(), trace);
  // The completeness test refuses it before any execution ...
  FILE* result = tmpfile();
  EXPECT_NE(TracePkg_execute_traces(env, traces(), result, "timed", 0, id + 1), 0);
  fclose(result);
  EXPECT_NE(errors().find("Trace is missing a value for time at step 1\n"), std::string::npos)
      << errors();
  // ... and the executor itself fails the execution when it cannot make
  // the untimed trace.
  BaseTraceExecutor_ptr timed_exec = TraceMgr_get_complete_trace_executor(traces(), "timed");
  result = tmpfile();
  BaseTraceExecutor_set_output_stream(timed_exec, result);
  BaseTraceExecutor_set_error_stream(timed_exec, err);
  int steps = -1;
  EXPECT_FALSE(CompleteTraceExecutor_execute(timed_exec, trace, &steps));
  EXPECT_EQ(read_all(result), "-- Trace could not be completed.\n");
  BaseTraceExecutor_set_output_stream(timed_exec, nullptr);
  BaseTraceExecutor_set_error_stream(timed_exec, nullptr);
  fclose(result);
}

TEST_F(TimePkgTest, DroppedTranslationLeavesExecutorsThatCompleteNothing) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  TimePkg_drop_untimed_model(env);
  EXPECT_EQ(translation(), nullptr);
  EXPECT_FALSE(TimePkg_is_ready(env));
  // The executors registered with the translation no longer read it.
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeList_ptr symbols = NodeList_create();
  Trace_ptr trace = TimedTrace_create(st, "any", TRACE_TYPE_SIMULATION, symbols, false);
  NodeList_destroy(symbols);
  Trace_freeze(trace);
  TraceMgr_register_trace(traces(), trace);
  FILE* result = tmpfile();
  BaseTraceExecutor_ptr complete = TraceMgr_get_complete_trace_executor(traces(), "timed");
  BaseTraceExecutor_set_output_stream(complete, result);
  int steps = -1;
  EXPECT_FALSE(CompleteTraceExecutor_execute(complete, trace, &steps));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(read_all(result), "-- Trace could not be completed.\n");
  BaseTraceExecutor_set_output_stream(complete, nullptr);
  fclose(result);
  // A new set-up brings the untiming back.
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  EXPECT_TRUE(TimePkg_is_ready(env));
}

TEST_F(TimePkgTest, PartialTimedTraceIsCompleted) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  // Two points one discrete step apart, the clock left out of both: the
  // toggle resets it, so the completed trace has c = 0 in the second state.
  SymbTable_ptr st = compile_env_symb_table(env);
  node_ptr s = SymbTable_get_symbol_from_str(st, "s");
  node_ptr c = SymbTable_get_symbol_from_str(st, "c");
  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, s);
  NodeList_append(symbols, c);
  Trace_ptr partial = TimedTrace_create(st, "partial", TRACE_TYPE_SIMULATION, symbols, false);
  NodeList_destroy(symbols);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr zero = ExprMgr_number(em, 0);
  TraceIter first = Trace_first_iter(partial);
  Trace_step_put_value(partial, first, s, ExprMgr_false(em));
  TraceIter second = Trace_append_step(partial);
  Trace_step_put_value(partial, second, s, ExprMgr_true(em));
  for (TraceIter step : {first, second}) {
    TimedTrace_set_time(partial, step, zero);
    TimedTrace_set_iota(partial, step, ExprMgr_true(em));
  }
  TimedTrace_set_delta(partial, first, zero);
  for (const char* name : {"timed", "timed_r"}) {
    BaseTraceExecutor_ptr exec = TraceMgr_get_partial_trace_executor(traces(), name);
    ASSERT_NE(exec, nullptr) << name;
    FILE* result = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, result);
    NodeList_ptr language = Trace_get_symbols(partial);
    Trace_ptr done = PartialTraceExecutor_execute(exec, partial, language, nullptr);
    BaseTraceExecutor_set_output_stream(exec, nullptr);
    fclose(result);
    ASSERT_NE(done, nullptr) << name << errors();
    EXPECT_TRUE(TimedTrace_is_timed(done));
    TraceIter last = Trace_last_iter(done);
    EXPECT_EQ(print(Trace_step_get_value(done, last, c)), "0.0") << name;
    EXPECT_EQ(Trace_step_get_value(done, last, s), ExprMgr_true(em)) << name;
    Trace_destroy(done);
  }
  Trace_destroy(partial);
}

// A transition of the trace XML names its step and kind, and a time elapse
// also its start, end and duration: without one of them the steps would
// silently take the times of the transition before, so the trace is
// refused at the file and line of the element, as is a duration that is
// no number.
TEST_F(TimePkgTest, TimedXmlTransitionsNeedTheirAttributes) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, SymbTable_get_symbol_from_str(st, "s"));
  NodeList_append(symbols, SymbTable_get_symbol_from_str(st, "c"));
  const std::string path = ::testing::TempDir() + "timed_transition_" +
                           std::to_string(static_cast<long>(getpid())) + ".xml";
  auto node = [](int id, const char* c) {
    return "\t<node>\n\t\t<state id=\"" + std::to_string(id) +
           "\">\n\t\t\t<value variable=\"s\">FALSE</value>\n\t\t\t<value variable=\"c\">" + c +
           "</value>\n\t\t</state>\n";
  };
  const std::string all = "id=\"2\" type=\"timed\" from=\"0.0\" to=\"1.5\" delta=\"1.5\"";
  auto without = [&](const std::string& attribute) {
    std::string text = all;
    const size_t at = text.find(attribute + "=");
    return text.erase(at, text.find('"', text.find('"', at) + 1) + 2 - at);
  };
  struct Case {
    std::string attributes;
    const char* message;  // null: the trace is read
  } cases[] = {
      {all, nullptr},
      {without("id"), "missing attribute \"id\" in element <transition>\n"},
      {without("type"), "missing attribute \"type\" in element <transition>\n"},
      {without("from"), "missing attribute \"from\" in element <transition>\n"},
      {without("to"), "missing attribute \"to\" in element <transition>\n"},
      {without("delta"), "missing attribute \"delta\" in element <transition>\n"},
      {"id=\"2\" type=\"timed\" from=\"0.0\" to=\"1.5\" delta=\"1 .. 2\"",
       "Invalid TAG : <transition> Encountered in XML File\n"},
  };
  for (const Case& c : cases) {
    // The transition element is on line 9.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        << "<counter-example type=\"0\" desc=\"d\" >\n"
                        << node(1, "0.0") << "\t</node>\n\t<transition " << c.attributes
                        << ">\n\t</transition>\n"
                        << node(2, "1.5") << "\t</node>\n\t<loops> </loops>\n</counter-example>\n";
    clear_errors();
    Trace_ptr read = TimedTracePkg_read_trace(st, symbols, path.c_str(), true, true);
    if (c.message == nullptr) {
      ASSERT_NE(read, nullptr) << errors();
      EXPECT_EQ(print(TimedTrace_get_delta(read, Trace_first_iter(read))), "1.5");
      EXPECT_EQ(print(TimedTrace_get_time(read, Trace_last_iter(read))), "1.5");
      Trace_destroy(read);
      continue;
    }
    EXPECT_EQ(read, nullptr) << c.attributes;
    EXPECT_EQ(errors(), "file " + path + ": line 9: " + c.message) << c.attributes;
  }
  std::remove(path.c_str());
  NodeList_destroy(symbols);
}

// The engines' output is detached while they run: when the SMT IC3 engine
// fails (its linearization refuses a product over a user's function), the
// timed requirement analysis says why, by implicit abstraction (an
// invariant) as by k-zeno (LTL).
TEST_F(TimePkgTest, AFailedEngineSaysWhy) {
  ASSERT_TRUE(
      timed("FUN f : real -> real;\nVAR s : boolean; r : real; c : clock;\n"
            "INIT !s & c = 0\nINVAR f(r) * r >= 0.0\n"))
      << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  for (const auto& [text, type] : {std::pair{"!s", Prop_Invar}, std::pair{"G !s", Prop_Ltl}}) {
    clear_errors();
    Prop_ptr prop = Prop_create_from_string(env, text, type);
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
      TimedReqan_check_assertion(env, Set_MakeEmpty(), prop, false, true, false, 4);
    }));
    EXPECT_EQ(errors(),
              "Error: the SMT IC3 engine could not check the property: Linearization abstraction "
              "failure: unsupported term (f r__AT0)\n")
        << text;
    Prop_destroy(prop);
  }
}

TEST_F(TimePkgTest, RequirementAnalysesOnTheUntimedModel) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  // Requirements that can hold together: the built property is false, its
  // trace a witness; a requirement against the model's invariant is not.
  Prop_ptr invariant = Prop_create_from_string(env, "!s -> c <= 3", Prop_Invar);
  Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(invariant));
  Prop_ptr entailed =
      TimedReqan_check_assertion(env, Set_MakeEmpty(), invariant, false, false, true, 4);
  EXPECT_NE(Prop_get_status(entailed), Prop_False) << errors();
  Prop_ptr consistent = TimedReqan_check_consistency(env, reqs, false, false, true, 4);
  EXPECT_EQ(Prop_get_status(consistent), Prop_False) << errors();
  EXPECT_GT(Prop_get_trace(consistent), 0);
  Prop_destroy(consistent);
  Prop_destroy(entailed);
  Set_ReleaseSet(reqs);
  // CTL requirements stop the analysis; a property of a kind the timed
  // engines do not take fails the check.
  Prop_ptr ctl = Prop_create_from_string(env, "AG s", Prop_Ctl);
  Set_t one = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(ctl));
  clear_errors();
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr(), [&] { TimedReqan_check_consistency(env, one, false, false, true, 2); }));
  EXPECT_NE(errors().find("Ctl property not supported in timed verification"), std::string::npos)
      << errors();
  Set_ReleaseSet(one);
  // No requirements at all make a property of no type, which is no CTL.
  clear_errors();
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    TimedReqan_check_consistency(env, Set_MakeEmpty(), false, false, true, 2);
  }));
  EXPECT_NE(errors().find("Invalid property type"), std::string::npos) << errors();
  EXPECT_EQ(errors().find("Ctl property"), std::string::npos) << errors();
  Olist_ptr props = Olist_create();
  Olist_append(props, ctl);
  clear_errors();
  EXPECT_EQ(TimePkg_check_ltl_properties(env, props, 2, true), 1);
  EXPECT_EQ(errors(), "Invalid property type\n");
  Olist_destroy(props);
  Prop_destroy(ctl);
  Prop_destroy(invariant);
}

// Stopping the package and starting it again in one environment: the stop
// leaves no executor bound to the translation it destroyed, and the new
// start takes the place of what the first one left, so invariants of a
// timed model are checked as before (one true, one refuted by a trace that
// replays).
TEST_F(TimePkgTest, StartedAgainAfterQuitItChecksTimedModels) {
  ASSERT_TRUE(timed(kTimePkgToggle)) << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  TimePkg_quit(env);
  EXPECT_EQ(translation(), nullptr);
  // What the "timed" executor says of the trace, and whether it ran it.
  auto replay = [&](Trace_ptr trace, bool* done) {
    BaseTraceExecutor_ptr exec = TraceMgr_get_complete_trace_executor(traces(), "timed");
    FILE* said = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, said);
    int steps = -1;
    *done = CompleteTraceExecutor_execute(exec, trace, &steps);
    BaseTraceExecutor_set_output_stream(exec, nullptr);
    const std::string text = read_all(said);
    fclose(said);
    return text;
  };
  NodeList_ptr symbols = NodeList_create();
  Trace_ptr any =
      TimedTrace_create(compile_env_symb_table(env), "any", TRACE_TYPE_SIMULATION, symbols, false);
  NodeList_destroy(symbols);
  Trace_freeze(any);
  bool done = true;
  EXPECT_EQ(replay(any, &done), "-- Trace could not be completed.\n");
  EXPECT_FALSE(done);
  Trace_destroy(any);
  TimePkg_init(env);
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  const struct {
    const char* invariant;
    Prop_Status status;
  } cases[] = {{"!s -> c <= 3", Prop_True}, {"c <= 3", Prop_False}};
  for (const auto& c : cases) {
    Prop_ptr prop = Prop_create_from_string(env, c.invariant, Prop_Invar);
    Olist_ptr props = Olist_create();
    Olist_append(props, prop);
    ASSERT_EQ(TimePkg_check_invar_properties(env, props, 10, false, false), 0) << errors();
    EXPECT_EQ(Prop_get_status(prop), c.status) << c.invariant;
    if (c.status == Prop_False) {
      ASSERT_GT(Prop_get_trace(prop), 0);
      Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(prop) - 1);
      const std::string said = replay(trace, &done);
      EXPECT_TRUE(done) << said;
      EXPECT_NE(said.find("-- Trace execution completed succesfully"), std::string::npos) << said;
    }
    Olist_destroy(props);
    Prop_destroy(prop);
  }
}

// A node kind the timed walkers do not know fails the command by name
// instead of ending the program.
struct CountingWalker {
  BaseNodeWalker_TAG base;
  int visits = 0;
};

int count_visit(BaseNodeWalker_ptr self, node_ptr, int phase) {
  if (phase == BNW_BEFORE) ++reinterpret_cast<CountingWalker*>(self)->visits;
  return BNW_CONTINUE;
}

TEST_F(TimePkgTest, UnknownNodeKindsFailTheWalk) {
  CountingWalker w;
  base_node_walker_init(&w.base, env, "counting walker");
  w.base.visit = count_visit;
  node_ptr x = name("x");
  node_ptr odd = node(AND, x, node(9999, x, nullptr));
  const bool done = ErrorMgr_protect(errmgr(), [&] { BaseNodeWalker_walk(&w.base, odd); });
  EXPECT_FALSE(done);
  EXPECT_NE(errors().find("unhandled node type: 9999"), std::string::npos) << errors();
  EXPECT_EQ(w.visits, 2);  // the AND and its left operand
  w.visits = 0;
  EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { BaseNodeWalker_walk(&w.base, node(AND, x, x)); }));
  EXPECT_EQ(w.visits, 3);
  base_node_walker_deinit(&w.base);
}

}  // namespace

// Each timed plugin marks the transitions: a time elapse into an open
// interval lists the non-continuous variables there (explainer and XML),
// and the table and compact writers show [D] or the span of time. The
// trace comes from XML, so the XML writer must give its transitions back.
TEST_F(TimePkgTest, TimedPluginsMarkTransitionsAndNoncontinuousValues) {
  ASSERT_TRUE(
      timed("VAR s : boolean; n : real noncontinuous; c : clock;\n"
            "INIT !s & c = 0 & n = 0\nINVAR !s -> c <= 3\n"
            "TRANS next(s) = !s & next(c) = 0 & next(n) = n\n"))
      << errors();
  ASSERT_EQ(TimePkg_setup_time(env), 0) << errors();
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeList_ptr symbols = NodeList_create();
  for (const char* name : {"s", "n", "c"}) {
    NodeList_append(symbols, SymbTable_get_symbol_from_str(st, name));
  }
  auto node = [](int id, const char* s, const char* n, const char* c) {
    return std::string("\t<node>\n\t\t<state id=\"") + std::to_string(id) +
           "\">\n\t\t\t<value variable=\"s\">" + s + "</value>\n\t\t\t<value variable=\"n\">" + n +
           "</value>\n\t\t\t<value variable=\"c\">" + c + "</value>\n\t\t</state>\n\t</node>\n";
  };
  auto discrete = [](int id) {
    return "\t<transition id=\"" + std::to_string(id) + "\" type=\"discrete\"/>\n";
  };
  // A time elapse into an interval where n is 2.0.
  auto elapse = [](int id, const char* from) {
    return "\t<transition id=\"" + std::to_string(id) + "\" type=\"timed\" from=\"" + from +
           "\" to=\"1.5\" delta=\"1.5\">\n"
           "\t\t<noncontinuous_variables>\n"
           "\t\t\t<noncontinuous variable=\"n\">2.0</noncontinuous>\n"
           "\t\t</noncontinuous_variables>\n"
           "\t</transition>\n";
  };
  struct Plugin {
    const char* key;
    std::string expected;  // a piece of the output, in full lines
  };
  const struct {
    std::string steps;  // nodes and transitions
    const char* loops;
    std::vector<Plugin> plugins;
  } traces_[] = {
      {node(1, "FALSE", "0.0", "0.0") + discrete(2) + node(2, "TRUE", "0.0", "0.0") +
           elapse(3, "0.0") + node(3, "TRUE", "2.0", "1.5"),
       " ",
       {{ENV_TRACE_EXPLAINER,
         "  -- [ time elapse: time = 0.0; delta = 1.5 ] --\n"
         "  -> noncontinuous vars in open time interval (0.0, 1.5) <-\n"
         "    n = 2.0\n"
         "  -> State: "},
        {ENV_TRACE_COMPACT, "\n[D]\nStep2\t"},
        {ENV_TRACE_COMPACT, "\n[T : 0.0 - 1.5]\nStep3\t"},
        {ENV_TRACE_TABLE_COLUMN, "\n[D] \nC2\t"},
        {ENV_TRACE_TABLE_COLUMN, "\n[T 0.0 - 1.5] \nC3\t"},
        {ENV_TRACE_TABLE_ROW, "\tS1\t[D] C2\tI2\tS2\t[T 0.0 - 1.5] C3\tI3\tS3\t\n"}}},
      // The elapse enters the loop: it starts at whatever time the run has
      // reached there.
      {node(1, "FALSE", "0.0", "0.0") + elapse(2, "time") + node(2, "TRUE", "2.0", "1.5") +
           discrete(3) + node(3, "FALSE", "2.0", "1.5"),
       " 2 ",
       {{ENV_TRACE_EXPLAINER,
         "  -- [ time elapse: time = diverging; delta = 1.5 ] --\n"
         "  -> noncontinuous vars in open time interval (time, 1.5) <-\n"
         "    n = 2.0\n"
         "  -> State: "}}},
  };
  const std::string path = ::testing::TempDir() + "timed_plugins_" +
                           std::to_string(static_cast<long>(getpid())) + ".xml";
  for (const auto& t : traces_) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        << "<counter-example type=\"0\" desc=\"d\" >\n"
                        << t.steps << "\t<loops>" << t.loops << "</loops>\n</counter-example>\n";
    Trace_ptr trace = TimedTracePkg_read_trace(st, symbols, path.c_str(), true, true);
    std::remove(path.c_str());
    ASSERT_NE(trace, nullptr) << errors();
    auto shown = [&](const char* key) {
      TraceMgr_ptr mgr = traces();
      const int index = PTR_TO_INT(KorvuEnv_get_value(env, key)) - 1;
      FILE* f = tmpfile();
      TraceOpt_ptr o = TraceOpt_create_from_env(env);
      TraceOpt_set_output_stream(o, f);
      TracePlugin_action(TraceMgr_get_plugin_at_index(mgr, index), trace, o);
      TraceOpt_destroy(o);
      std::string text(static_cast<size_t>(ftell(f)), '\0');
      rewind(f);
      EXPECT_EQ(fread(text.data(), 1, text.size(), f), text.size());
      fclose(f);
      return text;
    };
    // The XML writer gives back the transitions it was read from.
    std::vector<Plugin> plugins = t.plugins;
    plugins.push_back({ENV_TRACE_XML_DUMPER, t.steps});
    for (const Plugin& c : plugins) {
      const std::string text = shown(c.key);
      EXPECT_NE(text.find(c.expected), std::string::npos) << c.key << ":\n" << text;
    }
    Trace_destroy(trace);
  }
  NodeList_destroy(symbols);
}
