// The automaton base class and the automaton's constructors, bookkeeping
// and printing, and the shapes the reductions and prunes leave.
#include <gtest/gtest.h>

#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

// The helpers read an automaton's structure directly, so the tests can compare exact shapes: ids
// keeps the order of the location list, while edges ignores order but counts repeats.
class AutomatonTest : public AutomataTest {
 protected:
  std::vector<int> ids(Automaton_ptr aut) {
    std::vector<int> res;
    SLIST_FOREACH(AbstractAutomaton_get_location_list(ABSTRACT_AUTOMATON(aut)), it) {
      res.push_back(AutomataLoc_get_id(static_cast<AutomataLoc_ptr>(Siter_element(it))));
    }
    return res;
  }

  // "from>to:letters" of every transition.
  std::multiset<std::string> edges(Automaton_ptr aut) {
    // The letters are a bit mask over the four letters, where letter bit 0 is a and bit 1 is b. So
    // a, true in letters 1 and 3, is 2 + 8 = 10; b is 4 + 8 = 12; !a is 5 and TRUE is 15.
    std::multiset<std::string> res;
    SLIST_FOREACH(AbstractAutomaton_get_location_list(ABSTRACT_AUTOMATON(aut)), it) {
      auto l = static_cast<AutomataLoc_ptr>(Siter_element(it));
      SLIST_FOREACH(AutomataLoc_get_transitions(l), t) {
        auto tr = static_cast<AutomataTransition_ptr>(Siter_element(t));
        res.insert(std::to_string(AutomataLoc_get_id(l)) + ">" +
                   std::to_string(AutomataLoc_get_id(AutomataTransition_get_end_location(tr))) +
                   ":" + std::to_string(mask_of(AutomataTransition_get_label(tr))));
      }
    }
    return res;
  }

  // Gives nullptr when no location has the id.
  AutomataLoc_ptr location(Automaton_ptr aut, int id) {
    SLIST_FOREACH(AbstractAutomaton_get_location_list(ABSTRACT_AUTOMATON(aut)), it) {
      auto l = static_cast<AutomataLoc_ptr>(Siter_element(it));
      if (AutomataLoc_get_id(l) == id) return l;
    }
    return nullptr;
  }
};

TEST_F(AutomatonTest, BaseAutomaton) {
  AbstractAutomaton_ptr base = AbstractAutomaton_create();
  EXPECT_EQ(AbstractAutomaton_get_location_count(base), 0);
  EXPECT_TRUE(Set_IsEmpty(AbstractAutomaton_get_initial_locations(base)));
  EXPECT_EQ(AbstractAutomaton_get_sink_location(base), nullptr);
  EXPECT_EQ(AbstractAutomaton_get_transitions_count(base), 0);
  EXPECT_EQ(AbstractAutomaton_get_transitions_duplicate_count(base), 0);
  std::vector<AutomataLoc_ptr> l;
  for (int i = 0; i < 4; ++i) {
    // Locations are numbered from 1 as they are added, so l[i] has id i + 1, and each new one goes
    // to the front of the list.
    l.push_back(AutomataLoc_create(AUTOMATA_BDD_LABEL, false));
    AbstractAutomaton_add_location(base, l.back());
  }
  std::vector<int> order;
  SLIST_FOREACH(AbstractAutomaton_get_location_list(base), it) {
    order.push_back(AutomataLoc_get_id(static_cast<AutomataLoc_ptr>(Siter_element(it))));
  }
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));
  // Transitions to 2, 2, 3 from one location and to 4, 4 from another.
  for (int to : {2, 2, 3}) {
    AutomataLoc_create_transition(l[0], l[static_cast<size_t>(to - 1)],
                                  automata_create_label_from_expr(0, enc, a), errmgr());
  }
  for (int i = 0; i < 2; ++i) {
    AutomataLoc_create_transition(l[1], l[3], automata_create_label_from_expr(0, enc, b), errmgr());
  }
  // Of the three transitions from l[0], the second one to 2 repeats the first, and of the two from
  // l[1] the second one to 4 does: five transitions, two duplicates.
  EXPECT_EQ(AbstractAutomaton_get_transitions_count(base), 5);
  EXPECT_EQ(AbstractAutomaton_get_transitions_duplicate_count(base), 2);
  // The exit happens in the death test's child process, so base is still valid here and has to be
  // destroyed.
  EXPECT_EXIT(AbstractAutomaton_print(base, env, stdout), testing::ExitedWithCode(4),
              "reached invalid code");
  AbstractAutomaton_destroy(base);
}

