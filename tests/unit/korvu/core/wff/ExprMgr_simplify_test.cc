/*
 * Checks how whole expression trees are simplified, dated, untimed, stripped of outer NEXT
 * operators and tested against a logic's syntax. SetUp declares the variables in the inherited
 * table, and the calls given st can consult those declarations. Expected trees are built with find
 * and compared by pointer, so the checks rely on equal trees being one shared node. Rejected input
 * is run through completes, which must return false, and the message is then looked up in
 * errors().
 */
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "unit/korvu/core/wff/wff_test_env.h"

namespace {

class ExprSimplifyTest : public WffTestEnv {
 protected:
  void SetUp() override {
    WffTestEnv::SetUp();
    x = atom("x");
    y = atom("y");
    fz = atom("fz");
    // The category drives the results below: a state variable can carry NEXT, a frozen one drops
    // it, and an input under NEXT is an error.
    table->categories = {{x, EXPR_SYMBOL_STATE_VAR},
                         {y, EXPR_SYMBOL_STATE_VAR},
                         {fz, EXPR_SYMBOL_FROZEN_VAR},
                         {atom("i"), EXPR_SYMBOL_INPUT_VAR}};
  }
  node_ptr at(node_ptr e, int t) { return find(ATTIME, e, num(t)); }
  // The manager hands back a two-int array that the caller must release, so the bounds are copied
  // out before MMfree.
  std::pair<int, int> interval(node_ptr e) {
    int* i = ExprMgr_get_time_interval(em, st, e);
    std::pair<int, int> r = {i[0], i[1]};
    MMfree(i);
    return r;
  }
  node_ptr x, y, fz;
};

TEST_F(ExprSimplifyTest, FoldsBottomUpAndShortCircuits) {
  node_ptr poison = find(MOD, num(1), num(0));  // folding it is an error
  EXPECT_EQ(ExprMgr_simplify(em, st, find(AND, find(FALSE), poison)), ExprMgr_false(em));
  EXPECT_EQ(ExprMgr_simplify(em, st, find(OR, find(TRUE), poison)), ExprMgr_true(em));
  EXPECT_EQ(ExprMgr_simplify(em, st, find(IMPLIES, find(FALSE), poison)), ExprMgr_true(em));
  node_ptr cond = find(EQUAL, num(1), num(1));
  // The condition 1 = 1 folds to TRUE, which selects 1 + 2 = 3 and leaves the poisoned default
  // unvisited.
  EXPECT_EQ(
      ExprMgr_simplify(em, st, find(CASE, find(COLON, cond, find(PLUS, num(1), num(2))), poison)),
      num(3));
  // The operands fold first: x * 1 becomes x and 5 - 5 becomes 0, and x + 0 then leaves x.
  EXPECT_EQ(
      ExprMgr_simplify(em, st, find(PLUS, find(TIMES, x, num(1)), find(MINUS, num(5), num(5)))), x);
  EXPECT_EQ(ExprMgr_simplify(em, st, find(G, find(AND, x, find(TRUE)))), find(G, x));
  EXPECT_EQ(ExprMgr_simplify(em, st, find(LSHIFT, word("0ud4_1"), num(2))), word("0ud4_4"));
  EXPECT_EQ(ExprMgr_simplify(em, st, nullptr), nullptr);

  // x does not decide the conjunction, so the right operand has to be folded too and its error
  // surfaces.
  EXPECT_FALSE(completes([&] { ExprMgr_simplify(em, st, find(AND, x, poison)); }));
  EXPECT_NE(errors().find("An error occurred during Expr_simplify"), std::string::npos);
}

TEST_F(ExprSimplifyTest, TimeOfExpressions) {
  // With several times present the smallest one wins, and a constant has no influence on it.
  EXPECT_EQ(ExprMgr_get_time(em, st, find(PLUS, at(x, 3), at(y, 5))), 3);
  EXPECT_EQ(ExprMgr_get_time(em, st, find(PLUS, at(x, 3), num(1))), 3);
  // Negative results are markers: -3 means the time does not matter, -2 the current state and -1
  // the next one. A frozen variable alone gives -3, but adding a constant to it gives -2.
  EXPECT_EQ(ExprMgr_get_time(em, st, fz), -3);
  EXPECT_EQ(ExprMgr_get_time(em, st, find(PLUS, fz, num(1))), -2);
  EXPECT_EQ(ExprMgr_get_time(em, st, find(NEXT, x)), -2);
  EXPECT_EQ(interval(find(AND, at(x, 3), at(y, 5))), std::make_pair(3, 5));
  // The interval places NEXT x at -1, whereas ExprMgr_get_time above answers -2 for the same node.
  EXPECT_EQ(interval(find(NEXT, x)), std::make_pair(-1, -1));
  // An untimed x beside a timed operand does not widen the interval.
  EXPECT_EQ(interval(find(AND, at(x, 3), x)), std::make_pair(3, 3));
  EXPECT_TRUE(ExprMgr_is_timed(em, find(AND, x, at(y, 2)), nullptr));
  EXPECT_FALSE(ExprMgr_is_timed(em, find(NEXT, at(y, 2)), nullptr));
  EXPECT_FALSE(completes([&] { ExprMgr_get_time(em, st, at(at(x, 1), 2)); }));
  EXPECT_NE(errors().find("Invalid nested ATTIME"), std::string::npos);
  EXPECT_TRUE(ExprMgr_time_is_next(em, -1));
  EXPECT_TRUE(ExprMgr_time_is_dont_care(em, -3));
}

TEST_F(ExprSimplifyTest, Untiming) {
  node_ptr timed = find(AND, at(x, 4), at(y, 5));
  // Times are read relative to the base 4: x at 4 becomes plain x, and y at 5 = 4 + 1 becomes NEXT
  // y.
  EXPECT_EQ(ExprMgr_untimed_explicit_time(em, st, timed, 4), find(AND, x, find(NEXT, y)));
  EXPECT_EQ(ExprMgr_untimed(em, st, timed), find(AND, x, find(NEXT, y)));
  // The frozen variable's 9 neither sets the base nor has to lie within one step of it; the base
  // is 2, taken from x.
  EXPECT_EQ(ExprMgr_untimed(em, st, find(AND, at(fz, 9), at(x, 2))), find(AND, fz, x));
  // From base 3, y at 5 is two steps ahead, which a single NEXT cannot express.
  EXPECT_FALSE(completes([&] { ExprMgr_untimed_explicit_time(em, st, timed, 3); }));
  EXPECT_NE(errors().find("Invalid ATTIME node (@5{y})"), std::string::npos);
  EXPECT_FALSE(
      completes([&] { ExprMgr_untimed_explicit_time(em, st, find(NEXT, find(NEXT, x)), 0); }));
  EXPECT_NE(errors().find("Invalid nested NEXT"), std::string::npos);
}

TEST_F(ExprSimplifyTest, MovingNextToTheLeaves) {
  node_ptr a = x, b = y;
  // NEXT travels through AND and PLUS, stops at the variables and vanishes on the constant 1.
  node_ptr e = find(NEXT, find(AND, a, find(PLUS, b, num(1))));
  EXPECT_EQ(ExprMgr_move_next_to_leaves(em, st, e),
            find(AND, find(NEXT, a), find(PLUS, find(NEXT, b), num(1))));
  EXPECT_EQ(ExprMgr_move_next_to_leaves(em, st, find(NEXT, fz)), fz);
  EXPECT_FALSE(completes([&] { ExprMgr_move_next_to_leaves(em, st, find(NEXT, atom("i"))); }));
  EXPECT_NE(errors().find("Invalid next arounf an input"), std::string::npos);
  EXPECT_FALSE(completes([&] { ExprMgr_move_next_to_leaves(em, st, atom("undeclared")); }));
  EXPECT_NE(errors().find("Expression not flattened and/or define not inlined."),
            std::string::npos);
}

TEST_F(ExprSimplifyTest, SyntaxByLogic) {
  node_ptr p = x, q = y;
  // A NEXT may sit under a temporal operator but may not contain another NEXT or a temporal
  // operator. CTL refuses the bare U, LTL refuses AG, and a temporal formula cannot be an operand
  // of EQUAL.
  struct Case {
    node_ptr expr;
    int logic;
    bool ok;
  } cases[] = {
      {find(AND, p, q), EXPR_SIMPLE, true},
      {find(NEXT, p), EXPR_SIMPLE, false},
      {find(NEXT, p), EXPR_NEXT, true},
      {find(NEXT, find(NEXT, p)), EXPR_NEXT, false},
      {find(G, find(NEXT, p)), EXPR_LTL, true},
      {find(NEXT, find(X, p)), EXPR_LTL, false},
      {find(G, find(EQUAL, find(NEXT, p), q)), EXPR_LTL, true},
      {find(U, p, find(X, q)), EXPR_LTL, true},
      {find(U, p, q), EXPR_CTL, false},
      {find(AG, find(EX, p)), EXPR_CTL, true},
      {find(AG, p), EXPR_LTL, false},
      {find(EQUAL, find(EX, p), q), EXPR_CTL, false},
      {find(BOUNDED_U, find(COLON, p, q), find(TWODOTS, num(0), num(1))), EXPR_LTL, false},
      {word("0ud2_1"), EXPR_SIMPLE, true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(ExprMgr_is_syntax_correct(em, cases[i].expr, cases[i].logic), cases[i].ok)
        << "case " << i;
  }
}

}  // namespace
