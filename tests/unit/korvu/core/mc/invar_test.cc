// Invariant checking on models whose verdicts are known by construction.

#include <string>
#include <vector>

#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

// x counts from 0 to 5 and stays there; the input i is free.
const char* const kInvarCounter =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "IVAR i : boolean;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";

class InvarTest : public McTestEnv {
 protected:
  // An invariant over the model's machine.
  Prop_ptr invariant(const char* text, BddFsm_ptr fsm) {
    // The text is parsed as an expression that may contain next(), which the monitor test below
    // depends on.
    node_ptr e = Compile_compile_nextwff_from_string(env, st(), text);
    EXPECT_NE(e, nullptr) << text;
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    // The null context places the expression in the main module.
    Prop_ptr p =
        Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, nullptr, e), Prop_Invar);
    prop_fsm(p, fsm);
    // Properties in props are destroyed by the base TearDown, so a test must not destroy what
    // invariant() returns.
    props.push_back(p);
    return p;
  }
  void prop_fsm(Prop_ptr p, BddFsm_ptr fsm) {
    Prop_set_bdd_fsm(p, fsm);
    Prop_set_scalar_sexp_fsm(p, sexp);
  }

  // The values of x along the property's trace.
  std::vector<std::string> xs(Prop_ptr p) {
    std::vector<std::string> out;
    // Without a trace the result is an empty list, which fails a comparison with expected values
    // instead of looking up index -1.
    if (Prop_get_trace(p) <= 0) return out;
    Trace_ptr t = trace_of(p);
    node_ptr x = nullptr;
    // The loop keeps the last variable in the list. That is x here, because the counter declares
    // no other state variable.
    for (ListIter_ptr it = NodeList_get_first_iter(Trace_get_sf_vars(t)); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      x = NodeList_get_elem_at(Trace_get_sf_vars(t), it);
    }
    for (TraceIter s = Trace_first_iter(t); s != nullptr; s = TraceIter_get_next(s)) {
      out.push_back(print(Trace_step_get_value(t, s, x)));
    }
    return out;
  }
};

using InvarV = std::vector<std::string>;

TEST_F(InvarTest, AFalseInvariantGetsTheShortestCounterexample) {
  read(kInvarCounter);
  Prop_ptr p = invariant("x < 3", machine());
  Mc_CheckInvar(env, p);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  // The model has a single run for x, whatever the input i does, so the shortest violation of x <
  // 3 is the prefix that ends in the first 3.
  EXPECT_EQ(xs(p), (InvarV{"0", "1", "2", "3"}));
  std::string text = output();
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // report begins with the text.
  EXPECT_EQ(text.rfind("-- invariant x < 3  is false\n"
                       "-- as demonstrated by the following execution sequence\n"
                       "Trace Description: AG alpha Counterexample \n"
                       "Trace Type: Counterexample \n",
                       0),
            0u)
      << text;
  // State 1.4 is the fourth state of trace 1, where x has counted from 0 up to 3.
  EXPECT_NE(text.find("-> State: 1.4 <-\n    x = 3\n"), std::string::npos) << text;
}

TEST_F(InvarTest, ATrueInvariantAndThenABugFoundInTheCachedRings) {
  read(kInvarCounter);
  BddFsm_ptr fsm = machine();
  Prop_ptr t = invariant("x <= 5", fsm);
  // Proving x <= 5 means exploring every reachable value from 0 to 5, so the rings already contain
  // x = 2 when the second property is checked.
  Mc_CheckInvar(env, t);
  EXPECT_EQ(Prop_get_status(t), Prop_True);
  EXPECT_NE(output().find("-- invariant x <= 5  is true\n"), std::string::npos);
  // A copy of the machine shares its rings: the bug is found by the
  // binary search over them, as near to the start as it can be.
  Prop_ptr g = invariant("x != 2", Prop_get_bdd_fsm(t));
  Mc_CheckInvar(env, g);
  EXPECT_EQ(Prop_get_status(g), Prop_False);
  EXPECT_EQ(xs(g), (InvarV{"0", "1", "2"}));
}

TEST_F(InvarTest, EveryStrategyFindsARealCounterexample) {
  read(kInvarCounter);
  for (int strategy : {FORWARD, BACKWARD, FORWARD_BACKWARD}) {
    for (int heuristic : {0, 1}) {
      // The heuristic is set for all three strategies, which gives six checks in total.
      set_check_invar_fb_heuristic(opts, heuristic);
      Prop_ptr p = invariant("x != 4", machine());
      Mc_CheckInvar_With_Strategy(env, p, strategy, nullptr, true);
      EXPECT_EQ(Prop_get_status(p), Prop_False) << strategy;
      // Since x can follow only one run, the direction of the search must not show in the trace:
      // all strategies have to give the same five values.
      EXPECT_EQ(xs(p), (InvarV{"0", "1", "2", "3", "4"})) << strategy << "/" << heuristic;
    }
  }
}

TEST_F(InvarTest, ABugInTheInitialStateGivesOneState) {
  read(kInvarCounter);
  Prop_ptr p = invariant("x != 0", machine());
  Mc_CheckInvar(env, p);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  // The initial state itself breaks the invariant, so the trace has one state and no transition.
  EXPECT_EQ(xs(p), (InvarV{"0"}));
}

