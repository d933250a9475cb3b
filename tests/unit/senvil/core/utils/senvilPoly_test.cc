// Polynomials in one variable: normal forms, derivatives, integrals and
// their conversions, checked structurally and against the solver.
#include <string>
#include <vector>

#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/senvilPoly.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

class PolyTest : public FlowEnvTest {
 protected:
  void SetUp() override {
    FlowEnvTest::SetUp();
    x = real("x");
    a = real("a");
    y = real("y");
    c = real("c");
  }
  node_ptr mono(node_ptr coef, int k) {
    return NodeMgr_find_node(nm, COEF_TIMES, coef,
                             NodeMgr_find_node(nm, POWER, x, ExprMgr_number(em, k)));
  }
  node_ptr num(int n) { return ExprMgr_number(em, n); }
  node_ptr norm(const char* text) { return senvil_poly_normalize(env, expr(text), x); }
  // The two expressions have the same value at a few points (non-linear
  // equivalence is not something to ask the solver).
  bool equivalent(node_ptr l, node_ptr r, std::vector<int> points = {-2, 0, 1, 3}) {
    for (int p : points) {
      const std::vector<std::pair<node_ptr, node_ptr>> values{
          {x, num(p)}, {a, num(2)}, {y, num(5)}, {c, num(7)}, {name("b"), num(-1)}};
      if (!same_value(at(l, values), at(r, values))) {
        ADD_FAILURE() << print(l) << " and " << print(r) << " differ at x = " << p;
        return false;
      }
    }
    return true;
  }
  node_ptr x = nullptr;
  node_ptr a = nullptr;
  node_ptr y = nullptr;
  node_ptr c = nullptr;
};

TEST_F(PolyTest, NormalForms) {
  EXPECT_EQ(norm("x * x + 3"), ExprMgr_plus(em, mono(num(1), 2), mono(num(3), 0)));
  EXPECT_EQ(print(senvil_poly_to_expr(env, norm("x * x + 3"))), "x * x + 3");
  EXPECT_EQ(norm("a * x"), mono(a, 1));
  EXPECT_EQ(norm("y"), mono(y, 0));
  // Terms are not collected.
  EXPECT_EQ(norm("x - x"), ExprMgr_plus(em, mono(num(1), 1), mono(num(-1), 1)));
  EXPECT_EQ(senvil_poly_normalize(env, num(0), x), num(0));
}

TEST_F(PolyTest, DerivativesAndIntegrals) {
  EXPECT_EQ(senvil_poly_derive(env, mono(num(5), 0)), num(0));
  EXPECT_EQ(senvil_poly_derive(env, mono(num(3), 2)), mono(num(6), 1));
  auto* strings = utils_env_string_mgr(env);
  node_ptr two = NodeMgr_find_node(
      nm, NUMBER_REAL, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, "2")), nullptr);
  EXPECT_EQ(senvil_poly_integrate(env, mono(num(2), 1), c),
            ExprMgr_plus(em, mono(ExprMgr_divide(em, num(2), two), 2), c));
  EXPECT_EQ(senvil_poly_integrate(env, num(0), c), c);
  EXPECT_EQ(senvil_poly_get_order(env, num(0)), 0);
  EXPECT_EQ(senvil_poly_get_order(env, norm("x * x * x + a * x")), 3);
  EXPECT_EQ(senvil_poly_get_max_degree(env, norm("x * x * x + a * x")), 3);
  EXPECT_EQ(senvil_poly_get_var(env, norm("a * x")), x);
  EXPECT_EQ(senvil_poly_get_var(env, num(0)), nullptr);
}

// Converted back, every normal form, derivative and integral means what it
// should: the solver finds no point where they differ.
TEST_F(PolyTest, ConversionsKeepTheValue) {
  const struct {
    const char* poly;
    const char* derivative;
  } cases[] = {
      {"x * x * x + 2 * x + (a * a) * (x * b)", "3 * x * x + 2 + a * a * b"},
      {"(x + 2) * (x - 3) * x + 5", "3 * x * x - 2 * x - 6"},
      {"-(x * x) + a * (x - 1)", "-2 * x + a"},
      {"y - a * x * x", "-2 * a * x"},
      {"7", "0"},
  };
  real("b");
  for (const auto& k : cases) {
    node_ptr e = expr(k.poly);
    node_ptr p = senvil_poly_normalize(env, e, x);
    node_ptr d = senvil_poly_derive(env, p);
    EXPECT_TRUE(equivalent(senvil_poly_to_expr(env, p), e)) << k.poly;
    EXPECT_TRUE(equivalent(senvil_poly_to_expr(env, d), expr(k.derivative))) << k.poly;
    // The derivative of the integral is the polynomial again.
    node_ptr i = senvil_poly_normalize(
        env,
        senvil_poly_to_expr(env, senvil_poly_integrate(env, p, senvil_poly_normalize(env, c, x))),
        x);
    EXPECT_TRUE(equivalent(senvil_poly_to_expr(env, senvil_poly_derive(env, i)), e)) << k.poly;
    // Evaluated at x itself, it is the expression.
    EXPECT_TRUE(equivalent(senvil_poly_evaluate(env, p, x), e)) << k.poly;
  }
}

TEST_F(PolyTest, OutsideTheNormalFormIsAnError) {
  EXPECT_NE(failure([&] {
              senvil_poly_get_max_degree(env, num(0));
            }).find("Expression is not a normalized polynomial!"),
            std::string::npos);
  EXPECT_NE(failure([&] {
              senvil_poly_derive(env, x);
            }).find("Expression is not a normalized polynomial!"),
            std::string::npos);
  EXPECT_NE(failure([&] {
              senvil_poly_be_to_expr(env, mono(num(1), 1));
            }).find("Unexpected node type 8014"),
            std::string::npos);
}

TEST_F(PolyTest, SignEncodings) {
  node_ptr cubic = norm("x * x * x - x");
  // The flat encoding conjoins one sign condition per derivative of order
  // at least one: the first and the second.
  node_ptr flat =
      senvil_poly_be_to_expr(env, senvil_poly_invariant_linear_encoding(env, cubic, GE, false));
  const std::string text = print(flat);
  EXPECT_NE(text.find("3 * (x * x) + -1 >= 0"), std::string::npos) << text;
  EXPECT_NE(text.find("6 * x >= 0"), std::string::npos) << text;
  // A polynomial positive and increasing over a step (x >= 0) meets both
  // encodings at every point of it.
  node_ptr p = norm("x * x + 1");
  for (node_ptr f : {senvil_poly_invariant_encoding(env, p, GE, true),
                     senvil_poly_invariant_linear_encoding(env, p, GE, true)}) {
    EXPECT_TRUE(equivalent(senvil_poly_be_to_expr(env, f), ExprMgr_true(em), {0, 1, 3}))
        << print(f);
  }
}

}  // namespace

namespace {

TEST_F(PolyTest, SelfCheckRuns) {
  errors();
  ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] { senvil_poly_unit_test(env); }))
      << errors();
  const std::string out = errors();
  const size_t second = out.find("TEST 2\n");
  EXPECT_EQ(out.find("TEST 1\n((x * x) * x + 2 * x) + (a * a) * (x * b)\n"), 0u) << out;
  EXPECT_NE(second, std::string::npos) << out;
}

}  // namespace
