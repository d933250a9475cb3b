// Simulation of small models: picked states and simulated paths are traces
// the BDD executor accepts; constraints, deadlocks, labels and the
// interactive choice (read from a file, never a terminal).

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/simulate/SimulateState.h"
#include "korvu/core/simulate/SimulateTransSet.h"
#include "korvu/core/simulate/simulate.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

// x counts from 0 to 5 and stays there.
const char* const kCounter =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";

// From 0 the only move is to 1, where the machine is stuck; 2 is initial
// too and stuck at once.
const char* const kDeadlock =
    "MODULE main\n"
    "VAR x : 0..3;\n"
    "INIT x = 0 | x = 2\n"
    "TRANS x = 0 & next(x) = 1\n";

// The input decides the next value of b; x follows b.
const char* const kInputs =
    "MODULE main\n"
    "VAR b : boolean; x : boolean;\n"
    "IVAR i : boolean;\n"
    "INIT !b & !x\n"
    "TRANS next(b) = i & next(x) = b\n";

// Every pair of values is initial and any move is possible: 40 states.
const char* const kFree =
    "MODULE main\n"
    "VAR x : 0..3; y : 0..9;\n";

// Both inputs lead from !x to x.
const char* const kTwoInputs =
    "MODULE main\n"
    "VAR x : boolean;\n"
    "IVAR i : boolean;\n"
    "INIT !x\n"
    "TRANS next(x)\n";

// Fixture for driving the simulator through env alone. model() must run first, because it
// publishes both machines in env and sets tmgr. A test then picks a state, which starts a trace,
// and simulates, which extends the current trace. executes() replays the result through the BDD
// executor as an independent check that it is a run of the model.
class SimulateTest : public BddFsmTestEnv {
 protected:
  void TearDown() override {
    // The simulator is shut down first, while the machine and the managers it works with still
    // exist. The env entries go next, before the base class tears the environment down.
    Simulate_Pkg_quit(env);
    // fsm is still null when a test never got through model(), and then there are no entries to
    // remove.
    if (fsm != nullptr) {
      KorvuEnv_remove_value(env, ENV_BDD_FSM);
      KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    }
    // stdin goes back into the stream manager before the file is closed, so that the manager is
    // not left holding a closed stream.
    if (input != nullptr) {
      StreamMgr_set_input_stream(streams(), stdin);
      fclose(input);
    }
    BddFsmTestEnv::TearDown();
  }

  // Simulate_pick_state and Simulate_simulate take no machine argument, so both forms of the
  // machine are registered in env under their keys. machine() relies on what read() has just
  // loaded, which fixes the order of the first two calls.
  void model(const char* text) {
    read(text);
    fsm = machine();
    KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
    KorvuEnv_set_value(env, ENV_BDD_FSM, fsm);
    tmgr = trace_env_trace_mgr(env);
  }

  // What the user types.
  void type(const std::string& text) {
    // The text goes through a temporary file, rewound so that reading starts at the first typed
    // line. Once the text is used up the simulator sees end of input, as if the user had closed
    // the terminal.
    input = tmpfile();
    fputs(text.c_str(), input);
    rewind(input);
    StreamMgr_set_input_stream(streams(), input);
  }

  Trace_ptr trace(int n) { return TraceMgr_get_trace_at_index(tmgr, n); }
  // The trace manager counts traces from 0 while printed labels count from 1, so trace(0) is the
  // trace that users see as 1.
  Trace_ptr current() { return trace(TraceMgr_get_current_trace_number(tmgr)); }

  // Steps count from 1, so step 1 is the initial state. An input read at step s belongs to the
  // move from step s - 1 into step s.
  std::string value(Trace_ptr t, unsigned step, const char* var) {
    return print(Trace_step_get_value(t, Trace_ith_iter(t, step), name(var)));
  }
  // The length of a trace counts its moves, so a trace of length 3 has four states and the loop
  // runs to length + 1. Each value is followed by a blank, which is why the expected strings end
  // in one.
  std::string values(Trace_ptr t, const char* var) {
    std::string res;
    for (unsigned s = 1; s <= Trace_get_length(t) + 1; ++s) res += value(t, s, var) + " ";
    return res;
  }

