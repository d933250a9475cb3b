/*
 * Checks the labels, locations and automata of the synthesis package, and the release of the
 * stores it keeps in the environment. The automaton tests build small graphs by hand and compare
 * node pointers. The store tests put allocated structures under the SYNTH_ENV keys, call
 * Synth_quit or FENK_reset, and check that the keys are gone while borrowed values survive.
 * Releasing too little or too much also shows in the diagram reference counts and under the
 * sanitizer.
 */
#include "fenk/core/synth/synth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fenk/core/mosgrin/mosgrin.h"
#include "fenk/core/synth/SynthAutomaton.h"
#include "fenk/core/synth/SynthAutomatonLabel.h"
#include "fenk/core/synth/SynthAutomatonLoc.h"
#include "fenk/core/tulk/tulk.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AbstractAutomaton.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class SynthTest : public SaEnvTest {
 protected:
  // Builds the node for a top-level name, a DOT with no left side over an ATOM, without any model
  // or declaration. String and nodes are looked up in the environment's managers, so asking twice
  // for one name gives the same pointer, which the comparisons below depend on.
  node_ptr var(const std::string& name) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    auto* strings = utils_env_string_mgr(env);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
        nullptr);
    return NodeMgr_find_node(nodes, DOT, nullptr, atom);
  }
  node_ptr land(node_ptr a, node_ptr b) { return ExprMgr_and(wff_env_expr_mgr(env), a, b); }
};

TEST_F(SynthTest, LabelsHoldThreeSeparateObservations) {
  SynthAutomatonLabel_ptr l = SynthAutomatonLabel_create();
  EXPECT_EQ(AutomataLabel_get_label_type(AUTOMATA_LABEL(l)), 0);
  EXPECT_EQ(SynthAutomatonLabel_get_curr_obs(l), nullptr);
  EXPECT_EQ(SynthAutomatonLabel_get_next_obs(l), nullptr);
  EXPECT_EQ(SynthAutomatonLabel_get_input_obs(l), nullptr);
  // Three different names, so that a setter writing to the wrong slot would be noticed.
  SynthAutomatonLabel_set_curr_obs(l, var("c"));
  SynthAutomatonLabel_set_next_obs(l, var("n"));
  SynthAutomatonLabel_set_input_obs(l, var("i"));
  EXPECT_EQ(SynthAutomatonLabel_get_curr_obs(l), var("c"));
  EXPECT_EQ(SynthAutomatonLabel_get_next_obs(l), var("n"));
  EXPECT_EQ(SynthAutomatonLabel_get_input_obs(l), var("i"));
  // The expression of the base label stays empty even when all three observations are set.
  EXPECT_EQ(AutomataLabel_get_expr(AUTOMATA_LABEL(l)), nullptr);
  AutomataLabel_destroy(AUTOMATA_LABEL(l));  // through the derived finalize

  SynthAutomatonLoc_ptr loc = SynthAutomatonLoc_create();
  EXPECT_EQ(SynthAutomatonLoc_get_invar(loc), nullptr);
  // A location that was never added to an automaton has the id -1.
  EXPECT_EQ(AutomataLoc_get_id(AUTOMATA_LOC(loc)), -1);
  SynthAutomatonLoc_set_invar(loc, var("v"));
  EXPECT_EQ(SynthAutomatonLoc_get_invar(loc), var("v"));
  AutomataLoc_destroy(AUTOMATA_LOC(loc));
}

TEST_F(SynthTest, SettingTheBaseExpressionOfALabelStopsTheProgram) {
  const std::string out = path("stdout");
  SynthAutomatonLabel_ptr l = SynthAutomatonLabel_create();
  // The child process sends its standard output to a file, because the death test matches only
  // standard error. Should the redirection fail, exit code 1 differs from the expected 4 and the
  // test fails.
  EXPECT_EXIT(
      {
        if (freopen(out.c_str(), "w", stdout) == nullptr) exit(1);
        AutomataLabel_set_expr(AUTOMATA_LABEL(l), var("x"));
      },
      ::testing::ExitedWithCode(4), "reached invalid code");
  // Read once the child has ended, when its output has reached the file.
  EXPECT_EQ(slurp(out), "Expression member of a Synth Label must not be set directly.");
  // The child worked on its own copy of memory, so the label still exists here and has to be
  // released.
  SynthAutomatonLabel_destroy(l);
}

