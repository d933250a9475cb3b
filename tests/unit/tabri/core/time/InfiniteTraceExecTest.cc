// The evaluation of infinite traces (the step iterator around the loop, the
// diverging values as functions of the pass number) and their replay and
// completion by the SMT executors, on small integer models whose runs are
// known by construction.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace_private.h"
#include "tabri/core/time/infinite_trace/eval/InfiniteTraceEval.h"
#include "tabri/core/time/infinite_trace/exec/InfiniteTraceExecutor.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// b toggles and t grows by the input d at every step.
constexpr const char* kToggle =
    "MODULE main\nVAR b : boolean; t : integer;\nIVAR d : integer;\nFROZENVAR k : integer;\n"
    "INIT !b & t = 0\nTRANS next(b) = !b & next(t) = t + d & d >= 0\n";

class InfiniteTraceExecTest : public BroxEncTest {
 protected:
  void TearDown() override {
    if (eval != nullptr) {
      auto* mgr = trace_env_trace_mgr(env);
      TraceMgr_unregister_evaluator(mgr);
    }
    eval = nullptr;
    BroxEncTest::TearDown();
  }
  void rebuild() {
    TearDown();
    model_path.clear();
    SetUp();
  }
  // The encoder takes the solver options given (name, value, ..., null).
  void model(const std::string& extra = "", const char** solver_options = nullptr) {
    build(std::string(kToggle) + extra);
    if (HasFatalFailure()) return;
    if (solver_options != nullptr) {
      BroxEnc_destroy(brox);
      brox = brox_bmc_new_encoder_ext(enc, false, solver_options);
    }
    eval = InfiniteTraceEval_create(brox);
    auto* mgr = trace_env_trace_mgr(env);
    TraceMgr_register_evaluator(mgr, BASE_EVALUATOR(eval));
  }
  struct Step {
    const char* b;
    const char* t;  // a number, or an expression over t in the loop
    const char* d;  // the input of the transition into the step
  };
  // A trace of the steps, t diverging, looping back to step loop (0: none).
  InfiniteTrace_ptr trace(const std::vector<Step>& steps, int loop, bool complete = true) {
    NodeList_ptr symbols = SexpFsm_get_symbols_list(sexp);
    NodeList_ptr diverging = NodeList_create();
    NodeList_append(diverging, name("t"));
    InfiniteTrace_ptr res =
        InfiniteTrace_create(st(), "test", TRACE_TYPE_CNTEXAMPLE, symbols, diverging, true, false);
    NodeList_destroy(diverging);
    int i = 1;
    for (const Step& s : steps) {
      TraceIter step = i == 1 ? Trace_first_iter(res) : Trace_append_step(res);
      if (s.b != nullptr) Trace_step_put_value(res, step, name("b"), parse(s.b));
      if (s.t != nullptr) Trace_step_put_value(res, step, name("t"), shared(parse(s.t)));
      if (complete || i > 1) Trace_step_put_value(res, step, name("d"), parse(s.d));
      Trace_step_put_value(res, step, name("k"), parse("0"));
      if (i == loop) Trace_step_force_loopback(res, step);
      ++i;
    }
    return res;
  }
  // The parser's node for a loop value, as the node manager shares it.
  node_ptr shared(node_ptr e) {
    const int kind = node_get_type(e);
    return kind == PLUS || kind == MINUS ? mk(kind, car(e), cdr(e)) : e;
  }
  // What the complete executor says of the trace.
  std::string replay(InfiniteTrace_ptr t, bool* ok = nullptr) {
    CompleteTraceExecutor_ptr exec = CompleteInfiniteTraceExecutor_create(sexp, brox);
    BaseTraceExecutor_set_output_stream(exec, out);
    const bool res = CompleteTraceExecutor_execute(exec, t, nullptr);
    if (ok != nullptr) *ok = res;
    CompleteInfiniteTraceExecutor_destroy(exec);
    return take_output();
  }
  // The three-step lasso: t 0, 2, 5 and back to step 1, every pass adding 5.
  InfiniteTrace_ptr lasso(const char* last_b = "FALSE") {
    return trace({{"FALSE", "0", "0"}, {"TRUE", "t + 2", "2"}, {last_b, "t + 3", "3"}}, 1);
  }
  InfiniteTraceEval_ptr eval = nullptr;
};