  // Replays t from its first step on a fresh executor. The report goes to a temporary file and is
  // then kept in executed, where a failing expectation can print it. Each call overwrites the
  // previous report.
  bool executes(Trace_ptr t) {
    CompleteTraceExecutor_ptr exec = BDDCompleteTraceExecutor_create(fsm, enc);
    FILE* f = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, f);
    const bool ok = CompleteTraceExecutor_execute(exec, t, nullptr);
    executed = read_all(f);
    fclose(f);
    BaseTraceExecutor_destroy(exec);
    return ok;
  }

  // A constraint read from text, owned by the test; null when refused.
  bdd_ptr constraint(const char* text, bool nexts, bool inputs) {
    // c keeps its null when an error leaves the protected call early, and that is how a refusal
    // reaches the caller. A non-null result goes through keep(), so tests must not free it
    // themselves.
    bdd_ptr c = nullptr;
    ErrorMgr_protect(
        errmgr(), [&] { c = simulate_get_constraints_from_string(env, text, enc, nexts, inputs); });
    return c == nullptr ? nullptr : keep(c);
  }

  // The label stored in the simulator state counts both trace and state from 0. One is added to
  // each to match the printed form, so the pair (0, 7) reads "1.8".
  std::string current_label() {
    SimulateState_ptr s = SIMULATE_STATE(KorvuEnv_get_value(env, ENV_SIMULATE_STATE));
    TraceLabel l = SimulateState_get_trace_label(s);
    return std::to_string(TraceLabel_get_trace(l) + 1) + "." +
           std::to_string(TraceLabel_get_state(l) + 1);
  }

  BddFsm_ptr fsm = nullptr;
  TraceMgr_ptr tmgr = nullptr;
  FILE* input = nullptr;
  // Report of the latest executes() call, meant for failure messages and for checks on the
  // executor's wording.
  std::string executed;
};

// Two runs in a row must grow one trace. The pick gives x = 0, three steps reach 3, and four more
// give 4 5 5 5, because the counter stays at 5. That makes eight states and the label 1.8.
TEST_F(SimulateTest, DeterministicSimulationExtendsTheCurrentTrace) {
  model(kCounter);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  ASSERT_EQ(TraceMgr_get_current_trace_number(tmgr), 0);
  EXPECT_STREQ(Trace_get_desc(current()), "Simulation Trace");
  EXPECT_EQ(Trace_get_type(current()), TRACE_TYPE_SIMULATION);
  EXPECT_EQ(current_label(), "1.1");

  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 3, 0, true, true, nullptr),
            0);
  ASSERT_EQ(
      Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 4, 0, false, true, nullptr), 0);
  EXPECT_EQ(TraceMgr_get_size(tmgr), 1);
  EXPECT_EQ(values(current(), "x"), "0 1 2 3 4 5 5 5 ");
  EXPECT_EQ(current_label(), "1.8");
  EXPECT_TRUE(executes(current())) << executed;
  // The executor counts moves, not states: eight states are seven steps.
  EXPECT_NE(executed.find("Trace 1 execution completed successfully.\n7 steps performed.\n"),
            std::string::npos);

  const std::string out = output();
  EXPECT_NE(out.find("********  Simulation Starting From State 1.1   ********\n"),
            std::string::npos)
      << out;
  // The first run added three moves to state 1, so the second one has to start at 1.4.
  EXPECT_NE(out.find("********  Simulation Starting From State 1.4   ********\n"),
            std::string::npos);
  // Only the first simulation printed: from its starting state to 1.4.
  EXPECT_NE(out.find("-> State: 1.4 <-"), std::string::npos) << out;
  EXPECT_EQ(out.find("-> State: 1.5 <-"), std::string::npos) << out;

  clear_errors();
  Simulate_print_current_state(env, false);
  EXPECT_NE(output().find("Current state is 1.8\nx = 5\n"), std::string::npos) << output();
}

