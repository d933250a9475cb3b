// Terms read in the solver's native infix syntax: precedence and
// associativity (compared with the terms built directly, which the term
// manager shares), names, numbers and the two error reports.
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/api/quendle.h"
#include "tabri/core/quendle/enc/brox_native.h"

namespace {

// Parses short texts and compares each result with a term built through the solver's API in the
// same environment, or with the exact error message. The fixture declares all names before any
// parse, since the texts refer to them. Parsing runs with standard output captured, because errors
// are printed there while the returned term only signals failure. The line counter is global and
// keeps growing, so the error checks read it first and expect messages relative to it.
struct NativeParser : ::testing::Test {
  NativeParser() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    brox_type integer = brox_get_integer_type(env);
    brox_type boolean = brox_get_bool_type(env);
    x = con("x", integer);
    y = con("y", integer);
    a = con("a", boolean);
    b = con("b", boolean);
    c = con("c", boolean);
    // The quotation marks are part of the declared name, and the text must write them too.
    quoted = con("\"odd name\"", integer);
    brox_type params[2] = {integer, integer};
    f = brox_declare_function(env, "f", brox_get_function_type(env, params, 2, integer));
  }
  ~NativeParser() override {
    // The environment was created from the configuration, so it is destroyed first.
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_term con(const char* name, brox_type t) {
    return brox_make_constant(env, brox_declare_function(env, name, t));
  }
  brox_term num(const char* text) { return brox_make_number(env, text); }
  // Negation has no term of its own here: minus x is -1 * x, and x - y is x + -1 * y.
  brox_term neg(brox_term t) { return brox_make_times(env, num("-1"), t); }
  // The term and what the parser printed.
  std::pair<brox_term, std::string> parse(const char* text) {
    ::testing::internal::CaptureStdout();
    brox_term t = brox_from_brox_string(env, text);
    return {t, ::testing::internal::GetCapturedStdout()};
  }

  brox_config cfg;
  brox_env env;
  brox_term x, y, a, b, c, quoted;
  brox_decl f;
};

TEST_F(NativeParser, BuildsTermsWithTheGrammarsPrecedence) {
  brox_term args[2] = {x, brox_make_plus(env, y, num("1"))};
  // The rows fix the grouping. iff and -> nest to the right, while or with xor and & with NAND
  // group from the left: a or b xor c is (a or b) xor c. not binds more loosely than =, so not x =
  // y negates the equation. Strict comparisons become negated <= with the sides swapped as needed:
  // x < y is not (y <= x).
  const struct {
    const char* text;
    brox_term expected;
  } cases[] = {
      {"x + 2 * y <= 3",
       brox_make_leq(env, brox_make_plus(env, x, brox_make_times(env, num("2"), y)), num("3"))},
      {"a iff b iff c", brox_make_iff(env, a, brox_make_iff(env, b, c))},
      {"a -> b -> c",
       brox_make_or(env, brox_make_not(env, a), brox_make_or(env, brox_make_not(env, b), c))},
      {"a or b xor c", brox_make_not(env, brox_make_iff(env, brox_make_or(env, a, b), c))},
      {"a & b NAND c", brox_make_not(env, brox_make_and(env, brox_make_and(env, a, b), c))},
      {"not x = y", brox_make_not(env, brox_make_equal(env, x, y))},
      {"x != y", brox_make_not(env, brox_make_equal(env, x, y))},
      {"- - x", neg(neg(x))},
      {"x - y", brox_make_plus(env, x, neg(y))},
      {"x < y", brox_make_not(env, brox_make_leq(env, y, x))},
      {"x > y", brox_make_not(env, brox_make_leq(env, x, y))},
      {"x >= y", brox_make_leq(env, y, x)},
      {"f(x, y + 1)", brox_make_uf(env, f, args)},
      {"\"odd name\" + 1.5", brox_make_plus(env, quoted, num("1.5"))},
      {"(TRUE & true) | FALSE",
       brox_make_or(env, brox_make_and(env, brox_make_true(env), brox_make_true(env)),
                    brox_make_false(env))},
      {"\n a\n  AND b", brox_make_and(env, a, b)},
  };
  for (const auto& cs : cases) {
    auto [t, out] = parse(cs.text);
    // Guards the comparison below: if the expected term were itself an error, a failed parse could
    // look like a match.
    ASSERT_FALSE(BROX_ERROR_TERM(cs.expected)) << cs.text;
    EXPECT_EQ(t.repr, cs.expected.repr) << cs.text;
    EXPECT_EQ(out, "") << cs.text;
  }
}

TEST_F(NativeParser, RejectedInputsAreReportedOnceWithTheLineCount) {
  // A number needs digits on both sides of its point, so 1. and .5 fail. Keywords are accepted in
  // all lower or all upper case, but And is not one. As not is looser than =, it cannot stand
  // unbracketed on the right of an equation.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"f()", "syntax error"},          {"a = not b", "syntax error"},
      {"x +", "syntax error"},          {"a And b", "syntax error"},
      {"x + 1.", "unknown character"},  {"x + .5", "unknown character"},
      {"x\r + 1", "unknown character"}, {"\"open", "unknown character"},
      {"x # y", "unknown character"},   {"a [ b", "syntax error"},
  };
  for (const auto& cs : cases) {
    // Read before the parse, as the counter is not reset between inputs.
    const int line = brox_quendlelineno;
    auto [t, out] = parse(cs.text);
    EXPECT_TRUE(BROX_ERROR_TERM(t)) << cs.text;
    // Matching the whole output also proves that the error is reported only once.
    EXPECT_EQ(out, std::to_string(line) + ": " + cs.message + "\n") << cs.text;
  }
  // The count of newlines read goes on across parses.
  const int before = brox_quendlelineno;
  // Two newlines come before the # character, so the report names the starting count plus 2.
  auto [t, out] = parse("a &\n\n # b");
  EXPECT_EQ(out, std::to_string(before + 2) + ": unknown character\n");
  // A failed parse leaves the reader usable.
  EXPECT_EQ(parse("a & b").first.repr, brox_make_and(env, a, b).repr);
}

}  // namespace
