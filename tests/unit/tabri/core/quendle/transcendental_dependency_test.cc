// Variables the transcendental functions depend on, and the refusal of an
// exponent that is not a constant integer.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/quendle/dependency/TranscendentalDependency.h"

namespace {

// Checks which variables Formula_GetDependencies finds under transcendental functions, and that a
// variable exponent makes it fail. The fixture starts the core, then the transcendental dependency
// package, and declares a real x and an integer n in a test layer. Formulas are built directly as
// nodes; results come back as sets, and a failure is caught by the error manager, with its message
// read from a temporary file.
class TranscendentalDependencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, nullptr, 0);
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    TranscendentalDependencyPkg_init(env);
    st = compile_env_symb_table(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "test", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(layer, var("x"), SymbTablePkg_real_type(env));
    SymbLayer_declare_state_var(layer, var("n"), SymbTablePkg_integer_type(env));
  }
  // Undoes SetUp in reverse: the package goes while the core it was added to is still running.
  void TearDown() override {
    TranscendentalDependencyPkg_quit(env);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }
  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  node_ptr var(const char* text) { return node(DOT, nullptr, sym_intern(env, text)); }
  node_ptr number(int v) { return node(NUMBER, NODE_FROM_INT(v)); }

  // Flushes pending output, then reads from the start up to the end of the file. Nothing is
  // truncated, so a second call returns the same text again, and later messages are added after
  // it.
  std::string errors() {
    fflush(err);
    rewind(err);
    std::string text;
    for (int c; (c = fgetc(err)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  KorvuEnv_ptr env = nullptr;
  FILE* err = nullptr;
  SymbTable_ptr st = nullptr;
};

TEST_F(TranscendentalDependencyTest, FunctionsDependOnTheirOperands) {
  struct Case {
    const char* what;
    node_ptr formula;
    // The exact size is checked beside the two flags so that an extra member, such as pi or a
    // number, would not go unnoticed. In x * cos(pi) + ln(n), the product gives x, cos(pi) adds
    // nothing and ln gives n, hence 2.
    int size;
    bool has_x, has_n;
  };
  node_ptr pi = node(PI_CONST, nullptr);
  const Case cases[] = {
      {"sin(x)", node(SIN_FUN, var("x")), 1, true, false},
      {"sqrt(n)", node(SQRT_FUN, var("n")), 1, false, true},
      {"pow(x, 2)", node(POW_FUN, var("x"), number(2)), 1, true, false},
      {"pi", pi, 0, false, false},
      {"x * cos(pi) + ln(n)",
       node(PLUS, node(TIMES, var("x"), node(COS_FUN, pi)), node(LN_FUN, var("n"))), 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set_t deps = Formula_GetDependencies(st, c.formula, nullptr);
    EXPECT_EQ(Set_GiveCardinality(deps), c.size);
    EXPECT_EQ(Set_IsMember(deps, var("x")), c.has_x);
    EXPECT_EQ(Set_IsMember(deps, var("n")), c.has_n);
    // The caller owns the returned set and releases it in every round.
    Set_ReleaseSet(deps);
  }
}

TEST_F(TranscendentalDependencyTest, VariableExponentIsRefused) {
  // The exponent n is an integer, so its type is not the obstacle: it is refused for being a
  // variable, where pow(x, 2) above is accepted.
  node_ptr formula = node(POW_FUN, var("x"), var("n"));
  // The failure leaves the body before the set is assigned, and the protecting call then returns
  // false instead of ending the test program.
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Set_t deps = Formula_GetDependencies(st, formula, nullptr);
    Set_ReleaseSet(deps);
  });
  EXPECT_FALSE(done);
  EXPECT_NE(errors().find("is not a constant number expression"), std::string::npos) << errors();
}

}  // namespace