// The seed is fixed before the pick, so the pick and the 30 steps draw the same numbers on each
// run of the test with the same random() implementation.
TEST_F(SimulateTest, RandomSimulationWithAFixedSeedIsARun) {
  model(kInputs);
  srandom(11);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_RANDOM, 0, false, nullptr), 0);
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_RANDOM, 30, 0, false, true, nullptr), 0);
  Trace_ptr t = current();
  ASSERT_EQ(Trace_get_length(t), 30u);
  EXPECT_TRUE(executes(t)) << executed;
  // Random inputs: over 30 steps both values of b show up.
  const std::string b = values(t, "b");
  EXPECT_NE(b.find("TRUE"), std::string::npos) << b;
  // The first six characters are the "FALSE " of the initial state, which INIT forces. Cutting
  // them off makes the check ask for a FALSE that a random input produced.
  EXPECT_NE(b.substr(6).find("FALSE"), std::string::npos) << b;
}

// All runs here extend one trace, so the step numbers add up: states 1 to 4 after the first run, 6
// after the second and 7 after the third.
TEST_F(SimulateTest, ConstraintsRestrictStatesAndInputs) {
  model(kInputs);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  // A constraint on the input.
  bdd_ptr i_true = constraint("i", false, true);
  ASSERT_NE(i_true, nullptr);
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 3, 0, false, true, i_true),
            0);
  EXPECT_EQ(values(current(), "b"), "FALSE TRUE TRUE TRUE ");
  // Step 1 is skipped because no input leads into the initial state. Since next(b) = i, holding i
  // true also makes b TRUE from step 2 on.
  for (unsigned s = 2; s <= 4; ++s) EXPECT_EQ(value(current(), s, "i"), "TRUE") << s;
  EXPECT_TRUE(executes(current())) << executed;

  // A state constraint shifted to the next state.
  bdd_ptr b_false = constraint("!b", false, false);
  ASSERT_NE(b_false, nullptr);
  // With the second argument true, "!b" is required of the state being entered and not of the one
  // being left. Starting from b = TRUE at step 4, the two new states therefore have b FALSE, and
  // the input into step 5 must be FALSE as well.
  ASSERT_EQ(Simulate_simulate(env, true, SIMULATION_MODE_RANDOM, 2, 0, false, true, b_false), 0);
  EXPECT_EQ(values(current(), "b"), "FALSE TRUE TRUE TRUE FALSE FALSE ");
  EXPECT_EQ(value(current(), 5, "i"), "FALSE");
  // A next-state constraint as written.
  bdd_ptr next_b = constraint("next(b)", true, false);
  // This text already speaks about the next state, so it was read with nexts allowed and is passed
  // below with the shift off.
  ASSERT_NE(next_b, nullptr);
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 1, 0, false, true, next_b),
            0);
  EXPECT_EQ(value(current(), 7, "b"), "TRUE");
  EXPECT_TRUE(executes(current())) << executed;

  // A picked initial state meets its constraint.
  bdd_ptr x_true = constraint("x", false, false);
  // INIT demands !x, so the constraint x leaves no initial state. The pick returns 1, and the
  // trace count checked below shows that it added no trace.
  EXPECT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, x_true), 1);
  EXPECT_NE(errors().find("The set of initial states is EMPTY. No state can be chosen.\n"
                          "No trace: constraint and initial state are inconsistent\n"),
            std::string::npos)
      << errors();
  EXPECT_EQ(TraceMgr_get_size(tmgr), 1);
}

// The transition relation does not mention i, so the constraint alone decides the value recorded
// for it. A simulator that filled in irrelevant inputs freely would break the constraint here
// without leaving the model.
TEST_F(SimulateTest, InputConstraintsHoldWhereInputsDoNotMatter) {
  model(kTwoInputs);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  // step runs on across all four combinations of constraint and mode. Each adds three moves, so
  // the checks cover steps 2-4, 5-7, 8-10 and 11-13 of the same trace.
  unsigned step = 2;
  for (const char* c : {"i", "!i"}) {
    for (Simulation_Mode mode : {SIMULATION_MODE_DETERMINISTIC, SIMULATION_MODE_RANDOM}) {
      ASSERT_EQ(Simulate_simulate(env, false, mode, 3, 0, false, true, constraint(c, false, true)),
                0);
      for (unsigned end = step + 3; step < end; ++step) {
        EXPECT_EQ(value(current(), step, "i"), c[0] == '!' ? "FALSE" : "TRUE") << c << step;
      }
    }
  }
  EXPECT_TRUE(executes(current())) << executed;
}

