// The constant operators on leaves, against integer arithmetic.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "korvu/core/enc/operators.h"
#include "unit/korvu/core/wff/wff_test_env.h"

namespace {

// Expected values are built with the same node constructors as the operators' results and compared
// as pointers, so the tests rely on equal nodes being shared.
class LeafOperatorsTest : public WffTestEnv {
 protected:
  node_ptr list(std::initializer_list<node_ptr> elems) {
    node_ptr l = nullptr;
    // Elements are taken from the back because each CONS needs its tail first: {1, 2} becomes
    // CONS(1, CONS(2, nullptr)), and no elements give nullptr.
    for (auto it = std::rbegin(elems); it != std::rend(elems); ++it) l = find(CONS, *it, l);
    return l;
  }
  node_ptr t() { return ExprMgr_true(em); }
  node_ptr f() { return ExprMgr_false(em); }
  node_ptr boolean(bool b) { return b ? t() : f(); }
};

// Truncating division, remainder with the dividend's sign.
int64_t ansi_div(int64_t a, int64_t b) {
  // Needs b != 0; the division test skips zero divisors before it gets here. -7 / 2 gives -3 and
  // leaves remainder -1.
  return a / b;
}
int64_t ansi_mod(int64_t a, int64_t b) {
  return a % b;
}
// The other convention: remainder moved by b when negative.
int64_t other_div(int64_t a, int64_t b) {
  // For -7 and 2 the remainder -1 is negative, so the quotient -3 drops to -4 and other_mod gives
  // 1. For -7 and -2 the quotient 3 drops to 2 and the remainder moves to -3; quotient times b
  // plus remainder is -7 in both cases.
  return a % b < 0 ? a / b - 1 : a / b;
}
int64_t other_mod(int64_t a, int64_t b) {
  return a % b < 0 ? a % b + b : a % b;
}

TEST_F(LeafOperatorsTest, ArithmeticAndComparisonsOverAllFiveBitSignedPairs) {
  struct Op {
    const char* name;
    NPFNNE op;
    // The lambdas capture the fixture to reach num and boolean, which a plain function pointer
    // could not hold.
    std::function<node_ptr(int64_t, int64_t)> expected;
  };
  const Op ops[] = {
      {"+", node_plus, [&](int64_t a, int64_t b) { return num(static_cast<int>(a + b)); }},
      {"-", node_minus, [&](int64_t a, int64_t b) { return num(static_cast<int>(a - b)); }},
      {"*", node_times, [&](int64_t a, int64_t b) { return num(static_cast<int>(a * b)); }},
      {"<", node_lt, [&](int64_t a, int64_t b) { return boolean(a < b); }},
      {">", node_gt, [&](int64_t a, int64_t b) { return boolean(a > b); }},
      {"<=", node_le, [&](int64_t a, int64_t b) { return boolean(a <= b); }},
      {">=", node_ge, [&](int64_t a, int64_t b) { return boolean(a >= b); }},
      {"=", node_equal, [&](int64_t a, int64_t b) { return boolean(a == b); }},
      {"!=", node_not_equal, [&](int64_t a, int64_t b) { return boolean(a != b); }},
  };
  for (int a = -16; a < 16; ++a) {
    for (int b = -16; b < 16; ++b) {
      for (const Op& o : ops) {
        // The assertion leaves the test at the first mismatch instead of reporting up to 9216 of
        // them (32 * 32 pairs, 9 operators).
        ASSERT_EQ(o.op(num(a), num(b), env), o.expected(a, b)) << a << o.name << b;
      }
    }
  }
}

TEST_F(LeafOperatorsTest, DivisionUnderBothConventions) {
  for (bool ansi : {true, false}) {
    if (ansi) {
      OptsHandler_set_bool_option_value(opts, OPT_USE_ANSI_C_DIV_OP, true);
    } else {
      unset_use_ansi_c_div_op(opts);
    }
    for (int a = -16; a < 16; ++a) {
      for (int b = -16; b < 16; ++b) {
        node_ptr q = node_divide(num(a), num(b), env);
        node_ptr r = node_mod(num(a), num(b), env);
        // Zero divisors are handled before the oracles run, since a / 0 is undefined in C++. The
        // operators return a FAILURE node for quotient and remainder alike.
        if (b == 0) {
          for (node_ptr x : {q, r}) {
            ASSERT_EQ(node_get_type(x), FAILURE);
            EXPECT_STREQ(ErrorMgr_failure_get_msg(errmgr, x), "Division by zero");
            EXPECT_EQ(ErrorMgr_failure_get_kind(errmgr, x), FAILURE_DIV_BY_ZERO);
          }
          continue;
        }
        const int64_t eq = ansi ? ansi_div(a, b) : other_div(a, b);
        const int64_t er = ansi ? ansi_mod(a, b) : other_mod(a, b);
        ASSERT_EQ(q, num(static_cast<int>(eq))) << a << "/" << b << " ansi " << ansi;
        ASSERT_EQ(r, num(static_cast<int>(er))) << a << " mod " << b << " ansi " << ansi;
        // Checks the oracles themselves: whichever convention holds, quotient and remainder must
        // rebuild the dividend.
        ASSERT_EQ(eq * b + er, a);
      }
    }
  }
  // The last pass ran with the option off, so it is switched on again here.
  OptsHandler_set_bool_option_value(opts, OPT_USE_ANSI_C_DIV_OP, true);
}

TEST_F(LeafOperatorsTest, Wrapping) {
  EXPECT_EQ(node_plus(num(INT_MAX), num(1), env), num(INT_MIN));
  EXPECT_EQ(node_minus(num(INT_MIN), num(1), env), num(INT_MAX));
  // The product is 2^32, whose low 32 bits are all zero.
  EXPECT_EQ(node_times(num(65536), num(65536), env), num(0));
  EXPECT_EQ(node_unary_minus(num(INT_MIN), nullptr, env), num(INT_MIN));
  // The true quotient 2^31 does not fit in an int, and the plain C++ int division would be
  // undefined, so the operator must wrap it explicitly. The remainder below has the same hazard.
  EXPECT_EQ(node_divide(num(INT_MIN), num(-1), env), num(INT_MIN));
  EXPECT_EQ(node_mod(num(INT_MIN), num(-1), env), num(0));
}

TEST_F(LeafOperatorsTest, BooleanOperatorsAndFailures) {
  for (bool a : {false, true}) {
    for (bool b : {false, true}) {
      EXPECT_EQ(node_and(boolean(a), boolean(b), env), boolean(a && b));
      EXPECT_EQ(node_or(boolean(a), boolean(b), env), boolean(a || b));
      EXPECT_EQ(node_xor(boolean(a), boolean(b), env), boolean(a != b));
      EXPECT_EQ(node_iff(boolean(a), boolean(b), env), boolean(a == b));
      EXPECT_EQ(node_implies(boolean(a), boolean(b), env), boolean(!a || b));
    }
    EXPECT_EQ(node_not(boolean(a), nullptr, env), boolean(!a));
  }
  // Two distinct failures, so that the returned node shows which operand was passed on.
  node_ptr f1 = ErrorMgr_failure_make(errmgr, "one", FAILURE_UNSPECIFIED, 1);
  node_ptr f2 = ErrorMgr_failure_make(errmgr, "two", FAILURE_UNSPECIFIED, 2);
  EXPECT_EQ(node_equal(f1, num(1), env), f1);
  EXPECT_EQ(node_equal(num(1), f2, env), f2);
  // With two failing operands the left one wins.
  EXPECT_EQ(node_plus(f1, f2, env), f1);
  EXPECT_EQ(node_and(t(), f2, env), f2);
  EXPECT_EQ(node_union(f1, num(1), env), f1);
  // A zero divisor counts before the operand types: TRUE / 0 yields a FAILURE node, while TRUE / 2
  // in the next test raises a type error.
  EXPECT_EQ(node_get_type(node_divide(t(), num(0), env)), FAILURE);
  EXPECT_EQ(node_bit_range(num(3), num(1), env), find(RANGE, num(3), num(1)));
}

TEST_F(LeafOperatorsTest, TypeErrorsNameTheOperator) {
  struct Case {
    std::function<void()> run;
    const char* message;
  };
  const Case cases[] = {
      {[&] { node_lt(t(), num(1), env); }, "not suitable constants for operator '<' : TRUE and 1"},
      {[&] { node_or(num(1), t(), env); }, "not suitable constants for operator '|' : 1 and TRUE"},
      {[&] { node_not(num(2), nullptr, env); }, "not suitable constant for operator '!' : 2"},
      {[&] { node_unary_minus(t(), nullptr, env); },
       "not suitable constant for operator '- (unary)' : TRUE"},
      {[&] { node_divide(t(), num(2), env); },
       "not suitable constants for operator '/' : TRUE and 2"},
      {[&] { node_bit_range(t(), num(2), env); },
       "not suitable constants for operator 'bit-selection-range' : TRUE and 2"},
  };
  for (const Case& c : cases) {
    // The error text grows from case to case, so the search starts where this case's output
    // begins; an earlier message cannot satisfy it.
    const size_t before = errors().size();
    EXPECT_FALSE(completes(c.run)) << c.message;
    EXPECT_NE(errors().substr(before).find(c.message), std::string::npos)
        << c.message << " in " << errors().substr(before);
  }
}

TEST_F(LeafOperatorsTest, UnionKeepsSetsSortedAndCanonical) {
  // Two equal numbers give a one-element list, not the bare number, whereas a union with nullptr
  // hands back the other operand unchanged.
  EXPECT_EQ(node_union(num(3), num(3), env), list({num(3)}));
  EXPECT_EQ(node_union(nullptr, num(3), env), num(3));
  node_ptr ab = node_union(num(1), num(2), env);
  node_ptr ba = node_union(num(2), num(1), env);
  EXPECT_EQ(ab, ba);
  node_ptr abc = node_union(ab, num(3), env);
  EXPECT_EQ(node_union(num(3), ba, env), abc);
  EXPECT_EQ(llength(abc), 3);
  // With a set on the left, membership means inclusion, and the order of the elements does not
  // matter.
  EXPECT_EQ(node_setin(list({num(1), num(2)}), list({num(2), num(1), num(3)}), env), t());
  EXPECT_EQ(node_setin(num(4), list({num(1), num(2)}), env), f());
}

}  // namespace
