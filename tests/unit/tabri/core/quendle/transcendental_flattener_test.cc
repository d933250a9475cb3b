// Flattening of the transcendental functions inside a module instance.
#include <gtest/gtest.h>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "tabri/core/quendle/flattener/TranscendentalFlattener.h"

namespace {

// Flattens transcendental expressions as if they were written inside the instance m and checks
// that the function kind survives while the operands become full names. The fixture starts the
// core and the flattener package and declares m.x as real and m.n as integer. Tests write operands
// with atom(), pass them through flatten(), which supplies m as the context, and compare the
// result with var(), the declared form.
class TranscendentalFlattenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, nullptr, 0);
    TranscendentalFlattenerPkg_init(env);
    st = compile_env_symb_table(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "test", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(layer, var("x"), SymbTablePkg_real_type(env));
    SymbLayer_declare_state_var(layer, var("n"), SymbTablePkg_integer_type(env));
  }
  // The package is quit before the core, the reverse of the order in SetUp.
  void TearDown() override {
    TranscendentalFlattenerPkg_quit(env);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }
  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  // A bare symbol, as it stands in the text of a module. It has no DOT around it, so flattening
  // has to add the instance: atom("x") becomes the node var("x").
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  // The flat name of variable text of the instance "m".
  node_ptr var(const char* text) { return node(DOT, module(), atom(text)); }
  node_ptr module() { return node(DOT, nullptr, atom("m")); }
  node_ptr flatten(node_ptr e) { return Compile_FlattenSexp(st, e, module()); }
  node_ptr number(int v) { return node(NUMBER, NODE_FROM_INT(v)); }

  KorvuEnv_ptr env = nullptr;
  SymbTable_ptr st = nullptr;
};

TEST_F(TranscendentalFlattenerTest, OperandsAreFlattenedInTheContext) {
  const int one_operand[] = {SIN_FUN,  COS_FUN,  TAN_FUN,  LN_FUN,  EXP_FUN,
                             ASIN_FUN, ACOS_FUN, ATAN_FUN, SQRT_FUN};
  for (int kind : one_operand) {
    SCOPED_TRACE(kind);
    node_ptr flat = flatten(node(kind, atom("x")));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(node_get_type(flat), kind);
    // Comparing pointers is enough, since node() looks nodes up and equal ones are shared.
    EXPECT_EQ(car(flat), var("x"));
    // A function of one operand must not gain a second one.
    EXPECT_EQ(cdr(flat), nullptr);
  }
  // Both operands need the context. A variable exponent passes here; flattening keeps it as m.n.
  node_ptr pow = flatten(node(POW_FUN, atom("x"), atom("n")));
  ASSERT_NE(pow, nullptr);
  EXPECT_EQ(node_get_type(pow), POW_FUN);
  EXPECT_EQ(car(pow), var("x"));
  EXPECT_EQ(cdr(pow), var("n"));
}

TEST_F(TranscendentalFlattenerTest, NestedFunctionsAndPiAreFlattened) {
  node_ptr pi = node(PI_CONST, nullptr);
  // This is sin(pow(pi, 2)), so the flattener has to go through one function into another and
  // reach two leaves that have no name to resolve.
  node_ptr flat = flatten(node(SIN_FUN, node(POW_FUN, pi, number(2))));
  ASSERT_EQ(node_get_type(flat), SIN_FUN);
  node_ptr pow = car(flat);
  ASSERT_EQ(node_get_type(pow), POW_FUN);
  // Pi stays the shared node: it is the constant declared for it.
  EXPECT_EQ(car(pow), pi);
  EXPECT_EQ(node_get_type(cdr(pow)), NUMBER);
  EXPECT_EQ(NODE_TO_INT(car(cdr(pow))), 2);
}

// The first quit undoes the start made in SetUp and the second finds the package already gone.
// Starting it again must make flattening work as before, and it also leaves TearDown a running
// package to quit.
TEST_F(TranscendentalFlattenerTest, QuitTwiceIsHarmless) {
  TranscendentalFlattenerPkg_quit(env);
  TranscendentalFlattenerPkg_quit(env);
  TranscendentalFlattenerPkg_init(env);
  EXPECT_EQ(node_get_type(flatten(node(EXP_FUN, atom("x")))), EXP_FUN);
}

}  // namespace