TEST_F(SimulateTest, ConstraintTextsThatAreRefused) {
  model(kInputs);
  // A known file name is set so that the loop can check that reading a constraint, even one that
  // fails, leaves the option unchanged.
  set_input_file(opts, "model.smv");
  const std::string not_simple = "Parsing error: constraints must be \"simple expressions\".\n";
  // Each case pairs a text with the permissions it is read under. For instance "next(b)" is
  // refused because nexts is false, while "next(i)" is refused for its input although nexts is
  // true.
  struct Case {
    const char* text;
    bool nexts, inputs;
    std::string message;
  } cases[] = {
      {"b & i", true, false, "Parsing error: constraints cannot contain input variables.\n"},
      {"next(b)", false, true, not_simple},
      {"next(i)", true, false, "Parsing error: constraints cannot contain input variables.\n"},
      // The parser reports syntax errors itself.
      {"b & & x", true, true, "syntax error"},
      {"nosuchvar", true, true, ""},
  };
  for (const Case& c : cases) {
    clear_errors();
    EXPECT_EQ(constraint(c.text, c.nexts, c.inputs), nullptr) << c.text;
    const std::string err = errors();
    // An empty message is found in any text, so for "nosuchvar" the refusal itself is what gets
    // tested.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n" << err;
    EXPECT_STREQ(get_input_file(opts), "model.smv") << c.text;
  }
  // Counterpart to the refusals: under the same flags as "b & i", a text with state variables and
  // next() is accepted.
  EXPECT_NE(constraint("b & next(x)", true, false), nullptr);
}

// A deadlock is not an error for the caller: Simulate_simulate still returns 0 and keeps the moves
// made so far. The cases differ in whether a move was made before the machine got stuck.
TEST_F(SimulateTest, DeadlocksStopTheSimulation) {
  model(kDeadlock);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  EXPECT_EQ(value(current(), 1, "x"), "0");
  ASSERT_EQ(
      Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 3, 0, false, true, nullptr), 0);
  // Three steps were asked for. The first moves x from 0 to 1 and the second finds no successor,
  // so the message names step 2 and the trace holds two states.
  EXPECT_EQ(errors(), "No future state exists.Simulation stopped at step 2.\n");
  EXPECT_EQ(values(current(), "x"), "0 1 ");
  EXPECT_EQ(current_label(), "1.2");

  // The errors are compared as a whole below, so the text of the first deadlock must be gone.
  clear_errors();
  bdd_ptr two = constraint("x = 2", false, false);
  // The constraint selects x = 2 out of the initial states 0 and 2. That state has no successor,
  // so the run stops at step 1 with a trace of length 0, and the label is 2.1 because the pick
  // opened a second trace.
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_RANDOM, 0, false, two), 0);
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_RANDOM, 3, 0, false, true, nullptr), 0);
  EXPECT_EQ(errors(), "No future state exists: trace not built.\nSimulation stopped at step 1.\n");
  EXPECT_EQ(Trace_get_length(current()), 0u);
  EXPECT_EQ(current_label(), "2.1");
}