TEST_F(InvarTest, OptionsComeBackAfterSilentAndFailedChecks) {
  read(kInvarCounter);
  Prop_ptr p = invariant("x < 3", machine());
  // The option is switched on first, so that finding it on after the silent check shows that it
  // was kept or put back.
  set_counter_examples(opts);
  Mc_CheckInvarSilently(env, p, nullptr);
  EXPECT_TRUE(opt_counter_examples(opts));
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  // The verdict is recorded, yet no trace is attached and nothing is printed.
  EXPECT_EQ(Prop_get_trace(p), 0);
  EXPECT_EQ(output(), "");

  McCheckInvarOpts o;
  McCheckInvarOpts_init(&o, env);
  EXPECT_TRUE(McCheckInvarOpts_is_valid(&o));
  // Remembers the environment's own strategy. The check below runs with the one in o, and the
  // environment must hold the old value again even though that check fails.
  const int strategy = opt_check_invar_strategy(opts);
  // SAT at the first turn, and this fixture has no BE machine: the check fails.
  o.strategy = BDD_BMC;
  o.bddbmc_threshold = 0;
  Prop_ptr q = invariant("x < 3", machine());
  // A result of 1 reports the failure to the caller, who gets control back normally.
  EXPECT_EQ(Mc_check_invar(env, q, &o), 1);
  EXPECT_EQ(opt_check_invar_strategy(opts), strategy);
  // The negative length is only put through the validity test; no check is run with it.
  o.bmc_length = -1;
  EXPECT_FALSE(McCheckInvarOpts_is_valid(&o));
}

TEST_F(InvarTest, CounterexamplesReExecuteAndBrokenTracesDoNot) {
  read(kInvarCounter);
  BddFsm_ptr fsm = machine();
  // Both executors are registered under the name "bdd", which the execute calls below pass to
  // select them.
  TraceMgr_register_complete_trace_executor(tmgr, "bdd", "BDD complete trace execution",
                                            BDDCompleteTraceExecutor_create(fsm, enc));
  TraceMgr_register_partial_trace_executor(tmgr, "bdd", "BDD partial trace execution",
                                           BDDPartialTraceExecutor_create(fsm, enc));
  for (int strategy : {FORWARD, BACKWARD, FORWARD_BACKWARD}) {
    Prop_ptr p = invariant("x < 4", fsm);
    Mc_CheckInvar_With_Strategy(env, p, strategy, nullptr, true);
    output();
    const int id = Prop_get_trace(p);
    ASSERT_GT(id, 0);
    // The trace id counts from 1, and 0 is the success result. The run 0, 1, 2, 3, 4 violates x <
    // 4 after four transitions, hence the four steps in the message.
    EXPECT_EQ(TracePkg_execute_traces(env, tmgr, nullptr, "bdd", 0, id), 0);
    EXPECT_NE(output().find("Trace " + std::to_string(id) +
                            " execution completed successfully.\n4 steps performed.\n"),
              std::string::npos);
  }

  // A trace whose third state does not follow the second.
  Trace_ptr good = TraceMgr_get_trace_at_index(tmgr, 0);
  // Works on a copy, because the good trace is needed unchanged for the loopback and partial cases
  // further down.
  Trace_ptr bad = Trace_copy(good, nullptr, true);
  node_ptr x = nullptr;
  NodeList_ptr sf = Trace_get_sf_vars(bad);
  // The same node x is used as the key for the values in the good and the partial trace too.
  x = NodeList_get_elem_at(sf, NodeList_get_first_iter(sf));
  // Step iterators count from 1, so step 3 takes the value 3 from step 4 and the run becomes 0, 1,
  // 3, 3, 4. The move from 0 to 1 still executes, and the one from 1 to 3 is the second step,
  // which fails.
  Trace_step_put_value(bad, Trace_ith_iter(bad, 3), x,
                       Trace_step_get_value(bad, Trace_ith_iter(bad, 4), x));
  // Registering returns an index from 0, while the execute calls expect an id from 1.
  const int bad_id = TraceMgr_register_trace(tmgr, bad) + 1;
  // Drops earlier messages, so that the error searched for below must come from the executions
  // that follow.
  clear_errors();
  FILE* log = tmpfile();
  EXPECT_EQ(TracePkg_execute_traces(env, tmgr, log, "bdd", 1, bad_id), 1);
  std::string text = read_all(log);
  fclose(log);
  EXPECT_NE(text.find("-- executing step 1 ... done\n-- executing step 2 ... failed!\n"
                      "Trace execution failed!\n"),
            std::string::npos)
      << text;

  // A forced loop on a state unlike the last one fails the loopback check.
  Trace_ptr looped = Trace_copy(good, nullptr, true);
  Trace_freeze(looped);
  // The second state has x = 1 and the last one x = 4, so they cannot be the same state of a loop.
  // The message names step 2 for this reason.
  Trace_step_force_loopback(looped, Trace_ith_iter(looped, 2));
  const int looped_id = TraceMgr_register_trace(tmgr, looped) + 1;
  EXPECT_EQ(TracePkg_execute_traces(env, tmgr, nullptr, "bdd", 0, looped_id), 1);
  EXPECT_NE(errors().find("Inconsistent loopback information found at step 2.\n"),
            std::string::npos);

  // Only the first state given: the partial executor completes the run.
  Trace_ptr partial =
      Trace_create(st(), "p", TRACE_TYPE_SIMULATION, Trace_get_symbols(good), false);
  Trace_step_put_value(partial, Trace_first_iter(partial), x,
                       Trace_step_get_value(good, Trace_first_iter(good), x));
  // The two appended steps carry no value for x. Together with the first state they ask for a run
  // of three states, or two transitions.
  Trace_append_step(partial);
  Trace_append_step(partial);
  const int partial_id = TraceMgr_register_trace(tmgr, partial) + 1;
  output();
  EXPECT_EQ(TracePkg_execute_partial_traces(env, tmgr, nullptr, "bdd", 0, partial_id), 0);
  EXPECT_NE(output().find("-- Trace was successfully completed.\n"
                          "-- New complete trace is stored at " +
                          std::to_string(partial_id + 1) + " index.\n"),
            std::string::npos);
  // The completed trace has the id partial_id + 1, which is the index partial_id. Starting from 0,
  // the only possible completion is 0, 1, 2.
  Trace_ptr done = TraceMgr_get_trace_at_index(tmgr, partial_id);
  EXPECT_EQ(Trace_get_length(done), 2u);
  EXPECT_EQ(Trace_get_type(done), TRACE_TYPE_EXECUTION);
  EXPECT_STREQ(Trace_get_desc(done), "BDD Execution");
  EXPECT_EQ(print(Trace_step_get_value(done, Trace_last_iter(done), x)), "2");
}

