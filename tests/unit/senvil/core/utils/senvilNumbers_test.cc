// Fraction constants, their texts, and predicates freed of divisors.
#include <string>

#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

// These helpers give two views of a constant: shape() shows the node as built, with its sign and
// unreduced digits, while texts() shows the numerator and denominator extracted from it. leaf()
// makes number nodes straight from a text, so inputs and expected results do not depend on the
// functions under test.
class NumbersTest : public FlowEnvTest {
 protected:
  // "f'3/4", or "-f'3/4" for its UMINUS.
  std::string shape(node_ptr n) {
    // The sign is a node of its own around a positive fraction, so it is peeled off before the
    // fraction's text is read.
    if (node_get_type(n) == UMINUS) return "-" + shape(car(n));
    EXPECT_EQ(node_get_type(n), NUMBER_FRAC);
    return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
  }
  // Nodes are looked up by content, so a leaf with the same kind and text can be compared by
  // pointer with a node the tested code returns.
  node_ptr leaf(int kind, const char* text) {
    auto* strings = utils_env_string_mgr(env);
    return NodeMgr_find_node(
        nm, kind, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr);
  }
  // Without an encoder the constant is split as written; a test passes one when the argument is an
  // expression to be evaluated first.
  std::pair<std::string, std::string> texts(node_ptr n, BroxEnc_ptr enc = nullptr) {
    char* num = nullptr;
    char* den = nullptr;
    sen_vil_utils_get_num_den_from_node(env, enc, n, &num, &den);
    std::pair<std::string, std::string> res{num, den};
    FREE(num);
    FREE(den);
    return res;
  }
};

