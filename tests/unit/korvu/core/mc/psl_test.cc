// PSL properties of the database verified by index or all at once: the
// LTL-like ones by the tableau, the CTL-like ones by the CTL check.

#include <string>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

class PslModelCheckTest : public McTestEnv {
 protected:
  void SetUp() override {
    McTestEnv::SetUp();
    dba = prob_env_prop_db(env);
    read(kMcCounter);
    KorvuEnv_set_value(env, ENV_BDD_FSM, machine());
    KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
    ltl_true = add("always (x < 6)", Prop_Psl);
    ltl_false = add("never (x = 3)", Prop_Psl);
    obe = add("AG (x < 3)", Prop_Psl);
    invar = add("x < 6", Prop_Invar);
    unsupported = add("(x = 1) abort (x = 2)", Prop_Psl);
    clear_errors();
  }
  void TearDown() override {
    ProblemDbAccessor_clean(PROBLEM_DB_ACCESSOR(dba));
    KorvuEnv_remove_value(env, ENV_BDD_FSM);
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    McTestEnv::TearDown();
  }
  int add(const char* text, Prop_Type type) {
    const int index = PropDbAccessor_prop_parse_and_add(dba, st(), text, type, nullptr);
    EXPECT_GE(index, 0) << text << "\n" << errors();
    return index;
  }
  Prop_Status status(int index) {
    return Prop_get_status(PropDbAccessor_get_prop_at_index(dba, index));
  }
  void model_built() { cmp_struct_set_build_model(Compile_get_state(env)); }

  PropDbAccessor_ptr dba = nullptr;
  int ltl_true = -1, ltl_false = -1, obe = -1, invar = -1, unsupported = -1;
};

TEST_F(PslModelCheckTest, NothingIsCheckedBeforeTheModelIsBuilt) {
  EXPECT_EQ(Mc_check_psl_spec(env, -1), 1);
  EXPECT_EQ(errors(),
            "The current partition method Threshold has not yet be computed.\n"
            "Use \t \"build_model -f -m Threshold\"\nto build the transition relation.\n");
  EXPECT_EQ(status(ltl_true), Prop_Unchecked);
  // The cone of influence builds the machines on demand.
  set_cone_of_influence(opts);
  EXPECT_EQ(Mc_check_psl_spec(env, ltl_true), 0) << errors();
  EXPECT_EQ(status(ltl_true), Prop_True);
}

TEST_F(PslModelCheckTest, AllChecksOnlyTheLtlLikeOnes) {
  model_built();
  EXPECT_EQ(Mc_check_psl_spec(env, -1), 0) << errors();
  EXPECT_EQ(status(ltl_true), Prop_True);
  EXPECT_EQ(status(ltl_false), Prop_False);
  EXPECT_GT(Prop_get_trace(PropDbAccessor_get_prop_at_index(dba, ltl_false)), 0);
  // The CTL-like one and the unsupported one are skipped silently.
  EXPECT_EQ(status(obe), Prop_Unchecked);
  EXPECT_EQ(status(unsupported), Prop_Unchecked);
  EXPECT_EQ(status(invar), Prop_Unchecked);
}

TEST_F(PslModelCheckTest, ByIndex) {
  model_built();
  // A CTL-like property goes to the CTL check.
  EXPECT_EQ(Mc_check_psl_spec(env, obe), 0) << errors();
  EXPECT_EQ(status(obe), Prop_False);
  EXPECT_STREQ(Trace_get_desc(trace_of(PropDbAccessor_get_prop_at_index(dba, obe))),
               "PSL Counterexample");

  // Another type: the mismatch is reported and nothing verified.
  EXPECT_EQ(Mc_check_psl_spec(env, invar), 1);
  EXPECT_EQ(errors(), "Error: specified property type is Invar, but type PSL was expected.\n");
  EXPECT_EQ(status(invar), Prop_Unchecked);

  // An error raised by the check is caught and reported as 1.
  clear_errors();
  EXPECT_EQ(Mc_check_psl_spec(env, unsupported), 1);
  EXPECT_NE(errors().find("requires features that are not implemented yet"), std::string::npos)
      << errors();

  clear_errors();
  EXPECT_EQ(Mc_check_psl_spec(env, 42), 1);
  EXPECT_EQ(errors(), "Error: \"42\" is not a valid property index\n");
}

// Along the counter's one path 0, 1, 2, 3, 4, 5, 5, ... the first SEREs
// below match once, ending where x = 2, so the suffix holds exactly when
// x = 2 does. Their first or last element appears again at the other end
// of a nested concatenation: the fusion, && and & conversions must take
// the element off by position. The unions after them match more than once.
TEST_F(PslModelCheckTest, SereConversionsKeepTheElementsInPlace) {
  model_built();
  const struct {
    const char* text;
    Prop_Status expected;
  } cases[] = {
      {"{{TRUE ; {x != 0 ; TRUE}} : {TRUE}} (x = 2)", Prop_True},
      {"{{TRUE ; {x != 0 ; TRUE}} : {TRUE}} (x = 3)", Prop_False},
      {"{{{TRUE ; x = 1} ; TRUE} && {TRUE ; TRUE ; TRUE}} (x = 2)", Prop_True},
      {"{{{TRUE ; x = 1} ; TRUE} && {TRUE ; TRUE ; TRUE}} (x = 3)", Prop_False},
      {"{{{TRUE ; x = 1} ; TRUE} & {TRUE}} (x = 2)", Prop_True},
      {"{{{TRUE ; x = 1} ; TRUE} & {TRUE}} (x = 3)", Prop_False},
      {"{{x = 0 ; {TRUE ; x = 2}} : {x = 2}} (x = 2)", Prop_True},
      // Every match of a union must be followed by the consequence.
      {"{{x = 0} | {x = 0 ; TRUE}} (x = 1)", Prop_False},
      {"{{x = 0 ; TRUE} | {x = 0 ; TRUE ; TRUE}} (x = 1)", Prop_False},
      {"{{x = 0 ; {{TRUE} | {TRUE ; TRUE}}} ; TRUE} (x = 2)", Prop_False},
      {"{{x = 0 ; {{TRUE} | {TRUE ; TRUE}}} ; TRUE} (x >= 2 & x <= 3)", Prop_True},
      {"{{x = 0} | {x = 5}} (x = 0)", Prop_True},
  };
  for (const auto& c : cases) {
    const int index = add(c.text, Prop_Psl);
    EXPECT_EQ(Mc_check_psl_spec(env, index), 0) << c.text << "\n" << errors();
    EXPECT_EQ(status(index), c.expected) << c.text;
  }
}

TEST_F(PslModelCheckTest, CtlLikeWithAgOnlySearch) {
  model_built();
  set_ag_only(opts);
  EXPECT_EQ(Mc_check_psl_spec(env, obe), 0) << errors();
  Prop_ptr p = PropDbAccessor_get_prop_at_index(dba, obe);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_STREQ(Trace_get_desc(trace_of(p)), "AG Only counterexample");
  EXPECT_EQ(Trace_get_length(trace_of(p)), 3u);
}

}  // namespace
