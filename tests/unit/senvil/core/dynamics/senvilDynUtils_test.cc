// Flow constraints rewritten into definitions: the rewritten forms must
// mean what the constraints say (checked by the solver).
#include <string>

#include "senvil/core/dynamics/senvilDynUtils.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

// Checks the helpers that rewrite flow constraints: recognising derivative, continuous and next
// terms, solving an equality for one of them, normalising relations and splitting them. Inputs are
// parsed from text with expr, and results are compared by node identity where the exact term
// matters, or through proved_same where another shape with the same meaning is acceptable.
// proved_same builds its encoder on first use over the variables declared so far, so x, y and r
// are declared in SetUp and a test must not declare more after its first proof. definition unpacks
// and frees the pairs that the builders return.
class DynUtilsTest : public FlowEnvTest {
 protected:
  void SetUp() override {
    FlowEnvTest::SetUp();
    x = cont("x");
    y = cont("y");
    r = real("r");
  }
  // (defined term, right-hand side) or nulls; the pair freed.
  std::pair<node_ptr, node_ptr> definition(Pair_ptr p) {
    // The builders answer null when the equality defines nothing; two null nodes let a test check
    // the term alone.
    if (p == nullptr) return {nullptr, nullptr};
    // Both nodes are read out before the pair is destroyed. They belong to the node manager, so
    // they stay valid afterwards.
    std::pair<node_ptr, node_ptr> res{static_cast<node_ptr>(Pair_get_first(p)),
                                      static_cast<node_ptr>(Pair_get_second(p))};
    Pair_destroy(p);
    return res;
  }
  node_ptr x = nullptr;
  node_ptr y = nullptr;
  node_ptr r = nullptr;
};

