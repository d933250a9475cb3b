// HRELTL expressions: the well-formedness test the contract tool runs on
// connections, and the walkers that give the HRELTL kinds their printed
// form, their normal form, their flattening, dependencies and types.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlPkg.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "unit/drain_stream.h"

namespace {

// Fixture for the HRELTL tests. Each test runs in an environment of its own, built in SetUp and
// destroyed in TearDown, so symbols, nodes and declared variables don't carry over between tests.
// Error output goes to a temporary file, which lets a test check the message text as well as the
// failure.
class HreltlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    // One row pairing the Init and Quit functions of the package; the 1 passed to KorvuCore_init
    // is the row count. The array is static, so it outlives SetUp, while KorvuCore_quit receives
    // only env.
    static FP_V_E funs[][2] = {{Hreltl_Init, Hreltl_Quit}};
    KorvuCore_init(env, funs, 1);
    err = tmpfile();
    // Must follow KorvuCore_init, since the stream manager is fetched out of env.
    StreamMgr_set_error_stream(node_env_streams(env), err);
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }
  NodeMgr_ptr nmgr() { return node_env_node_mgr(env); }
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  // Builds a new node even when an equal one exists, and can carry a line number. Tests use it
  // where the identity of a node matters.
  node_ptr fresh(int kind, node_ptr l, node_ptr r = nullptr, int line = 0) {
    return NodeMgr_new_lined_node(nmgr(), kind, l, r, line);
  }
  // Returns the one shared node for this kind and children, so equal calls give the same pointer
  // and EXPECT_EQ on two results compares whole expressions.
  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nmgr(), kind, l, r);
  }
  // The text is copied into a std::string before its buffer is released; a null text becomes an
  // empty string.
  std::string print(node_ptr n, const char* printer = ENV_WFF_PRINTER) {
    char* text = sprint_node(static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, printer)), n);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
  }
  std::string errors() { return drain_stream(err); }
  // A symbol table with Boolean b and real r.
  SymbTable_ptr table() {
    auto* st = compile_env_symb_table(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "test", SYMB_LAYER_POS_DEFAULT);
    // Variables are declared under their full name, DOT with a null left side, which is the form
    // flattening gives a plain atom.
    SymbLayer_declare_state_var(layer, node(DOT, nullptr, atom("b")),
                                SymbTablePkg_boolean_type(env));
    SymbLayer_declare_state_var(layer, node(DOT, nullptr, atom("r")), SymbTablePkg_real_type(env));
    return st;
  }

  KorvuEnv_ptr env = nullptr;
  FILE* err = nullptr;
};

TEST_F(HreltlTest, WellFormednessFollowsThePermissionMask) {
  node_ptr p = atom("p");
  node_ptr next_x = node(NEXT, atom("x"));
  node_ptr until = node(HRELTL_TIME_UNTIL, p);
  // The mask is a sum of bits. 25 is 16+8+1 and 28 is 16+8+4, so next(x) = y passes under the
  // first and fails under the second for lack of bit 1. 223 is 255-32, everything in a byte but
  // the temporal bit, hence G p fails there and passes under 32 alone. time_until(p) needs bit 1
  // when it stands bare (24 fails, 25 passes), but not inside a comparison, as 28 shows.
  const struct {
    const char* what;
    node_ptr expr;
    int mask;
    bool correct;
  } cases[] = {
      {"next(x) = y, next and predicates", node(EQUAL, next_x, atom("y")), 25, true},
      {"next(x) = y, no next", node(EQUAL, next_x, atom("y")), 28, false},
      {"G p, no temporal operators", node(G, p), 223, false},
      {"G p, temporal operators", node(G, p), 32, true},
      {"time_until(p) < 3 under 25", node(LT, until, node(NUMBER, NODE_FROM_INT(3))), 25, true},
      {"time_until(p) < 3 under 28", node(LT, until, node(NUMBER, NODE_FROM_INT(3))), 28, true},
      {"bare time_until(p) under 24", until, 24, false},
      {"bare time_until(p) under 25", until, 25, true},
      {"derivative under 25", node(EQUAL, node(HRELTL_DER, atom("x")), p), 25, false},
      {"derivative under 223", node(EQUAL, node(HRELTL_DER, atom("x")), p), 223, true},
      {"a & b, no connectives", node(AND, p, atom("q")), 8, false},
      {"x + next(y) in a relation", node(GT, node(PLUS, atom("x"), next_x), atom("z")), 9, true},
      {"next inside next", node(NEXT, next_x), 1, false},
      {"unknown kind", node(Z, p), 63, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hreltl_isCorrectExp(c.expr, c.mask), c.correct) << c.what;
  }
}

