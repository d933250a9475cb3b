// Derivatives, flow-equation variables, linearity and variable types of
// hybrid expressions.
#include <set>

#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/set/Set.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

// Checks the helpers that inspect flow expressions: whether they contain a derivative, which
// variables they use, whether they are linear and which types their variables have. The fixture
// declares one symbol of each type needed, continuous x, real y, integer n and Boolean b, and the
// tests parse expression text over them. Defines are added to the model layer by the tests that
// look through them, before an expression that uses them is parsed.
class CompileUtilsTest : public FlowEnvTest {
 protected:
  void SetUp() override {
    FlowEnvTest::SetUp();
    x = cont("x");
    y = real("y");
    n = integer("n");
    b = boolean("b");
  }
  node_ptr x = nullptr;
  node_ptr y = nullptr;
  node_ptr n = nullptr;
  node_ptr b = nullptr;
};

// Copies the members into a std::set so that a comparison does not depend on the order inside the
// Set_t, which still belongs to the caller.
std::set<node_ptr> members(Set_t s) {
  std::set<node_ptr> out;
  for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    out.insert(Set_GetMember(s, it));
  }
  return out;
}

TEST_F(CompileUtilsTest, DerivativesAreFoundThroughDefines) {
  SymbLayer_declare_define(model, name("rate"), nullptr, expr("der(x) + 1"));
  SymbLayer_declare_define(model, name("plain"), nullptr, expr("x + 1"));
  // Reaches der(x) in two steps, outer to rate to der(x), so following a single define is not
  // enough.
  SymbLayer_declare_define(model, name("outer"), nullptr, expr("rate * 2"));
  const struct {
    const char* text;
    bool has;
  } cases[] = {
      {"der(x) = 1", true}, {"x + 2 * y > 3", false}, {"rate = 0", true},
      {"plain = 0", false}, {"outer > 0", true},      {"b & (n > 0 | der(x) < 2)", true},
      {"TRUE", false},
  };
  for (const auto& c : cases) {
    // Asked twice: the memoised answer must be the same.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(sen_vil_compile_utils_has_der_operator(st, expr(c.text), nullptr), c.has)
          << c.text << " round " << round;
    }
  }
}

// An array connected element by element is an array define: it holds a
// derivative when one of its elements does.
TEST_F(CompileUtilsTest, ArrayDefinesAnswerByTheirElements) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // Builds a two-element array node. The list is linked from its end, so the cell of the second
  // element is made first and becomes the tail of the first.
  auto array = [&](const char* first, const char* second) {
    node_ptr list = NodeMgr_find_node(nodes, CONS, expr(second), nullptr);
    return NodeMgr_find_node(nodes, ARRAY_DEF, NodeMgr_find_node(nodes, CONS, expr(first), list),
                             nullptr);
  };
  SymbLayer_declare_define(model, name("rate"), nullptr, expr("der(x) + 1"));
  SymbLayer_declare_array_define(model, name("rates"), nullptr, array("x", "rate"));
  SymbLayer_declare_array_define(model, name("plain"), nullptr, array("x", "b"));
  // The answer is given for the whole array and not for the element picked: rates[0] is plain x,
  // yet the result is true because rates[1] is rate, which contains der(x).
  const struct {
    const char* text;
    bool has;
  } cases[] = {{"rates[0] = 1", true}, {"plain[1]", false}, {"b & plain[0] > 0", false}};
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that never assigns cannot pass.
    bool has = !c.has;
    const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      has = sen_vil_compile_utils_has_der_operator(st, expr(c.text), nullptr);
    });
    ASSERT_TRUE(completed) << c.text << ": " << errors();
    EXPECT_EQ(has, c.has) << c.text;
  }
}

TEST_F(CompileUtilsTest, FlowVariablesSplitDerivativesFromVariables) {
  // One derivative, the left side, and two plain variables, both on the right.
  node_ptr eq = expr("der(x) = 2 * y - x");
  Pair_ptr p = sen_vil_compile_utils_get_flow_var(env, st, eq);
  auto ders = static_cast<Set_t>(Pair_get_first(p));
  auto vars = static_cast<Set_t>(Pair_get_second(p));
  // Derivatives are collected as whole der nodes, not as the variables under them; car(eq) is the
  // der(x) on the left.
  EXPECT_EQ(members(ders), std::set<node_ptr>{car(eq)});
  EXPECT_EQ(members(vars), (std::set<node_ptr>{x, y}));
  // The caller owns both sets and the pair, and releases each separately.
  Set_ReleaseSet(ders);
  Set_ReleaseSet(vars);
  Pair_destroy(p);
}