TEST_F(InfiniteTraceExecTest, StepIteratorWalksAroundTheLoop) {
  model();
  InfiniteTrace_ptr t = trace(
      {{"FALSE", "0", "0"}, {"TRUE", "1", "1"}, {"FALSE", "t + 1", "1"}, {"TRUE", "t + 2", "2"}},
      2);
  InfiniteTraceIter_ptr it = InfiniteTraceEval_first_iter(eval, t);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(std::to_string(InfiniteTraceIter_get_step_idx(it)) + ":" +
                   print(InfiniteTraceIter_get_val(it, name("t"))) +
                   (InfiniteTraceIter_is_first_loop_step(it) ? "*" : ""));
    InfiniteTraceIter_next(it, eval);
  }
  // After the last step the walk goes on at the loopback step, where t
  // keeps its stored value.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:0", "2:1", "3:2*", "4:4", "2:1", "3:2*"}));
  InfiniteTraceIter_destroy(it);
  InfiniteTrace_destroy(t);

  t = trace({{"FALSE", "0", "0"}, {"TRUE", "2", "2"}}, 0);
  it = InfiniteTraceEval_first_iter(eval, t);
  EXPECT_FALSE(InfiniteTraceIter_is_first_loop_step(it));
  EXPECT_EQ(print(InfiniteTraceIter_get_val(it, mk(NEXT, name("b")))), "TRUE");
  EXPECT_EQ(print(InfiniteTraceIter_get_val(it, name("d"))), "2");
  InfiniteTraceIter_next(it, eval);
  // The last step has no inputs leaving it and no next values.
  EXPECT_EQ(InfiniteTraceIter_get_val(it, name("d")), nullptr);
  EXPECT_EQ(InfiniteTraceIter_get_val(it, mk(NEXT, name("b"))), nullptr);
  EXPECT_FALSE(InfiniteTraceIter_is_first_loop_step(it));
  InfiniteTraceIter_next(it, eval);
  EXPECT_TRUE(InfiniteTraceIter_is_end(it));
  EXPECT_EQ(InfiniteTraceIter_get_step_idx(it), 3);
  InfiniteTraceIter_destroy(it);
  InfiniteTrace_destroy(t);
}

TEST_F(InfiniteTraceExecTest, LoopValuesAreLinearInThePassNumber) {
  model();
  struct Case {
    std::vector<Step> loop;  // after the first step, which is the loopback step
    const char* first;       // t at the first loop step in pass k
  } cases[] = {
      {{{"TRUE", "t + 1", "1"}, {"FALSE", "t + 2", "2"}, {"TRUE", "t + 4", "4"}}, "k * 7 + 1"},
      {{{"TRUE", "t", "0"}, {"FALSE", "t", "0"}}, "0"},
      {{{"TRUE", "t - 1", "1"}, {"FALSE", "t + 3", "3"}}, "k * 2 + -1"},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps{{"FALSE", "0", "0"}};
    steps.insert(steps.end(), c.loop.begin(), c.loop.end());
    InfiniteTrace_ptr t = trace(steps, 1);
    InfiniteTraceIter_ptr it = InfiniteTraceEval_first_iter(eval, t);
    InfiniteTraceIter_next(it, eval);
    ASSERT_TRUE(InfiniteTraceIter_is_first_loop_step(it));
    InfiniteTraceSymbLoopIter_ptr loop =
        InfiniteTraceIter_move_to_symb_loop_iter(eval, &it, name("k"));
    EXPECT_EQ(it, nullptr);
    EXPECT_EQ(print(InfiniteTraceSymbLoopIter_get_val(loop, name("t"))), c.first);
    // One pass and no more: the iterator ends after the last step.
    for (size_t i = 1; i < c.loop.size(); ++i) InfiniteTraceSymbLoopIter_next(loop, eval);
    EXPECT_FALSE(InfiniteTraceSymbLoopIter_is_end(loop));
    InfiniteTraceSymbLoopIter_next(loop, eval);
    EXPECT_TRUE(InfiniteTraceSymbLoopIter_is_end(loop));
    InfiniteTraceSymbLoopIter_destroy(loop);
    InfiniteTrace_destroy(t);
  }
}