TEST_F(SimulateTest, LabelsStartNewTraces) {
  model(kCounter);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  ASSERT_EQ(
      Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 4, 0, false, true, nullptr), 0);

  // Picking by label copies trace 1 up to its third state into a new trace and makes that one
  // current. Extending the copy must leave the source alone, so trace(0) is expected to keep its
  // length of 4.
  ASSERT_EQ(Simulate_pick_state(env, "1.3", SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  EXPECT_EQ(TraceMgr_get_current_trace_number(tmgr), 1);
  EXPECT_EQ(values(current(), "x"), "0 1 2 ");
  EXPECT_EQ(current_label(), "2.3");
  ASSERT_EQ(
      Simulate_simulate(env, false, SIMULATION_MODE_DETERMINISTIC, 1, 0, false, true, nullptr), 0);
  EXPECT_EQ(values(current(), "x"), "0 1 2 3 ");
  EXPECT_EQ(Trace_get_length(trace(0)), 4u);

  // The last state of the first trace, counted from the end.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  clear_errors();
  // Trace 1 has five states, so state -1 is its fifth, with x = 4. The jump again opens a new
  // trace, the third, which gives the label 3.5.
  EXPECT_EQ(Simulate_goto_state(env, TraceLabel_create_from_string(nodes, "1.-1")), 0);
  EXPECT_EQ(values(current(), "x"), "0 1 2 3 4 ");
  EXPECT_EQ(current_label(), "3.5");
  EXPECT_NE(output().find("The current state for new trace is:\n-> State 3.5 <-\n  x = 4\n"),
            std::string::npos)
      << output();
  EXPECT_TRUE(executes(current())) << executed;

  int n = 0;
  // One label for each way to fail: a trace that does not exist, a state that is not a number, a
  // state beyond the five of trace 1, and a label without a state part. Each must also set n to
  // -1.
  for (const char* bad : {"7.1", "1.x", "1.9", "2"}) {
    clear_errors();
    EXPECT_EQ(Simulate_get_new_trace_no_from_label(env, tmgr, bad, &n), nullptr) << bad;
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errors(), "Label \"" + std::string(bad) + "\" is invalid\n");
  }
  EXPECT_EQ(Simulate_pick_state(env, "7.1", SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 1);
  // Neither the rejected labels nor the failed pick may leave a trace behind, so the count is
  // still three.
  EXPECT_EQ(TraceMgr_get_size(tmgr), 3);
  TraceLabel l = Simulate_get_new_trace_no_from_label(env, tmgr, "2.2", &n);
  ASSERT_NE(l, nullptr);
  // The new trace is the fourth, index 3. The returned label also counts from 0, so state 2 of the
  // text comes back as 1.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(TraceLabel_get_state(l), 1);
  EXPECT_EQ(values(current(), "x"), "0 1 ");
}

TEST_F(SimulateTest, InteractiveChoiceNarrowsTheCandidates) {
  model(kFree);
  set_shown_states_level(opts, 5);
  // With at most 5 states shown, the 40 states must be narrowed first. An unknown name and FALSE
  // are turned down, x = 1 leaves 10 states, x = 2 contradicts it, and y < 3 leaves 3, which are
  // listed. Then abc, 7 and 12345678 are no valid choices, and 2 is taken.
  type("nosuchvar\nFALSE\nx = 1\nx = 2\ny < 3\nabc\n7\n12345678\n2\n");
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_INTERACTIVE, 0, false, nullptr), 0);
  const std::string out = output();
  const char* expected[] = {
      "Too many (4e+01) future states to visualize. Please specify further constraints: \n> ",
      "Try again\n> ",
      "Entered constraints are equivalent to the empty set. Try again.\n> ",
      "> Too many (1e+01) future states to visualize. Please specify further constraints: \n> ",
      "Entered expression is incompatible with old constraints. Try again.\n> ",
      "\n***************  AVAILABLE STATES  *************\n",
      "\n  ================= State =================\n  0) -------------------------\n",
      "\nChoose a state from the above (0-2): ",
      "Choose a state from the above (0-2): Choose a state from the above (0-2): "
      "Choose a state from the above (0-2): \nChosen state is: 2\n",
  };
  // Each search starts where the previous match began, not where it ended. The fragments must thus
  // appear in order but may overlap, as the last two do: they share the first "Choose a state"
  // prompt.
  size_t at = 0;
  for (const char* e : expected) {
    const size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n--- in ---\n" << out.substr(at);
    at = found;
  }
  EXPECT_EQ(value(current(), 1, "x"), "1");
  // Which y stands behind choice 2 depends on how the states are enumerated, so the test asks only
  // that the chosen state satisfies y < 3.
  EXPECT_TRUE(bdd_entailed(dd,
                           keep(TraceUtils_fetch_as_bdd(current(), Trace_first_iter(current()),
                                                        TRACE_ITER_SF_VARS, enc)),
                           expr("y < 3")));
}