TEST_F(CompileUtilsTest, Linearity) {
  // A product is linear only while at most one factor contains a variable or a derivative: 2 *
  // der(x) passes, but (n + 1) * (2 * y) fails, because the integer n counts as a variable too.
  // The applications of sin and pow to x are refused, while next(x) is treated like a variable.
  const struct {
    const char* text;
    bool linear;
  } terms[] = {
      {"3 * x + y / 2", true}, {"x * y", false},     {"2 / x", true},
      {"sin(x)", false},       {"-(x - 4.5)", true}, {"der(x) * der(x)", false},
      {"2 * der(x)", true},    {"der(x) * 3", true}, {"next(x) - x", true},
      {"x * (y + 1)", false},  {"pow(x, 2)", false}, {"(n + 1) * (2 * y)", false},
  };
  for (const auto& c : terms) {
    EXPECT_EQ(sen_vil_compile_utils_is_linear_comb(env, st, expr(c.text)), c.linear) << c.text;
  }
  EXPECT_TRUE(sen_vil_compile_utils_is_pred_linear(env, st, expr("TRUE")));
  // A relation is linear when both of its sides are; in the next line the product x * y on the
  // right is enough to refuse it.
  EXPECT_TRUE(sen_vil_compile_utils_is_pred_linear(env, st, expr("der(x) <= 2 * y + 1")));
  EXPECT_FALSE(sen_vil_compile_utils_is_pred_linear(env, st, expr("der(x) = x * y")));
}

TEST_F(CompileUtilsTest, UnknownTermKindsAreInternalErrors) {
  // The zemo language has no square root: the node is built directly.
  node_ptr root = NodeMgr_find_node(nm, SQRT_FUN, x, nullptr);
  // failure() runs the block, which is expected to raise, and returns the error text.
  const std::string error = failure([&] { sen_vil_compile_utils_is_linear_comb(env, st, root); });
  EXPECT_NE(error.find("sen_vil_compile_utils_is_linear_comb: unknown node type: 5250"),
            std::string::npos)
      << error;
}

// A comparison inside a term is not an internal fault but a flow the user
// wrote: it is refused naming the term.
TEST_F(CompileUtilsTest, RelationsInsideTermsAreRefused) {
  // The product is put together by hand so that the relation ends up as a factor, below the top of
  // the term.
  node_ptr term = NodeMgr_find_node(nm, TIMES, expr("x < 1"), expr("2"));
  const std::string error = failure([&] { sen_vil_compile_utils_is_linear_comb(env, st, term); });
  EXPECT_NE(error.find("Unsupported flow expression: "), std::string::npos) << error;
  EXPECT_NE(error.find("x < 1"), std::string::npos) << error;
}

TEST_F(CompileUtilsTest, VariableTypes) {
  // x is continuous, y real and n integer. One match satisfies the "some" test, and one mismatch,
  // such as n against real, fails the "all" test.
  node_ptr e = expr("x + y > n");
  EXPECT_TRUE(sen_vil_compile_utils_has_var_of_type(env, st, e, nullptr, SymbType_is_continuous));
  EXPECT_FALSE(sen_vil_compile_utils_has_var_of_type(env, st, e, nullptr, SymbType_is_boolean));
  EXPECT_FALSE(sen_vil_compile_utils_all_vars_of_type(env, st, e, nullptr, SymbType_is_real));
  EXPECT_TRUE(sen_vil_compile_utils_all_vars_of_type(env, st, expr("y * 2 > 1"), nullptr,
                                                     SymbType_is_real));
  // An expression over no variable passes every "all" test and no "some" test.
  EXPECT_TRUE(
      sen_vil_compile_utils_all_vars_of_type(env, st, expr("1 < 2"), nullptr, SymbType_is_boolean));
  EXPECT_FALSE(
      sen_vil_compile_utils_has_var_of_type(env, st, expr("1 < 2"), nullptr, SymbType_is_boolean));
}

}  // namespace
