// Hybrid properties: parsed with the zemo reader, type-checked against the
// symbol table, added to the problem database or refused.
#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "senvil/core/prop/SenvilProp.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Feeds property texts through parsing, type checking and insertion, and checks what the property
// database holds afterwards. SetUp declares one integer state variable, x, in a layer of the
// environment's symbol table, so a text over x passes the type check and one over y does not. The
// tests compare the returned index with the size of the database, which must grow by one for an
// accepted text and stay the same for a refused one.
class SenvilPropTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    st = compile_env_symb_table(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT_ZERO);
    // The variable is declared under its flattened name, in the top-level context, which is how
    // the checker looks up the x of a property text.
    SymbLayer_declare_state_var(layer, CompileFlatten_concat_contexts(env, nullptr, name("x")),
                                SymbTablePkg_integer_type(env));
    db = SenvilProp_get_db_accessor(env);
  }
  node_ptr name(const char* text) { return sym_intern(env, text); }
  int size() { return ProblemDb_get_size(ProblemDbAccessor_get_db(PROBLEM_DB_ACCESSOR(db))); }

  SymbTable_ptr st = nullptr;
  PropDbAccessor_ptr db = nullptr;
};

TEST_F(SenvilPropTest, LtlAndHreltlTextsAreAdded) {
  ASSERT_NE(db, nullptr);
  const int first = size();
  // Indices count from zero, so the new property's index equals the size before it was added.
  EXPECT_EQ(SenvilPropDbAccessor_prop_parse_and_add(db, st, "G x > 0", Prop_Ltl, nullptr), first);
  const int second =
      SenvilPropDbAccessor_prop_parse_and_add(db, st, "G x > 0", SENVIL_PROP_HRELTL, name("h"));
  EXPECT_EQ(second, first + 1);
  Prop_ptr prop = PropDbAccessor_get_prop_at_index(db, second);
  EXPECT_EQ(Prop_get_type(prop), SENVIL_PROP_HRELTL);
  EXPECT_STREQ(Prop_get_type_as_string(prop), "HRELTLSPEC");
  EXPECT_EQ(Prop_get_name(prop), name("h"));
  EXPECT_EQ(errors(), "");
}

TEST_F(SenvilPropTest, RefusedTextsLeaveTheDatabaseAsItWas) {
  const int before = size();
  // The text parses but y is not declared, so it is the type check that refuses it. Fetching the
  // errors after each refusal keeps the reports apart.
  EXPECT_EQ(SenvilPropDbAccessor_prop_parse_and_add(db, st, "G y > 0", Prop_Ltl, nullptr), -1);
  const std::string report = errors();
  EXPECT_NE(report.find("ERROR: Property \""), std::string::npos) << report;
  EXPECT_EQ(SenvilPropDbAccessor_prop_parse_and_add(db, st, "G x >", Prop_Ltl, nullptr), -1);
  EXPECT_NE(errors().find("Parsing error: expected an \"LTL\" expression.\n"), std::string::npos);
  EXPECT_EQ(SenvilPropDbAccessor_prop_parse_and_add(db, st, "G x > 0", Prop_Psl, nullptr), -1);
  EXPECT_EQ(errors(), "Required to parse a property of unsupported type.\n");
  EXPECT_EQ(size(), before);
}

TEST_F(SenvilPropTest, CopiesKeepTheModel) {
  Prop_ptr prop = SenvilProp_create_from_string(env, "x > 1", Prop_Invar);
  ASSERT_NE(prop, nullptr);
  // This local only lends its address as a recognisable model pointer; its content is not used.
  int model = 0;
  SenvilProp_set_model(prop, &model);
  Prop_ptr copy = Prop_copy(prop);
  EXPECT_EQ(SenvilProp_get_model(copy), &model);
  EXPECT_STREQ(Prop_get_type_as_string(copy), "Invar");
  // The copy is a property of its own, so both are destroyed.
  SenvilProp_destroy(copy);
  SenvilProp_destroy(prop);
}

TEST(SenvilPropWithoutLayer, NoAccessor) {
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  // With no layer initialised, there is no hybrid accessor to return, and the result must be null.
  KorvuCore_init(env, nullptr, 0);
  EXPECT_EQ(SenvilProp_get_db_accessor(env), nullptr);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
}

}  // namespace
