// SAT-based simulation in a session: picked states, extensions at once and
// step by step under constraints, deadlocks, the interactive choice and the
// feasibility of next-state constraints. Every simulation trace must
// re-execute on the model.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcSimulate.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

// x counts modulo 4; b follows the input i.
const char* const kBmcSimulateCounter =
    "MODULE main\nVAR x : 0..3; b : boolean;\nIVAR i : boolean;\n"
    "INIT x = 0\nTRANS next(x) = (x + 1) mod 4 & next(b) = i\n";
// Two steps, then no successor.
const char* const kDeadlock =
    "MODULE main\nVAR x : 0..3;\nINIT x = 0\nTRANS x < 2 & next(x) = x + 1\n";

// Shortens the calls the tests repeat. The string helpers turn traces into plain text, so a whole
// run of values is checked by one comparison.
class BmcSimulateTest : public BmcSetupTestEnv {
 protected:
  BeFsm_ptr fsm() { return fsm_env_be_fsm(env); }
  be_ptr truth() { return Be_Truth(BeEnc_get_be_manager(be_enc())); }
  // A constraint over current-state variables, or with next form also over
  // next-state ones.
  be_ptr constraint(const char* text, bool next = false) {
    // The flag picks the parser: the simple form rejects next(...), so a text such as "next(b) =
    // !b" needs next set to true. The parsed expression isn't wanted here, hence the null last
    // argument.
    return next ? Bmc_Utils_next_costraint_from_string(be_enc(), bdd_enc(), text, nullptr)
                : Bmc_Utils_simple_costraint_from_string(be_enc(), bdd_enc(), text, nullptr);
  }
  Trace_ptr current() { return bmc_simulate_get_curr_sim_trace(env); }
  std::string value(Trace_ptr trace, unsigned state, const char* var) {
    // Trace_ith_iter counts from one while the tests count states from zero, so state 0 is read at
    // iterator 1.
    return print(Trace_step_get_value(trace, Trace_ith_iter(trace, state + 1), name(var)));
  }
  std::string values(Trace_ptr trace, const char* var) {
    std::string text;
    // The length counts steps, not states, so the bound is inclusive: a trace of length 3 yields
    // four values, "0 1 2 3 ". A blank follows the last value too, and the expected strings rely
    // on it.
    for (unsigned s = 0; s <= Trace_get_length(trace); ++s) text += value(trace, s, var) + " ";
    return text;
  }
  // The user's answers on the input stream, which the environment closes.
  void answers(const char* text) {
    FILE* input = tmpfile();
    fputs(text, input);
    // Writing leaves the position at the end of the file; without the rewind the first prompt
    // would read end of file instead of the first answer.
    rewind(input);
    StreamMgr_set_input_stream(streams(), input);
  }
};

