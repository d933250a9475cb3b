/*
 * Exercises the flat C interface end to end: errors, assertions and backtracking, types and
 * numerals, floating point, statistics, simplification, collection, model enumeration and models.
 * The Flat fixture gives each test a new environment, and FlatModels rebuilds it with model
 * generation on. Handles are compared by their repr pointer, since one environment gives the same
 * pointer for the same term, type or declaration. Failures come back as error handles or -1, with
 * the reason in the environment's last message. The FlatRefusal tests build their own
 * environments, because the options they need must be set before creation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/api/quendle.h"

namespace {

// Holds one environment with default options, where model generation is off. The environment is
// destroyed before its configuration.
struct Flat : ::testing::Test {
  Flat() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    boolean = brox_get_bool_type(env);
  }
  ~Flat() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  // Declares the name and makes its constant. The same name with the same type gives the same
  // declaration again; with another type the declaration fails, and so does the constant.
  brox_term con(const char* name, brox_type t) {
    return brox_make_constant(env, brox_declare_function(env, name, t));
  }
  // Copies the message, so a text saved before a call can be compared with the one after it.
  std::string error() const { return brox_last_error_message(env); }

  brox_config cfg;
  brox_env env;
  brox_type boolean;
};

TEST_F(Flat, VersionText) {
  char* v = brox_get_version();
  ASSERT_NE(v, nullptr);
  const std::string text = v;
  brox_free(v);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Quendle5 version ", 0), 0u) << text;
  // On a platform with 8-byte pointers the tail is ", 64-bit)". The size is checked before the
  // subtraction below, which would wrap around on a shorter text.
  const std::string tail = ", " + std::to_string(sizeof(void*) * 8) + "-bit)";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  // Freeing null is allowed and does nothing.
  brox_free(nullptr);
}

TEST_F(Flat, ErrorsStayUntilTheNextError) {
  EXPECT_EQ(error(), "");
  EXPECT_EQ(brox_pop_backtrack_point(env), -1);
  EXPECT_EQ(error(), "no backtrack points to pop");
  EXPECT_EQ(brox_push_backtrack_point(env), 0);
  EXPECT_EQ(brox_num_backtrack_points(env), 1u);
  // A successful call does not clear the message, so it tells why something failed only after a
  // call has reported failure.
  EXPECT_EQ(brox_pop_backtrack_point(env), 0);
  EXPECT_EQ(error(), "no backtrack points to pop");

  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  EXPECT_EQ(brox_assert_formula(env, brox_make_or(env, a, b)), 0);
  // A conjunction is no literal. The call is refused with -1 and the environment stays usable, as
  // the next check shows.
  brox_term both = brox_make_and(env, a, b);
  EXPECT_EQ(brox_solve_with_assumptions(env, &both, 1), -1);
  EXPECT_EQ(error(), "assumptions can only be literals");

  EXPECT_EQ(brox_solve(env), BROX_SAT);
  // The check was sat, but without model generation there are no values to ask for. A single value
  // and a whole model are refused with different messages.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_get_model_value(env, a)));
  EXPECT_EQ(error(), "model generation not enabled");
  EXPECT_TRUE(BROX_ERROR_MODEL(brox_get_model(env)));
  EXPECT_EQ(error(), "no model available");

  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_number(env, "abc")));
  EXPECT_EQ(error(), "invalid argument to Number::from_str: abc");
  EXPECT_TRUE(BROX_ERROR_DECL(brox_declare_function(env, "a", brox_get_integer_type(env))));
  // Only the start of the message is compared; the text after it is left open.
  EXPECT_EQ(error().rfind("A symbol with name `a' already exists", 0), 0u) << error();
}

TEST_F(Flat, AssumptionsAndBacktracking) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  const brox_term c = con("c", boolean);
  // The two clauses say that a implies b and that b implies not c, so a and c together are
  // refuted, while a with not c holds when b is true.
  brox_assert_formula(env, brox_make_or(env, brox_make_not(env, a), b));
  brox_assert_formula(env, brox_make_or(env, brox_make_not(env, b), brox_make_not(env, c)));
  brox_term lits[] = {a, c};
  EXPECT_EQ(brox_solve_with_assumptions(env, lits, 2), BROX_UNSAT);
  brox_term neg[] = {brox_make_not(env, c), a};
  EXPECT_EQ(brox_solve_with_assumptions(env, neg, 2), BROX_SAT);
  // Assumptions count for their own check only: after the unsat answer above, the assertions alone
  // are still sat.
  EXPECT_EQ(brox_solve(env), BROX_SAT);
  brox_push_backtrack_point(env);
  brox_assert_formula(env, a);
  brox_assert_formula(env, c);
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  // A second check with nothing changed must find the refutation again.
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  brox_pop_backtrack_point(env);
  EXPECT_EQ(brox_solve(env), BROX_SAT);

  // Starts at a count that neither call should give, so a count left unwritten would show.
  size_t n = 99;
  brox_term* formulas = brox_get_asserted_formulas(env, &n);
  ASSERT_NE(formulas, nullptr);
  // Only the two clauses remain: assumptions are not assertions, and a and c went with the pop.
  EXPECT_EQ(n, 2u);
  brox_free(formulas);
  EXPECT_EQ(brox_reset_env(env), 0);
  formulas = brox_get_asserted_formulas(env, &n);
  // No assertions still gives an array that must be freed, so null is left to mean failure.
  ASSERT_NE(formulas, nullptr);
  EXPECT_EQ(n, 0u);
  brox_free(formulas);
}

// The callback reads the flag anew on each call, so the test changes the answer by writing the
// flag, without installing the callback again. Nonzero asks the check to stop.
int stop_flag = 1;
int stop_when_asked(void* data) {
  return *static_cast<int*>(data);
}

TEST_F(Flat, TerminationCallbackEndsTheCheckAndTheNextOneStartsAfresh) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  brox_assert_formula(env, brox_make_or(env, a, b));
  brox_push_backtrack_point(env);
  brox_assert_formula(env, brox_make_not(env, a));
  stop_flag = 1;
  EXPECT_EQ(brox_set_termination_test(env, stop_when_asked, &stop_flag), 0);
  // The stopped check gives no verdict: it returns -1 and the message holds the reason.
  EXPECT_EQ(brox_solve(env), -1);
  EXPECT_EQ(error(), "user-requested termination");
  stop_flag = 0;
  // The callback is still installed but now answers 0. The clause (or a b) with both literals
  // negated is unsat, so the stopped check left nothing that spoils this one.
  brox_assert_formula(env, brox_make_not(env, b));
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  EXPECT_EQ(brox_pop_backtrack_point(env), 0);
  // The pop removes both negations, including the one asserted after the stop, and (or a b) alone
  // is sat.
  EXPECT_EQ(brox_solve(env), BROX_SAT);
}

TEST_F(Flat, ConfigurationsAndSharedEnvironments) {
  // An unknown option is refused at once by brox_set_option. The parser below accepts the same
  // name, and the refusal comes only when an environment is created from that configuration.
  EXPECT_EQ(brox_set_option(cfg, "no.such.option", "1"), -1);
  EXPECT_EQ(brox_set_option(cfg, "dpll.restart_strategy", "1"), 0);
  EXPECT_TRUE(BROX_ERROR_CONFIG(brox_create_default_config(nullptr)));
  brox_config bad = brox_parse_config("no.such.option = 1\n");
  ASSERT_FALSE(BROX_ERROR_CONFIG(bad));
  EXPECT_TRUE(BROX_ERROR_ENV(brox_create_env(bad)));
  brox_destroy_config(bad);
  // A configuration file whose read fails (a directory fails every read) is
  // no configuration, not an empty one.
  FILE* unreadable = std::fopen(".", "r");
  ASSERT_NE(unreadable, nullptr);
  EXPECT_TRUE(BROX_ERROR_CONFIG(brox_parse_config_file(unreadable)));
  std::fclose(unreadable);
  // Destroying a null handle is allowed, so cleanup code needs no test of its own.
  brox_destroy_env(brox_env{nullptr});
  brox_destroy_config(brox_config{nullptr});

  brox_config other = brox_create_default_config("QF_UF");
  brox_env shared = brox_create_shared_env(other, env);
  // The configuration may go as soon as the environment exists; all uses of `shared` come after
  // this.
  brox_destroy_config(other);
  ASSERT_FALSE(BROX_ERROR_ENV(shared));
  const brox_term a = con("a", boolean);
  // Both environments build terms in one manager, so copying gives back the very same term, and a
  // negation built in either one has the same pointer.
  EXPECT_EQ(brox_make_copy_from(shared, a, env).repr, a.repr);
  EXPECT_EQ(brox_make_not(shared, a).repr, brox_make_not(env, a).repr);
  brox_assert_formula(shared, a);
  EXPECT_EQ(brox_solve(shared), BROX_SAT);
  // Has to happen before the fixture destroys env, whose terms this environment uses.
  brox_destroy_env(shared);
}

TEST_F(Flat, TypesAndDeclarations) {
  const brox_type bv8 = brox_get_bv_type(env, 8);
  EXPECT_EQ(brox_get_bv_type(env, 8).repr, bv8.repr);
  size_t width = 0;
  EXPECT_EQ(brox_is_bv_type(env, bv8, &width), 1);
  EXPECT_EQ(width, 8u);
  // The width pointer may be null when only the yes or no matters; the index and element pointers
  // of the array test below may be null too.
  EXPECT_EQ(brox_is_bv_type(env, boolean, nullptr), 0);
  // Integer is a type apart and does not count as rational.
  EXPECT_EQ(brox_is_rational_type(env, brox_get_integer_type(env)), 0);
  brox_type idx{}, elem{};
  const brox_type arr = brox_get_array_type(env, brox_get_integer_type(env), bv8);
  EXPECT_EQ(brox_is_array_type(env, arr, &idx, &elem), 1);
  EXPECT_EQ(idx.repr, brox_get_integer_type(env).repr);
  EXPECT_EQ(elem.repr, bv8.repr);
  EXPECT_EQ(brox_is_array_type(env, arr, nullptr, nullptr), 1);

  const std::string before = error();
  // A function type without parameters is refused, and silently: the message stays as it was. A
  // constant is declared with its plain type instead, as con() does.
  EXPECT_TRUE(BROX_ERROR_TYPE(brox_get_function_type(env, nullptr, 0, boolean)));
  EXPECT_EQ(error(), before);
  brox_type params[] = {brox_get_integer_type(env), brox_get_rational_type(env)};
  const brox_type ft = brox_get_function_type(env, params, 2, boolean);
  const brox_decl f = brox_declare_function(env, "f", ft);
  // Declaring again with the same type is no error and gives the first declaration back.
  EXPECT_EQ(brox_declare_function(env, "f", ft).repr, f.repr);
  EXPECT_EQ(brox_find_decl(env, "f").repr, f.repr);
  EXPECT_TRUE(BROX_ERROR_DECL(brox_find_decl(env, "g")));
  EXPECT_EQ(brox_decl_get_arity(f), 2u);
  EXPECT_EQ(brox_decl_get_arg_type(f, 0).repr, params[0].repr);
  EXPECT_EQ(brox_decl_get_arg_type(f, 1).repr, params[1].repr);
  // Argument indices run from 0 to arity - 1, so 2 is out of range for f.
  EXPECT_TRUE(BROX_ERROR_TYPE(brox_decl_get_arg_type(f, 2)));
  EXPECT_EQ(brox_decl_get_return_type(f).repr, boolean.repr);
  // A declared function has no built-in meaning, so its tag is the unknown one; the operators
  // below carry tags of their own.
  EXPECT_EQ(brox_decl_get_tag(env, f), BROX_TAG_UNKNOWN);
  char* name = brox_decl_get_name(f);
  EXPECT_STREQ(name, "f");
  brox_free(name);

  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  EXPECT_EQ(brox_decl_get_tag(env, brox_term_get_decl(brox_make_and(env, a, b))), BROX_TAG_AND);
  const brox_term x = con("x", brox_get_integer_type(env));
  const brox_term y = con("y", brox_get_integer_type(env));
  EXPECT_EQ(brox_decl_get_tag(env, brox_term_get_decl(brox_make_equal(env, x, y))), BROX_TAG_EQ);
  // brox_make_eq chooses by type: iff for Booleans, equal for the rest.
  EXPECT_EQ(brox_make_eq(env, a, b).repr, brox_make_iff(env, a, b).repr);
  EXPECT_EQ(brox_make_eq(env, x, y).repr, brox_make_equal(env, x, y).repr);
  // brox_make_uf is told no count and goes by the arity of f. The third entry is a Boolean beyond
  // the two arguments and must not be looked at.
  brox_term args[] = {x, brox_make_number(env, "1/2"), a};
  const brox_term fx = brox_make_uf(env, f, args);
  ASSERT_FALSE(BROX_ERROR_TERM(fx));
  EXPECT_EQ(brox_term_get_decl(fx).repr, f.repr);
}

TEST_F(Flat, Numerals) {
  struct Case {
    const char* text;
    const char* same_as;
  };
  // Each text must give the same term as its reduced fraction. For example, 1.5E-1 is 15/100,
  // which reduces to 3/20, and 25e2 is 25 times 100.
  const Case cases[] = {{"2/4", "1/2"},   {"0.5", "1/2"},     {".5", "1/2"}, {"1.5e2", "150"},
                        {"25e2", "2500"}, {"1.5E-1", "3/20"}, {"-3", "-3"}};
  for (const Case& k : cases) {
    const brox_term t = brox_make_number(env, k.text);
    ASSERT_FALSE(BROX_ERROR_TERM(t)) << k.text << ": " << error();
    EXPECT_EQ(t.repr, brox_make_number(env, k.same_as).repr) << k.text;
  }
  EXPECT_EQ(brox_make_int_number(env, 3).repr, brox_make_number(env, "3").repr);

  // The arguments are the text, the width in bits and the base. Ten is 1010 in base 2 and a in
  // base 16, and hexadecimal digits may be in either case.
  const brox_term ten = brox_make_bv_number(env, "10", 4, 10);
  EXPECT_EQ(brox_make_bv_number(env, "1010", 4, 2).repr, ten.repr);
  EXPECT_EQ(brox_make_bv_number(env, "a", 4, 16).repr, ten.repr);
  EXPECT_EQ(brox_make_bv_number(env, "A", 4, 16).repr, ten.repr);
  // The digit 2 doesn't exist in base 2, so the whole text is refused instead of being read up to
  // that digit.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_number(env, "102", 4, 2)));
  EXPECT_EQ(error(), "bad value for number in base 2: 102");
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_number(env, "7", 4, 8)));
  EXPECT_EQ(error(), "unsupported base for number: 8");
  // Four bits hold 0 to 15: a negative value and 16 are refused, not wrapped around.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_int_number(env, -1, 4)));
  EXPECT_FALSE(BROX_ERROR_TERM(brox_make_bv_int_number(env, 15, 4)));
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_int_number(env, 16, 4)));
}

TEST_F(Flat, FloatingPointConstructors) {
  // With 8 exponent bits, 23 stored significand bits and the sign, this format takes 32 bits.
  const brox_type f32 = brox_get_fp_type(env, 8, 23);
  const brox_term rne = brox_make_fp_roundingmode_nearest_even(env);
  ASSERT_FALSE(BROX_ERROR_TERM(rne)) << error();
  EXPECT_EQ(brox_term_get_decl(rne).repr,
            brox_term_get_decl(brox_make_fp_roundingmode_nearest_even(env)).repr);
  const brox_term rms[] = {brox_make_fp_roundingmode_zero(env),
                           brox_make_fp_roundingmode_plus_inf(env),
                           brox_make_fp_roundingmode_minus_inf(env)};
  // Each mode must differ from nearest-even and be a term of the rounding mode type.
  for (const brox_term rm : rms) {
    ASSERT_FALSE(BROX_ERROR_TERM(rm));
    EXPECT_NE(rm.repr, rne.repr);
    EXPECT_EQ(brox_decl_get_return_type(brox_term_get_decl(rm)).repr,
              brox_get_fp_roundingmode_type(env).repr);
  }

  // Significand widths leave out the hidden bit. 0.5 rounds exactly; its
  // single-precision bit pattern is 0x3f000000.
  const brox_term half = brox_make_fp_rat_number(env, "0.5", 8, 23, rne);
  ASSERT_FALSE(BROX_ERROR_TERM(half)) << error();
  // 1056964608 is 0x3f000000 in decimal: sign 0, exponent field 126 and significand 0, that is
  // 2^(126 - 127) = 0.5. Both ways of writing the number must end in one term.
  EXPECT_EQ(brox_make_fp_bits_number(env, "1056964608", 8, 23).repr, half.repr);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_fp_rat_number(env, "x1", 8, 23, rne)));
  EXPECT_EQ(error(), "invalid argument to Number::from_str: x1");

  const brox_term x = con("fx", f32);
  const brox_term y = con("fy", f32);
  const brox_type boolean_t = boolean;
  struct Case {
    const char* what;
    brox_term term;
    brox_type type;
  };
  const brox_type bv32 = brox_get_bv_type(env, 32);
  const brox_type bv16 = brox_get_bv_type(env, 16);
  const brox_type f64 = brox_get_fp_type(env, 11, 52);
  const brox_term b32 = con("b32", bv32);
  // The last column is the expected result type. Arithmetic keeps the format and predicates give a
  // Boolean. A cast takes the format asked for, and to_bv the width asked for, here 16. as_ieeebv
  // takes 1 + 8 + 23 = 32 bits from its operand.
  const Case cases[] = {
      {"plus", brox_make_fp_plus(env, rne, x, y), f32},
      {"minus", brox_make_fp_minus(env, rne, x, y), f32},
      {"times", brox_make_fp_times(env, rne, x, y), f32},
      {"div", brox_make_fp_div(env, rne, x, y), f32},
      {"sqrt", brox_make_fp_sqrt(env, rne, x), f32},
      {"round", brox_make_fp_round_to_int(env, rne, x), f32},
      {"min", brox_make_fp_min(env, x, y), f32},
      {"max", brox_make_fp_max(env, x, y), f32},
      {"neg", brox_make_fp_neg(env, x), f32},
      {"abs", brox_make_fp_abs(env, x), f32},
      {"equal", brox_make_fp_equal(env, x, y), boolean_t},
      {"lt", brox_make_fp_lt(env, x, y), boolean_t},
      {"leq", brox_make_fp_leq(env, x, y), boolean_t},
      {"isnan", brox_make_fp_isnan(env, x), boolean_t},
      {"isinf", brox_make_fp_isinf(env, x), boolean_t},
      {"iszero", brox_make_fp_iszero(env, x), boolean_t},
      {"issubnormal", brox_make_fp_issubnormal(env, x), boolean_t},
      {"isnormal", brox_make_fp_isnormal(env, x), boolean_t},
      {"isneg", brox_make_fp_isneg(env, x), boolean_t},
      {"ispos", brox_make_fp_ispos(env, x), boolean_t},
      {"cast", brox_make_fp_cast(env, 11, 52, rne, x), f64},
      {"to_bv", brox_make_fp_to_bv(env, 16, rne, x), bv16},
      {"from_sbv", brox_make_fp_from_sbv(env, 11, 52, rne, b32), f64},
      {"from_ubv", brox_make_fp_from_ubv(env, 8, 23, rne, b32), f32},
      {"as_ieeebv", brox_make_fp_as_ieeebv(env, x), bv32},
      {"from_ieeebv", brox_make_fp_from_ieeebv(env, 8, 23, b32), f32},
      {"plus_inf", brox_make_fp_plus_inf(env, 8, 23), f32},
      {"minus_inf", brox_make_fp_minus_inf(env, 8, 23), f32},
      {"nan", brox_make_fp_nan(env, 11, 52), f64},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(BROX_ERROR_TERM(c.term)) << c.what << ": " << error();
    EXPECT_EQ(brox_decl_get_return_type(brox_term_get_decl(c.term)).repr, c.type.repr) << c.what;
  }
  EXPECT_NE(brox_make_fp_plus_inf(env, 8, 23).repr, brox_make_fp_minus_inf(env, 8, 23).repr);

  // Operands of different formats, or a rounding mode where a float belongs,
  // are type errors of the term manager.
  const brox_term d = con("fd", f64);
  // The first entry compares a 32-bit with a 64-bit float, the second has a float in the place of
  // the rounding mode, and the third hands a bit-vector to a call that wants a float.
  const brox_term wrong[] = {brox_make_fp_lt(env, x, d), brox_make_fp_plus(env, x, x, y),
                             brox_make_fp_as_ieeebv(env, b32)};
  for (const brox_term t : wrong) EXPECT_TRUE(BROX_ERROR_TERM(t));
  // The x1 message was the last one set on purpose, so a different text shows that these refusals
  // wrote a message of their own.
  EXPECT_NE(error(), "invalid argument to Number::from_str: x1");
}

TEST_F(Flat, SearchStatistics) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  // The equality of u and v over an uninterpreted sort brings a theory atom into the search, next
  // to the plain Boolean ones.
  const brox_type sort = brox_get_simple_type(env, "U");
  ASSERT_FALSE(BROX_ERROR_TYPE(sort)) << error();
  const brox_term u = con("u", sort);
  const brox_term v = con("v", sort);
  brox_assert_formula(env, brox_make_or(env, a, b));
  brox_assert_formula(env, brox_make_or(env, brox_make_not(env, a), brox_make_equal(env, u, v)));
  ASSERT_EQ(brox_solve(env), BROX_SAT);
  // The second check adds no assertion; it is there so that the check counter below must read 2.
  ASSERT_EQ(brox_solve(env), BROX_SAT);
  char* text = brox_get_search_stats(env);
  ASSERT_NE(text, nullptr);
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(text);
  brox_free(text);
  // Each line is a name, one blank and a value. The split is at the first blank, so a value may
  // contain blanks itself.
  for (std::string line; std::getline(in, line);) {
    const size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    lines.emplace_back(line.substr(0, blank), line.substr(blank + 1));
  }
  const char* const fixed[] = {":cnf-variables",
                               ":cnf-literals",
                               ":cnf-clauses",
                               ":sat-checks",
                               ":sat-restarts",
                               ":sat-decisions",
                               ":sat-random-decisions",
                               ":sat-propagations",
                               ":sat-theory-propagations",
                               ":sat-watched-clauses-visited",
                               ":sat-binary-watched-clauses-visited",
                               ":sat-conflicts",
                               ":sat-theory-conflicts",
                               ":theory-necessary-interface-equalities",
                               ":theory-extra-interface-equalities",
                               ":euf-total-calls",
                               ":euf-complete-calls",
                               ":euf-conflicts",
                               ":euf-implications",
                               ":euf-explanations",
                               ":euf-egraph-nodes-created"};
  // The names must come first and in this order, since the values below are picked by position.
  // Further lines may follow them.
  ASSERT_GE(lines.size(), std::size(fixed));
  for (size_t i = 0; i < std::size(fixed); ++i) EXPECT_EQ(lines[i].first, fixed[i]) << i;
  EXPECT_EQ(lines[3].second, "2");  // two checks
  // Two clauses, one per assertion, went to the engine.
  EXPECT_EQ(lines[2].second, "2");
}

TEST_F(Flat, SimplifyLeavesTheAssertionsAlone) {
  const brox_type sort = brox_get_simple_type(env, "U");
  const brox_term x = con("x", sort);
  const brox_term y = con("y", sort);
  brox_type one[] = {sort};
  const brox_decl g = brox_declare_function(env, "g", brox_get_function_type(env, one, 1, sort));
  brox_term gx_args[] = {x};
  brox_term gy_args[] = {y};
  const brox_term gx = brox_make_uf(env, g, gx_args);
  const brox_term gy = brox_make_uf(env, g, gy_args);
  // x = y forces g(x) = g(y), so the formula contradicts itself. The simplifier can see that once
  // it puts one constant in place of the other.
  const brox_term f = brox_make_and(env, brox_make_equal(env, x, y),
                                    brox_make_not(env, brox_make_equal(env, gx, gy)));
  brox_push_backtrack_point(env);
  const brox_term s = brox_simplify(env, f, nullptr, 0);
  ASSERT_FALSE(BROX_ERROR_TERM(s)) << error();
  EXPECT_EQ(s.repr, brox_make_false(env).repr);
  // Protected constants are never replaced, so the equation stays.
  brox_term keep[] = {x, y};
  // With x and y protected the substitution is not allowed, so the simplifier can't reach false.
  const brox_term p = brox_simplify(env, f, keep, 2);
  ASSERT_FALSE(BROX_ERROR_TERM(p)) << error();
  EXPECT_NE(p.repr, brox_make_false(env).repr);
  size_t n = 9;
  brox_term* formulas = brox_get_asserted_formulas(env, &n);
  brox_free(formulas);
  // Simplifying has asserted nothing, and the one backtrack point is the one pushed above.
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(brox_num_backtrack_points(env), 1u);
  // The result still means the same as f: the contradiction that the simplifier had to leave is
  // found by the solver.
  brox_assert_formula(env, p);
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
}

TEST_F(Flat, CollectionKeepsAssertionsAndBacktrackPoints) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  brox_assert_formula(env, brox_make_or(env, a, b));
  brox_push_backtrack_point(env);
  brox_assert_formula(env, brox_make_not(env, a));
  const brox_term kept = brox_make_and(env, brox_make_not(env, a), brox_make_not(env, b));
  ASSERT_EQ(brox_solve(env), BROX_SAT);
  // The array names terms to keep besides the asserted ones. `kept` is not asserted yet, so
  // without this entry nothing would hold it. The cast is there because the parameter is not
  // const.
  ASSERT_EQ(brox_gc_env(env, const_cast<brox_term*>(&kept), 1), 0) << error();
  EXPECT_EQ(brox_num_backtrack_points(env), 1u);
  // A kept term is still the one the manager builds for the same operands.
  EXPECT_EQ(brox_make_and(env, brox_make_not(env, a), brox_make_not(env, b)).repr, kept.repr);
  // (or a b) is still asserted from before the collection, and with neither a nor b it is unsat.
  brox_assert_formula(env, kept);
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  ASSERT_EQ(brox_pop_backtrack_point(env), 0);
  EXPECT_EQ(brox_solve(env), BROX_SAT);
  // Nothing is listed this time, but a and b are part of the asserted (or a b), so their handles
  // may still be used. Their negations are built anew below instead of being reused.
  ASSERT_EQ(brox_gc_env(env, nullptr, 0), 0);
  brox_assert_formula(env, brox_make_not(env, b));
  EXPECT_EQ(brox_solve(env), BROX_SAT);
  brox_assert_formula(env, brox_make_not(env, a));
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
}

TEST_F(Flat, CollectionOverASharedManagerFreesNothing) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  // Asserted nowhere when the collection runs, so it would be lost if the sharing environment
  // freed terms of the common manager.
  const brox_term held = brox_make_or(env, a, brox_make_not(env, b));
  brox_env shared = brox_create_shared_env(cfg, env);
  ASSERT_FALSE(BROX_ERROR_ENV(shared));
  brox_assert_formula(shared, a);
  EXPECT_EQ(brox_gc_env(shared, nullptr, 0), 0);
  // The owner's unheld terms survive a collection by the sharing one.
  brox_assert_formula(shared, held);
  EXPECT_EQ(brox_solve(shared), BROX_SAT);
  // The terms are shared but the assertions are not. The negation of `held` needs a to be false,
  // while `shared` asserts a; the sat answer shows that env knows nothing of that.
  brox_assert_formula(env, brox_make_not(env, held));
  EXPECT_EQ(brox_solve(env), BROX_SAT);
  brox_destroy_env(shared);
}

// Counts the models and answers `more` (a countdown: 0 stops).
struct AllSatCalls {
  explicit AllSatCalls(int more) : more(more) {}
  // Lowered before it is returned, so a start of 1 already stops at the first model.
  int more;
  int calls = 0;
  std::vector<std::vector<void*>> models;
};
// Gets one literal for each important constant, in the order they were passed. Stores the pointers
// in `models`, so that models can be compared after the enumeration has ended.
int count_models(brox_term* model, int n, void* data) {
  auto* c = static_cast<AllSatCalls*>(data);
  ++c->calls;
  std::vector<void*> m;
  for (int i = 0; i < n; ++i) m.push_back(model[i].repr);
  c->models.push_back(m);
  return --c->more;
}

TEST_F(Flat, AllSatThroughACallback) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  const brox_term na = brox_make_not(env, a);
  const brox_term nb = brox_make_not(env, b);
  // a and b must differ, which leaves two models: a with not b, and not a with b.
  brox_assert_formula(env, brox_make_iff(env, a, nb));
  brox_push_backtrack_point(env);
  brox_term important[] = {a, b};
  AllSatCalls all{100};
  // The result is the number of models found; the start value of 100 never lets the callback stop
  // the search.
  EXPECT_EQ(brox_all_sat(env, important, 2, count_models, &all), 2) << error();
  // The order in which models are found is not fixed, and neither is that of pointers, so both
  // lists are sorted. The literals inside a model stay unsorted, as they follow `important`.
  std::sort(all.models.begin(), all.models.end());
  std::vector<std::vector<void*>> expected = {{a.repr, nb.repr}, {na.repr, b.repr}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all.models, expected);
  // After a full enumeration the found models remain excluded, so nothing is left to satisfy. That
  // is why each enumeration here runs above a backtrack point and is popped afterwards.
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  brox_pop_backtrack_point(env);

  brox_push_backtrack_point(env);
  AllSatCalls first{1};
  // Stopping from the callback gives -1 and a message, not the number of models found so far.
  EXPECT_EQ(brox_all_sat(env, important, 2, count_models, &first), -1);
  EXPECT_EQ(error(), "AllSat hook returned false, aborting");
  EXPECT_EQ(first.calls, 1);
  brox_pop_backtrack_point(env);

  brox_push_backtrack_point(env);
  // Against the assertion that a and b differ this is a contradiction: the count is 0, which is no
  // error, and the callback is never run.
  brox_assert_formula(env, brox_make_iff(env, a, b));
  AllSatCalls none{100};
  EXPECT_EQ(brox_all_sat(env, important, 2, count_models, &none), 0);
  EXPECT_EQ(none.calls, 0);
  brox_pop_backtrack_point(env);

  brox_term not_constant[] = {brox_make_and(env, a, b)};
  EXPECT_EQ(brox_all_sat(env, not_constant, 1, count_models, &none), -1);
  EXPECT_EQ(error(), "allsat important symbols might only be Boolean constants");
}

// An atom refused because its theory is switched off must leave nothing
// behind: the refusal is found only once the linear solver has taken a term
// of that theory (or a product) as an unknown of its own, and a second atom
// over the same term, or the same atom again, was then told unrefused.
TEST(FlatRefusal, EveryAtomOverATermOfASwitchedOffTheoryIsRefused) {
  // `first` and `second` are two different atoms over one and the same term, such as (h x), of the
  // theory that `option` switches off. `message` is the exact refusal expected for both.
  struct Case {
    const char* option;
    const char* first;
    const char* second;
    const char* message;
  };
  const Case cases[] = {
      {"theory.euf.enabled", "(<= (h x) 0)", "(<= 1 (h x))",
       "uninterpreted atom while the EUF solver is disabled"},
      {"theory.na.enabled", "(<= (* x y) 1)", "(<= 2 (* x y))",
       "non-linear atom while the non-linear arithmetic solver is disabled"},
      {"theory.arr.enabled", "(<= (select m x) 2)", "(<= 3 (select m x))",
       "array atom while the array solver is disabled"},
  };
  const std::string decls =
      "(declare-fun x () Int) (declare-fun y () Int) (declare-fun h (Int) Int)"
      "(declare-fun m () (Array Int Int)) (declare-fun b () Bool)";
  for (const Case& c : cases) {
    brox_config cfg = brox_create_config();
    // Has to come before the environment is created, which takes its options from the
    // configuration.
    ASSERT_EQ(brox_set_option(cfg, c.option, "false"), 0) << c.option;
    brox_env env = brox_create_env(cfg);
    // Under a disjunction the atom reaches the search as it is.
    auto refused = [&](const char* atom) {
      const std::string text = decls + "(assert (or b " + atom + "))";
      const brox_term f = brox_from_smtlib2(env, text.c_str());
      EXPECT_FALSE(BROX_ERROR_TERM(f)) << brox_last_error_message(env);
      // Asserting succeeds; the refusal comes out only in the check that follows.
      EXPECT_EQ(brox_assert_formula(env, f), 0);
      EXPECT_EQ(brox_solve(env), BROX_UNKNOWN) << c.option << ": " << atom << " was told";
      EXPECT_STREQ(brox_last_error_message(env), c.message) << atom;
    };
    // The first atom meets its term as new, the second meets the same term in another atom, and
    // the third call repeats an atom already refused. All of them must give the same answer and
    // message.
    refused(c.first);
    refused(c.second);
    refused(c.first);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
}

// A formula refused half way has left part of its encoding in the engine:
// no check may answer until a pop takes it away, or a reset.
TEST(FlatRefusal, NoAnswerAfterAFormulaFailedToFeedUntilItsPointIsPopped) {
  const std::string decls =
      "(declare-fun x () Int) (declare-fun y () Int) (declare-fun h (Int) Int)"
      "(declare-fun b () Bool) (declare-fun c () Bool)";
  const char* const refused = "uninterpreted atom while the EUF solver is disabled";
  // Steps: "+" push, "-" pop, "0" reset, "=N" solve answering N (-1 with the
  // refusal), anything else a formula to assert.
  struct Case {
    // `name` appears in the trace of a failure; `steps` are run in order on one environment.
    const char* name;
    std::vector<const char*> steps;
  };
  // In "pop above the failure" the first pop removes only c, so the check after it still fails;
  // the second pop takes the refused formula away and the search answers again. In the reset case,
  // a push and pop above level 0 change nothing, as the failure lies below them.
  const Case cases[] = {
      {"solve again", {"(and (= x y) (<= (h x) 0) (<= 1 (h y)))", "=-1", "=-1"}},
      {"assert more", {"(and (not c) (or b (<= (h x) 0)))", "=-1", "c", "=-1"}},
      {"push, fail, pop",
       {"(not c)", "=1", "+", "(and b (or c (<= (h x) 0)))", "=-1", "-", "(not b)", "=1", "c",
        "=0"}},
      {"pop above the failure",
       {"+", "(and b (or c (<= (h x) 0)))", "+", "c", "=-1", "-", "=-1", "-", "(not b)", "=1"}},
      {"fail at level 0, reset",
       {"(and b (or c (<= (h x) 0)))", "=-1", "+", "-", "=-1", "0", "(not b)", "=1", "b", "=0"}},
  };
  struct Mode {
    const char* option;
    const char* value;
  };
  // EUF is switched off for every mode further down, so the first entry adds nothing to that,
  // while the others repeat all cases with one more feature switched on.
  const Mode modes[] = {{"theory.euf.enabled", "false"},
                        {"shallow_incrementality", "true"},
                        {"unsat_core_generation", "1"},
                        {"interpolation", "true"}};
  for (const Mode& mode : modes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.option) + ", " + c.name);
      brox_config cfg = brox_create_config();
      ASSERT_EQ(brox_set_option(cfg, "theory.euf.enabled", "false"), 0);
      ASSERT_EQ(brox_set_option(cfg, mode.option, mode.value), 0);
      brox_env env = brox_create_env(cfg);
      const bool itp = std::string(mode.option) == "interpolation";
      const bool cores = std::string(mode.option) == "unsat_core_generation";
      int g = -1;
      // Formulas need a current group when interpolation is on; in the other modes this does
      // nothing. It is called again after a reset, so that the formulas to come have a new group
      // to belong to.
      auto group = [&] {
        if (itp) {
          g = brox_create_itp_group(env);
          ASSERT_EQ(brox_set_itp_group(env, g), 0);
        }
      };
      group();
      for (const std::string step : c.steps) {
        if (step == "+") {
          ASSERT_EQ(brox_push_backtrack_point(env), 0);
        } else if (step == "-") {
          ASSERT_EQ(brox_pop_backtrack_point(env), 0);
        } else if (step == "0") {
          ASSERT_EQ(brox_reset_env(env), 0);
          group();
        } else if (step[0] == '=') {
          // The number after "=" is compared with the result directly: "=1" is sat, "=0" is unsat
          // and "=-1" is the refusal.
          const int want = std::stoi(step.substr(1));
          ASSERT_EQ(brox_solve(env), want) << brox_last_error_message(env);
          if (want == -1) {
            EXPECT_STREQ(brox_last_error_message(env), refused);
          }
          // Every refutation here is of two literals, the last one asserted
          // and its negation: nothing of the refused formula may be in it.
          if (want == 0 && cores) {
            size_t n = 0;
            brox_term* core = brox_get_unsat_core(env, &n);
            ASSERT_NE(core, nullptr) << brox_last_error_message(env);
            EXPECT_EQ(n, 2u);
            brox_free(core);
          }
          if (want == 0 && itp) {
            // All formulas are in the one group g, so nothing is left on the other side, and the
            // only interpolant of a contradiction against nothing is false.
            const brox_term all = brox_get_interpolant(env, &g, 1);
            ASSERT_FALSE(BROX_ERROR_TERM(all)) << brox_last_error_message(env);
            EXPECT_EQ(brox_term_is_false(env, all), 1);
          }
        } else {
          const brox_term f = brox_from_smtlib2(env, (decls + "(assert " + step + ")").c_str());
          ASSERT_FALSE(BROX_ERROR_TERM(f)) << brox_last_error_message(env);
          ASSERT_EQ(brox_assert_formula(env, f), 0);
        }
      }
      brox_destroy_env(env);
      brox_destroy_config(cfg);
    }
  }
}

// Model generation must be on before an environment is created, so the one made by the base is
// destroyed and built again. The Boolean type is fetched anew, because the old handle went with
// the old environment. The base destructor frees the new one.
struct FlatModels : Flat {
  FlatModels() {
    brox_destroy_env(env);
    brox_set_option(cfg, "model_generation", "true");
    env = brox_create_env(cfg);
    boolean = brox_get_bool_type(env);
  }
};

TEST_F(FlatModels, IteratorsWalkEveryPairOnce) {
  const brox_type sort = brox_get_simple_type(env, "U");
  const brox_term a = con("a", boolean);
  const brox_term u = con("u", sort);
  const brox_term v = con("v", sort);
  const brox_term w = con("w", sort);
  // Together the assertions fix a as true, u equal to v, and v different from w. The values
  // checked below follow from this in any model.
  brox_assert_formula(env, brox_make_iff(env, a, brox_make_equal(env, u, v)));
  brox_assert_formula(env, brox_make_not(env, brox_make_equal(env, v, w)));
  brox_assert_formula(env, a);
  ASSERT_EQ(brox_solve(env), BROX_SAT);

  brox_model_iterator it = brox_create_model_iterator(env);
  ASSERT_FALSE(BROX_ERROR_MODEL_ITERATOR(it)) << error();
  std::vector<std::pair<void*, void*>> pairs;
  while (brox_model_iterator_has_next(it) != 0) {
    brox_term t{}, value{};
    ASSERT_EQ(brox_model_iterator_next(it, &t, &value), 0);
    // The iterator and the single query must agree on each term, down to the same pointer.
    EXPECT_EQ(value.repr, brox_get_model_value(env, t).repr);
    pairs.emplace_back(t.repr, value.repr);
  }
  // The address of a local vector can't be the repr of a term, so any write by the call would be
  // seen. At the end it must return -1 and leave both outputs alone.
  brox_term untouched{&pairs}, untouched_value{&pairs};
  EXPECT_EQ(brox_model_iterator_next(it, &untouched, &untouched_value), -1);
  EXPECT_EQ(untouched.repr, &pairs);
  EXPECT_EQ(untouched_value.repr, &pairs);
  brox_destroy_model_iterator(it);
  brox_destroy_model_iterator(brox_model_iterator{nullptr});

  std::vector<void*> terms;
  for (const auto& p : pairs) terms.push_back(p.first);
  // Other terms may be listed too, but each constant must appear exactly once.
  for (const brox_term t : {a, u, v, w}) {
    EXPECT_EQ(std::count(terms.begin(), terms.end(), t.repr), 1) << "constant missing or twice";
  }
  // Looks in the recorded pairs, not in the environment, so it still gives the first model's
  // values after the later check. A term without a pair gives null.
  auto value_of = [&](brox_term t) {
    for (const auto& p : pairs) {
      if (p.first == t.repr) return p.second;
    }
    return static_cast<void*>(nullptr);
  };
  EXPECT_EQ(value_of(a), brox_make_true(env).repr);
  EXPECT_EQ(value_of(u), value_of(v));
  EXPECT_NE(value_of(v), value_of(w));

  // A model taken before a new check keeps its pairs; the environment's
  // own model is then another one.
  brox_model model = brox_get_model(env);
  ASSERT_FALSE(BROX_ERROR_MODEL(model));
  // u = w contradicts u = v with v different from w, so this check is unsat and leaves the
  // environment without a model, while `model` is still held here.
  brox_assert_formula(env, brox_make_equal(env, u, w));
  brox_assert_formula(env, brox_make_not(env, a));
  ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  brox_model_iterator old = brox_model_create_iterator(model);
  ASSERT_FALSE(BROX_ERROR_MODEL_ITERATOR(old));
  size_t walked = 0;
  brox_term t{}, value{};
  // Uses the result of the call itself as the end test: 0 as long as there was a pair, -1 after
  // the last.
  while (brox_model_iterator_next(old, &t, &value) == 0) {
    EXPECT_EQ(value.repr, value_of(t)) << walked;
    ++walked;
  }
  EXPECT_EQ(walked, pairs.size());
  brox_destroy_model_iterator(old);
  brox_destroy_model(model);
  // After the unsat answer the environment has no model to walk. The message is the same one that
  // is given when model generation is off.
  EXPECT_TRUE(BROX_ERROR_MODEL_ITERATOR(brox_create_model_iterator(env)));
  EXPECT_EQ(error(), "model generation not enabled");
}

TEST_F(FlatModels, ModelsSatisfyTheAssumptions) {
  const brox_type sort = brox_get_simple_type(env, "U");
  const brox_term p = con("p", boolean);
  const brox_term q = con("q", boolean);
  const brox_term x = con("x", sort);
  const brox_term y = con("y", sort);
  const brox_term z = con("z", sort);
  // p and x are in no assertion, so the cases that assume p or x = y reach atoms the solver has
  // not met before.
  brox_assert_formula(env, brox_make_or(env, q, brox_make_equal(env, y, z)));
  // Atoms of the assumptions only, atoms of the assertions too, both signs.
  const brox_term t = brox_make_true(env);
  const brox_term f = brox_make_false(env);
  struct Case {
    std::vector<brox_term> lits;
    std::vector<std::pair<brox_term, brox_term>> values;
  };
  const brox_term xy = brox_make_equal(env, x, y);
  // In the third case, assuming not q leaves (or q (= y z)) only one way to hold, so y = z must be
  // true in the model although it was not assumed itself.
  const Case cases[] = {
      {{p}, {{p, t}}},
      {{brox_make_not(env, p), q}, {{p, f}, {q, t}}},
      {{xy, brox_make_not(env, q)}, {{xy, t}, {q, f}, {brox_make_equal(env, y, z), t}}},
      {{brox_make_not(env, xy), p}, {{xy, f}, {p, t}}},
  };
  for (const Case& c : cases) {
    // The call takes a pointer that is not const, and the table is const, so a copy is passed.
    std::vector<brox_term> lits = c.lits;
    ASSERT_EQ(brox_solve_with_assumptions(env, lits.data(), lits.size()), BROX_SAT) << error();
    for (const auto& [term, value] : c.values) {
      // Values are compared with the true and false terms by pointer; the number printed on
      // failure is the index of the case.
      EXPECT_EQ(brox_get_model_value(env, term).repr, value.repr) << &c - cases;
    }
  }
}

// The model answers the last check: formulas asserted after it are not yet
// part of any check, so they neither change its values nor make it invalid,
// whether the model is first computed before or after them.
TEST_F(FlatModels, AssertionsAfterTheCheckLeaveItsModel) {
  const brox_type integer = brox_get_integer_type(env);
  const brox_term x = con("x", integer);
  const brox_term y = con("y", integer);
  const brox_term p = con("p", boolean);
  const brox_term one = brox_make_number(env, "1");
  // x is 1 in every model, so each value read below can be compared with the term `one`.
  brox_assert_formula(env, brox_make_equal(env, x, one));
  brox_assert_formula(env, brox_make_or(env, p, brox_make_leq(env, y, x)));
  // The first round asks for the model only after the new assertions, the second one also before
  // them.
  for (const bool computed_first : {false, true}) {
    ASSERT_EQ(brox_solve(env), BROX_SAT) << error();
    brox_term before{};
    if (computed_first) before = brox_get_model_value(env, x);
    brox_push_backtrack_point(env);
    // This contradicts x = 1, so a model that took it into account could not exist. Reading 1 for
    // x shows that the answer is still that of the last check.
    brox_assert_formula(env, brox_make_not(env, brox_make_equal(env, x, one)));
    brox_assert_formula(env, brox_make_not(env, p));
    const brox_term value = brox_get_model_value(env, x);
    ASSERT_FALSE(BROX_ERROR_TERM(value)) << computed_first << ": " << error();
    EXPECT_EQ(value.repr, one.repr) << computed_first;
    if (computed_first) {
      EXPECT_EQ(value.repr, before.repr);
    }
    // Taking a whole model also works at this point and gives the same value, not only the single
    // query above.
    brox_model model = brox_get_model(env);
    ASSERT_FALSE(BROX_ERROR_MODEL(model)) << computed_first << ": " << error();
    EXPECT_EQ(brox_model_eval(model, x).repr, one.repr) << computed_first;
    brox_destroy_model(model);
    // Popping the unchecked point keeps the model too; checking the new
    // formulas drops it.
    brox_pop_backtrack_point(env);
    EXPECT_EQ(brox_get_model_value(env, x).repr, one.repr) << computed_first;
  }
  // Asserted with no backtrack point and this time followed by a check, so the new unsat answer
  // replaces the old one and its model is gone.
  brox_assert_formula(env, brox_make_not(env, brox_make_equal(env, x, one)));
  ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_get_model_value(env, x)));
  EXPECT_EQ(error(), "model generation not enabled");
}

}  // namespace
