// Solver terms read back as expressions: every operator the translation
// produces decodes to an expression whose own translation is equivalent
// (checked by the solver), the readings that the solver's terms leave open
// (signs, division by zero, Boolean parameters), and the normal form.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "korvu/core/node/node_kinds.h"
#include "tabri/core/compile/TabriCompile.h"
#include "unit/small_stack.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

class BroxDecodeTest : public BroxEncTest {
 protected:
  std::string text(node_ptr n) { return n == nullptr ? "<null>" : print(n); }
  brox_env solver() { return BroxEnc_get_environment(brox); }

  // True when the solver proves a and b equal (for any values of their
  // variables).
  bool equivalent(brox_term a, brox_term b) {
    brox_env s = solver();
    BroxEnc_push_backtrack_point(brox);
    const bool formulas = brox_is_bool_type(s, brox_term_get_type(a)) == 1;
    brox_term same = formulas ? brox_make_iff(s, a, b) : brox_make_equal(s, a, b);
    if (BROX_ERROR_TERM(same)) return false;
    brox_assert_formula(s, brox_make_not(s, same));
    const int sat = BroxEnc_solve(brox);
    BroxEnc_pop_backtrack_point(brox);
    return sat == 0;
  }
};

const char* const mixed_model =
    "MODULE main\n"
    "VAR b : boolean; c : boolean; i : integer; j : integer; r : real;\n"
    "    u : unsigned word[4]; v : unsigned word[4]; s : signed word[4];\n"
    "    wa : array word[2] of unsigned word[4];\n"
    "FUN f : integer * boolean -> integer;\n"
    "    g : unsigned word[4] * boolean -> unsigned word[4];\n";

// Decoding then translating again must give a term the solver proves equal
// to the first: an operator decoded as a different one (or with swapped
// operands, or the wrong sign) shows up as a satisfiable difference.
TEST_F(BroxDecodeTest, DecodedExpressionsTranslateBackToEquivalentTerms) {
  build(mixed_model, true);
  // Fractions decoded from real constants are typed by the extended
  // checkers.
  TabriCompilePkg_init(env);
  const char* const cases[] = {
      "b & !c",
      "b | c",
      "b <-> c",
      "b xor c",
      "(b ? i : j) + 1",
      "i * 3 - j <= 7",
      "next(i) = i + 1",
      "u & v | !u",
      "u xor v",
      "u + v * u - v",
      "u < v",
      "u <= v",
      "s < 0sd4_0",
      "s <= 0sd4_3",
      "s + 0sd4_1",
      "u / v",
      "u mod v",
      "s / 0sd4_3",
      "s mod 0sd4_3",
      "u << 1",
      "u >> 2",
      "s >> 1",
      // Shifts the solver folds past the width, and fills that differ from
      // the operand's sign.
      "(u << 3) << 3",
      "(s >> 2) >> 3",
      "unsigned(s) >> 1",
      "extend(unsigned(s), 4)",
      "u :: v",
      "u[2:1]",
      "extend(u, 4)",
      "extend(s, 4)",
      "-u",
      "toint(u) + j",
      "r / 4 <= 1",
      "r * 3 / 4 = r - 1",
      "r / 2 + r / 3 < -r",
      "toint(s) < j",
      "READ(wa, 0ud2_1) + u",
      "READ(WRITE(wa, 0ud2_0, u), v[1:0])",
      "f(i, b) + 1",
      "g(u, c)",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    node_ptr e = parse(c);
    ASSERT_NE(e, nullptr);
    brox_term t = BroxEnc_expr_to_term(brox, e);
    node_ptr d = nullptr;
    std::string err = failure([&] { d = BroxEnc_term_to_untimed_expr_optimized(brox, t); });
    ASSERT_EQ(err, "");
    brox_term back{};
    ASSERT_EQ(failure([&] { back = BroxEnc_expr_to_term(brox, d); }), "") << text(d);
    EXPECT_TRUE(equivalent(t, back)) << text(d);
  }
}