// A transition of a conversion case: from and to are location numbers
// (1-based, in order of addition); obs names the next-state observation,
// "-" is a transition without a label and "" a label without one.
struct Edge {
  int from, to;
  const char* obs;
};

// One row of the conversion table; invars and expected need one entry per location. In "two
// sources, later one met first" location 2 is visited before location 1, so location 3 collects o2
// and then o1.
struct ConversionCase {
  const char* name;
  int locations;
  std::vector<const char*> invars;  // before, per location ("" none)
  std::vector<Edge> edges;          // added in this order
  // After, per location: the conjuncts in order ("" none).
  std::vector<std::vector<const char*>> expected;
};

// Locations are visited most recently added first, and so are the
// transitions of a location.
const ConversionCase kConversions[] = {
    {"unlabelled transition", 2, {"", ""}, {{1, 2, "-"}}, {{}, {}}},
    {"label without observation", 2, {"", "i"}, {{1, 2, ""}}, {{}, {"i"}}},
    {"observation becomes the invariant", 2, {"", ""}, {{1, 2, "o"}}, {{}, {"o"}}},
    {"observation conjoined to an invariant", 2, {"", "i"}, {{1, 2, "o"}}, {{}, {"i", "o"}}},
    {"self loop", 1, {""}, {{1, 1, "o"}}, {{"o"}}},
    {"two sources, later one met first",
     3,
     {"", "", ""},
     {{1, 3, "o1"}, {2, 3, "o2"}},
     {{}, {}, {"o2", "o1"}}},
    {"one source, later transition met first",
     2,
     {"", ""},
     {{1, 2, "o1"}, {1, 2, "o2"}},
     {{}, {"o2", "o1"}}},
    {"each target its own",
     3,
     {"", "", ""},
     {{1, 2, "o1"}, {1, 3, "o2"}, {2, 3, "-"}},
     {{}, {"o1"}, {"o2"}}},
};

TEST_F(SynthTest, ConversionMovesNextObservationsIntoTargetInvariants) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    SynthAutomaton_ptr aut = SynthAutomaton_create();
    std::vector<SynthAutomatonLoc_ptr> locs;
    for (int k = 0; k < c.locations; ++k) {
      locs.push_back(SynthAutomatonLoc_create());
      // An empty name leaves the invariant null, which is how a location without one is
      // represented.
      if (*c.invars[k] != '\0') SynthAutomatonLoc_set_invar(locs.back(), var(c.invars[k]));
      AbstractAutomaton_add_location(ABSTRACT_AUTOMATON(aut), AUTOMATA_LOC(locs.back()));
    }
    std::vector<SynthAutomatonLabel_ptr> labels;
    for (const Edge& e : c.edges) {
      SynthAutomatonLabel_ptr l = nullptr;
      if (std::string(e.obs) != "-") {
        l = SynthAutomatonLabel_create();
        // Set only to show later that the conversion leaves the current and input observations
        // alone.
        SynthAutomatonLabel_set_curr_obs(l, var("cur"));
        SynthAutomatonLabel_set_input_obs(l, var("in"));
        if (*e.obs != '\0') SynthAutomatonLabel_set_next_obs(l, var(e.obs));
        labels.push_back(l);
      }
      // Edges count locations from 1, the vector from 0.
      AutomataLoc_ptr from = AUTOMATA_LOC(locs[e.from - 1]), to = AUTOMATA_LOC(locs[e.to - 1]);
      if (l == nullptr) {  // the library makes labelled transitions only
        Slist_push(AutomataLoc_get_transitions(from),
                   AutomataTransition_create_from_location_label(to, nullptr));
      } else {
        AutomataLoc_create_transition(from, to, AUTOMATA_LABEL(l), node_env_error_mgr(env));
      }
    }
    EXPECT_TRUE(SynthAutomaton_convert_next_obs_to_invariant(env, aut));
    for (int k = 0; k < c.locations; ++k) {
      // Folds the names from the left, so {"i", "o"} becomes i & o. An empty list stays null: a
      // location that receives nothing must not end up with the constant true.
      node_ptr want = nullptr;
      for (const char* o : c.expected[k]) want = want == nullptr ? var(o) : land(want, var(o));
      EXPECT_EQ(SynthAutomatonLoc_get_invar(locs[k]), want) << "location " << k + 1;
    }
    for (SynthAutomatonLabel_ptr l : labels) {
      // The observation is moved, not copied: the label must no longer hold it.
      EXPECT_EQ(SynthAutomatonLabel_get_next_obs(l), nullptr);
      EXPECT_EQ(SynthAutomatonLabel_get_curr_obs(l), var("cur"));
      EXPECT_EQ(SynthAutomatonLabel_get_input_obs(l), var("in"));
    }
    // Comes after the last look at the locations and labels, none of which is destroyed
    // separately.
    SynthAutomaton_destroy(aut);
  }
}