TEST_F(InfiniteTraceExecTest, ReplaysThePrefixAndEveryPassOfTheLoop) {
  struct Case {
    const char* extra;  // added to the model
    const char* last_b;
    const char* says;
    bool ok;
    int min_pass;  // the least pass in which the trace leaves the model
  } cases[] = {
      {"", "FALSE", "-- Trace execution completed succesfully(3 steps performed).\n", true, 0},
      // b must toggle from step 2 to 3 in every pass.
      {"", "TRUE", " failed, transition from 2 to 3.\n", false, 0},
      // t exceeds 20 from pass 4 on, at step 2 (22) or at step 3 (25).
      {"INVAR t <= 20\n", "FALSE", " failed, transition from 2 to 3.\n", false, 4},
      // The closing transition (into step 2 of the next pass, t = 7 + 5n)
      // is legal in pass 0 only.
      {"TRANS (!b & next(b)) -> next(t) <= 8\n", "FALSE", " failed, transition from 3 to 4.\n",
       false, 1},
  };
  for (const Case& c : cases) {
    rebuild();
    model(c.extra);
    ASSERT_FALSE(HasFatalFailure());
    InfiniteTrace_ptr t = lasso(c.last_b);
    bool ok = !c.ok;
    const std::string said = replay(t, &ok);
    EXPECT_EQ(ok, c.ok) << c.extra << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.extra << said;
    if (!c.ok) {
      const std::string head = "-- Trace execution failed!loop iteration ";
      ASSERT_EQ(said.substr(0, head.size()), head) << said;
      EXPECT_GE(atoi(said.c_str() + head.size()), c.min_pass) << said;
    }
    // No layer of the loop index is left behind.
    EXPECT_EQ(SymbTable_get_layer(st(), "infinite_trace_loop_idx_layer"), nullptr);
    InfiniteTrace_destroy(t);
  }
}

// A trace's last step is never its loopback: a trace whose only loop mark
// is on its last step is finite, and its prefix walk ends there. Under
// the toggle the last state could not follow itself, yet the two steps
// replay as a finite run.
TEST_F(InfiniteTraceExecTest, ALoopMarkOnTheLastStepAloneMakesNoLoop) {
  model();
  InfiniteTrace_ptr t = trace({{"FALSE", "0", "0"}, {"TRUE", "2", "2"}}, 2);
  EXPECT_FALSE(Trace_has_loopback(t));
  bool ok = false;
  EXPECT_EQ(replay(t, &ok), "-- Trace execution completed succesfully(1 steps performed).\n");
  EXPECT_TRUE(ok);
  InfiniteTrace_destroy(t);
}

// A solver that keeps no models still refutes the loop, but cannot name the
// pass: its error is reported and the pass is unknown.
TEST_F(InfiniteTraceExecTest, AFailingLoopWithoutModelNamesNoPass) {
  const char* no_models[] = {"model_generation", "false", nullptr};
  model("", no_models);
  ASSERT_FALSE(HasFatalFailure());
  InfiniteTrace_ptr t = lasso("TRUE");
  bool ok = true;
  EXPECT_EQ(replay(t, &ok),
            "-- Trace execution failed!loop iteration -1 failed, transition from 2 to 3.\n");
  EXPECT_FALSE(ok);
  EXPECT_NE(errors().find("Quendle error: "), std::string::npos) << errors();
  InfiniteTrace_destroy(t);
}

