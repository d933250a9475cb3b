// The anonymized copy of a symbol table: the same layers and classes, every
// symbol under its anonymous name, with a type checker of its own.

#include "korvu/core/node/anonymizers/NodeAnonymizerDot.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerST.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

namespace {

class SymbTableAnonymizeTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);
    SymbTable_layer_add_to_class(st, "model", MODEL_LAYERS_CLASS);
    col = enum_state("col", {"red", "green"});
    b = state("b", boolean());
    hidden = state("hidden", boolean());
    d = define("d", find(AND, b, find(EQUAL, col, atom("red"))));
  }
  void TearDown() override {
    if (copy != nullptr) SymbTable_destroy(copy);
    if (anonymizer != nullptr) NodeAnonymizerBase_destroy(anonymizer);
    SymbTestEnv::TearDown();
  }

  node_ptr col = nullptr, b = nullptr, hidden = nullptr, d = nullptr;
  SymbTable_ptr copy = nullptr;
  NodeAnonymizerBase_ptr anonymizer = nullptr;
};

TEST_F(SymbTableAnonymizeTest, SymbolsTakeTheirAnonymousNames) {
  anonymizer = NODE_ANONYMIZER_BASE(NodeAnonymizerST_create(env, nullptr, 64, st));
  Set_t blacklist = Set_MakeSingleton(hidden);
  copy = SymbTable_anonymize(st, blacklist, anonymizer);
  Set_ReleaseSet(blacklist);

  EXPECT_STREQ(SymbTable_get_default_layers_class_name(copy), MODEL_LAYERS_CLASS);
  EXPECT_TRUE(SymbTable_is_layer_in_class(copy, "model", MODEL_LAYERS_CLASS));

  EXPECT_TRUE(SymbTable_is_symbol_constant(copy, atom("c_0")));
  EXPECT_TRUE(SymbTable_is_symbol_constant(copy, atom("c_1")));
  EXPECT_FALSE(SymbTable_is_symbol_constant(copy, atom("red")));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(copy, atom("sb_0")));
  EXPECT_EQ(type_text(SymbTable_get_var_type(copy, atom("sb_0"))), "boolean");
  // The constants are named in declaration order: green came first.
  EXPECT_EQ(type_text(SymbTable_get_var_type(copy, atom("ss_0"))), "{c_1, c_0}");
  ASSERT_TRUE(SymbTable_is_symbol_define(copy, atom("db_0")));
  EXPECT_EQ(print(SymbTable_get_define_body(copy, atom("db_0"))), "(sb_0 & ss_0 = c_1)");
  // The blacklisted variable is left out; the source is untouched.
  EXPECT_EQ(SymbTable_get_state_vars_num(copy), 2);
  EXPECT_EQ(SymbTable_get_state_vars_num(st), 3);
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, hidden));

  // The copy has a checker of its own, bound to it.
  EXPECT_EQ(TypeChecker_get_symb_table(SymbTable_get_type_checker(copy)), copy);
}

TEST_F(SymbTableAnonymizeTest, ParametersAndArraysKeepTheirValues) {
  SymbLayer_ptr extra = SymbTable_create_layer(st, "extra", SYMB_LAYER_POS_DEFAULT);
  node_ptr p = var("p");
  SymbLayer_declare_parameter(extra, p, nullptr, b);
  node_ptr arr = var("arr");
  SymbLayer_declare_variable_array(extra, arr, SymbTablePkg_array_type(integer(), 0, 1));

  anonymizer = NODE_ANONYMIZER_BASE(NodeAnonymizerDot_create(env, "v", 64));
  copy = SymbTable_anonymize(st, nullptr, anonymizer);
  node_ptr p_anon = NodeAnonymizerBase_map_expr(anonymizer, p);
  ASSERT_TRUE(SymbTable_is_symbol_parameter(copy, p_anon));
  EXPECT_EQ(SymbTable_get_actual_parameter(copy, p_anon), b);  // not mapped
  node_ptr arr_anon = NodeAnonymizerBase_map_expr(anonymizer, arr);
  EXPECT_TRUE(SymbTable_is_symbol_variable_array(copy, arr_anon));
  EXPECT_EQ(type_text(SymbTable_get_variable_array_type(copy, arr_anon)),
            type_text(SymbTable_get_variable_array_type(st, arr)));
  EXPECT_TRUE(SymbTable_has_layer(copy, "extra"));
  EXPECT_EQ(SymbTable_get_symbols_num(copy), SymbTable_get_symbols_num(st));
  EXPECT_FALSE(SymbTable_is_symbol_declared(copy, p));
}

// The values of an array of an enumeration are the user's names as much as
// those of a scalar: the array's element type takes the mapped values.
TEST_F(SymbTableAnonymizeTest, ArrayElementEnumerationsAreMapped) {
  node_ptr arr = var("arr");
  SymbType_ptr colours = SymbTable_get_var_type(st, col);
  SymbLayer_declare_variable_array(
      layer, arr, SymbType_create_array(SymbType_create_array(SymbType_copy(colours), 0, 1), 0, 0));

  anonymizer = NODE_ANONYMIZER_BASE(NodeAnonymizerST_create(env, nullptr, 64, st));
  copy = SymbTable_anonymize(st, nullptr, anonymizer);
  node_ptr arr_anon = NodeAnonymizerBase_map_expr(anonymizer, arr);
  ASSERT_TRUE(SymbTable_is_symbol_variable_array(copy, arr_anon));
  node_ptr red = NodeAnonymizerBase_map_expr(anonymizer, atom("red"));
  node_ptr green = NodeAnonymizerBase_map_expr(anonymizer, atom("green"));
  EXPECT_EQ(type_text(SymbTable_get_variable_array_type(copy, arr_anon)),
            "array 0..0 of array 0..1 of {" + print(red) + ", " + print(green) + "}");
  EXPECT_TRUE(SymbTable_is_symbol_constant(copy, red));
  EXPECT_FALSE(SymbTable_is_symbol_constant(copy, atom("red")));
}

}  // namespace