TEST_F(BmcSimulateTest, PickedStatesStartTheCurrentSimulationTrace) {
  build(kBmcSimulateCounter);
  // Before a pick, "no current trace" shows both as index -1 and as a null trace.
  EXPECT_EQ(bmc_simulate_get_curr_sim_trace_index(env), -1);
  EXPECT_EQ(current(), nullptr);

  // INIT fixes x to 0, so "x = 2" leaves no state to pick. The call returns 1 and no trace becomes
  // current.
  EXPECT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, constraint("x = 2"), nullptr,
                                        SIMULATION_MODE_DETERMINISTIC, true, false),
            1);
  EXPECT_EQ(errors(), "No trace: constraint and initial state are inconsistent\n");
  EXPECT_EQ(current(), nullptr);

  clear_errors();
  // With b required and x fixed at 0 a single state remains, so even the random mode has a
  // predictable result.
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, constraint("b"), nullptr,
                                        SIMULATION_MODE_RANDOM, true, true),
            0);
  const int index = bmc_simulate_get_curr_sim_trace_index(env);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(TraceMgr_get_current_trace_number(traces()), index);
  Trace_ptr trace = current();
  ASSERT_EQ(trace, TraceMgr_get_trace_at_index(traces(), index));
  EXPECT_STREQ(Trace_get_desc(trace), "BMC Simulation");
  EXPECT_EQ(Trace_get_type(trace), TRACE_TYPE_SIMULATION);
  // One state per variable: "0 " from x joined with "TRUE " from b.
  EXPECT_EQ(values(trace, "x") + values(trace, "b"), "0 TRUE ");
  EXPECT_NE(output().find("BMC Simulation"), std::string::npos);  // printed when verbose

  // A label starts from a copy of a registered trace up to its state.
  ASSERT_EQ(Bmc_Simulate(env, fsm(), bdd_enc(), truth(), true, 3, false, false,
                         SIMULATION_MODE_DETERMINISTIC),
            0);
  // The trace now holds x = 0 1 2 3. State 2 of the label counts from zero, so the copy keeps
  // three states, "0 1 2 ", and drops the last one.
  TraceLabel label = TraceLabel_create(nodes(), index, 2);
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, label, nullptr, nullptr, SIMULATION_MODE_DETERMINISTIC,
                                        true, false),
            0);
  Trace_ptr copy = current();
  EXPECT_NE(copy, trace);
  // The copy is registered as a trace of its own and becomes the current one, so the index moves
  // from 0 to 1.
  EXPECT_EQ(bmc_simulate_get_curr_sim_trace_index(env), 1);
  EXPECT_EQ(values(copy, "x"), "0 1 2 ");
  EXPECT_EQ(Trace_get_type(copy), TRACE_TYPE_SIMULATION);
  // Just the traces 0 and 1 exist at this point, so a label naming trace 5 is refused with 1.
  EXPECT_EQ(Bmc_Simulate_bmc_pick_state(env, TraceLabel_create(nodes(), 5, 0), nullptr, nullptr,
                                        SIMULATION_MODE_DETERMINISTIC, true, false),
            1);

  // The package's start and stop forget the current simulation trace.
  Bmc_Quit(env);
  EXPECT_EQ(current(), nullptr);
  EXPECT_EQ(bmc_simulate_get_curr_sim_trace_index(env), -1);
}

TEST_F(BmcSimulateTest, ExtensionsFollowTheModelAndTheConstraints) {
  build(kBmcSimulateCounter);
  // Nothing to extend before a pick.
  EXPECT_EQ(Bmc_Simulate(env, fsm(), bdd_enc(), truth(), true, 2, false, false,
                         SIMULATION_MODE_DETERMINISTIC),
            1);
  // Without a picked state the two functions answer differently, 1 from the simulation at once and
  // -1 from the stepwise one, but both report the same message. The error text accumulates, so it
  // is expected twice below.
  EXPECT_EQ(Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 2, truth(), true, false, false,
                                   SIMULATION_MODE_DETERMINISTIC, true),
            -1);
  const std::string missing = "No simulation trace: a state must be picked first.\n";
  EXPECT_EQ(errors(), missing + missing);
  clear_errors();
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, nullptr,
                                        SIMULATION_MODE_DETERMINISTIC, true, false),
            0);
  // Over current-state variables, shifted to each next state.
  ASSERT_EQ(Bmc_Simulate(env, fsm(), bdd_enc(), constraint("b"), true, 3, false, false,
                         SIMULATION_MODE_DETERMINISTIC),
            0);
  // The pointer stays in use after the second simulation below, because an extension adds its
  // steps to the current trace in place.
  Trace_ptr trace = current();
  EXPECT_EQ(values(trace, "x"), "0 1 2 3 ");
  // The first value of b is cut off: neither INIT nor the pick fixes it, and the constraint
  // applies to the three added states alone.
  EXPECT_EQ(values(trace, "b").substr(values(trace, "b").find(' ') + 1), "TRUE TRUE TRUE ");
  // Next-state constraints as written, step by step; the trace is printed.
  output();
  // The random mode has no freedom here either: x must count on from 3 to 0 1 2 3, and b must
  // alternate from its last value TRUE, giving FALSE TRUE FALSE TRUE. The result 4 is the number
  // of steps made.
  ASSERT_EQ(
      Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 4, constraint("next(b) = !b", true),
                             false, true, false, SIMULATION_MODE_RANDOM, true),
      4);
  EXPECT_EQ(values(trace, "x"), "0 1 2 3 0 1 2 3 ");
  const std::string b = values(trace, "b");
  EXPECT_EQ(b.substr(b.find(' ') + 1), "TRUE TRUE TRUE FALSE TRUE FALSE TRUE ");
  // Printed numbers start at one: trace index 0 appears as 1, and the four old states plus the
  // four new ones make the last state number 8.
  EXPECT_NE(output().find("-> State: 1.8 <-"), std::string::npos);
  EXPECT_TRUE(sat_executes(trace)) << executed;
  // The inputs that lead into a state are shown in it.
  EXPECT_EQ(print(Trace_step_get_value(trace, Trace_ith_iter(trace, 6), name("i"))),
            value(trace, 5, "b"));

  // A request for zero steps returns -1 and prints nothing, neither on the output nor as an error.
  EXPECT_EQ(Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 0, truth(), true, true, false,
                                   SIMULATION_MODE_DETERMINISTIC, true),
            -1);
  EXPECT_EQ(output() + errors(), "");
}