// One successor state with two inputs gives two numbered items, so an answer chooses the input
// together with the state. The typed 1 decides the first step and the 0 the second.
TEST_F(SimulateTest, InteractiveStepOffersEachInputAsAnItem) {
  model(kTwoInputs);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  type("1\n0\n");
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_INTERACTIVE, 2, 1, false, true, nullptr),
            0);
  const std::string out = output();
  const std::string item1 = "    1) -------------------------\n    i = ";
  EXPECT_NE(out.find("\n  ================= State =================\n  x = TRUE\n"
                     "    \n    This state is reachable through:\n"
                     "    0) -------------------------\n    i = "),
            std::string::npos)
      << out;
  const size_t at = out.find(item1);
  ASSERT_NE(at, std::string::npos) << out;
  // Cuts the value printed for item 1, from the end of its header to the end of the line. The
  // order of the two inputs is not assumed, so the trace is compared with what the user was shown.
  const std::string second_input =
      out.substr(at + item1.size(), out.find('\n', at + item1.size()) - at - item1.size());
  EXPECT_NE(out.find("\nChoose a state from the above (0-1): \nChosen state is: 1\n"),
            std::string::npos);
  EXPECT_EQ(value(current(), 2, "i"), second_input);
  EXPECT_TRUE(executes(current())) << executed;
}

// The counter has one successor and no inputs, so there is nothing to number. Each step uses up
// one empty line, and two of them carry x from 0 to 2.
TEST_F(SimulateTest, InteractiveStepWithOneCandidateWaitsForReturn) {
  model(kCounter);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_DETERMINISTIC, 0, false, nullptr), 0);
  type("\n\n");
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_INTERACTIVE, 2, 0, false, true, nullptr),
            0);
  EXPECT_NE(output().find("\nThere's only one available state. Press Return to Proceed."
                          "\nChosen state is: 0\n"),
            std::string::npos)
      << output();
  EXPECT_EQ(values(current(), "x"), "0 1 2 ");
}

TEST_F(SimulateTest, EndOfInputEndsTheInteractiveChoice) {
  model(kFree);
  type("x = 1\n3");  // the last answer lacks its newline, then the input ends
  // The limit of 25 lies between the 40 states of the free model and the 10 left by x = 1, so
  // exactly one constraint is needed before the list appears.
  set_shown_states_level(opts, 25);
  ASSERT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_INTERACTIVE, 0, false, nullptr), 0);
  EXPECT_NE(output().find("\nChosen state is: 3\n"), std::string::npos) << output();

  // With no input at all, the step cannot be chosen. The run stops without extending the trace but
  // still returns 0, whereas the initial pick further down returns 1.
  type("");
  ASSERT_EQ(Simulate_simulate(env, false, SIMULATION_MODE_INTERACTIVE, 2, 0, false, true, nullptr),
            0);
  EXPECT_EQ(errors(), "\nCan't find a future state. Simulation stopped at step 1.\n");
  EXPECT_EQ(Trace_get_length(current()), 0u);

  clear_errors();
  type("");
  EXPECT_EQ(Simulate_pick_state(env, nullptr, SIMULATION_MODE_INTERACTIVE, 0, false, nullptr), 1);
  EXPECT_EQ(errors(),
            "Chosen state is the EMPTY set. No state has been chosen.\n"
            "No trace: initial state is inconsistent\n");
}

// The interrupt arrives while the choice waits for the user's line.
ssize_t interrupted_read(void*, char*, size_t) {
  // raise() returns after the handler has run, so the signal is already handled when the read
  // fails with EINTR. This imitates Ctrl-C during a blocking read without any timing.
  raise(SIGINT);
  errno = EINTR;
  return -1;
}

// Counts the signals that reach the test's own handler. It must stay 0, since the choice is
// expected to catch the interrupt itself.
int outer_interrupts = 0;
void outer_handler(int) {
  ++outer_interrupts;
}