TEST_F(AutomatonTest, FinalLocationBookkeeping) {
  Automaton_ptr aut = Automaton_create_empty_word(manager);
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(aut);
  EXPECT_TRUE(AutomataLoc_is_final(init));
  EXPECT_TRUE(Slist_contains(aut->final_locations, init));
  EXPECT_FALSE(Automaton_emptyness_check(manager, aut));
  // Finality is kept twice, as a flag on the location and in the automaton's final_locations. This
  // call updates both, whereas adding a location, as below, sets only the flag.
  automaton_set_location_final(aut, init, false);
  EXPECT_FALSE(Slist_contains(aut->final_locations, init));
  // A new location bypasses the final-location list.
  const int id = AbstractAutomaton_new_location(manager, ABSTRACT_AUTOMATON(aut), true);
  EXPECT_EQ(id, 2);
  EXPECT_TRUE(AutomataLoc_is_final(location(aut, 2)));
  // Location 2 is final and yet unlisted, a state that the fixture's language() would report as
  // out of step.
  EXPECT_TRUE(Slist_is_empty(aut->final_locations));
  Automaton_destroy(aut);
}

TEST_F(AutomatonTest, AutomataOfExpressions) {
  struct Case {
    node_ptr expr;
    bool complete;
    std::vector<int> ids;
    std::multiset<std::string> edges;
  };
  // A contradiction leaves the initial location alone. When completeness is kept, location 3 is a
  // sink that loops on TRUE and takes what the others do not read: for a, the mask 5 of !a from 1
  // and everything from 2. For TRUE the initial location leaves nothing over, so no edge leads
  // from 1 to 3, but the sink is still there.
  const Case cases[] = {
      {land(a, lnot(a)), false, {1}, {}},
      {a, false, {2, 1}, {"1>2:10"}},
      {ltrue(), true, {3, 2, 1}, {"1>2:15", "3>3:15", "2>3:15"}},
      {a, true, {3, 2, 1}, {"1>2:10", "1>3:5", "3>3:15", "2>3:15"}},
  };
  for (const Case& c : cases) {
    // The setting has to be in place before the construction, as it decides whether a sink is
    // added.
    AutomataManager_set_keep_complete(manager, c.complete);
    Automaton_ptr aut = Automaton_create_from_expr(manager, c.expr);
    EXPECT_EQ(ids(aut), c.ids);
    EXPECT_EQ(edges(aut), c.edges);
    Automaton_destroy(aut);
  }
}

TEST_F(AutomatonTest, TextAndDotForms) {
  Automaton_ptr aut = Automaton_create_empty(manager);
  // The whole text is compared, so any change to the wording or spacing of the printed forms shows
  // up here.
  EXPECT_EQ(printed(aut),
            "Print of automaton:\nType of automaton = 2\nIs complete = 0\nType of labels = 0\n"
            "Number of locations 1\nInitial location: 1\nSTATE 1\nNO OUT TRANS\n");
  FILE* f = tmpfile();
  AbstractAutomaton_print_dot(ABSTRACT_AUTOMATON(aut), env, f);
  EXPECT_EQ(read_all(f),
            "digraph {\n  center = true;\n  edge [fontname=\"Courier\", fontsize=10];\n"
            "init [shape=plaintext,label=\"\"]\ninit -> \"node1\"\n"
            "node1 [shape = circle] [label = \"1\"]\n}\n");
  fclose(f);
  // Earlier messages are dropped so that the search below can only find the one raised for the
  // null file.
  clear_errors();
  // A false result means that the call raised an error, which ErrorMgr_protect caught, and the
  // test goes on.
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr(), [&] { AbstractAutomaton_print_dot(ABSTRACT_AUTOMATON(aut), env, nullptr); }));
  EXPECT_NE(errors().find("File point is NULL "), std::string::npos);
  EXPECT_EXIT(Automaton_automa2sere(manager, aut), testing::ExitedWithCode(4),
              "reached invalid code");
  Automaton_destroy(aut);
}