TEST_F(InvarTest, NextStateInvariantsAreCheckedOverMonitors) {
  read(kInvarCounter);
  BddFsm_ptr fsm = machine();
  struct Case {
    const char* text;
    Prop_Status status;
  } cases[] = {{"next(x) != 6", Prop_True}, {"next(x) != 3", Prop_False}};
  for (const Case& c : cases) {
    Prop_ptr p = invariant(c.text, fsm);
    // Guards the test itself: if the property needed no rewriting, the steps below would prove
    // nothing about monitors.
    ASSERT_TRUE(Prop_needs_rewriting(st(), p)) << c.text;
    // The deadlock-free method, as invariant checks use it.
    Prop_Rewriter_ptr rw = Prop_Rewriter_create(env, p, 1, 0, FSM_TYPE_BDD, enc);
    // The rewriter is used in a fixed order: rewrite, check the new property, update the original,
    // then destroy.
    Prop_ptr q = Prop_Rewriter_rewrite(rw);
    EXPECT_NE(q, p);
    EXPECT_EQ(Prop_get_type(q), Prop_Invar);
    EXPECT_FALSE(Prop_needs_rewriting(st(), q)) << c.text;
    Mc_CheckInvar_With_Strategy(env, q, FORWARD, nullptr, true);
    // Carries the verdict of q back to p, so it has to come after the check and before the
    // rewriter is destroyed.
    Prop_Rewriter_update_original_property(rw);
    Prop_Rewriter_destroy(rw);
    // x never exceeds 5, so a next value of 6 cannot occur, while the step from 2 to 3 breaks the
    // second case.
    EXPECT_EQ(Prop_get_status(p), c.status) << c.text;
  }
  // The checker rewrites by itself, and the counterexample is real.
  Prop_ptr direct = invariant("next(x) != 4", fsm);
  Mc_CheckInvar(env, direct);
  EXPECT_EQ(Prop_get_status(direct), Prop_False);
  // The violation lies on the transition from 3 to 4, so the trace must include the state after it
  // as well.
  EXPECT_EQ(xs(direct), (InvarV{"0", "1", "2", "3", "4"}));

  // A CTL property is copied, never rewritten.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  Prop_ptr ctl = Prop_create_partial(
      env,
      NodeMgr_find_node(nodes, CONTEXT, nullptr,
                        Compile_compile_spec_from_string(env, st(), "AG x < 6", Prop_Ctl)),
      Prop_Ctl);
  props.push_back(ctl);
  Prop_set_bdd_fsm(ctl, fsm);
  // A real index is set so that the -1 expected of the copy shows that the copy does not inherit
  // its place in the database.
  Prop_set_index(ctl, 4);
  Prop_Rewriter_ptr rw = Prop_Rewriter_create(env, ctl, 0, 0, FSM_TYPE_BDD, enc);
  Prop_ptr copy = Prop_Rewriter_rewrite(rw);
  EXPECT_EQ(Prop_get_index(copy), -1);
  // Comparing the pointers shows that both properties share the same expression node.
  EXPECT_EQ(Prop_get_expr(copy), Prop_get_expr(ctl));
  Prop_Rewriter_update_original_property(rw);
  Prop_Rewriter_destroy(rw);
}

}  // namespace