TEST_F(HreltlTest, WalkersPrintNormaliseAndFlatten) {
  // Both the operator and its atom are unshared copies, so the normaliser has to replace two
  // levels before the pointer can equal the shared node below.
  node_ptr der = fresh(HRELTL_DER, fresh(ATOM, car(atom("x")), nullptr), nullptr, 7);
  EXPECT_EQ(print(der), "der(x) ");
  EXPECT_EQ(print(node(HRELTL_CONSTRAINT, atom("p"))), "CONSTRAINT\np\n");
  EXPECT_EQ(print(node(HRELTL_EVENT, nullptr)), "event");
  auto* normalizer = node_env_normalizer(env);
  EXPECT_EQ(MasterNormalizer_normalize_node(normalizer, der), node(HRELTL_DER, atom("x")));
  SymbTable_ptr st = table();
  node_ptr since = fresh(HRELTL_TIME_SINCE, atom("b"), nullptr, 9);
  node_ptr flat = Compile_FlattenSexp(st, since, nullptr);
  EXPECT_EQ(node_get_type(flat), HRELTL_TIME_SINCE);
  EXPECT_EQ(node_get_lineno(flat), 9);
  EXPECT_EQ(car(flat), node(DOT, nullptr, atom("b")));
  EXPECT_NE(flat, node(HRELTL_TIME_SINCE, car(flat)));
  EXPECT_EQ(Compile_FlattenSexp(st, nullptr, nullptr), nullptr);
  // ErrorMgr_protect returns false when the callable raises an error, so the test continues and
  // can read the message, which ends in the kind number of HRELTL_STEP.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Compile_FlattenSexp(st, node(HRELTL_STEP, nullptr), nullptr);
  }));
  EXPECT_NE(
      errors().find("flattener_hreltl_flatten: This expression type cannot be flattened: 7002"),
      std::string::npos);
}

TEST_F(HreltlTest, EveryKindHasItsFormulaAndSexpText) {
  const struct {
    int kind;
    bool unary;
    const char* infix;
    const char* sexp;
  } kinds[] = {
      {HRELTL_EVENT, false, "event", "(HRELTL_EVENT)"},
      {HRELTL_STEP, false, "STEP", "(HRELTL_STEP)"},
      {HRELTL_EVOL, false, "EVOL", "(HRELTL_EVOL)"},
      {HRELTL_DER, true, "der(p) ", "\n(HRELTL_DER ((ATOM p)\n)) "},
      {HRELTL_CONSTRAINT, true, "CONSTRAINT\np\n", "\n(HRELTL_CONSTRAINT (ATOM p)\n)"},
      {HRELTL_TIME_UNTIL, true, "time_until(p) ", "\n(HRELTL_TIME_UNTIL (ATOM p)\n)"},
      {HRELTL_TIME_SINCE, true, "time_since(p) ", "\n(HRELTL_TIME_SINCE (ATOM p)\n)"},
      {HRELTL_CONSTANT, false, "constant", "(HRELTL_CONSTANT)"},
      {HRELTL_INT_SYMBOLIC_ENUM_TYPE, false, "int_symbolic_enum_type",
       "(HRELTL_INT_SYMBOLIC_ENUM_TYPE)"},
      {HRELTL_PURE_SYMBOL_ENUM_TYPE, false, "pure_symbol_enum_type",
       "(HRELTL_PURE_SYMBOL_ENUM_TYPE)"},
  };
  for (const auto& k : kinds) {
    // Kinds without an operand get a null child. The comparisons are exact, so trailing spaces and
    // newlines in the table count, as does the extra pair of parentheses around the operand of
    // HRELTL_DER.
    node_ptr n = node(k.kind, k.unary ? atom("p") : nullptr);
    EXPECT_EQ(print(n), k.infix) << k.kind;
    EXPECT_EQ(print(n, ENV_SEXP_PRINTER), k.sexp) << k.kind;
  }
  // The numbers of the range without a printed form.
  for (int kind : {7000, 7005, 7006, 7007, 7008, 7010, 7011}) {
    EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                  [&] { print(node(kind, nullptr), ENV_SEXP_PRINTER); }));
    // The kind number is part of the expected text, so a message about another kind would not
    // match.
    EXPECT_NE(errors().find("senvil_hreltl_sexp_printer_print_node: unsupported type = " +
                            std::to_string(kind)),
              std::string::npos)
        << kind;
  }
}

TEST_F(HreltlTest, TypesOfHreltlOperators) {
  SymbTable_ptr st = table();
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  node_ptr b = atom("b");
  node_ptr r = atom("r");
  EXPECT_TRUE(SymbType_is_continuous(
      TypeChecker_get_expression_type(tc, node(HRELTL_TIME_UNTIL, b), nullptr)));
  EXPECT_TRUE(SymbType_is_real(TypeChecker_get_expression_type(tc, node(HRELTL_DER, r), nullptr)));
  EXPECT_TRUE(
      SymbType_is_boolean(TypeChecker_get_expression_type(tc, node(HRELTL_DER, b), nullptr)));
  // The context is m, yet table() declares b only at the top level and no m.b; the constraint is
  // still expected to be boolean.
  EXPECT_TRUE(SymbType_is_boolean(TypeChecker_get_expression_type(tc, node(HRELTL_CONSTRAINT, b),
                                                                  node(DOT, nullptr, atom("m")))));
  // Called only to discard earlier output, so that report holds what the failing check writes.
  errors();
  // A wrong operand type yields the error type as an ordinary return value, so no ErrorMgr_protect
  // is needed. The operand r is real, and the message names that type after the operator.
  EXPECT_TRUE(
      SymbType_is_error(TypeChecker_get_expression_type(tc, node(HRELTL_TIME_UNTIL, r), nullptr)));
  const std::string report = errors();
  EXPECT_NE(report.find("illegal operand type of: time_until\" : real\n"), std::string::npos)
      << report;
}

}  // namespace
