/*
 * Takes diagnosability conditions from a text file to a registered LTL property and checks the
 * result or the message at each stage. A test usually builds the twin plant first, since names in
 * the file resolve to its twin_L and twin_R copies; it then writes the text to disk and parses it
 * into a list of conditions. That list is destroyed by the test or placed in the condition store,
 * where loading turns restrictions into monitors and the condition into a property. errors() and
 * output() return the text gathered since their last call, so check order matters.
 */
#include "fenk/core/diag/DiagCondition.h"

#include <gtest/gtest.h>

#include "fenk/core/diag/diagConditionsFile.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "tests/unit/fenk/core/diag/diag_env.h"

namespace {

class DiagConditionTest : public DiagEnvTest {
 protected:
  // The latch model's twin plant, with or without history.
  void twin(bool history) {
    // ASSERT macros need a void function and return from this helper only, so the calling test
    // carries on after a step that fails here.
    ASSERT_TRUE(read(kLatchModel));
    // Must be set before build(): the preconditions later judge the plant as it was built and can
    // warn that its history variables are missing.
    params()->obs_history = history;
    ASSERT_TRUE(observe("alarm\n"));
    ASSERT_EQ(build(), 0) << errors();
  }
  // Each call writes c.txt afresh. A list that comes back belongs to the caller, who destroys it
  // or places it in the condition store; null means the file was refused.
  Slist_ptr parse(const std::string& text, bool skip_restrictions = false,
                  bool skip_contexts = false) {
    return Diag_parseConditionsFile(env, write("c.txt", text).c_str(), skip_restrictions,
                                    skip_contexts);
  }
};

TEST_F(DiagConditionTest, LineKinds) {
  // A keyword counts at the very start of the line and needs an expression after its blank, so
  // "CONDITION_L " alone is no condition. "elevenchars" is as long as CONDITION_L, so length alone
  // must not match. CONTEXT_L is also a prefix of CONTEXT_LTL, and the two must still be told
  // apart.
  const struct {
    const char* line;
    DiagLdcLineType type;
  } cases[] = {
      {"word", DIAG_LDC_NONE},
      {"elevenchars x", DIAG_LDC_NONE},
      {"a, b; c", DIAG_LDC_NONE},
      {"", DIAG_LDC_NONE},
      {"cONDITION_L x", DIAG_LDC_NONE},
      {"-- CONDITION_L x", DIAG_LDC_NONE},
      {"CONDITION_L ", DIAG_LDC_NONE},
      {"CONDITION_L x", DIAG_LDC_CONDITION_L},
      {"CONDITION_R x = 1", DIAG_LDC_CONDITION_R},
      {"RESTRICTION y", DIAG_LDC_RESTRICTION},
      {"CONTEXT_LTL G z", DIAG_LDC_CONTEXT_LTL},
      {"CONTEXT_L y", DIAG_LDC_CONTEXT_L},
      {"CONTEXT_R y", DIAG_LDC_CONTEXT_R},
  };
  for (const auto& c : cases) EXPECT_EQ(identify_ldc_line_type(c.line), c.type) << c.line;
}

TEST_F(DiagConditionTest, FilesAreReadWhollyOrNotAtAll) {
  twin(true);
  // The second CONDITION_L closes the first condition and opens the next one. The trailing "--
  // right" is dropped before the expression is read.
  Slist_ptr list = parse(
      "-- the alarm\nCONDITION_L f\nCONDITION_R !f  -- right\nRESTRICTION alarm\n"
      "CONTEXT_L !alarm | f\nCONTEXT_R TRUE\nCONTEXT_LTL G F alarm\n"
      "CONDITION_L alarm\nCONDITION_R !alarm\n");
  ASSERT_NE(list, nullptr) << errors();
  ASSERT_EQ(Slist_get_size(list), 2);
  // The list is newest first, so its top is the file's second condition. It is popped to reach the
  // first one and pushed back, so that destroying the list covers both.
  auto* second = static_cast<Diag_Condition_ptr>(Slist_pop(list));
  auto* first = static_cast<Diag_Condition_ptr>(Slist_top(list));
  Slist_push(list, second);
  EXPECT_EQ(Diag_Condition_get_number(first), 1);
  EXPECT_EQ(Diag_Condition_get_number(second), 2);
  EXPECT_EQ(str(Diag_Condition_get_condition_left(first)), "twin_L.f");
  EXPECT_EQ(str(Diag_Condition_get_condition_right(first)), "!twin_R.f");
  EXPECT_EQ(Diag_Condition_get_num_restrictions(first), 1);
  // CONTEXT_L and CONTEXT_R add up to two; the CONTEXT_LTL line is kept apart and reported by
  // has_ltl_context.
  EXPECT_EQ(Diag_Condition_get_num_contexts(first), 2);
  EXPECT_TRUE(Diag_Condition_has_ltl_context(first));
  EXPECT_FALSE(Diag_Condition_has_ltl_context(second));
  // Parsing leaves this unset; Diag_load_conditions fills it in.
  EXPECT_EQ(Diag_Condition_get_tle(first), nullptr);
  Diag_Condition_print(first, env);
  // One RESTRICTION line prints twice because it applies to both copies of the plant, although it
  // counts as one. The LTL context does not appear in this output.
  EXPECT_EQ(output(),
            "Condition 1\ncondition_left: 'twin_L.f'\ncondition_right: '!twin_R.f'\n"
            "restriction (L): 'twin_L.alarm'\nrestriction (R): 'twin_R.alarm'\n"
            "context: '(!twin_L.alarm | twin_L.f)'\ncontext: 'TRUE'\n");
  Diag_Condition_destroy_list(list);

  // The model has no "nope", so this parses just because the skip flags keep the RESTRICTION and
  // CONTEXT_L lines from being resolved.
  list = parse("CONDITION_L f\nCONDITION_R !f\nRESTRICTION nope\nCONTEXT_L nope\n", true, true);
  ASSERT_NE(list, nullptr) << errors();
  EXPECT_EQ(Diag_Condition_get_num_restrictions(static_cast<Diag_Condition_ptr>(Slist_top(list))),
            0);
  Diag_Condition_destroy_list(list);

  const struct {
    std::string text;
    const char* message;
  } bad[] = {
      {"CONDITION_R f\n", "Error in diagnosability conditions file at line 1.\n"},
      {"RESTRICTION f\n", "Error in diagnosability conditions file at line 1.\n"},
      {"\nCONTEXT_L f\n", "Error in diagnosability conditions file at line 2.\n"},
      {"CONDITION_L f\nCONDITION_L f\n", "Error in diagnosability conditions file at line 2.\n"},
      {"CONDITION_L f\nCONDITION_R !f\nCONDITION_L f\n-- end\n",
       "Error in diagnosability conditions file at line 4.\n"},
      {"CONDITION_L f\nCONDITION_R !f\nCONTEXT_LTL G f\nCONTEXT_LTL F f\n",
       "Error in diagnosability conditions file at line 4.\n"},
      {"CONDITION_L f\nCONDITION_R !f\nCONTEXT_LTL G (\n",
       "Error: invalid LTL context (G ().\nError in diagnosability conditions file at line 3.\n"},
      {"CONDITION_L nope\n", "Error in diagnosability conditions file at line 1.\n"},
      {"CONDITION_L f\nwhat\n", "Error in diagnosability conditions file at line 2.\n"},
      {"CONDITION_L f\n" + std::string(65536, ' ') + "\n",
       "Error in diagnosability conditions file at line 2 (maximum line length exceeded).\n"},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(parse(c.text), nullptr) << c.text;
    const std::string messages = errors();
    // The reader's own messages may come first (a name it cannot resolve).
    EXPECT_EQ(messages.substr(messages.size() - std::min(messages.size(), strlen(c.message))),
              c.message)
        << c.text;
  }
  EXPECT_EQ(Diag_parseConditionsFile(env, path("none.txt").c_str(), false, false), nullptr);
  EXPECT_EQ(errors(),
            "Error: Diagnosability conditions file '" + path("none.txt") + "' cannot be read.\n");
  // A directory gets a message of its own, different from the one for a missing file.
  EXPECT_EQ(Diag_parseConditionsFile(env, dir.c_str(), false, false), nullptr);
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
}

TEST_F(DiagConditionTest, PreconditionsAndValidation) {
  const std::string file = write("c.txt", "CONDITION_L f\nCONDITION_R !f\n");
  // The third field asks for an invariant property and the fourth is the delay, as the case table
  // below fills them.
  const DiagLoadOptions ltl{true, false, false, 1};
  // The file is valid here, so the refusal comes from the absent twin plant alone.
  EXPECT_FALSE(preconditions_for_LDC_are_met(env, file.c_str(), &ltl));
  EXPECT_EQ(errors(), "Error: Twin plant must be built first.\n");
  twin(false);
  // A delay of -1 stands for no fixed bound, which fits an LTL property but not an invariant;
  // anything lower, such as -2, is invalid. As an invariant, 2 passes while 2.5 needs a delta_t to
  // count by.
  const struct {
    bool invariant;
    double delay;
    const char* message;
  } cases[] = {
      {false, -1, ""},
      {true, -1, "Error: Only fixed-delay properties can be expressed as invariant properties.\n"},
      {false, -2, "Error: Invalid diagnosis delay.\n"},
      {true, 2.5,
       "Error: A fixed delay with a fractional part can only be handled by counting a "
       "delta_t.\n"},
      {true, 2, ""},
  };
  for (const auto& c : cases) {
    const DiagLoadOptions options{true, false, c.invariant, c.delay};
    // An empty message doubles as the expectation that the options are accepted.
    EXPECT_EQ(preconditions_for_LDC_are_met(env, file.c_str(), &options), *c.message == '\0');
    EXPECT_EQ(errors(), c.message) << c.delay;
  }
  // Once a delta_t is named, the same delay of 2.5 gets past the previous message and is refused
  // for the type of "fail" instead.
  Diag_set_delta_t(env, "fail");
  const DiagLoadOptions fractional{true, false, true, 2.5};
  EXPECT_FALSE(preconditions_for_LDC_are_met(env, file.c_str(), &fractional));
  EXPECT_EQ(errors(),
            "Error: A fixed delay with a fractional part can only be handled by counting a "
            "delta_t of type real.\n");
  const DiagLoadOptions fixed_ltl{true, false, false, 1};
  EXPECT_FALSE(preconditions_for_LDC_are_met(env, dir.c_str(), &fixed_ltl));
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
  // The missing history draws a warning but does not fail the preconditions. The unbounded LTL
  // case and the invariant case with delay 2 above gave no such warning on the same plant.
  EXPECT_TRUE(preconditions_for_LDC_are_met(env, file.c_str(), &fixed_ltl));
  EXPECT_NE(errors().find("Warning: The twin plant is built without history variables"),
            std::string::npos);

  // A file of comments parses to an empty list, not to null, so it is the validation that has to
  // refuse it.
  Slist_ptr empty = parse("-- nothing\n");
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(validate_diag_conditions(env, empty, &ltl));
  EXPECT_EQ(errors(), "Error: No diagnosability conditions where specified.\n");
  Diag_Condition_destroy_list(empty);
  // The reader accepts several conditions; the limit to one is enforced in the validation. A
  // refused list still has to be destroyed by the test.
  Slist_ptr two = parse("CONDITION_L f\nCONDITION_R !f\nCONDITION_L f\nCONDITION_R !f\n");
  EXPECT_FALSE(validate_diag_conditions(env, two, &ltl));
  EXPECT_EQ(errors(),
            "Error: The diag addon supports at the moment only a single diagnosability "
            "condition.\n");
  Diag_Condition_destroy_list(two);
  Slist_ptr with_ltl = parse("CONDITION_L f\nCONDITION_R !f\nCONTEXT_LTL G F alarm\n");
  const DiagLoadOptions invariant{true, false, true, 1};
  EXPECT_FALSE(validate_diag_conditions(env, with_ltl, &invariant));
  EXPECT_EQ(errors(),
            "Error: Reduction to invariant checking is not possible with LTL contexts for "
            "diagnosability analysis.\n");
  // The same list passes once the invariant flag is off, so the LTL context is refused for that
  // reduction only.
  EXPECT_TRUE(validate_diag_conditions(env, with_ltl, &ltl));
  Diag_Condition_destroy_list(with_ltl);
}

TEST_F(DiagConditionTest, ConditionsBecomeMonitorsAndProperties) {
  // The first number is the condition, counted from 1, and the second its restriction, counted
  // from 0; the letter is the side.
  EXPECT_EQ(str(get_monitor_name(env, 10, 20, 'R')), "have_monitor_10_20_R");
  EXPECT_EQ(str(get_monitor_name(env, 0, 1, 'L')), "have_monitor_0_1_L");
  EXPECT_EQ(str(double_to_real_node(env, 2.5)), "2.500000");
  node_ptr tle = name("t");
  node_ptr h = name("h_obs_eq");
  // The delay picks the operator around the history: 0 adds none, 3 nests three X, -1 gives G, and
  // 0.5 still takes one X. Without a history variable, TRUE takes its place.
  EXPECT_EQ(str(create_ltl_verification_formula(env, tle, nullptr, 0)), " G !(t & TRUE)");
  EXPECT_EQ(str(create_ltl_verification_formula(env, tle, h, 3)),
            " G !(t &  X ( X ( X h_obs_eq)))");
  EXPECT_EQ(str(create_ltl_verification_formula(env, tle, h, -1)), " G !(t &  G h_obs_eq)");
  EXPECT_EQ(str(create_ltl_verification_formula(env, tle, nullptr, 0.5)), " G !(t &  X TRUE)");

  twin(true);
  Slist_ptr list = parse("CONDITION_L f\nCONDITION_R !f\nRESTRICTION alarm\nRESTRICTION f\n");
  ASSERT_NE(list, nullptr);
  // Loading finds the conditions through the store, so the list is handed over here and not
  // destroyed by the test.
  Diag_get_condition_store(env)->conditions = list;
  const DiagLoadOptions options{true, false, false, 2};
  ASSERT_EQ(Diag_load_conditions(env, &options), 0) << errors();
  EXPECT_TRUE(Diag_get_progress(env)->conditions_loaded);
  auto* c = static_cast<Diag_Condition_ptr>(Slist_top(list));
  // Just the last monitor pair appears: its triggers already contain the first pair's monitors, so
  // it stands for both restrictions.
  EXPECT_EQ(str(Diag_Condition_get_tle(c)),
            "(((twin_L.f & !twin_R.f) & have_monitor_1_1_L) & have_monitor_1_1_R)");
  auto* st = compile_env_symb_table(env);
  for (const char* m :
       {"have_monitor_1_0_L", "have_monitor_1_0_R", "have_monitor_1_1_L", "have_monitor_1_1_R"}) {
    EXPECT_TRUE(SymbTable_is_symbol_state_var(st, name(m))) << m;
  }
  // The second pair's triggers include the first pair's monitors.
  const std::string trans = str(FlatHierarchy_get_trans(compile_env_flat_hierarchy(env)));
  EXPECT_NE(trans.find("(twin_L.f & have_monitor_1_0_L) & !stutter_L"), std::string::npos) << trans;
  auto* db = prob_env_prop_db(env);
  // Loading records the index on the condition, which leads back to its property in the database.
  Prop_ptr prop = PropDbAccessor_get_prop_at_index(db, Diag_Condition_get_property_index(c));
  EXPECT_EQ(Prop_get_type(prop), Prop_Ltl);
  // The delay of 2 becomes two nested X, and h_obs_eq is used because this plant was built with
  // history.
  EXPECT_EQ(str(Prop_get_expr_core(prop)),
            " G !((((twin_L.f & !twin_R.f) & have_monitor_1_1_L) & have_monitor_1_1_R) &  X ( X "
            "h_obs_eq))");
  // Conditions load once a session.
  EXPECT_FALSE(preconditions_for_LDC_are_met(env, write("c.txt", "").c_str(), &options));
  EXPECT_EQ(errors(), "Error: Diagnosability conditions can be loaded only once per session.\n");
}

// A property that cannot be registered fails the load: the driver then
// checks nothing.
TEST_F(DiagConditionTest, AFailedRegistrationFailsTheLoad) {
  twin(false);
  // The reader accepts an arithmetic expression as a condition; the failure shows up when the
  // property is registered.
  Slist_ptr list = parse("CONDITION_L n + 1\nCONDITION_R !f\n");
  ASSERT_NE(list, nullptr) << errors();
  Diag_get_condition_store(env)->conditions = list;
  const DiagLoadOptions options{true, false, false, 0};
  EXPECT_EQ(Diag_load_conditions(env, &options), 1);
  EXPECT_NE(errors().find("Error while registering diagnosability condition #1 with the property "
                          "manager.\n"),
            std::string::npos);
  // The index keeps its -1, the mark of a condition without a property.
  EXPECT_EQ(Diag_Condition_get_property_index(static_cast<Diag_Condition_ptr>(Slist_top(list))),
            -1);
}

}  // namespace