TEST_F(BmcSimulateTest, DeadlocksEndTheExtension) {
  build(kDeadlock);
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, nullptr,
                                        SIMULATION_MODE_DETERMINISTIC, true, false),
            0);
  // From x = 0 the model can make two steps, so no path of length 3 exists. Simulation at once
  // takes all the requested steps or none: the trace stays at length 0, while the call still
  // returns 0.
  ASSERT_EQ(Bmc_Simulate(env, fsm(), bdd_enc(), truth(), true, 3, true, false,
                         SIMULATION_MODE_DETERMINISTIC),
            0);
  EXPECT_EQ(output(), "The model deadlocks before requested length 3!\n");
  EXPECT_EQ(Trace_get_length(current()), 0U);

  // Step by step, the part before the deadlock is kept. Iterations 0 and 1 reach x = 1 and x = 2,
  // iteration 2 finds no successor; the result 3 counts that failed attempt as well, so it is one
  // more than the steps added.
  EXPECT_EQ(Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 5, truth(), true, true, false,
                                   SIMULATION_MODE_DETERMINISTIC, true),
            3);
  EXPECT_EQ(errors(), "The model reached a deadlock state: iteration 2.\n");
  EXPECT_EQ(output(), "");
  EXPECT_EQ(values(current(), "x"), "0 1 2 ");

  clear_errors();
  // The trace already ends in x = 2, so the first iteration fails. Because a real constraint is
  // given instead of plain truth, the message gains a second line that points to the constraints.
  EXPECT_EQ(Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 1, constraint("x = 0"), true,
                                   true, false, SIMULATION_MODE_DETERMINISTIC, true),
            1);
  EXPECT_EQ(errors(),
            "The model reached a deadlock state: iteration 0.\n"
            "This might be due to the constraints that are too strong.\n");
}

