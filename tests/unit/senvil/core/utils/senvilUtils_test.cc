// Fresh names, fresh layers and array variables of the hybrid layer.
#include <string>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/utils/NodeList.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Each test starts with the environment's symbol table and one layer named "model" to declare
// variables in. Names are built as nodes the way the table keys them, so results can be compared
// by pointer.
class SenvilUtilsTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    // The base class must run first, since env is used right after it.
    ZemoEnvTest::SetUp();
    st = compile_env_symb_table(env);
    model = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  }
  node_ptr top(const char* name) {
    return CompileFlatten_concat_contexts(env, nullptr, sym_intern(env, name));
  }
  // Calls nest for further dimensions: element(element(a, 0), 2) is a[0][2].
  node_ptr element(node_ptr array, int i) {
    NodeMgr_ptr nm = node_env_node_mgr(env);
    return NodeMgr_find_node(nm, ARRAY, array,
                             NodeMgr_find_node(nm, NUMBER, NODE_FROM_INT(i), nullptr));
  }

  SymbTable_ptr st = nullptr;
  SymbLayer_ptr model = nullptr;
};

TEST_F(SenvilUtilsTest, FreshSymbolsAndLayers) {
  // A name nobody has declared comes back unchanged, without a number.
  EXPECT_EQ(sen_vil_utils_get_fresh_symbol(st, nullptr, "x"), top("x"));
  SymbLayer_declare_state_var(model, top("x"), SymbTablePkg_boolean_type(env));
  SymbLayer_declare_state_var(model, top("x1"), SymbTablePkg_boolean_type(env));
  // With x and x1 taken, the search moves on to x2. It only proposes the name; the test declares
  // x2 itself further down.
  EXPECT_EQ(sen_vil_utils_get_fresh_symbol(st, nullptr, "x"), top("x2"));
  // A layer outside the table that holds x2 makes it taken too.
  SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_state_var(other, top("x2"), SymbTablePkg_boolean_type(env));
  NodeList_ptr layers = NodeList_create();
  NodeList_append(layers, reinterpret_cast<node_ptr>(other));
  EXPECT_EQ(sen_vil_utils_get_fresh_symbol_layers(st, layers, nullptr, "x"), top("x3"));
  NodeList_destroy(layers);

  SymbLayer_ptr l0 = sen_vil_utils_get_new_layer(st, "L", SYMB_LAYER_POS_DEFAULT);
  // Layers are numbered from the first one on, unlike symbols: "L" gives L_0 although no layer is
  // called L.
  EXPECT_STREQ(SymbLayer_get_name(l0), "L_0");
  EXPECT_STREQ(SymbLayer_get_name(sen_vil_utils_get_new_layer(st, "L", SYMB_LAYER_POS_DEFAULT)),
               "L_1");
  // Here the name is taken literally, so the existing layer is returned and no suffix is added.
  EXPECT_EQ(sen_vil_utils_get_or_create_layer(st, "L_0", SYMB_LAYER_POS_DEFAULT, nullptr), l0);
}

TEST_F(SenvilUtilsTest, ArraysExpandRowMajor) {
  // The inner index runs over 2..3 and the outer over 0..1, so an expansion that assumed indices
  // start at 0 would produce wrong elements.
  SymbType_ptr inner = SymbType_create_array(SymbTablePkg_boolean_type(env), 2, 3);
  SymbType_ptr outer = SymbType_create_array(inner, 0, 1);
  node_ptr a = top("a");
  SymbLayer_declare_variable_array(model, a, outer);
  std::vector<node_ptr> expected;
  for (int i = 0; i <= 1; ++i) {
    // The inner type is already part of the outer one, so each row is declared with a copy of its
    // own.
    SymbLayer_declare_variable_array(model, element(a, i), SymbType_copy(inner));
    for (int j = 2; j <= 3; ++j) {
      SymbLayer_declare_state_var(model, element(element(a, i), j), SymbTablePkg_boolean_type(env));
      // The expected order is a[0][2], a[0][3], a[1][2], a[1][3]: the last index changes fastest.
      expected.push_back(element(element(a, i), j));
    }
  }
  Olist_ptr out = Olist_create();
  // Elements are added to a list the caller creates and destroys.
  sen_vil_utils_expand_array(st, a, out);
  std::vector<node_ptr> got;
  for (Oiter it = Olist_first(out); !Oiter_is_end(it); it = Oiter_next(it)) {
    got.push_back(static_cast<node_ptr>(Oiter_element(it)));
  }
  Olist_destroy(out);
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(sen_vil_utils_var_needs_fc(st, a));
  // The lookup goes through both array levels down to the element type.
  EXPECT_TRUE(SymbType_is_boolean(sen_vil_utils_get_innermost_type(st, a)));
  // An undeclared name answers false instead of raising an error.
  EXPECT_FALSE(sen_vil_utils_var_needs_fc(st, top("undeclared")));
}

}  // namespace
