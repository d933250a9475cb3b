// SMT simulation of an integer counter whose runs are known by
// construction: picking an initial state, step-by-step and look-ahead
// extension with deadlocks at known steps, feasible constraints and the
// shift of state expressions to the next state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/simulate/quendleSimulate.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// x counts up from 0..2 and stops below limit.
const char* kQuendleSimulateCounter =
    "MODULE main\nVAR x : integer; y : integer;\nINIT x >= 0 & x <= 2 & y = 0\n"
    "TRANS next(x) = x + 1 & next(y) = y & x < 4\n";

// Runs the simulator on models small enough for their traces to be worked out by hand. A pick
// creates the current trace in the environment, and the stepwise and look-ahead runs extend that
// same trace, so the calls within a test build on one another and their order matters. xs reads
// the states reached so far, and the error stream tells whether the run could go on or where it
// stopped. Runs with a property also add a monitor layer to the symbol table, whose life is
// followed until the simulation ends.
class QuendleSimulateTest : public BroxEncTest {
 protected:
  void SetUp() override {
    BroxEncTest::SetUp();
    brox_simulate_init(env);
  }
  // The simulator is stopped while the base fixture's environment still exists, the reverse of the
  // start.
  void TearDown() override {
    brox_simulate_quit(env);
    BroxEncTest::TearDown();
  }

  // The values of x along the current simulation trace.
  std::vector<std::string> xs() {
    std::vector<std::string> res;
    Trace_ptr t = brox_simulate_get_curr_sim_trace(env);
    // Steps are numbered from 1, and a trace of length n has n + 1 states: length 2 is read at
    // steps 1, 2 and 3.
    for (unsigned i = 1; i <= Trace_get_length(t) + 1; ++i) {
      res.push_back(print(Trace_step_get_value(t, Trace_ith_iter(t, i), name("x"))));
    }
    return res;
  }
  // Gives the index of the new trace, or -1 when no initial state meets the constraint.
  int pick(const char* constraint) {
    return brox_pick_state_from_constr(sexp, brox, parse(constraint), BROX_SIMULATE_RANDOM, false);
  }
};

TEST_F(QuendleSimulateTest, PicksAnInitialStateMeetingTheConstraint) {
  build(kQuendleSimulateCounter);
  // INIT keeps x between 0 and 2, so no initial state has x = 5, and the failed pick must leave no
  // current trace behind.
  EXPECT_EQ(pick("x = 5"), -1);
  EXPECT_EQ(brox_simulate_get_curr_sim_trace(env), nullptr);
  const int index = pick("x = 2");
  ASSERT_GE(index, 0);
  auto* traces = trace_env_trace_mgr(env);
  EXPECT_EQ(TraceMgr_get_current_trace_number(traces), index);
  EXPECT_EQ(TraceMgr_get_trace_at_index(traces, index), brox_simulate_get_curr_sim_trace(env));
  EXPECT_EQ(xs(), (std::vector<std::string>{"2"}));
}