// The derived automaton has a sink field of its own. Setting it must leave the base field null, so
// code that asks through the base type sees no sink.
TEST_F(SynthTest, TheSinkLocationIsKeptApartFromTheBaseSink) {
  SynthAutomaton_ptr aut = SynthAutomaton_create();
  EXPECT_EQ(SynthAutomaton_get_sink_location(aut), nullptr);
  SynthAutomatonLoc_ptr sink = SynthAutomatonLoc_create();
  AbstractAutomaton_add_location(ABSTRACT_AUTOMATON(aut), AUTOMATA_LOC(sink));
  SynthAutomaton_set_sink_location(aut, sink);
  EXPECT_EQ(SynthAutomaton_get_sink_location(aut), sink);
  EXPECT_EQ(AbstractAutomaton_get_sink_location(ABSTRACT_AUTOMATON(aut)), nullptr);
  AbstractAutomaton_destroy(ABSTRACT_AUTOMATON(aut));  // through the derived finalize
}

// Makes a list of n null elements, so there is nothing in it to release but the list itself. With
// n = 0 the result is an empty list that still has to be destroyed, unlike a null pointer.
Slist_ptr synth_list_of(int n) {
  Slist_ptr l = Slist_create();
  for (int k = 0; k < n; ++k) Slist_push(l, nullptr);
  return l;
}

// Every store filled, its owned parts checked by the sanitizer's leak check
// and by the BDD reference counts, the values it does not own left alone.
TEST_F(SynthTest, QuitReleasesEveryStoreItHoldsAndForgetsTheKeys) {
  // A model is needed here because the explorer and the machine store hold real diagrams and a
  // real state machine.
  ASSERT_TRUE(load_model("MODULE main\nVAR x : boolean;\nINIT x;\n")) << errors();
  auto* dd = dd_env_dd_mgr(env);
  auto* fsm = fsm_env_bdd_fsm(env);

  // Covers filled lists, an empty list and a null slot in a single structure.
  auto* parts = ALLOC(SynthSpecificationParts, 1);
  *parts = {{synth_list_of(2), synth_list_of(1), synth_list_of(0), nullptr}};
  auto* spec = ALLOC(SynthSpecification, 1);
  *spec = {var("s"), nullptr, {synth_list_of(1), synth_list_of(0)}, parts};
  KorvuEnv_set_value(env, SYNTH_ENV_SPECIFICATION, spec);

  bdd_ptr init = BddFsm_get_init(fsm);
  // Taken while the test holds its own reference and before the explorer gets its two. The same
  // number after Synth_quit shows that the added references were given back.
  const int init_refs = bdd_ref_count(dd, init);
  auto* explorer = ALLOC(SynthBeliefExplorer, 1);
  explorer->automaton = SynthAutomaton_create();
  AbstractAutomaton_add_location(ABSTRACT_AUTOMATON(explorer->automaton),
                                 AUTOMATA_LOC(SynthAutomatonLoc_create()));
  explorer->tables[0] = new_assoc();
  // The entry points at the specification, which has its own key. The explorer's table must go
  // without its entries, or the specification would be released twice.
  insert_assoc(explorer->tables[0], spec, spec);
  explorer->tables[1] = new_assoc();
  explorer->bdds[0] = bdd_dup(init);
  explorer->bdds[1] = bdd_dup(init);
  explorer->bdds[2] = nullptr;
  KorvuEnv_set_value(env, SYNTH_ENV_BELIEF_EXPLORER, explorer);

  auto* diagnoser = ALLOC(SynthDiagnoser, 1);
  diagnoser->name = nullptr;
  // Here the table does own its values: the lists of three and one elements have to be released
  // along with it.
  diagnoser->lists = new_assoc();
  insert_assoc(diagnoser->lists, var("k1"), synth_list_of(3));
  insert_assoc(diagnoser->lists, var("k2"), synth_list_of(1));
  KorvuEnv_set_value(env, SYNTH_ENV_DIAGNOSER, diagnoser);

  // Stores a copy, so releasing it leaves the model's own machine in place; the check of
  // ENV_BDD_FSM below confirms that.
  KorvuEnv_set_value(env, SYNTH_ENV_EXT_FSM, BddFsm_copy(fsm));

  // These live on the stack and the environment gets only their addresses. Synth_quit may drop the
  // keys but must not free the values.
  int counter = 3, doubled = 0, fdir = 0;
  KorvuEnv_set_value(env, SYNTH_ENV_HISTORY_LAYERS_CNT, &counter);
  KorvuEnv_set_value(env, SYNTH_ENV_DOUBLE_FSM, &doubled);
  KorvuEnv_set_value(env, SYNTH_ENV_FDIR, &fdir);

  Synth_quit(env);
  for (const char* key :
       {SYNTH_ENV_SPECIFICATION, SYNTH_ENV_BELIEF_EXPLORER, SYNTH_ENV_DIAGNOSER, SYNTH_ENV_EXT_FSM,
        SYNTH_ENV_HISTORY_LAYERS_CNT, SYNTH_ENV_DOUBLE_FSM, SYNTH_ENV_FDIR}) {
    EXPECT_FALSE(KorvuEnv_has_value(env, key)) << key;
  }
  EXPECT_EQ(bdd_ref_count(dd, init), init_refs);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_BDD_FSM), fsm);
  // Gives back the reference that BddFsm_get_init returned, after the last count has been read.
  bdd_free(dd, init);
}