TEST_F(NumbersTest, FractionsFromTexts) {
  // A single minus sign, on either side, ends up outside the fraction, and two cancel. Zero takes
  // denominator 1 whatever it was divided by, while 6/8 stays unreduced.
  const struct {
    const char* num;
    const char* den;
    const char* shape;
  } cases[] = {
      {"3", "4", "f'3/4"}, {"-3", "4", "-f'3/4"}, {"3", "-4", "-f'3/4"}, {"-3", "-4", "f'3/4"},
      {"0", "7", "f'0/1"}, {"6", "8", "f'6/8"},   {"05", "3", "f'0/1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(sen_vil_utils_num_frac(em, c.num, c.den)), c.shape) << c.num << "/" << c.den;
  }
  // Hash-consed: equal texts are one node.
  EXPECT_EQ(sen_vil_utils_num_frac(em, "6", "8"), sen_vil_utils_num_frac(em, "6", "8"));
}

TEST_F(NumbersTest, TextsOfConstants) {
  // Decimal digits are kept, not reduced: "12.50" loses its point and becomes 1250 over 100. An
  // exponent shifts the power of ten, so 2.5e-3 is 25/10 divided by 1000, or 25/10000.
  const struct {
    node_ptr n;
    const char* num;
    const char* den;
  } cases[] = {
      {leaf(NUMBER_REAL, "0.000"), "0", "1"},
      {leaf(NUMBER_REAL, "12.50"), "1250", "100"},
      {leaf(NUMBER_REAL, "0.05"), "5", "100"},
      {ExprMgr_number(em, 7), "7", "1"},
      {ExprMgr_number(em, -7), "-7", "1"},
      {ExprMgr_unary_minus(em, sen_vil_utils_num_frac(em, "3", "4")), "-3", "4"},
      {leaf(NUMBER_REAL, "1e+20"), "100000000000000000000", "1"},
      {leaf(NUMBER_EXP, "2.5e-3"), "25", "10000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(c.n), std::make_pair(std::string(c.num), std::string(c.den))) << print(c.n);
  }
  // -0.75 is exactly representable in binary, and the minus on the denominator must survive the
  // conversion.
  EXPECT_DOUBLE_EQ(
      sen_vil_utils_node_to_double(env, nullptr, sen_vil_utils_num_frac(em, "3", "-4")), -0.75);
  char* text = sen_vil_utils_int2str(-42);
  EXPECT_STREQ(text, "-42");
  FREE(text);
}

TEST_F(NumbersTest, DoublesToConstants) {
  // A value this close to zero becomes the zero fraction instead of a tiny real constant.
  EXPECT_EQ(shape(sen_vil_utils_double_to_node(env, 1e-11)), "f'0/1");
  node_ptr neg = sen_vil_utils_double_to_node(env, -2.5);
  // A negative double becomes a minus around the positive constant. This is asserted first because
  // car(neg) is the operand only for such a node.
  ASSERT_EQ(node_get_type(neg), UMINUS);
  EXPECT_EQ(car(neg), leaf(NUMBER_REAL, "2.5"));
  // The exponent form is kept in the node's text; TextsOfConstants covers its expansion into
  // digits.
  EXPECT_EQ(sen_vil_utils_double_to_node(env, 1e20), leaf(NUMBER_REAL, "1e+20"));
}

TEST_F(NumbersTest, SignsThroughTheSolver) {
  // The encoder also lets texts() take the sum below: 12.25 + 0.25 = 12.5, which reads 25/2.
  BroxEnc_ptr enc = encoder();
  node_ptr half = sen_vil_utils_num_frac(em, "1", "2");
  EXPECT_EQ(sen_vil_utils_compare_node_num_zero(enc, ExprMgr_unary_minus(em, half)), -1);
  EXPECT_EQ(sen_vil_utils_compare_node_num_zero(enc, sen_vil_utils_num_frac(em, "0", "1")), 0);
  EXPECT_EQ(sen_vil_utils_compare_node_num_zero(enc, half), 1);
  // 12.50 is normalised before it is split.
  EXPECT_EQ(texts(ExprMgr_plus(em, leaf(NUMBER_REAL, "12.25"), leaf(NUMBER_REAL, "0.25")), enc),
            std::make_pair(std::string("25"), std::string("2")));
}

TEST_F(NumbersTest, DivisorsLeaveRelationsWithTheirMeaning) {
  real("x");
  real("y");
  boolean("b");
  boolean("c");
  BroxEnc_ptr enc = encoder();
  // Negative divisors are the delicate cases: x / (-2) < 1 means x > -2, so multiplying out
  // without turning the relation round would change it. Others put divisors under an implication,
  // a disjunction and case branches, or have none at all.
  const char* const cases[] = {
      "x / 2 < 1",
      "x / (-2) < 1",
      "x * f'3/4 >= x - 1",
      "b -> (x / 3 = 2 | x / (-3) > y)",
      "case b : x / 2 > 1; TRUE : y / (-4) <= 0; esac",
      "b = c",
      "y < 3",
  };
  for (const char* text : cases) {
    node_ptr e = expr(text);
    node_ptr n = nullptr;
    // Running the call through failure() turns an error into a message tied to this case, and the
    // empty string means there was none.
    EXPECT_EQ(failure([&] { n = senvil_utils_normalize_denominator(env, enc, e, false); }), "")
        << text;
    // Starting from false makes the case fail when the proof itself ends in an error.
    bool same = false;
    EXPECT_EQ(failure([&] { same = proved_same(e, n); }), "") << text;
    EXPECT_TRUE(same) << text << " became " << print(n);
  }
  // The loop proves only equivalence; this pins the shape too. The relation stays LT and its right
  // side is the integer node 0, compared by pointer.
  node_ptr halved = senvil_utils_normalize_denominator(env, enc, expr("x / 2 < 1"), false);
  ASSERT_EQ(node_get_type(halved), LT);
  EXPECT_EQ(cdr(halved), ExprMgr_number(em, 0));
}

TEST_F(NumbersTest, DenominatorErrors) {
  real("x");
  real("y");
  BroxEnc_ptr enc = encoder();
  node_ptr by_var = expr("x / y < 1");
  EXPECT_NE(failure([&] {
              senvil_utils_normalize_denominator(env, enc, by_var, false);
            }).find("Variable in the denominator! x / y < 1"),
            std::string::npos);
  // A bare sum is no predicate, so it is refused even though it contains no division.
  node_ptr sum = expr("x + 1");
  EXPECT_NE(failure([&] {
              senvil_utils_normalize_denominator(env, enc, sum, false);
            }).find("Unexpected node type 207"),
            std::string::npos);
  // The same relation is accepted above when the last argument is false, so the flag alone causes
  // this error.
  node_ptr rel = expr("x / 2 < 1");
  EXPECT_NE(failure([&] {
              senvil_utils_normalize_denominator(env, enc, rel, true);
            }).find("Variable in the denominator are not currently handled!"),
            std::string::npos);
}

}  // namespace
