// The RAHD syntax: parentheses by priority (conjunctions always), atom and
// number spellings, negations rewritten into complements, and the
// refusal of kinds without syntax.
#include "senvil/core/smt/SenvilPrinterRAHD.h"

#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Builds a master printer for each test, registers the RAHD walker on it and compares the printed
// text with fixed strings. Expressions are built node by node, so their nesting is exactly what
// the case states, and rahd() takes each one through sprint_node. The second test uses the same
// path under ErrorMgr_protect, because there the walker leaves by an error instead of returning
// text.
class SenvilPrinterRAHDTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    master = MasterPrinter_create(env);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master),
                                     NODE_WALKER(SenvilPrinterRAHD_create(env, "RAHD Printer")));
  }
  void TearDown() override {
    // The printer was created from env, so it goes before the base class tears down.
    MasterPrinter_destroy(master);
    TabriTest::TearDown();
  }
  std::string rahd(node_ptr n) {
    char* text = sprint_node(master, n);
    std::string res = text == nullptr ? "" : text;
    // The caller owns the printed buffer; its text is already copied into res, and a null result
    // has become "".
    MMfree(text);
    return res;
  }
  node_ptr atom(const char* name) { return sym_intern(env, name); }
  node_ptr num(int v) { return node(NUMBER, NODE_FROM_INT(v)); }
  MasterPrinter_ptr master = nullptr;
};

TEST_F(SenvilPrinterRAHDTest, PrioritiesSpellingsAndComplements) {
  node_ptr x = atom("x"), y = atom("y");
  const struct {
    node_ptr expr;
    const char* text;
  } cases[] = {
      {node(AND, node(LT, x, num(3)), node(GE, y, num(-2))), "(x < 3 /\\ y >= - 2)"},
      {node(OR, node(AND, x, y), x), "((x /\\ y) \\/ x)"},
      {atom("a_b_c"), "abc"},
      {node(TIMES, num(2), node(PLUS, x, num(1))), "2 * (x + 1)"},
      {node(PLUS, node(TIMES, num(2), x), num(1)), "2 * x + 1"},
      {node(MINUS, x, node(MINUS, y, num(1))), "x - (y - 1)"},
      {node(UMINUS, node(PLUS, x, y)), "-(x + y)"},
      {node(NUMBER_FRAC, car(atom("f'3/4"))), "3/4"},
      {senvil_utils_expr_to_rahd(env, node(NOT, node(EQUAL, x, num(3)))), "x != 3"},
      {senvil_utils_expr_to_rahd(env, node(NOT, node(LT, x, num(3)))), "x >= 3"},
      {senvil_utils_expr_to_rahd(env, node(NOT, node(GE, x, num(3)))), "x < 3"},
  };
  // Brackets appear only where the tree needs them: TIMES over PLUS gives 2 * (x + 1), while PLUS
  // over TIMES gives 2 * x + 1.
  for (const auto& c : cases) EXPECT_EQ(rahd(c.expr), c.text);
}

TEST_F(SenvilPrinterRAHDTest, KindsWithoutSyntaxAreInternalErrors) {
  node_ptr x = atom("x");
  for (int kind : {IMPLIES, IFF, DIVIDE}) {
    // ErrorMgr_protect returns false when the lambda is left by an error, so the loop can go on to
    // the next kind.
    const bool printed = ErrorMgr_protect(node_env_error_mgr(env), [&] { rahd(node(kind, x, x)); });
    EXPECT_FALSE(printed) << kind;
    EXPECT_NE(errors().find("sen_vil_printer_rahd_print_node: not supported type = " +
                            std::to_string(kind)),
              std::string::npos);
  }
}

}  // namespace
