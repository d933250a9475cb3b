// The package's start-up lines, the manager's settings and alphabets, and
// the algorithm chooser's decisions.
#include <gtest/gtest.h>

#include "tabri/core/automata/AutomataAlgoChooser.h"
#include "tabri/core/automata/automata.h"
#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

class AutomataManagerTest : public AutomataTest {
 protected:
  // Keeps the set's iteration order, so comparing the result with a vector checks order as well as
  // content.
  std::vector<node_ptr> members(Set_t s) {
    std::vector<node_ptr> res;
    for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      res.push_back(Set_GetMember(s, it));
    }
    return res;
  }

  // Set_AddMember hands back the set to continue with, so its result replaces s each time. The
  // caller releases the final set.
  Set_t set_of(const std::vector<node_ptr>& xs) {
    Set_t s = Set_MakeEmpty();
    for (node_ptr x : xs) s = Set_AddMember(s, x);
    return s;
  }

  // A location that keeps its support, with transitions to itself over
  // the given labels.
  AutomataLoc_ptr location(const std::vector<node_ptr>& labels) {
    AutomataLoc_ptr l = AutomataLoc_create(AUTOMATA_BDD_LABEL, true);
    for (node_ptr e : labels) {
      AutomataLoc_create_transition(l, l, AUTOMATA_LABEL(AutomataBddLabel_create_from_expr(enc, e)),
                                    errmgr());
    }
    return l;
  }
};

TEST_F(AutomataManagerTest, ResetLogsQuitThenInit) {
  OptsHandler_set_option_value(opts, "verbose_level", "1");
  log_to_errors();
  // The comparison below is with the whole text, so anything written before the reset has to go.
  clear_errors();
  Automata_reset(env);
  // The exact match also fixes the order: the package is shut down before it is started again.
  EXPECT_EQ(errors(), "Quitting the Automata package... \nInitializing the Automata package... \n");
  OptsHandler_set_option_value(opts, "verbose_level", "0");
  clear_errors();
  Automata_reset(env);
  EXPECT_EQ(errors(), "");
}

TEST_F(AutomataManagerTest, Defaults) {
  EXPECT_EQ(AutomataManager_get_bool_enc(manager), bool_enc);
  EXPECT_EQ(AutomataManager_get_bdd_enc(manager), enc);
  EXPECT_EQ(AutomataManager_get_algorithm_type(manager), AUTOMATA_LABEL_BASED);
  EXPECT_EQ(AutomataManager_get_label_type(manager), AUTOMATA_BDD_LABEL);
  EXPECT_EQ(AutomataManager_get_reduction_algo_type(manager), AUTOMATA_SIM_REDUCTION);
  EXPECT_FALSE(AutomataManager_is_keep_automaton_type(manager));
  EXPECT_FALSE(AutomataManager_is_keep_complete(manager));
  EXPECT_FALSE(AutomataManager_is_keep_support_set_in_location(manager));
  EXPECT_FALSE(AutomataManager_is_minimize_automaton(manager));
  EXPECT_TRUE(AutomataManager_is_use_sim_reduction(manager));
  EXPECT_FALSE(AutomataManager_is_use_length_abstraction(manager));
}

TEST_F(AutomataManagerTest, Alphabets) {
  struct Case {
    std::vector<node_ptr> support;
    std::vector<node_ptr> letters;
  };
  // A support of n variables gives 2^n letters, and an empty one still gives the single letter
  // TRUE. The last variable is outermost and positive comes before negated, hence b & a, b & !a,
  // !b & a, !b & !a.
  const Case cases[] = {
      {{}, {ltrue()}},
      {{a}, {a, lnot(a)}},
      {{a, b}, {land(b, a), land(b, lnot(a)), land(lnot(b), a), land(lnot(b), lnot(a))}},
  };
  for (const Case& c : cases) {
    Set_t support = set_of(c.support);
    Set_t letters = AutomataManager_get_alphabet(manager, support);
    EXPECT_EQ(members(letters), c.letters);
    Set_ReleaseSet(letters);
    Set_ReleaseSet(support);
  }
}