TEST_F(SimulateTest, InterruptEndsTheChoiceAndRestoresTheHandler) {
  model(kFree);
  // A stream whose reads go to interrupted_read. The other callbacks are null because the stream
  // is just read and closed, and TearDown closes it through input.
  input =
      fopencookie(nullptr, "r", cookie_io_functions_t{interrupted_read, nullptr, nullptr, nullptr});
  StreamMgr_set_input_stream(streams(), input);
  struct sigaction outer, previous, now;
  memset(&outer, 0, sizeof(outer));
  outer.sa_handler = outer_handler;
  sigemptyset(&outer.sa_mask);
  sigaction(SIGINT, &outer, &previous);

  // The choice is called directly, below the level that creates traces, so its own result of -1
  // for an interrupted pick can be seen.
  const int picked = Simulate_CmdPickOneState(env, fsm, SIMULATION_MODE_INTERACTIVE, 0, nullptr);
  // One call both restores the handler that was there before the test and reports in now which one
  // was active. That must be outer_handler again, as installed before the pick.
  sigaction(SIGINT, &previous, &now);
  EXPECT_EQ(picked, -1);
  EXPECT_EQ(now.sa_handler, outer_handler);
  EXPECT_EQ(outer_interrupts, 0);
  EXPECT_EQ(errors(), "Chosen state is the EMPTY set. No state has been chosen.\n");
  EXPECT_EQ(TraceMgr_get_size(tmgr), 0);
}

// Items number the pairs of next state and input. Here one state with two inputs gives items 0 and
// 1. The state and input handed out are references the caller must release, by bdd_free or through
// keep().
TEST_F(SimulateTest, TransitionSetItems) {
  model(kTwoInputs);
  bdd_ptr from = expr("!x");
  bdd_ptr next = expr("x");
  SimulateTransSet_ptr set = SimulateTransSet_create(fsm, enc, from, next, 1);
  ASSERT_EQ(SimulateTransSet_get_next_state_num(set), 1);
  EXPECT_EQ(SimulateTransSet_get_inputs_num_at_state(set, 0), 2);
  bdd_ptr state = nullptr;
  bdd_ptr in = nullptr;
  bdd_ptr inputs[2];
  for (int item = 0; item < 2; ++item) {
    SimulateTransSet_get_state_input_at(set, item, &state, &in);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(state, next);
    inputs[item] = keep(in);
    bdd_free(dd, state);
  }
  // One Boolean input has two assignments, each the negation of the other. Equal BDDs are the same
  // node, so == is enough. bdd_not adds a reference to that node, which the next line gives back.
  EXPECT_EQ(inputs[0], bdd_not(dd, inputs[1]));
  bdd_free(dd, inputs[0]);
  // Item 2 is one past the end: both results are set to null, and there is nothing to release.
  SimulateTransSet_get_state_input_at(set, 2, &state, &in);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(in, nullptr);
  // The deterministic pick is item 0, so it can be predicted, while the random pick below may be
  // either input.
  SimulateTransSet_get_state_input_det(set, &state, &in);
  EXPECT_EQ(in, inputs[0]);
  bdd_free(dd, state);
  bdd_free(dd, in);
  srandom(3);
  for (int k = 0; k < 4; ++k) {
    SimulateTransSet_get_state_input_rand(set, &state, &in);
    EXPECT_EQ(state, next);
    EXPECT_TRUE(in == inputs[0] || in == inputs[1]);
    bdd_free(dd, state);
    bdd_free(dd, in);
  }
  SimulateTransSet_destroy(set);

  // Without a from-state there are no inputs: each state is one item.
  set = SimulateTransSet_create(fsm, enc, nullptr, keep(bdd_true(dd)), 2);
  EXPECT_EQ(SimulateTransSet_get_inputs_num_at_state(set, 1), 0);
  SimulateTransSet_get_state_input_at(set, 1, &state, &in);
  EXPECT_EQ(in, nullptr);
  bdd_free(dd, state);
  OStream_ptr stream = OStream_create(out);
  // The result of printing is the highest valid choice: 1 for two states, and -1 for the empty set
  // below, where nothing can be chosen.
  EXPECT_EQ(SimulateTransSet_print(set, false, stream), 1);
  SimulateTransSet_destroy(set);

  set = SimulateTransSet_create(fsm, enc, nullptr, keep(bdd_false(dd)), 0);
  EXPECT_EQ(SimulateTransSet_print(set, false, stream), -1);
  SimulateTransSet_destroy(set);
  OStream_destroy_safe(stream);
  EXPECT_NE(output().find("  0) -------------------------\n  x = "), std::string::npos) << output();
  EXPECT_NE(output().find("  1) -------------------------\n  x = "), std::string::npos);
  EXPECT_NE(output().find("\n*******  THERE ARE NO AVAILABLE STATES  *******\n"),
            std::string::npos);
}

}  // namespace
