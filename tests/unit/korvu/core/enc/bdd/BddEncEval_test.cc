/*
 * Checks evaluation of expressions into decision diagrams, the way back to expressions, and the
 * errors raised on the way. The tests share one committed model, and results are compared by
 * pointer, since equal functions in one manager are the same node. Diagrams returned by an
 * evaluation carry a reference that the test gives back.
 */
#include <string>

#include "korvu/core/enc/bdd/BddEnc.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

class BddEncEvalTest : public EncTestEnv {
 protected:
  void SetUp() override {
    EncTestEnv::SetUp();
    x = state("x", boolean());
    y = input("y", boolean());
    e = enum_var("e", nums({0, 1, 2}));
    // The state part has one bit for x, two for e and three for w; y is an input and does not
    // enter state counts.
    w = state("w", uword(3));
    make_encodings();
    commit("model");
  }
  bool fails_with(const std::function<void()>& run, const std::string& message) {
    // The error text accumulates, so only what this run adds is searched. A wrong message fails
    // the test here, while the return value tells only whether the run was cut short.
    const size_t before = errors().size();
    const bool completed = completes(run);
    const std::string text = errors().substr(before);
    EXPECT_NE(text.find(message), std::string::npos) << text;
    return !completed;
  }
  node_ptr x = nullptr, y = nullptr, e = nullptr, w = nullptr;
};

TEST_F(BddEncEvalTest, ShortCutsSkipTheOtherOperand) {
  node_ptr ghost = var("ghost");  // evaluating it would be an error
  // The deciding constant stands on the right in the conjunction and on the left in the
  // disjunction, so a shortcut has to work from either side.
  add_ptr f = BddEnc_expr_to_add(bdd_enc, find(AND, ghost, ExprMgr_false(exprs)), nullptr);
  EXPECT_TRUE(add_is_false(dd, f));
  add_ptr t = BddEnc_expr_to_add(bdd_enc, find(OR, ExprMgr_true(exprs), ghost), nullptr);
  EXPECT_TRUE(add_is_true(dd, t));
  // With false on the left the result still depends on the other operand, and it is x's own
  // diagram.
  add_ptr g = BddEnc_expr_to_add(bdd_enc, find(OR, ExprMgr_false(exprs), x), nullptr);
  add_ptr xa = BddEnc_expr_to_add(bdd_enc, x, nullptr);
  EXPECT_EQ(g, xa);
  for (add_ptr a : {f, t, g, xa}) add_free(dd, a);
}

TEST_F(BddEncEvalTest, RangesNumbersAndErrors) {
  add_ptr r = BddEnc_expr_to_add(bdd_enc, find(TWODOTS, num(1), num(3)), nullptr);
  // A range becomes a single leaf that holds the whole set of numbers.
  EXPECT_EQ(add_get_leaf(dd, r), nums({1, 2, 3}));
  add_free(dd, r);
  EXPECT_TRUE(
      fails_with([&] { BddEnc_expr_to_add(bdd_enc, find(TWODOTS, num(3), num(1)), nullptr); },
                 "empty range: 3..1"));
  EXPECT_EQ(BddEnc_eval_num(bdd_enc, find(PLUS, num(2), num(5)), nullptr), 7);
  // TRUE is a constant but not a number, and x is not a constant at all, so the two calls fail
  // with different messages.
  EXPECT_TRUE(fails_with([&] { BddEnc_eval_num(bdd_enc, ExprMgr_true(exprs), nullptr); },
                         "BddEnc_eval_num: numeric constant required"));
  EXPECT_TRUE(fails_with([&] { BddEnc_eval_num(bdd_enc, x, nullptr); }, "constant required"));
  EXPECT_TRUE(
      fails_with([&] { BddEnc_expr_to_add(bdd_enc, find(DIVIDE, num(1), num(0)), nullptr); },
                 "Division by zero"));
}

TEST_F(BddEncEvalTest, NextStateVariablesAndWords) {
  add_ptr nx = BddEnc_expr_to_add(bdd_enc, next(x), nullptr);
  EXPECT_EQ(add_index(dd, nx), BddEnc_get_var_index_from_name(bdd_enc, next(x)));
  add_free(dd, nx);
  // w + 1 = 3 holds for w = 2 only.
  node_ptr eq = find(EQUAL, find(PLUS, w, word("0ud3_1")), word("0ud3_3"));
  bdd_ptr b = BddEnc_expr_to_bdd(bdd_enc, eq, nullptr);
  // Bit patterns are counted without the mask: one value of w, two of x and four of e's two bits
  // give 8.
  EXPECT_EQ(BddEnc_count_states_of_bdd(bdd_enc, b), 1.0 * 2 * 4);  // x and e's two bits free
  bdd_ptr two = BddEnc_expr_to_bdd(bdd_enc, find(EQUAL, w, word("0ud3_2")), nullptr);
  EXPECT_EQ(b, two);
  for (bdd_ptr d : {b, two}) bdd_free(dd, d);
}