// Both transitions read a, so the determinised automaton goes from 1 to the one subset {2, 3},
// which is final although only 2 is. Neither member has a way out, so that subset moves to the
// empty one on all letters, mask 15.
TEST_F(AutomatonTest, DeterminisationSplitsSharedLetters) {
  Automaton_ptr aut = build({false, true, false}, {{1, 2, a}, {1, 3, a}});
  Automaton_ptr det = Automaton_determinize(manager, aut);
  // {x, y} on a, final as x is; the empty subset on !a, looping on TRUE.
  EXPECT_EQ(edges(det), (std::multiset<std::string>{"1>2:10", "1>3:5", "2>3:15", "3>3:15"}));
  EXPECT_TRUE(AutomataLoc_is_final(location(det, 2)));
  EXPECT_EQ(AbstractAutomaton_get_sink_location(ABSTRACT_AUTOMATON(det)), location(det, 3));
  Automaton_destroy(det);
  Automaton_destroy(aut);
}

TEST_F(AutomatonTest, SimulationMergesDeadFinalLocations) {
  // Two dead final locations 2 and 3; transitions into 3 go to 2.
  Automaton_ptr aut = build({false, true, true}, {{1, 2, a}, {1, 3, b}});
  Automaton_ptr reduced = Automaton_nfa_reduction(manager, aut);
  EXPECT_EQ(AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(reduced)), 2);
  // The masks of the two merged transitions are joined in one label: 10 for a and 12 for b give
  // 14, that is a | b.
  EXPECT_EQ(edges(reduced), (std::multiset<std::string>{"1>2:14"}));
  Automaton_destroy(reduced);
  Automaton_destroy(aut);
}

TEST_F(AutomatonTest, PrunesKeepTheUsefulPart) {
  // 3 is unreachable, 4 reachable but dead.
  Automaton_ptr aut = build({false, true, true, false}, {{1, 4, b}, {1, 2, a}, {3, 2, a}});
  Automaton_ptr pruned = Automaton_prune(manager, aut);
  // The plain prune drops only the unreachable location 3 and keeps the dead location 4. The
  // stricter prune below drops both, with the transition on b.
  EXPECT_EQ(AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(pruned)), 3);
  Automaton_ptr useful = Automaton_prune_non_accepting_paths(manager, aut);
  EXPECT_EQ(edges(useful), (std::multiset<std::string>{"1>2:10"}));
  // The pruned automaton still accepts the same language, and aut itself is left as it was, which
  // the second half of the test relies on.
  EXPECT_TRUE(Automaton_equals(manager, aut, pruned));
  Automaton_destroy(useful);
  Automaton_destroy(pruned);
  // With completeness kept, the prune sends the unread letters to a sink.
  AutomataManager_set_keep_complete(manager, true);
  useful = Automaton_prune_non_accepting_paths(manager, aut);
  // The numbers change here: 3 is now the final location and 2 the sink. From 1 the letters of a,
  // mask 10, go to 3 and the remaining ones, mask 5, to the sink.
  EXPECT_EQ(edges(useful), (std::multiset<std::string>{"1>3:10", "1>2:5", "2>2:15", "3>2:15"}));
  Automaton_destroy(useful);
  Automaton_destroy(aut);
}

TEST_F(AutomatonTest, ConcatenationNoneTimesIsTheOperand) {
  Automaton_ptr aut = Automaton_create_from_expr(manager, a);
  // For zero repetitions the result is the operand itself and not a copy, so it is destroyed just
  // once. Destroying result and operand separately would free it twice.
  EXPECT_EQ(Automaton_concatenation_n_times(manager, aut, 0), aut);
  Automaton_destroy(aut);
}

}  // namespace