TEST_F(BroxDecodeTest, ReadingsTheTermsLeaveOpen) {
  build(mixed_model, true);
  brox_env env = solver();
  brox_term u = BroxEnc_term_from_timed_var(brox, name("u"), 0);
  brox_term zero = brox_make_bv_int_number(env, 0, 4);
  // The solver's quotient by zero is all ones.
  EXPECT_EQ(text(BroxEnc_term_to_timed_expr(brox, brox_make_bv_udiv(env, u, zero))), "0ud4_15");
  // A divisor that is not a power of two: those become shifts when built.
  EXPECT_EQ(text(BroxEnc_term_to_untimed_expr_optimized(
                brox, brox_make_bv_udiv(env, u, brox_make_bv_int_number(env, 3, 4)))),
            "u / 0ud4_3");

  // One bit-vector constant, two readings, two cache entries.
  brox_term nine = brox_make_bv_int_number(env, 9, 4);
  EXPECT_EQ(text(BroxEnc_term_to_timed_expr_with_sign(brox, nine, false)), "0ud4_9");
  EXPECT_EQ(text(BroxEnc_term_to_timed_expr_with_sign(brox, nine, true)), "-0sd4_7");

  // A comparison chooses the sign of its operands.
  brox_term v = BroxEnc_term_from_timed_var(brox, name("v"), 0);
  EXPECT_EQ(text(BroxEnc_term_to_untimed_expr_optimized(brox, brox_make_bv_slt(env, u, v))),
            "signed(u) < signed(v)");

  // Timed and optimized readings of the same operator term.
  brox_term i1 = BroxEnc_expr_to_term(brox, parse("next(i) <= i"));
  EXPECT_EQ(text(BroxEnc_term_to_untimed_expr_optimized(brox, i1)), "next(i) <= i");
  EXPECT_EQ(text(BroxEnc_term_to_timed_expr(brox, i1)), "@1{i} <= @0{i}");

  // What the solver cannot give back names the term.
  brox_term rotated = brox_make_bv_rol(env, 1, u);
  EXPECT_NE(failure([&] { BroxEnc_term_to_timed_expr(brox, rotated); }).find("unsupported term"),
            std::string::npos);
}

TEST_F(BroxDecodeTest, NormalFormKeepsTheExpressionsType) {
  build(mixed_model, true);
  const struct {
    const char* expr;
    const char* normal;
  } cases[] = {
      {"2 + 3", "5"},
      {"b & TRUE", "b"},
      {"u & u", "u"},
      {"next(i) + 0", "next(i)"},
  };
  for (const auto& c : cases) {
    node_ptr n = nullptr;
    EXPECT_EQ(failure([&] { n = BroxEnc_normalize_expr(brox, parse(c.expr)); }), "") << c.expr;
    EXPECT_EQ(text(n), c.normal) << c.expr;
  }
  // A real the solver made integral still reads as a real.
  ExprMgr_ptr m = exprs();
  node_ptr r = name("r");
  node_ptr five = BroxEnc_normalize_expr(
      brox, mk(PLUS, mk(TIMES, r, ExprMgr_number(m, 0)), ExprMgr_number(m, 5)));
  EXPECT_EQ(node_get_type(five), NUMBER_REAL) << text(five);
  EXPECT_EQ(text(five), "5.0");
}

// A long chain is translated and read back; one deeper than the stack can
// walk fails the command with the walk's error instead of overflowing.
TEST_F(BroxDecodeTest, DeepExpressionsTranslateAndDecodeOrAreRefused) {
  build("MODULE main\nVAR i : integer;\n");
  ExprMgr_ptr m = exprs();
  auto chain = [&](int depth) {
    node_ptr e = name("i");
    for (int k = 0; k < depth; ++k) e = ExprMgr_plus(m, e, ExprMgr_number(m, k % 7 + 1));
    return e;
  };
  node_ptr shallow = chain(300);
  brox_term t{nullptr};
  node_ptr back = nullptr;
  ASSERT_EQ(failure([&] {
              t = BroxEnc_expr_to_term(brox, shallow);
              back = BroxEnc_term_to_untimed_expr_optimized(brox, t);
            }),
            "");
  EXPECT_TRUE(equivalent(t, BroxEnc_expr_to_term(brox, back)));

  node_ptr deep = chain(1000000);
  std::string translated, decoded;
  ASSERT_TRUE(
      run_on_small_stack([&] { translated = failure([&] { BroxEnc_expr_to_term(brox, deep); }); }));
  EXPECT_NE(translated.find("expression nested too deeply"), std::string::npos) << translated;

  // A deep term made directly in the solver.
  brox_env s = solver();
  brox_term sum = BroxEnc_term_from_timed_var(brox, name("i"), 0);
  for (int k = 0; k < 1000000; ++k) sum = brox_make_plus(s, sum, brox_make_number(s, "1"));
  ASSERT_TRUE(run_on_small_stack(
      [&] { decoded = failure([&] { BroxEnc_term_to_timed_expr(brox, sum); }); }));
  EXPECT_NE(decoded.find("expression nested too deeply"), std::string::npos) << decoded;
}

}  // namespace