TEST_F(InfiniteTraceExecTest, XmlRoundTripKeepsTheLoopValues) {
  model();
  InfiniteTrace_ptr t = lasso();
  const std::string path = std::string("/tmp/inftrace_") + std::to_string(getpid()) + ".xml";
  auto write = [&](Trace_ptr trace) {
    FILE* f = fopen(path.c_str(), "w");
    TracePlugin_ptr xml = InfiniteTraceXmlDumper_create(false);
    TraceOpt_ptr o = TraceOpt_create_from_env(env);
    TraceOpt_set_output_stream(o, f);
    TracePlugin_action(xml, trace, o);
    TraceOpt_destroy(o);
    TracePlugin_destroy(xml);
    fclose(f);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string first = write(t);
  InfiniteTrace_ptr read = InfiniteTracePkg_read_trace(env, sexp, path.c_str(), true, true);
  ASSERT_NE(read, nullptr) << errors();
  EXPECT_TRUE(Trace_equals(read, t)) << errors();
  EXPECT_EQ(write(read), first);
  EXPECT_EQ(replay(read), "-- Trace execution completed succesfully(3 steps performed).\n");
  unlink(path.c_str());
  InfiniteTrace_destroy(read);
  InfiniteTrace_destroy(t);
}

TEST_F(InfiniteTraceExecTest, PrefixFailuresAndTracesWithoutLoop) {
  model();
  InfiniteTrace_ptr t = trace({{"FALSE", "0", "0"}, {"TRUE", "2", "2"}, {"FALSE", "5", "3"}}, 0);
  EXPECT_EQ(replay(t), "-- Trace execution completed succesfully(2 steps performed).\n");
  // A plain trace reads as an infinite trace without diverging symbols.
  Trace_ptr plain =
      Trace_create(st(), "plain", TRACE_TYPE_CNTEXAMPLE, SexpFsm_get_symbols_list(sexp), true);
  Trace_freeze(plain);
  for (TraceIter s = Trace_first_iter(t), p = Trace_first_iter(plain); !TraceIter_is_end(s);
       s = TraceIter_get_next(s)) {
    if (s != Trace_first_iter(t)) p = Trace_append_step(plain);
    for (const char* v : {"b", "t", "d", "k"}) {
      Trace_step_put_value(plain, p, name(v), Trace_step_get_value(t, s, name(v)));
    }
  }
  EXPECT_EQ(replay(INFINITE_TRACE(plain)),
            "-- Trace execution completed succesfully(2 steps performed).\n");
  Trace_destroy(plain);
  InfiniteTrace_destroy(t);
  t = trace({{"FALSE", "0", "0"}, {"TRUE", "2", "2"}, {"FALSE", "4", "3"}}, 0);
  EXPECT_EQ(replay(t), "-- Trace execution failed!(2 steps performed).\n");
  InfiniteTrace_destroy(t);
  t = trace({{"TRUE", "0", "0"}, {"FALSE", "2", "2"}}, 0);
  EXPECT_EQ(replay(t), "-- Trace execution failed!(0 steps performed).\n");
  InfiniteTrace_destroy(t);
  // A trace with missing values is not for this executor.
  t = trace({{"FALSE", "0", "0"}, {nullptr, "2", "2"}}, 0);
  CompleteTraceExecutor_ptr exec = CompleteInfiniteTraceExecutor_create(sexp, brox);
  EXPECT_NE(failure([&] {
              CompleteTraceExecutor_execute(exec, t, nullptr);
            }).find("This executor does not support partial traces."),
            std::string::npos);
  CompleteInfiniteTraceExecutor_destroy(exec);
  InfiniteTrace_destroy(t);
}

TEST_F(InfiniteTraceExecTest, CompletesPartialTracesKeepingTheLoop) {
  for (bool restart : {false, true}) {
    rebuild();
    model();
    ASSERT_FALSE(HasFatalFailure());
    // b is missing at step 3, between complete steps (where the restarting
    // executor starts over); the first step has no input.
    InfiniteTrace_ptr t = trace({{"FALSE", "0", "0"},
                                 {"TRUE", "t + 2", "2"},
                                 {nullptr, "t + 3", "3"},
                                 {"TRUE", "t + 1", "1"},
                                 {"FALSE", "t + 1", "1"}},
                                1, false);
    PartialTraceExecutor_ptr exec = PartialInfiniteTraceExecutor_create(sexp, brox, restart);
    BaseTraceExecutor_set_output_stream(exec, out);
    Trace_ptr done = PartialTraceExecutor_execute(exec, t, SexpFsm_get_symbols_list(sexp), nullptr);
    EXPECT_EQ(take_output(), "-- Trace was succesfully completed.\n") << restart;
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Trace_get_length(done), Trace_get_length(t));
    EXPECT_EQ(print(Trace_step_get_value(done, Trace_ith_iter(done, 3), name("b"))), "FALSE");
    EXPECT_EQ(print(Trace_step_get_value(done, Trace_ith_iter(done, 3), name("t"))), "t + 3");
    // The completion replays, loop included.
    EXPECT_EQ(replay(INFINITE_TRACE(done)),
              "-- Trace execution completed succesfully(5 steps performed).\n");
    EXPECT_TRUE(Trace_step_is_loopback(done, Trace_first_iter(done)));
    Trace_destroy(done);
    InfiniteTrace_destroy(t);
    // A first step that is not initial cannot be completed.
    t = trace({{"TRUE", "0", "0"}, {nullptr, "2", "2"}}, 0, false);
    EXPECT_EQ(PartialTraceExecutor_execute(exec, t, SexpFsm_get_symbols_list(sexp), nullptr),
              nullptr);
    EXPECT_EQ(take_output(), "-- Trace could not be completed.\n");
    EXPECT_NE(errors().find("Error: starting state is not initial state\n"), std::string::npos);
    InfiniteTrace_destroy(t);
    PartialInfiniteTraceExecutor_destroy(exec);
  }
}

}  // namespace