TEST_F(QuendleSimulateTest, StepByStepStopsAtTheDeadlock) {
  build(kQuendleSimulateCounter);
  ASSERT_GE(pick("x = 1"), 0);
  clear_errors();
  // The trace starts at x = 1, so two steps add 2 and 3. A transition still leaves 3, so the run
  // can be extended.
  brox_simulate(sexp, brox, parse("TRUE"), true, nullptr, 2, BROX_SIMULATE_RANDOM, false);
  EXPECT_EQ(xs(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(errors(), "Simulation is SAT (can be extended)\n");
  clear_errors();
  // From 3 one more step reaches 4, where the counter stops.
  brox_simulate(sexp, brox, parse("TRUE"), true, nullptr, 5, BROX_SIMULATE_RANDOM, false);
  EXPECT_EQ(xs(), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Stepwise runs count from 1 within each call: step 1 went from 3 to 4, and step 2 found no
  // successor because a transition needs x < 4.
  EXPECT_EQ(errors(), "Simulation is UNSAT (deadlock found at step 2)\n");
}

TEST_F(QuendleSimulateTest, ConstraintsOverTheNextStateOrTheTransition) {
  // There are two successors from each state, one more or five more, so the constraint decides
  // which way the run goes.
  build("MODULE main\nVAR x : integer;\nINIT x = 0\nTRANS next(x) = x + 1 | next(x) = x + 5\n");
  ASSERT_GE(pick("TRUE"), 0);
  // Over the current state the constraint speaks of the state reached.
  brox_simulate(sexp, brox, parse("x = 5"), true, nullptr, 1, BROX_SIMULATE_RANDOM, false);
  // With the flag false the constraint is taken over the transition as written, so next(x) = x + 1
  // leads from 5 to 6. With true, as above, it is a condition on the state reached.
  brox_simulate(sexp, brox, parse("next(x) = x + 1"), false, nullptr, 1, BROX_SIMULATE_RANDOM,
                false);
  EXPECT_EQ(xs(), (std::vector<std::string>{"0", "5", "6"}));
}

TEST_F(QuendleSimulateTest, LookAheadSolvesAsFarAsTheModelGoes) {
  build(kQuendleSimulateCounter);
  ASSERT_GE(pick("x = 1"), 0);
  clear_errors();
  brox_simulate_look_ahead(sexp, brox, parse("TRUE"), true, nullptr, 2);
  EXPECT_EQ(xs(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(errors(), "Simulation is SAT (can be extended)\n");
  clear_errors();
  // Four steps are asked for and one is possible. The feasible part is still added to the trace,
  // which then ends at 4.
  brox_simulate_look_ahead(sexp, brox, parse("TRUE"), true, nullptr, 4);
  EXPECT_EQ(xs(), (std::vector<std::string>{"1", "2", "3", "4"}));
  // Look-ahead counts from 0, unlike the stepwise run: the same deadlock after one good step is
  // step 1 here and step 2 there.
  EXPECT_EQ(errors(), "Simulation is UNSAT (deadlock found at step 1)\n");
  clear_errors();
  // A deadlock at the first step leaves the trace as it was.
  brox_simulate_look_ahead(sexp, brox, parse("TRUE"), true, nullptr, 3);
  EXPECT_EQ(xs(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(errors(), "Simulation is UNSAT (deadlock found at step 0)\n");
}

TEST_F(QuendleSimulateTest, FeasibleConstraintsFromInitOrAState) {
  build(kQuendleSimulateCounter);
  NodeList_ptr constraints = NodeList_create();
  for (const char* c : {"next(x) = 1", "next(x) = 4", "next(y) = 1", "x = 2"}) {
    NodeList_append(constraints, parse(c));
  }
  // The answers come back in the order of the constraints, in a new list that the caller destroys.
  auto answers = [&](node_ptr state) {
    NodeList_ptr res = brox_simulate_check_feasible_constraints(sexp, brox, constraints, state);
    std::string text;
    NODE_LIST_FOREACH(res, it) text += print(NodeList_get_elem_at(res, it)) + " ";
    NodeList_destroy(res);
    return text;
  };
  // Without a state the initial states are used, and each constraint is judged by itself: next(x)
  // = 1 needs x = 0 and the last one needs x = 2, yet both are feasible. next(x) = 4 would need x
  // = 3, and next(y) = 1 fails because y starts at 0.
  EXPECT_EQ(answers(nullptr), "TRUE FALSE FALSE TRUE ");
  // From x = 3 the only successor has x = 4, so just the second constraint can hold.
  EXPECT_EQ(answers(parse("x = 3 & y = 0")), "FALSE TRUE FALSE FALSE ");
  NodeList_destroy(constraints);
}

TEST_F(QuendleSimulateTest, LookAheadMonitorsAProperty) {
  build(kQuendleSimulateCounter);
  ASSERT_GE(pick("x = 0"), 0);
  Prop_ptr prop = property("G x < 3");
  clear_errors();
  // The property holds from the next state on: x reaches 2, never 3.
  brox_simulate_look_ahead(sexp, brox, parse("TRUE"), true, prop, 5);
  EXPECT_EQ(xs(), (std::vector<std::string>{"0", "1", "2"}));
  // The model itself could go on from 2 to 3. The property cuts the run short, and this is
  // reported like a deadlock, after two good steps counted from 0.
  EXPECT_EQ(errors(), "Simulation is UNSAT (deadlock found at step 2)\n");
  EXPECT_NE(SymbTable_get_layer(st(), "BroxSimLayer_1"), nullptr);
  // Each simulation with a property replaces the previous layer.
  brox_simulate_look_ahead(sexp, brox, parse("TRUE"), true, prop, 1);
  EXPECT_EQ(SymbTable_get_layer(st(), "BroxSimLayer_1"), nullptr);
  EXPECT_NE(SymbTable_get_layer(st(), "BroxSimLayer_2"), nullptr);
  brox_simulate(sexp, brox, parse("TRUE"), true, prop, 1, BROX_SIMULATE_RANDOM, false);
  // Over the three runs the layer's number goes 1, 2, 1, so a name can be used again once its
  // layer is gone.
  EXPECT_EQ(SymbTable_get_layer(st(), "BroxSimLayer_2"), nullptr);
  EXPECT_NE(SymbTable_get_layer(st(), "BroxSimLayer_1"), nullptr);
  Prop_destroy(prop);
  // TearDown ends the simulation once more, so ending it must bear being repeated.
  brox_simulate_quit(env);
  EXPECT_EQ(SymbTable_get_layer(st(), "BroxSimLayer_1"), nullptr);
}

// The encoder the monitor's layer was committed to may be gone (the global
// one replaced) when the simulation ends: the layer leaves the encodings
// that remain.
TEST_F(QuendleSimulateTest, EndingAfterTheEncoderIsGoneRemovesTheLayer) {
  build(kQuendleSimulateCounter);
  ASSERT_GE(pick("x = 0"), 0);
  Prop_ptr prop = property("G x < 3");
  brox_simulate_look_ahead(sexp, brox, parse("TRUE"), true, prop, 1);
  Prop_destroy(prop);
  // Without this the absence checked at the end would prove nothing, since the layer might never
  // have reached the encoding.
  ASSERT_TRUE(BaseEnc_layer_occurs(BASE_ENC(enc), "BroxSimLayer_1"));
  BroxEnc_destroy(brox);
  // Cleared so that nothing later reaches the destroyed encoder through the fixture.
  brox = nullptr;
  brox_simulate_quit(env);
  EXPECT_EQ(SymbTable_get_layer(st(), "BroxSimLayer_1"), nullptr);
  EXPECT_FALSE(BaseEnc_layer_occurs(BASE_ENC(enc), "BroxSimLayer_1"));
  EXPECT_FALSE(BaseEnc_layer_occurs(BASE_ENC(bool_enc), "BroxSimLayer_1"));
}

TEST_F(QuendleSimulateTest, TextEntryPoints) {
  build(kQuendleSimulateCounter);
  // The text entry points are given the environment and not the machine or the encoder, so both
  // are put there first.
  KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
  KorvuEnv_set_value(env, ENV_BROX_ENCODER, brox);
  auto* traces = trace_env_trace_mgr(env);
  clear_errors();
  // x = 7 lies outside the initial range, and this counts as a failure (1) with a message of its
  // own. The next pick on the same environment still succeeds.
  EXPECT_EQ(Quendle_simulate_pick_state(env, traces, nullptr, "x = 7", BROX_SIMULATE_RANDOM, false,
                                        false),
            1);
  EXPECT_EQ(errors(), "No trace: constraint and initial state are inconsistent\n");
  EXPECT_EQ(Quendle_simulate_pick_state(env, traces, nullptr, "x = 1", BROX_SIMULATE_RANDOM, false,
                                        false),
            0);
  clear_errors();
  // The constraint breaks off after the plus. The parse error ends the call before the trace is
  // touched, so the next run still starts from x = 1.
  EXPECT_EQ(Quendle_simulate(env, nullptr, "x +", BROX_SIMULATE_RANDOM, 1, true, false, true, false,
                             false),
            1);
  EXPECT_NE(errors().find("Parsing error: expected a simple expression.\n"), std::string::npos);
  // Four steps are asked for, but the property stops the run at 2. A run cut short this way still
  // returns 0.
  EXPECT_EQ(Quendle_simulate(env, "G x < 3", "TRUE", BROX_SIMULATE_RANDOM, 4, false, true, true,
                             false, false),
            0);
  EXPECT_EQ(xs(), (std::vector<std::string>{"1", "2"}));
  // Drops what was printed so far, so that the comparisons below see the answers alone.
  take_output();
  NodeList_ptr constraints = NodeList_create();
  for (const char* c : {"next(x) = 3", "next(x) = 4", "x = 2"}) {
    NodeList_append(constraints, parse(c));
  }
  StreamMgr_ptr streams = node_env_streams(env);
  EXPECT_EQ(Quendle_simulate_check_feasable_constraints(env, constraints, streams, false), 0);
  // One digit for each constraint, in list order: x = 2 allows next(x) = 3, next(x) = 4 would need
  // x = 3, and x = 2 itself is possible, hence 101. The last argument switches to the table form
  // below.
  EXPECT_EQ(take_output(), "\n101\n");
  EXPECT_EQ(Quendle_simulate_check_feasable_constraints(env, constraints, streams, true), 0);
  EXPECT_EQ(take_output(),
            "\n#num\ttruth\tconstraint\n0\t1\tnext(x) = 3\n1\t0\tnext(x) = 4\n2\t1\tx = 2\n\n");
  NodeList_destroy(constraints);
  // Both entries are taken out again, so that the environment is not left pointing at the
  // fixture's machine and encoder during TearDown.
  KorvuEnv_remove_value(env, ENV_BROX_ENCODER);
  KorvuEnv_remove_value(env, ENV_SEXP_FSM);
}

TEST_F(QuendleSimulateTest, ShiftsStateVariablesToTheNextState) {
  build("MODULE main\nVAR x : integer;\nIVAR i : integer;\nFROZENVAR f : integer;\n");
  // Just the state variable gets a next. The input i belongs to the transition, and the frozen
  // variable f has the same value in each state, so both stay as they are.
  EXPECT_EQ(print(brox_simulate_shift_state_to_next(brox, parse("x + i = f"))), "next(x) + i = f");
  for (const char* bad : {"next(x) = 1"}) {
    // Parsed outside the guarded call, so the error caught comes from the shift. A next inside the
    // expression would end up two states ahead.
    node_ptr e = parse(bad);
    EXPECT_NE(
        failure([&] { brox_simulate_shift_state_to_next(brox, e); }).find("invalid NEXT node"),
        std::string::npos);
  }
  // An expression already fixed to time 2 has no next state to move to, so it is refused as well.
  node_ptr timed = at(parse("x = 1"), 2);
  EXPECT_NE(
      failure([&] { brox_simulate_shift_state_to_next(brox, timed); }).find("invalid ATTIME node"),
      std::string::npos);
}

}  // namespace