TEST_F(BddEncEvalTest, BackToExpressions) {
  // The expression that comes back may look different from this one, so it is evaluated again and
  // the diagrams are compared.
  node_ptr expr = find(AND, x, find(OR, y, find(EQUAL, e, num(1))));
  bdd_ptr b = BddEnc_expr_to_bdd(bdd_enc, expr, nullptr);
  node_ptr back = BddEnc_bdd_to_expr(bdd_enc, b);
  ASSERT_NE(back, nullptr);
  bdd_ptr again = BddEnc_expr_to_bdd(bdd_enc, back, nullptr);
  EXPECT_EQ(again, b);
  for (bdd_ptr d : {b, again}) bdd_free(dd, d);

  add_ptr set = add_leaf(dd, nums({1, 2}));
  // Without a layer a set leaf turns into a union of its members. With a layer, the choice between
  // them is made by a new Boolean variable declared there.
  EXPECT_EQ(BddEnc_add_to_expr(bdd_enc, set, nullptr), find(UNION, num(2), num(1)));
  SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_DEFAULT);
  node_ptr over_fresh = BddEnc_add_to_expr(bdd_enc, set, det);
  ASSERT_NE(over_fresh, nullptr);
  SymbLayerIter iter;
  SymbLayer_gen_iter(det, &iter, STT_STATE_VAR);
  EXPECT_FALSE(SymbLayer_iter_is_end(det, &iter));  // a fresh Boolean variable
  add_free(dd, set);
}

TEST_F(BddEncEvalTest, AssignmentsOfAState) {
  bdd_ptr b = BddEnc_expr_to_bdd(bdd_enc, find(AND, x, find(EQUAL, w, word("0ud3_5"))), nullptr);
  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, x);
  NodeList_append(symbols, w);
  bdd_ptr result = nullptr;
  node_ptr assignment = BddEnc_assign_symbols(bdd_enc, b, symbols, false, &result);
  ASSERT_NE(assignment, nullptr);
  // The list follows the order of the symbols asked for, x and then w.
  EXPECT_EQ(car(assignment), find(EQUAL, x, ExprMgr_true(exprs)));
  EXPECT_EQ(car(cdr(assignment)), find(EQUAL, w, word("0ud3_5")));
  // b constrains nothing but x and w, so their assignments describe it completely.
  EXPECT_EQ(result, b);
  free_list(mgr, assignment);
  NodeList_destroy(symbols);
  bdd_free(dd, result);
  bdd_free(dd, b);
}

TEST_F(BddEncEvalTest, AssignmentsAndNames) {
  node_ptr legal_mask = BoolEnc_get_var_mask(bool_enc, e);
  bdd_ptr mask = BddEnc_expr_to_bdd(bdd_enc, legal_mask, nullptr);
  bdd_ptr assign =
      BddEnc_expr_to_bdd(bdd_enc, find(EQDEF, e, find(UNION, num(1), num(2))), nullptr);
  bdd_ptr expected = BddEnc_expr_to_bdd(
      bdd_enc, find(OR, find(EQUAL, e, num(1)), find(EQUAL, e, num(2))), nullptr);
  bdd_ptr a = bdd_and(dd, assign, mask);
  bdd_ptr b = bdd_and(dd, expected, mask);
  EXPECT_EQ(a, b);
  // 7 is outside the values of e, and the evaluation stops with an error instead of giving a false
  // diagram.
  EXPECT_FALSE(completes(
      [&] { bdd_free(dd, BddEnc_expr_to_bdd(bdd_enc, find(EQDEF, e, num(7)), nullptr)); }));
  // A plain name resolves like the declared one.
  bdd_ptr by_atom = BddEnc_expr_to_bdd(bdd_enc, atom("x"), nullptr);
  bdd_ptr by_name = BddEnc_expr_to_bdd(bdd_enc, x, nullptr);
  EXPECT_EQ(by_atom, by_name);
  for (bdd_ptr d : {mask, assign, expected, a, b, by_atom, by_name}) bdd_free(dd, d);
}

TEST_F(BddEncEvalTest, CastsThatFlattenToThemselvesAreRefused) {
  // The stand-in flattener hands nodes back unchanged.
  EXPECT_TRUE(
      fails_with([&] { BddEnc_expr_to_add(bdd_enc, find(CAST_BOOL, word("0ud1_1")), nullptr); },
                 "bdd_enc_eval_recur: type ="));
}

// An error raised part-way through an evaluation (here an undefined name met
// after other operands were evaluated) releases every diagram the walker
// held: once the evaluation cache is emptied, the referenced nodes are those
// of before.
TEST_F(BddEncEvalTest, AnErrorMidEvaluationReleasesWhatItHeld) {
  node_ptr ghost = var("ghost");
  const node_ptr failing[] = {
      find(AND, find(AND, x, y), ghost),  // conjunction
      find(PLUS, e, ghost),               // leaf operator
      find(EQUAL, w, ghost),              // word operator
      find(CASE, find(COLON, x, e), find(CASE, find(COLON, ExprMgr_true(exprs), ghost), nullptr)),
      find(NOT, find(IFF, x, ghost)),  // bitwise under a unary
      find(NEXT, find(AND, x, ghost)),
  };
  // Cached results hold references of their own. The cache is emptied before the baseline and
  // after each failure, otherwise those references would be counted as diagrams the walker kept.
  BddEnc_clean_evaluation_cache(bdd_enc);
  const int baseline = dd_checkzeroref(dd);
  for (node_ptr expr : failing) {
    EXPECT_FALSE(completes([&] { BddEnc_expr_to_add(bdd_enc, expr, nullptr); }));
    BddEnc_clean_evaluation_cache(bdd_enc);
    EXPECT_EQ(dd_checkzeroref(dd), baseline) << print(expr);
  }
}

}  // namespace