TEST_F(BmcSimulateTest, TheUserChoosesAmongDistinctStates) {
  // INIT admits x = 0, 1 and 2 with y true, which makes three states to choose from, numbered 0 to
  // 2.
  build("MODULE main\nVAR x : 0..3; y : boolean;\nINIT x < 3 & y\nTRANS next(x) = x\n");
  // The first two answers are refused, 7 as out of range and "x" as no number, and 2 is accepted.
  // That is why the prompt is expected three times in a row below.
  answers("7\nx\n2\n");
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, nullptr, SIMULATION_MODE_INTERACTIVE,
                                        false, false),
            0);
  std::string text = output();
  EXPECT_EQ(
      text.rfind("\n***************  AVAILABLE STATES  *************\n"
                 "\n================= State =================\n0) -------------------------\n",
                 0),
      0U)
      << text;
  // With display_all off y, the same everywhere, is shown once.
  EXPECT_EQ(text.find("   y = TRUE\n"), text.rfind("   y = TRUE\n")) << text;
  const std::string prompt = "Choose a state from the above (0-2): ";
  EXPECT_NE(text.find("\n" + prompt + prompt + prompt + "\nChosen state is: 2\n"),
            std::string::npos)
      << text;
  // The third listed state is the one taken.
  const size_t third = text.find("2) -------------------------\n");
  ASSERT_NE(third, std::string::npos);
  // The heading line is 29 characters long and "   x = 2" with its newline is 9, so this cuts out
  // the x line of entry 2. Comparing it with the trace avoids fixing the order in which the solver
  // finds the states.
  EXPECT_EQ(text.substr(third + 29, 9), "   x = " + value(current(), 0, "x") + "\n");

  // One state left: only Return is asked for. In simulation the inputs
  // that reach the state are shown.
  rebuild();
  build(
      "MODULE main\nVAR x : 0..3;\nIVAR i : boolean;\nINIT x = 0\n"
      "TRANS next(x) = (i ? 1 : 2)\n");
  // Both interactive calls below read this one stream: the empty line is the Return for the single
  // initial state, and 1 is the choice among the two successors.
  answers("\n1\n");
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, nullptr, SIMULATION_MODE_INTERACTIVE,
                                        true, false),
            0);
  EXPECT_NE(output().find("\nThere's only one available state. Press Return to Proceed."
                          "\nChosen state is: 0\n"),
            std::string::npos);
  // x = 0 has two successors, 1 through i = TRUE and 2 through i = FALSE, so this step asks for a
  // choice.
  ASSERT_EQ(Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 1, truth(), true, false, false,
                                   SIMULATION_MODE_INTERACTIVE, true),
            1);
  text = output();
  const size_t second = text.find("1) -------------------------\n");
  ASSERT_NE(second, std::string::npos) << text;
  const std::string chosen = value(current(), 1, "x");
  // Entry 1 is the last one listed, so the text from there to the end is compared whole. Which
  // successor it is depends on the solver, hence the expected input is derived from the chosen x.
  EXPECT_EQ(text.substr(second + 29),
            "   x = " + chosen + "\n\nThis state is reachable through:\n   i = " +
                (chosen == "1" ? "TRUE" : "FALSE") +
                "\n\n\nChoose a state from the above (0-1): \nChosen state is: 1\n")
      << text;
  EXPECT_EQ(value(current(), 0, "x"), "0");
  EXPECT_TRUE(sat_executes(current())) << executed;
}

