// Types of the transcendental functions and the reports of operands they
// refuse.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "unit/drain_stream.h"

namespace {

// Asks the core type checker for the types of hand-built transcendental expressions and compares
// the answers, and the text reported along the way, with what is expected. The fixture creates a
// complete environment, adds a TranscendentalChecker to the symbol table's master type checker and
// declares i, r and b as integer, real and boolean. A test builds an expression with name() and
// node(), passes it to type(), then reads errors(), which takes its text from the temporary file
// installed as the error stream.
class TranscendentalCheckerTest : public ::testing::Test {
 protected:
  // The environment has to be initialised before its streams and symbol table can be fetched, and
  // the variables must be declared before a test asks for the type of an expression that names
  // them.
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, nullptr, 0);
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    st = compile_env_symb_table(env);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(SymbTable_get_type_checker(st)),
                                     NODE_WALKER(TranscendentalChecker_create(env)));
    SymbLayer_ptr layer = SymbTable_create_layer(st, "test", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(layer, name("i"), SymbTablePkg_integer_type(env));
    SymbLayer_declare_state_var(layer, name("r"), SymbTablePkg_real_type(env));
    SymbLayer_declare_state_var(layer, name("b"), SymbTablePkg_boolean_type(env));
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }
  // A top-level name is a DOT with an empty left side, the same form SetUp declares, so name("i")
  // in a test resolves to the declared integer.
  node_ptr name(const char* text) {
    return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, text));
  }
  // The right operand defaults to null for the functions of one argument; PI_CONST has both sides
  // null.
  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  // The context is null because names built by name() are already complete.
  SymbType_ptr type(node_ptr e) {
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, nullptr);
  }
  std::string errors() { return drain_stream(err); }

  KorvuEnv_ptr env = nullptr;
  SymbTable_ptr st = nullptr;
  FILE* err = nullptr;
};

// A power of two integers stays integer and a real base makes it real, while sin is real even for
// an integer operand. The empty report at the end covers the five queries together.
TEST_F(TranscendentalCheckerTest, TypesOfTheFunctions) {
  EXPECT_TRUE(SymbType_is_integer(type(node(POW_FUN, name("i"), name("i")))));
  EXPECT_TRUE(SymbType_is_real(type(node(POW_FUN, name("r"), name("i")))));
  EXPECT_TRUE(SymbType_is_real(type(node(SIN_FUN, name("i")))));
  EXPECT_TRUE(SymbType_is_real(type(node(SQRT_FUN, name("r")))));
  EXPECT_TRUE(SymbType_is_real(type(node(PI_CONST, nullptr))));
  EXPECT_EQ(errors(), "");
}

TEST_F(TranscendentalCheckerTest, RefusedOperandsAreReported) {
  // An integer base with a real exponent is refused, although the reverse, a real base with an
  // integer exponent, is accepted above. The refusal comes back as an error type, so the call
  // returns normally and the report can be read afterwards.
  EXPECT_TRUE(SymbType_is_error(type(node(POW_FUN, name("i"), name("r")))));
  std::string report = errors();
  EXPECT_NE(report.find("illegal operand types of: pow\" : integer,real\n"), std::string::npos)
      << report;
  EXPECT_TRUE(SymbType_is_error(type(node(ASIN_FUN, name("b")))));
  report = errors();
  EXPECT_NE(report.find("illegal operand types of: asin\" : boolean\n"), std::string::npos)
      << report;
}

// The solvers multiply out a power up to the exponent 4096: a constant
// past it either way is refused, written as a number or negated, whatever
// the base; an exponent that is no constant is left to the flattening.
TEST_F(TranscendentalCheckerTest, ConstantExponentsPastTheLargestAreRefused) {
  // The first value past the limit. It is used bare and under UMINUS, so -4097 is tried both as a
  // negative number and as a negation.
  node_ptr number = node(NUMBER, NODE_FROM_INT(4097));
  // The field shown stays null for accepted exponents; the loop moves on before it would be
  // searched for.
  const struct {
    node_ptr exponent;
    bool refused;
    const char* shown;
  } cases[] = {
      {node(NUMBER, NODE_FROM_INT(4096)), false, nullptr},
      {node(NUMBER, NODE_FROM_INT(-4096)), false, nullptr},
      {node(UMINUS, node(NUMBER, NODE_FROM_INT(4096))), false, nullptr},
      {name("i"), false, nullptr},
      {number, true, "pow exponent 4097 is too large"},
      {node(NUMBER, NODE_FROM_INT(-4097)), true, "pow exponent -4097 is too large"},
      {node(UMINUS, number), true, "pow exponent -4097 is too large"},
      {node(NUMBER, NODE_FROM_INT(2147483647)), true, "pow exponent 2147483647 is too large"},
  };
  // Eight exponents over an integer and a real base give sixteen checks.
  for (const auto& c : cases) {
    for (const char* base : {"i", "r"}) {
      SymbType_ptr t = type(node(POW_FUN, name(base), c.exponent));
      // Kept in a string because several checks below look into the same text.
      const std::string report = errors();
      EXPECT_EQ(SymbType_is_error(t), c.refused) << base << " " << report;
      if (!c.refused) {
        EXPECT_EQ(report, "");
        continue;
      }
      // The exponent is reported with its sign worked out: UMINUS over 4097 appears as -4097.
      EXPECT_NE(report.find(c.shown), std::string::npos) << report;
      EXPECT_NE(report.find("a constant exponent may be at most 4096 in absolute value\n"),
                std::string::npos)
          << report;
    }
  }
}

}  // namespace