TEST_F(DynUtilsTest, DerivativeTerms) {
  // A derivative term may carry constant factors and divisors, even nested as in 2 * (3 * der(y)),
  // but no variable ones, so der(x) * y fails. der(r) fails because r is declared real, not
  // continuous.
  const struct {
    const char* term;
    bool is_der;
  } cases[] = {
      {"3 * der(x)", true},  {"der(x) / 2", true},       {"-der(x)", true},
      {"der(x) * y", false}, {"der(x) / y", false},      {"1 / der(x)", false},
      {"der(r)", false},     {"2 * (3 * der(y))", true}, {"x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sen_vil_dyn_utils_term_is_der(em, st, expr(c.term)), c.is_der) << c.term;
  }
  EXPECT_TRUE(sen_vil_dyn_utils_term_is_cont_var(em, st, expr("2 * x")));
  EXPECT_FALSE(sen_vil_dyn_utils_term_is_cont_var(em, st, expr("2 * r")));
  EXPECT_TRUE(sen_vil_dyn_utils_term_is_cont_var_next(em, st, expr("next(x) * 2")));
  EXPECT_FALSE(sen_vil_dyn_utils_term_is_cont_var_next(em, st, expr("x * 2")));
}

TEST_F(DynUtilsTest, EquationsDefineDerivatives) {
  // The right-hand sides are solved by hand. For der(x) / 4 - r = y / 2, adding r and multiplying
  // by 4 gives der(x) = 4 * r + 2 * y. An equality between two derivatives, or one without a
  // derivative, yields no definition.
  const struct {
    const char* equality;
    const char* defined;  // null: no definition
    const char* rhs;
  } cases[] = {
      {"2 * der(x) + 3 * y = 5", "der(x)", "(5 - 3 * y) / 2"},
      {"der(x) = 2 * y - x", "der(x)", "2 * y - x"},
      {"der(x) / 4 - r = y / 2", "der(x)", "4 * r + 2 * y"},
      {"-der(y) = x", "der(y)", "-x"},
      {"der(x) = der(y)", nullptr, nullptr},
      {"x + 2 = 5", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto [term, rhs] = definition(sen_vil_dyn_utils_build_ode(em, st, expr(c.equality)));
    if (c.defined == nullptr) {
      EXPECT_EQ(term, nullptr) << c.equality;
      continue;
    }
    ASSERT_NE(term, nullptr) << c.equality;
    // The defined term must be the very node that parsing its text gives, while the right-hand
    // side may have any shape the solver proves equal.
    EXPECT_EQ(term, expr(c.defined)) << c.equality;
    EXPECT_TRUE(proved_same(rhs, expr(c.rhs))) << c.equality << " gave " << print(rhs);
  }
}

TEST_F(DynUtilsTest, EqualitiesDefineSolutions) {
  auto [term, rhs] = definition(sen_vil_dyn_utils_build_sol(em, st, expr("next(x) = x + 2")));
  EXPECT_EQ(term, expr("next(x)"));
  EXPECT_TRUE(proved_same(rhs, expr("x + 2"))) << print(rhs);
  // Adding y and dividing by 3 gives next(y) = (y + 6 * r) / 3, so the coefficient has to reach
  // both terms.
  auto [t2, r2] = definition(sen_vil_dyn_utils_build_sol(em, st, expr("3 * next(y) - y = 6 * r")));
  EXPECT_EQ(t2, expr("next(y)"));
  EXPECT_TRUE(proved_same(r2, expr("(y + 6 * r) / 3"))) << print(r2);
  EXPECT_EQ(definition(sen_vil_dyn_utils_build_sol(em, st, expr("x + 2 = 5"))).first, nullptr);
}

// Both sides are multiplied by their denominators: a negative one must
// turn the relation around.
TEST_F(DynUtilsTest, NormalFormsKeepTheMeaning) {
  // Example for the second row: x / (-2) <= 1 means x >= -2. If the relation kept its direction
  // after multiplying by -2, it would read x <= -2 and accept x = -5, where x / (-2) is 2.5.
  const char* const cases[] = {
      "x / 2 < 1",
      "x / (-2) <= 1",
      "(x + y) / (-3) > r / 2",
      "x - y >= 2 * (r - 1)",
      "-(x / 4) = y * f'2/3",
      "x / 1.5 < 3",
  };
  for (const char* text : cases) {
    node_ptr rel = expr(text);
    node_ptr n = sen_vil_dyn_utils_normalize_pred(em, st, rel);
    // A normalised relation has everything on its left side and the number 0 on its right.
    EXPECT_EQ(cdr(n), ExprMgr_number(em, 0)) << text;
    EXPECT_TRUE(proved_same(rel, n)) << text << " became " << print(n);
    // The first member collects the terms that the predicate accepts, here those over a continuous
    // variable, and the second one the rest.
    Pair_ptr parts = sen_vil_dyn_utils_separate(em, st, rel, sen_vil_dyn_utils_term_is_cont_var);
    node_ptr s = static_cast<node_ptr>(Pair_get_first(parts));
    node_ptr rest = static_cast<node_ptr>(Pair_get_second(parts));
    Pair_destroy(parts);
    // The parts are joined with the kind of n, not of rel, because a negative denominator may have
    // turned the relation around.
    node_ptr separated = ExprMgr_resolve(em, st, node_get_type(n), s, rest);
    EXPECT_TRUE(proved_same(rel, separated)) << text << " separated as " << print(separated);
  }
}

// A relation without a surviving term normalises to TRUE or FALSE; that
// constant is its own normal form and separates into nothing, as the flow
// discretisation reads it a second time.
TEST_F(DynUtilsTest, ConstantRelationsStayConstant) {
  // A zero coefficient removes the derivative: 0 * der(x) = 1 becomes 0 = 1, which is FALSE, and 1
  // < 0 * der(y) becomes 1 < 0, also FALSE.
  const struct {
    const char* relation;
    int normal;  // TRUE or FALSE
  } cases[] = {
      {"2 = 2", TRUE}, {"0 * der(x) = 1", FALSE}, {"1 < 0 * der(y)", FALSE}, {"3 > 5", FALSE}};
  for (const auto& c : cases) {
    node_ptr n = sen_vil_dyn_utils_normalize_pred(em, st, expr(c.relation));
    ASSERT_EQ(node_get_type(n), c.normal) << c.relation << " became " << print(n);
    // Normalising a constant must give back the same node, not merely an equivalent one.
    EXPECT_EQ(sen_vil_dyn_utils_normalize_pred(em, st, n), n) << c.relation;
    Pair_ptr parts = sen_vil_dyn_utils_separate(em, st, n, sen_vil_dyn_utils_term_is_der);
    EXPECT_TRUE(ExprMgr_is_number(em, static_cast<node_ptr>(Pair_get_first(parts)), 0));
    EXPECT_TRUE(ExprMgr_is_number(em, static_cast<node_ptr>(Pair_get_second(parts)), 0));
    Pair_destroy(parts);
  }
}

TEST_F(DynUtilsTest, SplitIntoVariableAndCoefficient) {
  // Factoring x out of 2 * x + x * r - x / 4 leaves 2 + r - 1 / 4. The coefficient may hold r,
  // since r is not continuous.
  auto [v, c] = definition(sen_vil_dyn_utils_split_constants(em, st, expr("2 * x + x * r - x / 4"),
                                                             sen_vil_dyn_utils_term_is_cont_var));
  EXPECT_EQ(v, x);
  EXPECT_TRUE(proved_same(c, expr("2 + r - 1 / 4"))) << print(c);
  // With y as a second continuous variable there is no single variable to factor out, so the
  // answer is null.
  EXPECT_EQ(definition(sen_vil_dyn_utils_split_constants(em, st, expr("2 * x + y"),
                                                         sen_vil_dyn_utils_term_is_cont_var))
                .first,
            nullptr);
}

TEST_F(DynUtilsTest, UnsupportedTermsAreRefused) {
  // A comparison and a disjunction inside arithmetic.
  node_ptr cmp = NodeMgr_find_node(nm, EQUAL, expr("der(x)"),
                                   NodeMgr_find_node(nm, PLUS, expr("x < 1"), expr("2")));
  // x < 1 | y > 2 stands as a factor under TIMES, so the refusal has to be found below the top of
  // the right-hand side.
  node_ptr disj = NodeMgr_find_node(nm, EQUAL, expr("der(x)"),
                                    NodeMgr_find_node(nm, TIMES, expr("2"), expr("x < 1 | y > 2")));
  for (node_ptr e : {cmp, disj}) {
    // failure runs the call under the error manager and returns the reported text, so the refusal
    // does not end the test.
    const std::string error = failure([&] { sen_vil_dyn_utils_build_ode(em, st, e); });
    EXPECT_NE(error.find("Unsupported flow expression: "), std::string::npos) << error;
    // The message has to show the offending expression as well as the fixed prefix.
    EXPECT_NE(error.find("x < 1"), std::string::npos) << error;
  }
}

}  // namespace