TEST_F(BmcSimulateTest, FeasibleConstraintsFromTheLastState) {
  build(kBmcSimulateCounter);
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, nullptr,
                                        SIMULATION_MODE_DETERMINISTIC, true, false),
            0);
  // The strings are heap copies because the checked function takes them out of the list; one that
  // stays behind has to be released with FREE, as done after the failing case.
  auto texts = [](std::initializer_list<const char*> all) {
    Olist_ptr list = Olist_create();
    for (const char* t : all) Olist_append(list, util_strsav(t));
    return list;
  };
  Olist_ptr in = texts({"TRUE", "FALSE"});
  Olist_ptr constraints = Olist_create(), exprs = Olist_create();
  EXPECT_EQ(
      Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, in, constraints, exprs, false), 0);
  // The short form prints one digit per constraint in list order: 1 for TRUE, which is feasible,
  // and 0 for FALSE.
  EXPECT_EQ(output(), "10\n");
  // Infeasible constraints are converted and handed back too, so both entries are present.
  EXPECT_EQ(Olist_get_size(constraints), 2);
  Olist_destroy(in);
  Olist_destroy(constraints);
  Olist_destroy(exprs);

  in = texts({"next(x) = 1", "next(x) = 2 | x = 3"});
  constraints = Olist_create();
  exprs = Olist_create();
  // From the picked x = 0 the counter can go to 1 alone. The first constraint is met; the second
  // needs a next value of 2 or a present value of 3, and neither is possible.
  EXPECT_EQ(Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, in, constraints, exprs, true),
            0);
  // The long form prints a table with the expression written back from its parsed form, which is
  // where the parentheses come from.
  EXPECT_EQ(output(),
            "#num\ttruth\tconstraint\n0\t1\tnext(x) = 1\n1\t0\t(next(x) = 2 | x = 3)\n\n");
  Olist_destroy(in);
  Olist_destroy(constraints);
  Olist_destroy(exprs);

  in = texts({"next(x) = 1", "x +", "TRUE"});
  constraints = Olist_create();
  exprs = Olist_create();
  // The second text does not parse, so the call returns 1 without printing a result. The first two
  // strings have left the list by then and "TRUE" remains.
  EXPECT_EQ(Bmc_Simulate_bmc_simulate_check_feasible_constraints(env, in, constraints, exprs, true),
            1);
  EXPECT_NE(errors().find("In constraint: x +\nParsing error: expected a next expression.\n"),
            std::string::npos)
      << errors();
  EXPECT_EQ(Olist_get_size(in), 1);  // the rest is left to the caller
  EXPECT_EQ(output(), "");
  Olist_map(in, [](void* t) { FREE(t); });
  Olist_destroy(in);
  Olist_destroy(constraints);
  Olist_destroy(exprs);

  // From the initial states when no state is given.
  Olist_ptr first = Olist_create();
  Olist_append(first, constraint("next(x) = 1", true));
  Olist_append(first, constraint("x = 1", true));
  // The answers keep the order of the questions: a non-null element means feasible, null means
  // infeasible. "next(x) = 1" follows from the initial x = 0, while "x = 1" contradicts INIT.
  Olist_ptr answers =
      Bmc_simulate_check_feasible_constraints(env, fsm(), bdd_enc(), first, nullptr);
  ASSERT_EQ(Olist_get_size(answers), 2);
  EXPECT_NE(Oiter_element(Olist_first(answers)), nullptr);
  EXPECT_EQ(Oiter_element(Oiter_next(Olist_first(answers))), nullptr);
  Olist_destroy(answers);
  Olist_destroy(first);
}

}  // namespace

namespace {

TEST_F(BmcSimulateTest, ModesOutsideTheKnownOnesAreInternalErrors) {
  build(kBmcSimulateCounter);
  // A state is picked first, since the simulations would otherwise stop at the missing trace and
  // never get to the check of the mode.
  ASSERT_EQ(Bmc_Simulate_bmc_pick_state(env, nullptr, nullptr, nullptr,
                                        SIMULATION_MODE_DETERMINISTIC, true, false),
            0);
  const auto bad = static_cast<Simulation_Mode>(3);  // within the range of the enumeration
  const struct {
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[&] { Bmc_pick_state_from_constr(env, fsm(), bdd_enc(), nullptr, bad, true); },
       "Bmc_pick_state_from_constr: Invalid mode given"},
      {[&] {
         // Interactive is a known mode, yet the simulation at once does not offer it and reports
         // it with a message of its own; the stepwise simulation accepts it.
         Bmc_Simulate(env, fsm(), bdd_enc(), truth(), true, 1, false, false,
                      SIMULATION_MODE_INTERACTIVE);
       },
       "Bmc_Simulate: Interactive mode not supported yet"},
      {[&] { Bmc_Simulate(env, fsm(), bdd_enc(), truth(), true, 1, false, false, bad); },
       "Bmc_Simulate: Invalid mode given"},
      {[&] {
         Bmc_StepWiseSimulation(env, fsm(), bdd_enc(), traces(), 1, truth(), true, false, false,
                                bad, true);
       },
       "Bmc_StepWiseSimulation: Invalid mode given"},
  };
  for (const auto& c : cases) {
    clear_errors();
    // An internal error leaves the call early, and ErrorMgr_protect reports that by returning
    // false.
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), c.run)) << c.message;
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
  }
  // None of the failed calls added a step to the picked state.
  EXPECT_EQ(Trace_get_length(current()), 0U);
}

}  // namespace
