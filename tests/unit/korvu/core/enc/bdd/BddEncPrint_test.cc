/*
 * Checks the text printed for sets of states, inputs and transitions, and the conversion of
 * diagrams to formulas and prime implicants. Output is caught in a temporary file, while warnings
 * and refusals are read from the fixture's error text. Where a formula is converted back, it is
 * evaluated again and compared as a diagram, because its shape is not fixed.
 */
#include <string>

#include "korvu/core/enc/bdd/BddEnc.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

class BddEncPrintTest : public EncTestEnv {
 protected:
  template <typename F>
  std::string printed(F&& f) {
    FILE* out = tmpfile();
    f(out);
    // The stream changes from writing to reading, which needs the flush and the reposition in
    // between.
    fflush(out);
    rewind(out);
    std::string text;
    for (int c; (c = fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    fclose(out);
    return text;
  }
};

TEST_F(BddEncPrintTest, ChangesOnlyAndFalse) {
  node_ptr a = state("a", boolean());
  node_ptr b = state("b", boolean());
  make_encodings();
  commit("model");
  // Three states: a & b, a & !b, !a & !b, in the package's enumeration
  // order; after the first only the changed variables are shown.
  bdd_ptr set = BddEnc_expr_to_bdd(bdd_enc, find(OR, a, find(NOT, b)), nullptr);
  const std::string text = printed([&](FILE* out) {
    // The first flag asks for changes only. From state 1 to 2 both variables flip and both are
    // shown; from 2 to 3 a stays TRUE, so only b is printed.
    BddEnc_print_set_of_states(bdd_enc, set, true, false, nullptr, out, nullptr);
  });
  EXPECT_EQ(text,
            "------- State    1 ------\na = FALSE\nb = FALSE\n"
            "------- State    2 ------\na = TRUE\nb = TRUE\n"
            "------- State    3 ------\nb = FALSE\n"
            "-------------------------\n")
      << text;
  bdd_ptr f = bdd_false(dd);
  NodeList_ptr symbols = NodeList_create_from_element(a);
  // The symbols are announced before the printing and withdrawn after it, and the list is
  // destroyed only once the end call is done. A false diagram prints one word but counts as 0
  // lines.
  BddEnc_print_bdd_begin(bdd_enc, symbols, false);
  int lines = -1;
  EXPECT_EQ(
      printed([&](FILE* out) { lines = BddEnc_print_bdd(bdd_enc, f, nullptr, out, nullptr); }),
      "FALSE\n");
  EXPECT_EQ(lines, 0);
  BddEnc_print_bdd_end(bdd_enc);
  NodeList_destroy(symbols);
  for (bdd_ptr x : {set, f}) bdd_free(dd, x);
}

TEST_F(BddEncPrintTest, LargeSetsAreRefused) {
  // Seventeen bits give 131072 states, just over the limit of 65536. The refusal goes to the error
  // text and the output stays empty.
  state("w", uword(17));
  make_encodings();
  commit("model");
  bdd_ptr t = bdd_true(dd);
  const size_t before = errors().size();
  EXPECT_EQ(printed([&](FILE* out) {
              BddEnc_print_set_of_states(bdd_enc, t, false, false, nullptr, out, nullptr);
            }),
            "");
  EXPECT_EQ(errors().substr(before),
            "\nwarning: the states are more than 2^16: they will not be printed\n");
  bdd_free(dd, t);
}

TEST_F(BddEncPrintTest, InputsAndTransitionModels) {
  node_ptr s = state("s", boolean());
  node_ptr i = input("i", boolean());
  make_encodings();
  commit("model");
  bdd_ptr in = BddEnc_expr_to_bdd(bdd_enc, i, nullptr);
  EXPECT_EQ(printed([&](FILE* out) {
              BddEnc_print_set_of_inputs(bdd_enc, in, false, nullptr, out, nullptr);
            }),
            "------- Input    1 ------\ni = TRUE\n-------------------------\n");
  // next(s) is fixed by s and i, so the two free bits give 2 * 2 = 4 models.
  bdd_ptr trans = BddEnc_expr_to_bdd(bdd_enc, find(IFF, next(s), find(XOR, s, i)), nullptr);
  const std::string models =
      printed([&](FILE* out) { BddEnc_print_set_of_trans_models(bdd_enc, trans, out); });
  int lines = 0;
  for (char c : models) lines += c == '\n';
  EXPECT_EQ(lines, 4) << models;  // one line per model, each once
  EXPECT_NE(models.find("next(s) = "), std::string::npos) << models;
  bdd_ptr f = bdd_false(dd);
  EXPECT_EQ(printed([&](FILE* out) { BddEnc_print_set_of_trans_models(bdd_enc, f, out); }),
            "-- The BDD is the constant 0\n");
  NodeList_ptr vars = NodeList_create_from_element(s);
  NodeList_append(vars, i);
  bdd_ptr cube = BddEnc_get_next_state_vars_cube(bdd_enc);
  // The list names s in its current form, yet the cube holds only its next copy, so s appears
  // under the next variables and i nowhere.
  EXPECT_EQ(printed([&](FILE* out) { BddEnc_print_vars_in_cube(bdd_enc, cube, vars, out); }),
            "Current VARS:\n\nNext VARS:\nnext(s) \n");
  NodeList_destroy(vars);
  for (bdd_ptr x : {in, trans, f, cube}) bdd_free(dd, x);
}

TEST_F(BddEncPrintTest, BddsBackToFormulas) {
  node_ptr x = enum_var("x", nums({0, 1, 2}));
  node_ptr b = state("b", boolean());
  node_ptr c = state("c", boolean());
  make_encodings();
  commit("model");
  NodeList_ptr vars = NodeList_create_from_element(x);
  NodeList_append(vars, b);
  NodeList_append(vars, c);
  bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(bdd_enc);
  struct Case {
    node_ptr expr;
    // Set where the formula must be a plain conjunction: x = 2 and b are both forced, so no
    // branching is needed. The other cases may print a conditional.
    bool without_ite;
  } cases[] = {
      {find(AND, find(EQUAL, x, num(2)), b), true},  // both essential
      {find(OR, b, c), false},
      {find(OR, find(EQUAL, x, num(1)), c), false},
  };
  for (const Case& k : cases) {
    bdd_ptr raw = BddEnc_expr_to_bdd(bdd_enc, k.expr, nullptr);
    // x has three values on two bits, so both directions are cut with the mask and the unused code
    // cannot make equal formulas differ.
    bdd_ptr set = bdd_and(dd, raw, mask);
    node_ptr wff = BddEnc_bdd_to_wff(bdd_enc, set, vars);
    bdd_ptr back_raw = BddEnc_expr_to_bdd(bdd_enc, wff, nullptr);
    bdd_ptr back = bdd_and(dd, back_raw, mask);
    EXPECT_EQ(back, set) << print(wff);
    if (k.without_ite) {
      EXPECT_EQ(print(wff).find("case"), std::string::npos) << print(wff);
      EXPECT_EQ(print(wff).find("?"), std::string::npos) << print(wff);
    }
    for (bdd_ptr d : {raw, set, back_raw, back}) bdd_free(dd, d);
  }
  // The list may hold current variables only; a next variable in it is an error.
  NodeList_ptr with_next = NodeList_create_from_element(next(b));
  bdd_ptr t = BddEnc_expr_to_bdd(bdd_enc, b, nullptr);
  EXPECT_FALSE(completes([&] { BddEnc_bdd_to_wff(bdd_enc, t, with_next); }));
  NodeList_destroy(with_next);
  NodeList_destroy(vars);
  for (bdd_ptr d : {mask, t}) bdd_free(dd, d);
}

TEST_F(BddEncPrintTest, FormulaInformationAndPrimes) {
  node_ptr a = state("a", boolean());
  node_ptr b = state("b", boolean());
  make_encodings();
  commit("model");
  node_ptr f = find(OR, a, b);
  const std::string info =
      printed([&](FILE* out) { BddEnc_print_formula_info(bdd_enc, f, false, false, out); });
  // Three of the four assignments to a and b satisfy a | b, and the exponent is log2(3) = 1.58496.
  EXPECT_EQ(info, "formula models: 3 (2^1.58496)\n");  // over the current variables
  const size_t before = errors().size();
  // A number is not a predicate, so a message is given in place of a count.
  BddEnc_print_formula(env, find(CONS, num(3)), false, false);
  EXPECT_EQ(errors().substr(before), "expression is not a predicate.\n");

  bdd_ptr fb = BddEnc_expr_to_bdd(bdd_enc, f, nullptr);
  const array_t* layers = BaseEnc_get_committed_layer_names(BASE_ENC(bdd_enc));
  // The result is a list of primes, a prime being itself a list of pairs with the symbol in car
  // and its value in cdr. For a | b the two primes are a = TRUE and b = TRUE.
  node_ptr primes = BddEnc_ComputePrimeImplicants(bdd_enc, layers, fb);
  EXPECT_EQ(llength(primes), 2);
  for (node_ptr l = primes; l != nullptr; l = cdr(l)) {
    // a or b alone (listed once per symbol list it appears in)
    for (node_ptr p = car(l); p != nullptr; p = cdr(p)) {
      EXPECT_TRUE(car(car(p)) == a || car(car(p)) == b);
      EXPECT_EQ(cdr(car(p)), ExprMgr_true(exprs));
    }
    // The inner lists are released one by one and the outer one last, since the loop still walks
    // it.
    free_list(mgr, car(l));
  }
  free_list(mgr, primes);
  bdd_free(dd, fb);
}

}  // namespace
