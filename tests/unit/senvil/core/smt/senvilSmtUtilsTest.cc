// Solver queries decoded into expressions (checked by the solver against
// what was asserted), untyped properties that do not type-check, and text
// patterns.
#include "senvil/core/smt/senvilSmtUtils.h"

#include <string>

#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

class SenvilSmtUtilsTest : public BroxEncTest {};

TEST_F(SenvilSmtUtilsTest, AssertedFormulasComeBackAsTheirConjunction) {
  build("MODULE main\nVAR x : real; b : boolean;\n");
  brox_env solver = BroxEnc_get_environment(brox);
  node_ptr first = at(parse("x < 1"), 0), second = at(parse("b"), 0);
  for (node_ptr f : {first, second}) {
    ASSERT_EQ(brox_assert_formula(solver, BroxEnc_expr_to_term(brox, f)), 0);
  }
  node_ptr got = sen_vil_utils_get_asserted_formulas(brox);
  EXPECT_EQ(got, sen_vil_utils_get_asserted_expr(brox));
  // Equivalent to what was asserted: its difference from it is unsatisfiable.
  ExprMgr_ptr em = exprs();
  node_ptr differ = ExprMgr_not(em, ExprMgr_iff(em, got, ExprMgr_and(em, first, second)));
  ASSERT_EQ(brox_reset_env(solver), 0);
  ASSERT_EQ(brox_assert_formula(solver, BroxEnc_expr_to_term(brox, differ)), 0);
  EXPECT_EQ(brox_solve(solver), BROX_UNSAT);
}

TEST_F(SenvilSmtUtilsTest, UntypedPropertiesMustTypeCheck) {
  build("MODULE main\nVAR x : real; b : boolean;\n");
  auto* db = PROP_DB_ACCESSOR(KorvuEnv_get_value(env, ENV_PROP_DB));
  clear_errors();
  EXPECT_EQ(senvil_utils_prop_db_create_and_add(env, db, st(), mk(PLUS, parse("x"), parse("b")),
                                                Prop_NoType),
            -1);
  EXPECT_NE(errors().find("\b\" is not correct or not well typed.\n"), std::string::npos);
  EXPECT_GE(senvil_utils_prop_db_create_and_add(env, db, st(), parse("b"), Prop_NoType), 0);
}

TEST_F(SenvilSmtUtilsTest, PatternsMatchAnywhereAndBadOnesAreInternalErrors) {
  build("MODULE main\nVAR b : boolean;\n");
  EXPECT_TRUE(sen_vil_match_pattern(env, "a.c", "xxabcxx"));
  EXPECT_FALSE(sen_vil_match_pattern(env, "^a.c$", "xxabcxx"));
  bool matched = true;
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { matched = sen_vil_match_pattern(env, "(", "x"); }));
  EXPECT_TRUE(matched);
  EXPECT_NE(errors().find("processing regular expression: ("), std::string::npos);
}

}  // namespace
