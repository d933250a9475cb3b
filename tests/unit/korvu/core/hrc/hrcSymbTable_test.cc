// Declaring the symbols of one hierarchy node in a symbol layer.

#include <gtest/gtest.h>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/hrcPrefixUtils.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

// Builds one hierarchy node by hand, populates a symbol layer from it under context a, and asks
// the symbol table what each declared name has become. The helpers make expression nodes and
// instance() joins them into a module instance. The test populates the same layer three times, so
// the second and third runs depend on the symbols the first one left there. Errors raised on the
// way are caught by ErrorMgr_protect and show up as a false result.
class HrcSymbTableTest : public CompileTest {
 protected:
  NodeMgr_ptr nmgr() { return node_env_node_mgr(env); }
  // Keeps only the right child of what name() builds, so that dot() can put the bare atom under a
  // context of its choice.
  node_ptr atom(const char* text) { return cdr(name(text)); }
  node_ptr cons(node_ptr a, node_ptr b) { return NodeMgr_new_node(nmgr(), CONS, a, b); }
  // Equal values must give the same node: the test compares define bodies with num() by pointer.
  node_ptr num(int v) { return NodeMgr_find_node(nmgr(), NUMBER, NODE_FROM_INT(v), nullptr); }
  node_ptr dot(node_ptr ctx, const char* text) {
    return NodeMgr_find_node(nmgr(), DOT, ctx, atom(text));
  }
  // An instance "a" of a module with formals p1, p2, a Boolean state variable,
  // a define and a three-element array define.
  HrcNode_ptr instance() {
    HrcNode_ptr n = HrcNode_create(env);
    HrcNode_set_name(n, atom("M"));
    HrcNode_set_instance_name(n, atom("a"));
    HrcNode_add_formal_parameter(n, cons(atom("p2"), nullptr));
    HrcNode_add_formal_parameter(n, cons(atom("p1"), nullptr));
    HrcNode_add_actual_parameter(n, cons(atom("x"), nullptr));
    HrcNode_add_actual_parameter(n, cons(atom("y"), nullptr));
    HrcNode_add_state_variable(
        n, cons(atom("v"), NodeMgr_find_node(nmgr(), BOOLEAN, nullptr, nullptr)));
    HrcNode_add_define(n, cons(atom("d"), NodeMgr_find_node(nmgr(), NOT, atom("v"), nullptr)));
    // A null-terminated list in index order, so element i holds i + 1.
    node_ptr elems = cons(num(1), cons(num(2), cons(num(3), nullptr)));
    HrcNode_add_array_define(
        n, cons(atom("arr"), NodeMgr_find_node(nmgr(), ARRAY_DEF, elems, nullptr)));
    return n;
  }
};

TEST_F(HrcSymbTableTest, InstanceSymbolsAreDeclaredUnderItsContext) {
  SymbLayer_ptr layer = SymbTable_create_layer(st(), "hrc_test", SYMB_LAYER_POS_DEFAULT);
  HrcNode_ptr n = instance();
  node_ptr a = dot(nullptr, "a");
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
    hrc_symb_table_utils_populate_symb_table(st(), layer, n, a, false);
  })) << errors();

  // Parameters: actuals are read in the parent's (top-level) context.
  for (const char* p : {"p1", "p2"}) {
    node_ptr full = dot(a, p);
    EXPECT_TRUE(SymbTable_is_symbol_parameter(st(), full)) << p;
    EXPECT_EQ(SymbTable_get_actual_parameter_context(st(), full), nullptr) << p;
  }
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st(), dot(a, "v")));
  EXPECT_TRUE(SymbTable_is_symbol_define(st(), dot(a, "d")));
  node_ptr arr = dot(a, "arr");
  EXPECT_TRUE(SymbTable_is_symbol_array_define(st(), arr));
  for (int i = 0; i < 3; ++i) {
    // Each element is a define of its own, named by the array and its index: for i = 0, arr[0] has
    // the body 1.
    node_ptr elem = NodeMgr_find_node(nmgr(), ARRAY, arr, num(i));
    EXPECT_TRUE(SymbTable_is_symbol_define(st(), elem)) << i;
    EXPECT_EQ(SymbTable_get_define_body(st(), elem), num(i + 1)) << i;
  }

  // Populating again with updates allowed declares nothing new and raises nothing.
  const int before = SymbLayer_get_symbols_num(layer);
  EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
    hrc_symb_table_utils_populate_symb_table(st(), layer, n, a, true);
  })) << errors();
  EXPECT_EQ(SymbLayer_get_symbols_num(layer), before);

  // Without updates the same define is a redefinition.
  clear_errors();
  // Only the last argument differs from the call before, so the refusal comes from that flag and
  // the symbols already in the layer.
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr(), [&] { hrc_symb_table_utils_populate_symb_table(st(), layer, n, a, false); }));
  HrcNode_destroy(n);
  SymbTable_remove_layer(st(), layer);
}