TEST_F(AutomataManagerTest, ChooserDecisions) {
  node_ptr c = name("c");
  node_ptr d = name("d");
  node_ptr e = name("e");
  struct Case {
    std::vector<node_ptr> first, second;
    int expected;
  };
  // 2^|support| against the square of the transitions involved.
  const Case cases[] = {
      {{}, {}, AUTOMATA_LABEL_BASED},                            // 1 > 0
      {{a, b}, {c, a}, AUTOMATA_ALPHABET_BASED},                 // 8 <= 16
      {{land(a, d), b}, {c, land(e, a)}, AUTOMATA_LABEL_BASED},  // 32 > 16
  };
  // The sizes are weighed only under the automatic type; a fixed type is returned as it is, as the
  // end of this test shows.
  AutomataManager_set_algorithm_type(manager, AUTOMATA_ALGORITHM_AUTOMATIC);
  for (const Case& k : cases) {
    AutomataLoc_ptr x = location(k.first);
    AutomataLoc_ptr y = location(k.second);
    AutomataAlgoChooser_ptr chooser = AutomataAlgoChooser_create();
    // A variable found in both locations counts once: {a, b} with {c, a} has support a, b, c, so
    // 2^3 = 8 against 4 transitions squared, 16. Five variables give 32 and tip the choice to
    // labels.
    EXPECT_EQ(AutomataAlgoChooser_choose_from_location_couple(chooser, manager, x, y), k.expected);
    AutomataAlgoChooser_destroy(chooser);
    AutomataLoc_destroy(x);
    AutomataLoc_destroy(y);
  }
  // The label-based type computes no support.
  AutomataManager_set_algorithm_type(manager, AUTOMATA_LABEL_BASED);
  AutomataLoc_ptr x = location({a});
  AutomataAlgoChooser_ptr chooser = AutomataAlgoChooser_create();
  EXPECT_EQ(AutomataAlgoChooser_choose_from_location_couple(chooser, manager, x, x),
            AUTOMATA_LABEL_BASED);
  // The last support is null after a choice by fixed type, so it has to be checked before use.
  EXPECT_EQ(AutomataAlgoChooser_get_last_support(chooser), nullptr);
  AutomataAlgoChooser_destroy(chooser);
  AutomataLoc_destroy(x);
}

TEST_F(AutomataManagerTest, IllegalSettingsAreInternalErrors) {
  struct Case {
    const char* message;
    std::function<void()> run;
  };
  // The first two cases capture x by reference, so it must outlive the loop and is destroyed once
  // after it.
  Automaton_ptr x = build({false, true}, {{1, 2, a}});
  const Case cases[] = {
      {"Unknown type of algorithm: 7 ",
       [&] {
         AutomataManager_set_algorithm_type(manager, 7);
         Automaton_determinize(manager, x);
       }},
      {"Unknown type of reduction algorithm: 3 ",
       [&] {
         AutomataManager_set_reduction_algo_type(manager, 3);
         Automaton_nfa_reduction(manager, x);
       }},
      {"Unknown type of label: 5 ", [&] { automata_create_label(5, enc); }},
      {"Different label types used in an operation- old 1 and new 0",
       [&] {
         AutomataLoc_ptr l = AutomataLoc_create(AUTOMATA_HYBRID_LABEL, false);
         AutomataLabel_ptr label = AUTOMATA_LABEL(AutomataBddLabel_create_from_expr(enc, a));
         // The inner protect catches the failure so that the label and the location can be freed
         // before it travels on; otherwise both would leak.
         const bool ok = ErrorMgr_protect(
             errmgr(), [&] { AutomataLoc_create_transition(l, l, label, errmgr()); });
         AutomataLabel_destroy(label);
         // A refused transition leaves the location unchanged, and its label stays with the test,
         // which has just destroyed it.
         EXPECT_EQ(AutomataLoc_get_transitions_count(l), 0);
         AutomataLoc_destroy(l);
         // Raises the failure again for the outer ErrorMgr_protect. Had the transition been
         // accepted, the lambda would return normally and the check in the loop would fail.
         if (!ok) ErrorMgr_korvu_exit(errmgr(), 1);
       }},
  };
  for (const Case& c : cases) {
    // Without this, the text of an earlier case would still be in the buffer when the next message
    // is searched for.
    clear_errors();
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), c.run)) << c.message;
    EXPECT_NE(errors().find(std::string("*** internal error *** \n") + c.message),
              std::string::npos)
        << errors();
  }
  Automaton_destroy(x);
}

}  // namespace
