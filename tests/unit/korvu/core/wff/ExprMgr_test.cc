/*
 * Checks the ExprMgr constructors one by one: Boolean connectives, if-then-else, comparisons,
 * integer and word arithmetic, sets, NEXT and ATTIME, conjunction of lists, and the dispatcher
 * that picks a constructor from a node kind. Most tests pair a constructor's result with a tree
 * built by find and compare the two pointers. Several constructors take an optional symbol table;
 * passing nullptr or st shows which simplifications need to know about types and constants. Tests
 * that depend on declarations must fill the inherited table before making those calls.
 */
#include <climits>

#include "korvu/core/wff/ExprMgr.h"
#include "unit/korvu/core/wff/wff_test_env.h"

namespace {

class ExprMgrTest : public WffTestEnv {
 protected:
  void SetUp() override {
    WffTestEnv::SetUp();
    x = atom("x");
    y = atom("y");
    c = atom("c");
    d = atom("d");
    T_ = ExprMgr_true(em);
    F_ = ExprMgr_false(em);
  }
  // These helpers build plain nodes without simplifying, so an expected value does not depend on
  // the constructors being tested.
  node_ptr nt(node_ptr a) { return find(NOT, a); }
  node_ptr and_(node_ptr a, node_ptr b) { return find(AND, a, b); }
  node_ptr case_(node_ptr cond, node_ptr t, node_ptr e) {
    return find(CASE, find(COLON, cond, t), e);
  }
  node_ptr x, y, c, d, T_, F_;
};

TEST_F(ExprMgrTest, BooleanIdentities) {
  // A null operand counts as TRUE for ExprMgr_and, while two nulls give FALSE in ExprMgr_or_nil.
  // The two-conjunction cases factor out the shared term whichever side it is on: (x & y) | (x &
  // !y) is x. Constant words are combined bitwise, so 12 & 10 is 1100 & 1010 = 1000, or 8. Not
  // every identity is applied: x & !x and x xor x stay as built. An implication is rewritten as !a
  // | b, which is why !y -> y ends as y.
  struct Case {
    node_ptr got;
    node_ptr want;
  } cases[] = {
      {ExprMgr_and(em, nullptr, nullptr), T_},
      {ExprMgr_and(em, T_, x), x},
      {ExprMgr_and(em, x, F_), F_},
      {ExprMgr_and(em, F_, x), F_},
      {ExprMgr_and(em, x, x), x},
      {ExprMgr_and(em, x, nt(x)), and_(x, nt(x))},
      {ExprMgr_and(em, word("0ud8_12"), word("0ud8_10")), word("0ud8_8")},
      {ExprMgr_and_nil(em, nullptr, x), x},
      {ExprMgr_or_nil(em, nullptr, nullptr), F_},
      {ExprMgr_or(em, and_(x, y), and_(x, nt(y))), x},
      {ExprMgr_or(em, and_(y, x), and_(nt(y), x)), x},
      {ExprMgr_or(em, and_(x, y), and_(y, nt(x))), y},
      {ExprMgr_or(em, and_(nt(y), x), and_(x, y)), x},
      {ExprMgr_or(em, x, F_), x},
      {ExprMgr_or(em, F_, x), x},
      {ExprMgr_or(em, x, T_), T_},
      {ExprMgr_not(em, nt(x)), x},
      {ExprMgr_not(em, T_), F_},
      {ExprMgr_not(em, word("0ud4_5")), word("0ud4_10")},
      {ExprMgr_xor(em, T_, x), nt(x)},
      {ExprMgr_xor(em, x, x), find(XOR, x, x)},
      {ExprMgr_xnor(em, F_, x), nt(x)},
      {ExprMgr_iff(em, x, T_), x},
      {ExprMgr_iff(em, x, y), find(IFF, x, y)},
      {ExprMgr_implies(em, x, y), find(OR, nt(x), y)},
      {ExprMgr_implies(em, nt(y), y), y},
      {ExprMgr_implies(em, x, F_), nt(x)},
      {ExprMgr_implies(em, F_, x), T_},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // The index and the printed result identify the failing row, since the nodes themselves would
    // show up as bare pointers.
    EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": " << print(cases[i].got);
  }
}

TEST_F(ExprMgrTest, IfThenElse) {
  node_ptr t = atom("t"), e = atom("e"), t1 = atom("t1"), t2 = atom("t2");
  EXPECT_EQ(ExprMgr_ite(em, c, T_, F_, nullptr), c);
  EXPECT_EQ(ExprMgr_ite(em, c, F_, T_, nullptr), nt(c));
  EXPECT_EQ(ExprMgr_ite(em, T_, t, e, nullptr), t);
  EXPECT_EQ(ExprMgr_ite(em, c, t, t, nullptr), t);
  // The inner case yields the same t as the outer branch, so both conditions merge into c | d.
  EXPECT_EQ(ExprMgr_ite(em, c, t, case_(d, t, e), nullptr), case_(find(OR, c, d), t, e));
  // Where the outer c holds, the inner test of c holds too, so t2 can never be chosen and drops
  // out.
  EXPECT_EQ(ExprMgr_ite(em, c, case_(c, t1, t2), e, nullptr), case_(c, t1, e));
  // Without a symbol table nothing shows that e is a single Boolean value, so the case is not
  // turned into c | e.
  EXPECT_EQ(ExprMgr_ite(em, c, T_, e, nullptr), case_(c, T_, e));
  // Marking e as a set keeps the case even when st is given; y, which is not marked, does become
  // an operand of OR or AND.
  table->sets.insert(e);
  EXPECT_EQ(ExprMgr_ite(em, c, T_, e, st), case_(c, T_, e));
  EXPECT_EQ(ExprMgr_ite(em, c, T_, y, st), find(OR, c, y));
  EXPECT_EQ(ExprMgr_ite(em, c, y, F_, st), and_(c, y));
  // The default branch is printed under the condition TRUE.
  EXPECT_EQ(print(ExprMgr_ite(em, c, num(1), num(2), nullptr)), "case\nc : 1;\nTRUE : 2;\nesac");

  // A failure after a constant branch reads as TRUE, as the case expansion
  // reads it, with the failure's warning.
  node_ptr failure = ErrorMgr_failure_make(errmgr, "case conditions are not exhaustive",
                                           FAILURE_CASE_NOT_EXHAUSTIVE, 7);
  // With the failure read as TRUE, the result is FALSE under c and TRUE otherwise, which is !c. In
  // the next check both branches are TRUE, so c disappears.
  EXPECT_EQ(ExprMgr_ite(em, c, F_, failure, nullptr), nt(c));
  EXPECT_EQ(ExprMgr_ite(em, c, T_, failure, st), T_);
  const std::string warning = "WARNING: line: 7: case conditions are not exhaustive\n";
  // Each of the two calls reports once, and the captured text holds both warnings in order.
  EXPECT_EQ(errors(), warning + warning);
}

TEST_F(ExprMgrTest, EqualityAndOrder) {
  node_ptr a = atom("a"), b = atom("b");
  // These must be set before the array below, because its initialisers run the constructors
  // straight away. Knowing that a and b are constants lets a = b fold to FALSE, and knowing that x
  // is Boolean lets TRUE = x fold to x; the same calls with nullptr keep the EQUAL node.
  table->constants = {a, b};
  table->booleans = {x};
  // Word constants are compared by value, so 3 in 8 bits equals 3 in 16 bits. Signedness matters
  // for order: 11111111 is -1 when signed and less than 1, but 255 when unsigned. Comparisons
  // against the limit of a word type fold even for an unknown x: x < 0 is FALSE for an unsigned
  // word, and x <= 0 narrows to x = 0.
  struct Case {
    node_ptr got;
    node_ptr want;
  } cases[] = {
      {ExprMgr_equal(em, x, x, nullptr), T_},
      {ExprMgr_equal(em, word("0ud8_3"), word("0ud16_3"), nullptr), T_},
      {ExprMgr_equal(em, num(1), num(2), nullptr), F_},
      {ExprMgr_equal(em, x, nt(x), nullptr), F_},
      {ExprMgr_equal(em, T_, x, nullptr), find(EQUAL, T_, x)},
      {ExprMgr_equal(em, T_, x, st), x},
      {ExprMgr_equal(em, x, F_, st), nt(x)},
      {ExprMgr_equal(em, a, b, st), F_},
      {ExprMgr_equal(em, a, b, nullptr), find(EQUAL, a, b)},
      {ExprMgr_notequal(em, a, b, st), T_},
      {ExprMgr_notequal(em, F_, x, st), x},
      {ExprMgr_notequal(em, num(1), num(1), nullptr), F_},
      {ExprMgr_lt(em, x, word("0ud8_0")), F_},
      {ExprMgr_le(em, x, word("0ud8_0"), nullptr), find(EQUAL, x, word("0ud8_0"))},
      {ExprMgr_ge(em, word("0ud8_255"), x, nullptr), T_},
      {ExprMgr_gt(em, x, word("0sd8_127")), F_},
      {ExprMgr_lt(em, num(-2), num(3)), T_},
      {ExprMgr_lt(em, word("0sb8_11111111"), word("0sd8_1")), T_},
      {ExprMgr_lt(em, word("0ub8_11111111"), word("0ud8_1")), F_},
      {ExprMgr_le(em, x, x, nullptr), T_},
      {ExprMgr_gt(em, x, y), find(GT, x, y)},
      {ExprMgr_max(em, num(3), num(5), nullptr), num(5)},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": " << print(cases[i].got);
  }
}

TEST_F(ExprMgrTest, ArithmeticFolding) {
  // Word sums wrap at their width: 250 + 10 = 260, and 260 - 256 = 4. By default division
  // truncates toward zero, so -7 / 2 is -3 with remainder -1, and -3 * 2 - 1 gives -7 back. The
  // signed word 11111001 is also -7, and its quotient 11111101 is -3. A word zero times x stays a
  // word zero, keeping the width. x - x is left unfolded.
  struct Case {
    node_ptr got;
    node_ptr want;
  } cases[] = {
      {ExprMgr_plus(em, num(2), num(3)), num(5)},
      {ExprMgr_plus(em, x, num(0)), x},
      {ExprMgr_plus(em, word("0ud8_250"), word("0ud8_10")), word("0ud8_4")},
      {ExprMgr_minus(em, num(0), x), find(UMINUS, x)},
      {ExprMgr_minus(em, x, x), find(MINUS, x, x)},
      {ExprMgr_unary_minus(em, find(UMINUS, x)), x},
      {ExprMgr_unary_minus(em, word("0sd8_1")), word("0sb8_11111111")},
      {ExprMgr_times(em, x, num(0)), num(0)},
      {ExprMgr_times(em, num(1), x), x},
      {ExprMgr_times(em, word("0ud8_0"), x), word("0ud8_0")},
      {ExprMgr_divide(em, num(-7), num(2)), num(-3)},
      {ExprMgr_mod(em, num(-7), num(2)), num(-1)},
      {ExprMgr_divide(em, num(7), num(-2)), num(-3)},
      {ExprMgr_mod(em, num(7), num(-2)), num(1)},
      {ExprMgr_divide(em, x, num(1)), x},
      {ExprMgr_divide(em, num(0), x), num(0)},
      {ExprMgr_divide(em, word("0sb8_11111001"), word("0sd8_2")), word("0sb8_11111101")},
      {ExprMgr_mod(em, word("0ud8_7"), word("0ud8_2")), word("0ud8_1")},
      // 32-bit two's complement: wraps, never traps.
      {ExprMgr_plus(em, num(INT_MAX), num(1)), num(INT_MIN)},
      {ExprMgr_minus(em, num(INT_MIN), num(1)), num(INT_MAX)},
      {ExprMgr_times(em, num(INT_MIN), num(-1)), num(INT_MIN)},
      {ExprMgr_times(em, num(65536), num(65536)), num(0)},
      {ExprMgr_unary_minus(em, num(INT_MIN)), num(INT_MIN)},
      {ExprMgr_divide(em, num(INT_MIN), num(-1)), num(INT_MIN)},
      {ExprMgr_mod(em, num(INT_MIN), num(-1)), num(0)},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": " << print(cases[i].got);
  }
}

TEST_F(ExprMgrTest, DivisionFollowsTheAnsiOption) {
  // An assertion is used because the values below hold only with the option off.
  ASSERT_TRUE(unset_use_ansi_c_div_op(opts));
  // With the option off, a negative truncated remainder lowers the quotient by one and has the
  // divisor added to it. For -7 / 2, -3 and -1 become -4 and 1; for -7 / -2, 3 and -1 become 2 and
  // -3. In 7 / -2 the remainder is 1, so nothing changes.
  EXPECT_EQ(ExprMgr_divide(em, num(-7), num(2)), num(-4));
  EXPECT_EQ(ExprMgr_mod(em, num(-7), num(2)), num(1));
  EXPECT_EQ(ExprMgr_divide(em, num(-7), num(-2)), num(2));
  EXPECT_EQ(ExprMgr_mod(em, num(-7), num(-2)), num(-3));
  EXPECT_EQ(ExprMgr_divide(em, num(7), num(-2)), num(-3));
  EXPECT_EQ(ExprMgr_mod(em, num(7), num(-2)), num(1));
  EXPECT_EQ(ExprMgr_divide(em, num(INT_MIN), num(-1)), num(INT_MIN));
}

TEST_F(ExprMgrTest, DivisionByZero) {
  // Integer division by zero reports the problem but still returns the unfolded node; integer mod
  // and both word operations do not complete.
  EXPECT_EQ(ExprMgr_divide(em, num(7), num(0)), find(DIVIDE, num(7), num(0)));
  EXPECT_NE(errors().find("There is a division by 0"), std::string::npos);
  EXPECT_FALSE(completes([&] { ExprMgr_mod(em, num(7), num(0)); }));
  EXPECT_NE(errors().find("Division by zero"), std::string::npos);
  EXPECT_FALSE(completes([&] { ExprMgr_divide(em, word("0ud8_7"), word("0ud8_0")); }));
  EXPECT_FALSE(completes([&] { ExprMgr_mod(em, word("0sd8_7"), word("0sd8_0")); }));
}

TEST_F(ExprMgrTest, SetsNextAndTime) {
  node_ptr a = atom("a"), b = atom("b");
  node_ptr ab = find(UNION, a, b);
  EXPECT_EQ(ExprMgr_union(em, x, nullptr), x);
  EXPECT_EQ(ExprMgr_union(em, nullptr, x), x);
  // Duplicates collapse through nested unions, leaving the single element.
  EXPECT_EQ(ExprMgr_union(em, num(1), find(UNION, num(1), num(1))), num(1));
  EXPECT_EQ(ExprMgr_union(em, a, b), ab);
  EXPECT_EQ(ExprMgr_range(em, num(1), num(1)), num(1));
  EXPECT_EQ(ExprMgr_range(em, num(1), num(3)), find(TWODOTS, num(1), num(3)));
  EXPECT_EQ(ExprMgr_setin(em, a, ab, nullptr), T_);
  EXPECT_EQ(ExprMgr_setin(em, num(2), find(TWODOTS, num(1), num(3)), nullptr), T_);
  // Without a symbol table c might still equal a or b, so the membership stays open. Once the
  // three are declared as constants they are known to differ, and the test folds to FALSE.
  EXPECT_EQ(ExprMgr_setin(em, c, ab, nullptr), find(SETIN, c, ab));
  table->constants = {a, b, c};
  EXPECT_EQ(ExprMgr_setin(em, c, ab, st), F_);
  // A huge range is not enumerated: the membership is simply kept.
  node_ptr huge = find(TWODOTS, num(0), num(2000000000));
  EXPECT_EQ(ExprMgr_setin(em, num(5), huge, nullptr), find(SETIN, num(5), huge));
  EXPECT_EQ(ExprMgr_union(em, huge, num(3)), find(UNION, huge, num(3)));

  EXPECT_EQ(ExprMgr_next(em, num(3), nullptr), num(3));
  EXPECT_EQ(ExprMgr_next(em, T_, nullptr), T_);
  EXPECT_EQ(ExprMgr_next(em, find(TWODOTS, num(1), num(3)), nullptr),
            find(TWODOTS, num(1), num(3)));
  EXPECT_EQ(ExprMgr_next(em, x, nullptr), find(NEXT, x));
  // This and the next check depend on a and b having been declared constants above; a constant has
  // the same value in the next state, so no NEXT is added.
  EXPECT_EQ(ExprMgr_next(em, ab, st), ab);
  EXPECT_EQ(ExprMgr_next(em, a, st), a);
  node_ptr at = ExprMgr_attime(em, x, 3, nullptr);
  EXPECT_EQ(at, find(ATTIME, x, num(3)));
  EXPECT_EQ(ExprMgr_attime_get_time(em, at), 3);
  EXPECT_EQ(ExprMgr_attime_get_untimed(em, at), x);
  // A constant has no time, so no ATTIME node is wrapped around it.
  EXPECT_EQ(ExprMgr_attime(em, word("0ud2_1"), 3, nullptr), word("0ud2_1"));

  // The three operands are stored by nesting a second WAWRITE node that holds the index and the
  // value.
  EXPECT_EQ(ExprMgr_array_write(em, x, num(1), y), find(WAWRITE, x, find(WAWRITE, num(1), y)));
  EXPECT_EQ(ExprMgr_function(em, x, y), find(NFUNCTION, x, y));
}

TEST_F(ExprMgrTest, ConjunctionOfListsAndTheDispatcher) {
  node_ptr list = NodeMgr_cons(mgr, x, NodeMgr_cons(mgr, T_, NodeMgr_cons(mgr, y, nullptr)));
  EXPECT_EQ(ExprMgr_and_from_list(em, list, nullptr), and_(x, y));
  EXPECT_EQ(ExprMgr_and_from_list(em, nullptr, nullptr), T_);
  // A node that is not a list is simplified as an expression, so the sum folds to 3.
  EXPECT_EQ(ExprMgr_and_from_list(em, find(PLUS, num(1), num(2)), nullptr), num(3));
  node_ptr long_list = nullptr;
  // Walking a list this long must not exhaust the stack. Repeated conjunction with x keeps folding
  // to x, so the result stays a single node.
  for (int i = 0; i < 100000; ++i) long_list = NodeMgr_cons(mgr, x, long_list);
  EXPECT_EQ(ExprMgr_and_from_list(em, long_list, nullptr), x);

  // For CASE the dispatcher takes the condition and its value as one COLON node on the left and
  // the default on the right.
  EXPECT_EQ(ExprMgr_resolve(em, nullptr, CASE, find(COLON, T_, x), y), x);
  EXPECT_EQ(ExprMgr_resolve(em, nullptr, IMPLIES, F_, x), T_);
  EXPECT_EQ(ExprMgr_resolve(em, nullptr, MOD, num(7), num(3)), num(1));
  EXPECT_EQ(ExprMgr_resolve(em, nullptr, ATTIME, T_, num(2)), T_);
  EXPECT_EQ(ExprMgr_resolve(em, nullptr, NFUNCTION, x, y), find(NFUNCTION, x, y));
  // A temporal operator has nothing to fold here, so the node is simply rebuilt.
  EXPECT_EQ(ExprMgr_resolve(em, nullptr, EX, x, nullptr), find(EX, x));
  EXPECT_EQ(ExprMgr_resolve(em, st, IFF, x, x), T_);
}

}  // namespace
