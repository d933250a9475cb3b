/*
 * Checks reachability, images, fairness, deadlock reports, copies and products of BDD machines
 * against results worked out by hand. Each test reads a small model, sets options where it needs
 * to, builds one or more machines and compares the returned sets with expressions over the same
 * variables. Equal sets are the same diagram, so comparing pointers is enough. A machine keeps
 * computed sets in a cache, so tests that vary an option build a new machine for each setting.
 * Randomly generated models complement the hand-made ones for the fair sets.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "korvu/core/fsm/bdd/BddFsm_private.h"
#include "korvu/core/opt/opt.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

// x counts from 0 to 5 and stays there.
const char* const kBddFsmCounter =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";

class BddFsmTest : public BddFsmTestEnv {};

TEST_F(BddFsmTest, RingsDistancesAndDiameter) {
  read(kBddFsmCounter);
  BddFsm_ptr fsm = machine();
  bdd_ptr reachable = keep(BddFsm_get_reachable_states(fsm));
  EXPECT_EQ(states(reachable), 6);
  EXPECT_EQ(reachable, expr("x <= 5"));
  EXPECT_TRUE(BddFsm_reachable_states_computed(fsm));
  // Six rings, one for each of the distances 0 to 5.
  EXPECT_EQ(BddFsm_get_diameter(fsm), 6);
  EXPECT_EQ(keep(BddFsm_get_reachable_states_at_distance(fsm, 0)), expr("x = 0"));
  EXPECT_EQ(keep(BddFsm_get_reachable_states_at_distance(fsm, 3)), expr("x = 3"));
  // Distances outside 0 .. diameter - 1 are not errors; they give the empty set.
  EXPECT_EQ(keep(BddFsm_get_reachable_states_at_distance(fsm, -1)), keep(bdd_false(dd)));
  EXPECT_EQ(keep(BddFsm_get_reachable_states_at_distance(fsm, 6)), keep(bdd_false(dd)));
  EXPECT_EQ(BddFsm_get_distance_of_states(fsm, expr("x = 4")), 4);
  // Half at distance 2, half at 3.
  EXPECT_EQ(BddFsm_get_distance_of_states(fsm, expr("x = 2 | x = 3")), -1);
  EXPECT_EQ(BddFsm_get_minimum_distance_of_states(fsm, expr("x = 2 | x = 3")), 2);
  // x = 7 is never reached, which also gives -1.
  EXPECT_EQ(BddFsm_get_minimum_distance_of_states(fsm, expr("x = 7")), -1);
  bdd_ptr* rings = nullptr;
  int count = 0;
  EXPECT_TRUE(BddFsm_get_cached_reachable_states(fsm, &rings, &count));
  ASSERT_EQ(count, 6);
  // The cached rings are cumulative: ring 2 holds all states within two steps, while the sets at a
  // distance, queried above, hold only the new ones.
  EXPECT_EQ(rings[2], expr("x <= 2"));
  // Totality covers the unreachable values as well: 6 and 7 fall under the TRUE branch and loop.
  EXPECT_TRUE(BddFsm_is_total(fsm));
  EXPECT_TRUE(BddFsm_is_deadlock_free(fsm));
}

// The same counter written with assignments, beside a free variable.
TEST_F(BddFsmTest, Assignments) {
  read(
      "MODULE main\n"
      "VAR x : 0..7; y : boolean;\n"
      "ASSIGN init(x) := 0;\n"
      "  next(x) := case x < 5 : x + 1; TRUE : x; esac;\n"
      "  next(y) := {TRUE, FALSE};\n");
  // The way the transition relation is partitioned must not change the results.
  for (TransType type : {TRANS_TYPE_MONOLITHIC, TRANS_TYPE_THRESHOLD, TRANS_TYPE_IWLS95}) {
    BddFsm_ptr fsm = machine(type);
    EXPECT_EQ(keep(BddFsm_get_reachable_states(fsm)), expr("x <= 5"));
    // y is free from the start, so it adds no ring, and the reachable set puts no condition on it.
    EXPECT_EQ(BddFsm_get_diameter(fsm), 6);
    EXPECT_TRUE(BddFsm_is_total(fsm));
  }
}

TEST_F(BddFsmTest, BoundedExpansionResumes) {
  read(kBddFsmCounter);
  BddFsm_ptr fsm = machine();
  int diameter = 0;
  // Two steps add two rings to the initial one, so the count is 3. False means the expansion
  // stopped before it found all states; -1 sets no bound.
  EXPECT_FALSE(BddFsm_compute_reachable(fsm, 2, -1, &diameter));
  EXPECT_EQ(diameter, 3);
  bdd_ptr* rings = nullptr;
  int count = 0;
  EXPECT_FALSE(BddFsm_get_cached_reachable_states(fsm, &rings, &count));
  bdd_ptr second = rings[1];
  EXPECT_EQ(second, expr("x <= 1"));
  EXPECT_TRUE(BddFsm_compute_reachable(fsm, -1, -1, &diameter));
  EXPECT_EQ(diameter, 6);
  // The out parameters are fetched again after the second expansion; the rings found earlier must
  // still be in place at the same index.
  BddFsm_get_cached_reachable_states(fsm, &rings, &count);
  EXPECT_EQ(rings[1], second);
  // Once the set is complete, even a bound of one step reports success.
  EXPECT_TRUE(BddFsm_expand_cached_reachable_states(fsm, 1, -1));
}

// Four bits that are set one at a time and never cleared: ring k holds the
// states with at most k bits set and its frontier those with exactly k. From
// ring 3 on the frontier has the larger diagram, so the forward step expands
// the whole ring, and the backward fixpoint towards all bits set does the
// same with its own sets; the results must be those of the frontiers alone.
TEST_F(BddFsmTest, StepsFromTheSmallerOfFrontierAndReachedSet) {
  // The first TRANS never clears a bit. Each disjunct of the second freezes three bits and frees
  // the fourth, so a step sets at most one bit, and reaching all four takes four steps.
  read(
      "MODULE main\n"
      "VAR b0 : boolean; b1 : boolean; b2 : boolean; b3 : boolean;\n"
      "INIT !b0 & !b1 & !b2 & !b3\n"
      "TRANS (b0 -> next(b0)) & (b1 -> next(b1)) & (b2 -> next(b2)) & (b3 -> next(b3))\n"
      "TRANS (next(b0) = b0 & next(b1) = b1 & next(b2) = b2) |\n"
      "      (next(b0) = b0 & next(b1) = b1 & next(b3) = b3) |\n"
      "      (next(b0) = b0 & next(b2) = b2 & next(b3) = b3) |\n"
      "      (next(b1) = b1 & next(b2) = b2 & next(b3) = b3)\n"
      "JUSTICE b0 & b1 & b2 & b3\n");
  BddFsm_ptr fsm = machine();
  bdd_ptr all = expr("b0 & b1 & b2 & b3");
  bdd_ptr three = expr("(b0 & b1 & b2) | (b0 & b1 & b3) | (b0 & b2 & b3) | (b1 & b2 & b3)");
  EXPECT_EQ(keep(BddFsm_get_reachable_states(fsm)), keep(bdd_true(dd)));
  EXPECT_EQ(BddFsm_get_diameter(fsm), 5);
  bdd_ptr* rings = nullptr;
  int count = 0;
  EXPECT_TRUE(BddFsm_get_cached_reachable_states(fsm, &rings, &count));
  ASSERT_EQ(count, 5);
  // At most one bit set means that no two are set together, which the six pairs spell out.
  EXPECT_EQ(rings[1],
            expr("!((b0 & b1) | (b0 & b2) | (b0 & b3) | (b1 & b2) | (b1 & b3) | (b2 & b3))"));
  EXPECT_EQ(rings[3], keep(bdd_not(dd, all)));
  EXPECT_EQ(BddFsm_get_distance_of_states(fsm, expr("b0 & b1 & !b2 & b3")), 3);
  EXPECT_EQ(BddFsm_get_distance_of_states(fsm, all), 4);
  // Confirms the premise of the test: the frontier with exactly three bits set really has a larger
  // diagram than the whole ring 3. If this fails, the whole-ring case is no longer exercised.
  EXPECT_GT(bdd_size(dd, keep(bdd_and(dd, three, rings[3]))), bdd_size(dd, rings[3]));
  // Any state can go on setting bits until all are set and then loop there, meeting the justice
  // constraint for ever.
  EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), keep(bdd_true(dd)));
  // Nothing leads out of the state with all bits set, so it alone can be reached from a fair
  // cycle.
  EXPECT_EQ(keep(BddFsm_get_revfair_states(fsm)), all);
}

TEST_F(BddFsmTest, InitialStatesWithoutNewSuccessors) {
  read("MODULE main\nVAR x : boolean;\nINIT x\nTRANS next(x) = x\n");
  BddFsm_ptr fsm = machine();
  // The first image adds no state, and no second ring is recorded for it.
  EXPECT_EQ(BddFsm_get_diameter(fsm), 1);
  EXPECT_EQ(keep(BddFsm_get_reachable_states_at_distance(fsm, 0)), expr("x"));
}

TEST_F(BddFsmTest, EmptyInitialStatesWarnAndReachNothing) {
  read("MODULE main\nVAR x : boolean;\nINIT FALSE\n");
  BddFsm_ptr fsm = machine();
  // The warning appears when the machine is built, before any set is asked for.
  EXPECT_NE(errors().find("The initial states set of the finite state machine is empty.\n"),
            std::string::npos)
      << errors();
  // No rings at all, yet the empty reachable set counts as computed, and any distance is -1.
  EXPECT_EQ(BddFsm_get_diameter(fsm), 0);
  EXPECT_TRUE(BddFsm_reachable_states_computed(fsm));
  EXPECT_EQ(keep(BddFsm_get_reachable_states(fsm)), keep(bdd_false(dd)));
  EXPECT_EQ(BddFsm_get_distance_of_states(fsm, expr("x")), -1);
  EXPECT_EQ(BddFsm_get_minimum_distance_of_states(fsm, expr("x")), -1);
}

TEST_F(BddFsmTest, EmptyInvariantWarns) {
  read("MODULE main\nVAR x : boolean;\nINVAR x & !x\n");
  // Building the machine is enough to raise the warning, so the result is not needed.
  machine();
  EXPECT_NE(errors().find("The states set of the finite state machine is empty.\n"),
            std::string::npos)
      << errors();
}

TEST_F(BddFsmTest, ImagesAndPreimages) {
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "IVAR go : boolean;\n"
      "INIT x = 0\n"
      "TRANS next(x) = (go ? (x + 1) mod 4 : x)\n");
  BddFsm_ptr fsm = machine();
  // go may be false or true, so x stays at 1 or moves to 2; constraining the input to go below
  // leaves just 2.
  EXPECT_EQ(keep(BddFsm_get_forward_image(fsm, expr("x = 1"))), expr("x = 1 | x = 2"));
  EXPECT_EQ(keep(BddFsm_get_constrained_forward_image(fsm, expr("x = 1"), expr("go"))),
            expr("x = 2"));
  // Starts from state-input pairs instead of states: 3 with go wraps round to (3 + 1) mod 4 = 0.
  EXPECT_EQ(keep(BddFsm_get_forward_image_states_inputs(fsm, expr("x = 3 & go"))), expr("x = 0"));
  EXPECT_EQ(keep(BddFsm_get_backward_image(fsm, expr("x = 2"))), expr("x = 1 | x = 2"));
  // Keeps the inputs: the result holds the pairs that can lead into x = 2, whereas the plain
  // backward image above keeps only their states.
  EXPECT_EQ(keep(BddFsm_get_weak_backward_image(fsm, expr("x = 2"))),
            expr("(x = 1 & go) | (x = 2 & !go)"));
  // Pairs whose successors all lie in the set. From 1 both inputs qualify, since they lead to 1
  // and 2; from 0 only go does, and from 2 only staying.
  EXPECT_EQ(keep(BddFsm_get_strong_backward_image(fsm, expr("x = 1 | x = 2"))),
            expr("(x = 0 & go) | x = 1 | (x = 2 & !go)"));
  EXPECT_EQ(keep(BddFsm_states_to_states_get_inputs(fsm, expr("x = 0"), expr("x = 1"))),
            expr("go"));
  EXPECT_EQ(keep(BddFsm_states_inputs_to_states(fsm, expr("x = 1 & go"))), expr("x = 1"));
  EXPECT_EQ(keep(BddFsm_states_inputs_to_inputs(fsm, expr("x = 1 & go"))), expr("go"));
  // Two state-input pairs lead into x = 2.
  EXPECT_EQ(keep(BddFsm_get_k_backward_image(fsm, expr("x = 2"), 1)),
            expr("(x = 1 & go) | (x = 2 & !go)"));
  bdd_ptr mono = keep(BddFsm_get_monolithic_trans_bdd(fsm));
  EXPECT_EQ(mono, keep(BddTrans_get_monolithic_bdd(BddFsm_get_trans(fsm))));
  // The monolithic relation is computed on request and then kept in the cache as the same diagram.
  EXPECT_EQ(fsm->cache->monolithic_trans, mono);
}

TEST_F(BddFsmTest, UnreachableDeadEnd) {
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "INIT x = 0\n"
      "TRANS (x = 0 -> next(x) = 1) & (x = 1 -> next(x) = 0) & (x = 2 -> FALSE)\n");
  BddFsm_ptr fsm = machine();
  // x = 2 has no successor, so the relation is not total, but the run alternates between 0 and 1
  // and never gets there.
  EXPECT_FALSE(BddFsm_is_total(fsm));
  EXPECT_TRUE(BddFsm_is_deadlock_free(fsm));
  EXPECT_EQ(keep(BddFsm_get_not_successor_states(fsm)), expr("x = 2"));
  BddFsm_check_machine(fsm);
  EXPECT_EQ(output(),
            "\n##########################################################\n"
            "The transition relation is not total. A state without\n"
            "successors is:\n"
            "x = 2\n"
            "However, all the states without successors are\n"
            "non-reachable, so the machine is deadlock-free.\n"
            "##########################################################\n");
}

TEST_F(BddFsmTest, ReachableDeadlock) {
  // x = 2 and x = 3 are unconstrained and have successors, so x = 1 is the only dead end, one step
  // from the start.
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "INIT x = 0\n"
      "TRANS (x = 0 -> next(x) = 1) & (x = 1 -> FALSE)\n");
  BddFsm_ptr fsm = machine();
  EXPECT_FALSE(BddFsm_is_deadlock_free(fsm));
  BddFsm_check_machine(fsm);
  EXPECT_EQ(output(),
            "\n##########################################################\n"
            "The transition relation is not total. A state without\n"
            "successors is:\n"
            "x = 1\n"
            "The transition relation is not deadlock-free.\n"
            "A deadlock state is:\n"
            "x = 1\n"
            "##########################################################\n");
}

TEST_F(BddFsmTest, DeadEndsWithoutReachableStates) {
  read("MODULE main\nVAR x : boolean;\nTRANS x -> FALSE\n");
  // With reachable states switched off, the check cannot tell whether a dead end is ever reached,
  // so the report has to leave the question open.
  unset_use_reachable_states(opts);
  BddFsm_ptr fsm = machine();
  BddFsm_check_machine(fsm);
  EXPECT_EQ(output(),
            "\n##########################################################\n"
            "The transition relation is not total. A state without\n"
            "successors is:\n"
            "x = TRUE\n"
            "NOTE: No-successor states could be non-reachable, so\n"
            "      the machine could still be deadlock-free.\n"
            "      Reachable states have to be computed to check this.\n"
            "##########################################################\n");
}

TEST_F(BddFsmTest, TotalMachine) {
  read(kBddFsmCounter);
  BddFsm_check_machine(machine());
  EXPECT_EQ(output(),
            "\n##########################################################\n"
            "The transition relation is total: No deadlock state exists\n"
            "##########################################################\n");
  // The self-loop at x = 5 makes the fair set nonempty, so no warning is expected either.
  EXPECT_EQ(errors(), "");
}

TEST_F(BddFsmTest, FairStatesUnderJustice) {
  read(
      "MODULE main\n"
      "VAR x : boolean; y : boolean;\n"
      "INIT !x\n"
      "TRANS next(x) = !x\n"
      "JUSTICE x\n"
      "JUSTICE !x\n");
  BddFsm_ptr fsm = machine();
  bdd_ptr fair = keep(BddFsm_get_fair_states(fsm));
  // x flips at each step, so each path visits x and !x for ever, whatever y does.
  EXPECT_EQ(fair, keep(bdd_true(dd)));
  EXPECT_TRUE(BddFsm_is_fair_states(fsm, expr("x & y")));
  EXPECT_EQ(fsm->cache->fair_states, fair);
  // The same cycles also lie behind each state, so the backward and forward notions of fairness
  // agree here.
  EXPECT_EQ(keep(BddFsm_get_revfair_states(fsm)), fair);
}

TEST_F(BddFsmTest, JusticeNoCycleVisits) {
  read(
      "MODULE main\n"
      "VAR x : boolean;\n"
      "INIT !x\n"
      "TRANS next(x)\n"
      "JUSTICE !x\n");
  BddFsm_ptr fsm = machine();
  // After one step x holds for ever, so !x is seen at most once and no cycle satisfies the
  // constraint.
  EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), keep(bdd_false(dd)));
  BddFsm_check_machine(fsm);
  EXPECT_NE(errors().find("Fair states set of the finite state machine is empty.\n"),
            std::string::npos)
      << errors();
  // The initial set itself is not empty, so this warning must stay away.
  EXPECT_EQ(errors().find("The initial states set"), std::string::npos);
}

// Fair states exist, but none where the machine starts.
TEST_F(BddFsmTest, InitialStatesOutsideTheFairStates) {
  read(
      "MODULE main\n"
      "VAR x : boolean;\n"
      "INIT !x\n"
      "TRANS next(x) = x\n"
      "JUSTICE x\n");
  // Needed for this case: x never changes and starts false, so within the reachable states no
  // state is fair, and the check would meet an empty fair set instead of a nonempty one apart from
  // the initial states.
  unset_use_reachable_states(opts);
  BddFsm_ptr fsm = machine();
  EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), expr("x"));
  BddFsm_check_machine(fsm);
  EXPECT_NE(errors().find("The intersection of initial set of states and the set of fair states"),
            std::string::npos)
      << errors();
  EXPECT_EQ(errors().find("Fair states set"), std::string::npos);
}

// Without justice every reachable state with a legal self-loop is fair,
// paired with every input the constraints allow.
TEST_F(BddFsmTest, NoJusticeSelfLoops) {
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "IVAR i : boolean;\n"
      "INIT x < 2\n"
      "TRANS next(x) = x\n");
  BddFsm_ptr fsm = machine();
  EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), expr("x < 2"));
  // Both inputs are allowed, so the set of pairs has no condition on i and equals the set of
  // states.
  EXPECT_EQ(keep(BddFsm_get_fair_states_inputs(fsm)), expr("x < 2"));
}

// A fair cycle among unreachable states (2 and 3), one of which may also
// enter the reachable cycle (0 and 1): with "use_reachable_states" the fair
// and the reverse-fair sets keep to the reachable cycle, without it they
// hold both.
TEST_F(BddFsmTest, FairSetsKeepToTheReachableStates) {
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "INIT x = 0\n"
      "TRANS (x = 0 -> next(x) = 1) & (x = 1 -> next(x) = 0) & (x = 2 -> next(x) = 3)\n"
      "  & (x = 3 -> next(x) = 0 | next(x) = 2)\n"
      "JUSTICE x = 1 | x = 3\n");
  const struct {
    bool reachable_only;
    const char* fair;
  } cases[] = {{true, "x < 2"}, {false, "TRUE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reachable_only);
    if (c.reachable_only) {
      set_use_reachable_states(opts);
    } else {
      unset_use_reachable_states(opts);
    }
    // A new machine for each setting, built after the option is set, so that no fair set cached
    // under the other setting is reused.
    BddFsm_ptr fsm = machine();
    EXPECT_EQ(keep(BddFsm_get_fair_states(fsm)), expr(c.fair));
    EXPECT_EQ(keep(BddFsm_get_fair_states_inputs(fsm)), expr(c.fair));
    EXPECT_EQ(keep(BddFsm_get_revfair_states(fsm)), expr(c.fair));
  }
}

// A random machine over x : 0..3, y and an input i: each state and input
// moves to one or two values of x (or none), a value of x may be ruled out
// by an invariant, and one or two justice constraints hold.
std::string random_fair_machine(std::mt19937* rng) {
  // Returns a number in 0 .. n - 1 from the raw generator output, without a library distribution,
  // whose results may differ between implementations.
  auto pick = [&](int n) { return static_cast<int>((*rng)() % static_cast<unsigned>(n)); };
  std::string m = "MODULE main\nVAR x : 0..3; y : boolean;\nIVAR i : boolean;\nINIT x = 0 & !y\n";
  // Half of the models rule out one value of x. It is 1, 2 or 3, never 0, so the initial state
  // stays legal.
  if (pick(2) == 0) m += "INVAR x != " + std::to_string(1 + pick(3)) + "\n";
  m += "TRANS TRUE";
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 2; ++y) {
      for (int i = 0; i < 2; ++i) {
        m += "\n  & ((x = " + std::to_string(x) + " & y = " + (y ? "TRUE" : "FALSE") +
             " & i = " + (i ? "TRUE" : "FALSE") + ") -> ";
        // About one state-input pair in ten becomes a dead end.
        if (pick(10) == 0) {
          m += "FALSE)";
          continue;
        }
        // The two values may coincide, which leaves a single successor, or be ruled out by the
        // invariant, which can create further dead ends.
        m += "(next(x) = " + std::to_string(pick(4)) + " | next(x) = " + std::to_string(pick(4)) +
             ") & next(y) = " + (pick(2) ? "TRUE" : "FALSE") + ")";
      }
    }
  }
  m += "\n";
  for (int k = 1 + pick(2); k > 0; --k) {
    m += "JUSTICE x = " + std::to_string(pick(4)) + (pick(2) ? " & y" : " & !y") + "\n";
  }
  return m;
}

// The fair pairs kept to the reachable states are the fair pairs over all
// states that are reachable, however the fixpoint represents its iterates
// (the successors of reachable states are reachable).
TEST_F(BddFsmTest, FairStatesWithinReachableAgreeWithFairStatesOverAll) {
  // The fixed seed keeps the models the same from run to run, which the counts at the end depend
  // on.
  std::mt19937 rng(20270105);
  int fair_somewhere = 0, fair_beyond = 0;
  for (int n = 0; n < 60; ++n) {
    const std::string model = random_fair_machine(&rng);
    SCOPED_TRACE(model);
    // The framework has already set up the fixture for the first model; each later model needs a
    // fresh environment, so it is torn down and set up by hand.
    if (n > 0) {
      TearDown();
      SetUp();
    }
    read(model);
    unset_use_reachable_states(opts);
    BddFsm_ptr all = machine();
    bdd_ptr all_si = keep(BddFsm_get_fair_states_inputs(all));
    bdd_ptr all_states = keep(BddFsm_get_fair_states(all));
    // The option changes between building the two machines. Both come from the same model in the
    // same environment, so their sets can be compared and intersected directly.
    set_use_reachable_states(opts);
    BddFsm_ptr within = machine();
    bdd_ptr reachable = keep(BddFsm_get_reachable_states(within));
    EXPECT_EQ(keep(BddFsm_get_fair_states_inputs(within)), keep(bdd_and(dd, all_si, reachable)));
    bdd_ptr fair = keep(BddFsm_get_fair_states(within));
    EXPECT_EQ(fair, keep(bdd_and(dd, all_states, reachable)));
    fair_somewhere += !bdd_is_false(dd, fair);
    // Counts models with a fair state outside the reachable set; in the others the restriction
    // changes nothing.
    fair_beyond += fair != all_states;
  }
  // Empty and nonempty fair sets both occur, and many machines have fair
  // states that cannot be reached.
  EXPECT_GT(fair_somewhere, 10);
  // These bounds guard against a test that passes trivially: if nearly all 60 models had empty
  // fair sets, or nearly all had nonempty ones, one side of the comparison would hardly be tried.
  EXPECT_LT(fair_somewhere, 55);
  EXPECT_GT(fair_beyond, 5);
}

TEST_F(BddFsmTest, CopiesShareTheCacheUntilChanged) {
  read(kBddFsmCounter);
  BddFsm_ptr fsm = machine();
  // Fills a cache entry before the copy is made, so that the test can follow what becomes of it.
  bdd_ptr deadlocks = keep(BddFsm_get_deadlock_states(fsm));
  BddFsm_ptr copy = BddFsm_copy(fsm);
  machines.push_back(copy);
  EXPECT_EQ(copy->cache, fsm->cache);
  // Changing the copy gives it a cache of its own. Its deadlock states are dropped there because
  // they depend on the initial states, while the original keeps its entry.
  BddFsm_set_init(copy, expr("x = 1"));
  EXPECT_NE(copy->cache, fsm->cache);
  EXPECT_EQ(fsm->cache->deadlock_states, deadlocks);
  EXPECT_EQ(copy->cache->deadlock_states, nullptr);
  EXPECT_EQ(copy->cache->diameter, fsm->cache->diameter);  // the rings survive
  EXPECT_EQ(keep(BddFsm_get_init(copy)), expr("x = 1"));
}

TEST_F(BddFsmTest, SynchronousProduct) {
  read(
      "MODULE main\n"
      "VAR x : boolean; y : boolean;\n"
      "TRANS next(x) = !x & next(y) = y\n"
      "JUSTICE x\n");
  BddFsm_ptr a = machine();
  BddFsm_ptr b = machine();
  BddFsm_set_init(b, expr("!y"));
  // Changes the first machine in place: its initial states become the intersection of both sets,
  // here TRUE & !y.
  BddFsm_apply_synchronous_product(a, b);
  EXPECT_EQ(keep(BddFsm_get_init(a)), expr("!y"));
  int justice = 0;
  for (FairnessListIterator_ptr it = FairnessList_begin(BddFsm_get_justice(a));
       !FairnessListIterator_is_end(it); it = FairnessListIterator_next(it)) {
    ++justice;
  }
  // Each machine brings its own JUSTICE x, and the joined list keeps both although they are equal.
  EXPECT_EQ(justice, 2);
  // y never changes, so the initial condition !y also describes all reachable states.
  EXPECT_EQ(keep(BddFsm_get_reachable_states(a)), expr("!y"));
}

TEST_F(BddFsmTest, JusticeAlgorithmNamesAndOptions) {
  read(kBddFsmCounter);
  EXPECT_EQ(Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string("EL_fwd"), 1);
  EXPECT_EQ(Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string("el_bwd"), -1);
  EXPECT_STREQ(Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(0), "EL_bwd");
  // An unknown number yields a printable word, not a null pointer.
  EXPECT_STREQ(Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(2), "Unknown");
  FILE* f = tmpfile();
  Bdd_print_available_BddOregJusticeEmptinessBddAlgorithms(f);
  EXPECT_EQ(read_all(f), "The available algorithms are: EL_bwd EL_fwd \n");
  fclose(f);

  // Sets the three options against what the forward algorithm needs, so that the check has
  // something to reject.
  unset_forward_search(opts);
  set_counter_examples(opts);
  unset_use_reachable_states(opts);
  EXPECT_FALSE(Bdd_elfwd_check_options(env, BDD_ELFWD_OPT_ALL, true));
  EXPECT_NE(errors().find("Forward Emerson-Lei must be used with counterexamples disabled (feature "
                          "not implemented yet).\n"),
            std::string::npos);
  // Selects two of the options; the others must keep their values.
  const unsigned which = BDD_ELFWD_OPT_FORWARD_SEARCH | BDD_ELFWD_OPT_COUNTER_EXAMPLES;
  void* saved = Bdd_elfwd_check_set_and_save_options(env, which);
  EXPECT_TRUE(opt_forward_search(opts));
  EXPECT_FALSE(opt_counter_examples(opts));
  EXPECT_FALSE(opt_ltl_tableau_forward_search(opts));  // not selected: untouched
  // Restoring takes the same selection that was used for saving, and brings back the values set
  // above: forward search off, counterexamples on.
  Bdd_elfwd_restore_options(env, which, saved);
  EXPECT_FALSE(opt_forward_search(opts));
  EXPECT_TRUE(opt_counter_examples(opts));
}

}  // namespace