TEST_F(SynthTest, QuitLeavesAnEnvironmentWithoutStoresAlone) {
  Synth_quit(env);  // nothing to release
  // Only what is held is released: the others stay absent, the unowned
  // value goes without being touched.
  auto* diagnoser = ALLOC(SynthDiagnoser, 1);
  *diagnoser = {nullptr, nullptr};
  KorvuEnv_set_value(env, SYNTH_ENV_DIAGNOSER, diagnoser);
  int fdir = 7;
  KorvuEnv_set_value(env, SYNTH_ENV_FDIR, &fdir);
  Synth_quit(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, SYNTH_ENV_DIAGNOSER));
  EXPECT_FALSE(KorvuEnv_has_value(env, SYNTH_ENV_FDIR));
  EXPECT_EQ(fdir, 7);
  // Neither call may print anything, whether there are stores to release or not.
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(output(), "");
}

struct KeepSpecCase {
  bool mosgrin, tulk;
  const char* errors;
};

// Runs all four combinations of the two flags. The order of the hooks is visible only in the last
// case, where the TULK message must come before the MOSGRIN one.
TEST_F(SynthTest, ResetQuitsTulkBeforeMosgrinAndReleasesTheStores) {
  const KeepSpecCase cases[] = {
      {false, false, ""},
      {true, false, "MOSGRIN_KEEP_SPEC: Resetting but keeping the MOSGRIN Specification.\n"},
      {false, true, "TULK_KEEP_SPEC: Resetting but keeping the TULK Specification.\n"},
      {true, true,
       "TULK_KEEP_SPEC: Resetting but keeping the TULK Specification.\n"
       "MOSGRIN_KEEP_SPEC: Resetting but keeping the MOSGRIN Specification.\n"},
  };
  for (const KeepSpecCase& c : cases) {
    SCOPED_TRACE(c.errors);
    // Both flags are written in every round, false included, so no case inherits a setting from
    // the previous one.
    KorvuEnv_set_flag(env, MOSGRIN_KEEP_SPEC, c.mosgrin);
    KorvuEnv_set_flag(env, TULK_KEEP_SPEC, c.tulk);
    auto* diagnoser = ALLOC(SynthDiagnoser, 1);
    *diagnoser = {nullptr, new_assoc()};
    // The environment takes the structure over and the reset releases it, so each round needs a
    // new one.
    KorvuEnv_set_value(env, SYNTH_ENV_DIAGNOSER, diagnoser);
    FENK_reset(env);
    // errors() returns only the text since its last call, so each round sees its own messages and
    // not those of earlier cases.
    EXPECT_EQ(errors(), c.errors);
    EXPECT_FALSE(KorvuEnv_has_value(env, SYNTH_ENV_DIAGNOSER));
    // The hooks keep nothing themselves: the flags stay as they were.
    EXPECT_EQ(KorvuEnv_get_flag(env, MOSGRIN_KEEP_SPEC), c.mosgrin);
  }
  // The flags outlive the reset, so the test removes what it set.
  KorvuEnv_remove_flag(env, MOSGRIN_KEEP_SPEC);
  KorvuEnv_remove_flag(env, TULK_KEEP_SPEC);
}

}  // namespace
