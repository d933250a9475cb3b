// A model read from SMV text in a fresh environment and checked by the
// core's BDD LTL checker, for the tests of the automaton encodings.
#ifndef TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_CHECK_ENV_H
#define TESTS_UNIT_TABRI_CORE_SUGAR_SUGAR_CHECK_ENV_H

#include <string>
#include <vector>

#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/sugar/SugarAutomaton.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

class SugarCheckEnv : public McTestEnv {
 protected:
  void TearDown() override {
    if (own_builder) KorvuEnv_remove_value(env, ENV_FSM_BUILDER);
    McTestEnv::TearDown();
  }
  // Drops the model, machines and properties and starts a new environment.
  void fresh() {
    if (own_builder) KorvuEnv_remove_value(env, ENV_FSM_BUILDER);
    own_builder = false;
    McTestEnv::TearDown();
    props.clear();
    model_path.clear();
    McTestEnv::SetUp();
  }
  void use_model(const std::string& model) {
    fresh();
    text = model;
    read(model);
    if (!KorvuEnv_has_value(env, ENV_FSM_BUILDER)) {
      KorvuEnv_set_value(env, ENV_FSM_BUILDER, builder);
      own_builder = true;
    }
    fsm = machine();
  }
  bool holds(const char* ltl) {
    Prop_ptr p = property(ltl, Prop_Ltl, fsm);
    Prop_verify(p);
    EXPECT_NE(Prop_get_status(p), Prop_Unchecked) << text;
    return Prop_get_status(p) == Prop_True;
  }
  std::string text;
  BddFsm_ptr fsm = nullptr;
  bool own_builder = false;
};

// Formula automata with a formula they stand for and a weaker formula
// their words satisfy but that has other models.
struct FormulaAutomatonCase {
  SugarAutomaton_ptr (*make)();
  const char* same;
  const char* wider;
  bool expand = true;  // small enough to check through the expansion
};

inline SugarAutomaton_ptr formula_atom(const char* n, int neg = 0) {
  return SugarAutomatonIdentifier(n, neg, 1);
}

inline std::vector<FormulaAutomatonCase> formula_automaton_cases() {
  return {
      {[] { return SugarAutomatonAlways(formula_atom("a")); }, "G a", "F a"},
      {[] { return SugarAutomatonUntil(formula_atom("a"), formula_atom("b"), 1); }, "a U b", "F b"},
      {[] { return SugarAutomatonUntil(formula_atom("a"), formula_atom("b"), 0); }, "(a U b) | G a",
       "a | b"},
      {[] { return SugarAutomatonAlways(SugarAutomatonEventually(formula_atom("b"))); }, "G F b",
       "F b"},
      {[] {
         SugarAutomaton_ptr x = SugarAutomatonAlways(formula_atom("a"));
         SugarAutomatonOr(x, SugarAutomatonEventually(formula_atom("b", 1)));
         return x;
       },
       "G a | F !b", "TRUE"},
  };
}

#endif
