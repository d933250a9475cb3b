#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/api/quendle.h"

namespace {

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
  brox_term con(const char* name, brox_type t) {
    return brox_make_constant(env, brox_declare_function(env, name, t));
  }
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
  EXPECT_EQ(text.rfind("Quendle5 version ", 0), 0u) << text;
  const std::string tail = ", " + std::to_string(sizeof(void*) * 8) + "-bit)";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  brox_free(nullptr);
}

TEST_F(Flat, ErrorsStayUntilTheNextError) {
  EXPECT_EQ(error(), "");
  EXPECT_EQ(brox_pop_backtrack_point(env), -1);
  EXPECT_EQ(error(), "no backtrack points to pop");
  EXPECT_EQ(brox_push_backtrack_point(env), 0);
  EXPECT_EQ(brox_num_backtrack_points(env), 1u);
  EXPECT_EQ(brox_pop_backtrack_point(env), 0);
  EXPECT_EQ(error(), "no backtrack points to pop");

  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  EXPECT_EQ(brox_assert_formula(env, brox_make_or(env, a, b)), 0);
  brox_term both = brox_make_and(env, a, b);
  EXPECT_EQ(brox_solve_with_assumptions(env, &both, 1), -1);
  EXPECT_EQ(error(), "assumptions can only be literals");

  EXPECT_EQ(brox_solve(env), BROX_SAT);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_get_model_value(env, a)));
  EXPECT_EQ(error(), "model generation not enabled");
  EXPECT_TRUE(BROX_ERROR_MODEL(brox_get_model(env)));
  EXPECT_EQ(error(), "no model available");

  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_number(env, "abc")));
  EXPECT_EQ(error(), "invalid argument to Number::from_str: abc");
  EXPECT_TRUE(BROX_ERROR_DECL(brox_declare_function(env, "a", brox_get_integer_type(env))));
  EXPECT_EQ(error().rfind("A symbol with name `a' already exists", 0), 0u) << error();
}

TEST_F(Flat, AssumptionsAndBacktracking) {
  const brox_term a = con("a", boolean);
  const brox_term b = con("b", boolean);
  const brox_term c = con("c", boolean);
  brox_assert_formula(env, brox_make_or(env, brox_make_not(env, a), b));
  brox_assert_formula(env, brox_make_or(env, brox_make_not(env, b), brox_make_not(env, c)));
  brox_term lits[] = {a, c};
  EXPECT_EQ(brox_solve_with_assumptions(env, lits, 2), BROX_UNSAT);
  brox_term neg[] = {brox_make_not(env, c), a};
  EXPECT_EQ(brox_solve_with_assumptions(env, neg, 2), BROX_SAT);
  EXPECT_EQ(brox_solve(env), BROX_SAT);
  brox_push_backtrack_point(env);
  brox_assert_formula(env, a);
  brox_assert_formula(env, c);
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  brox_pop_backtrack_point(env);
  EXPECT_EQ(brox_solve(env), BROX_SAT);

  size_t n = 99;
  brox_term* formulas = brox_get_asserted_formulas(env, &n);
  ASSERT_NE(formulas, nullptr);
  EXPECT_EQ(n, 2u);
  brox_free(formulas);
  EXPECT_EQ(brox_reset_env(env), 0);
  formulas = brox_get_asserted_formulas(env, &n);
  ASSERT_NE(formulas, nullptr);
  EXPECT_EQ(n, 0u);
  brox_free(formulas);
}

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
  EXPECT_EQ(brox_solve(env), -1);
  EXPECT_EQ(error(), "user-requested termination");
  stop_flag = 0;
  brox_assert_formula(env, brox_make_not(env, b));
  EXPECT_EQ(brox_solve(env), BROX_UNSAT);
  EXPECT_EQ(brox_pop_backtrack_point(env), 0);
  EXPECT_EQ(brox_solve(env), BROX_SAT);
}

TEST_F(Flat, ConfigurationsAndSharedEnvironments) {
  EXPECT_EQ(brox_set_option(cfg, "no.such.option", "1"), -1);
  EXPECT_EQ(brox_set_option(cfg, "dpll.restart_strategy", "1"), 0);
  EXPECT_TRUE(BROX_ERROR_CONFIG(brox_create_default_config(nullptr)));
  brox_config bad = brox_parse_config("no.such.option = 1\n");
  ASSERT_FALSE(BROX_ERROR_CONFIG(bad));
  EXPECT_TRUE(BROX_ERROR_ENV(brox_create_env(bad)));
  brox_destroy_config(bad);
  brox_destroy_env(brox_env{nullptr});
  brox_destroy_config(brox_config{nullptr});

  brox_config other = brox_create_default_config("QF_UF");
  brox_env shared = brox_create_shared_env(other, env);
  brox_destroy_config(other);
  ASSERT_FALSE(BROX_ERROR_ENV(shared));
  const brox_term a = con("a", boolean);
  EXPECT_EQ(brox_make_copy_from(shared, a, env).repr, a.repr);
  EXPECT_EQ(brox_make_not(shared, a).repr, brox_make_not(env, a).repr);
  brox_assert_formula(shared, a);
  EXPECT_EQ(brox_solve(shared), BROX_SAT);
  brox_destroy_env(shared);
}

TEST_F(Flat, TypesAndDeclarations) {
  const brox_type bv8 = brox_get_bv_type(env, 8);
  EXPECT_EQ(brox_get_bv_type(env, 8).repr, bv8.repr);
  size_t width = 0;
  EXPECT_EQ(brox_is_bv_type(env, bv8, &width), 1);
  EXPECT_EQ(width, 8u);
  EXPECT_EQ(brox_is_bv_type(env, boolean, nullptr), 0);
  EXPECT_EQ(brox_is_rational_type(env, brox_get_integer_type(env)), 0);
  brox_type idx{}, elem{};
  const brox_type arr = brox_get_array_type(env, brox_get_integer_type(env), bv8);
  EXPECT_EQ(brox_is_array_type(env, arr, &idx, &elem), 1);
  EXPECT_EQ(idx.repr, brox_get_integer_type(env).repr);
  EXPECT_EQ(elem.repr, bv8.repr);
  EXPECT_EQ(brox_is_array_type(env, arr, nullptr, nullptr), 1);

  const std::string before = error();
  EXPECT_TRUE(BROX_ERROR_TYPE(brox_get_function_type(env, nullptr, 0, boolean)));
  EXPECT_EQ(error(), before);
  brox_type params[] = {brox_get_integer_type(env), brox_get_rational_type(env)};
  const brox_type ft = brox_get_function_type(env, params, 2, boolean);
  const brox_decl f = brox_declare_function(env, "f", ft);
  EXPECT_EQ(brox_declare_function(env, "f", ft).repr, f.repr);
  EXPECT_EQ(brox_find_decl(env, "f").repr, f.repr);
  EXPECT_TRUE(BROX_ERROR_DECL(brox_find_decl(env, "g")));
  EXPECT_EQ(brox_decl_get_arity(f), 2u);
  EXPECT_EQ(brox_decl_get_arg_type(f, 0).repr, params[0].repr);
  EXPECT_EQ(brox_decl_get_arg_type(f, 1).repr, params[1].repr);
  EXPECT_TRUE(BROX_ERROR_TYPE(brox_decl_get_arg_type(f, 2)));
  EXPECT_EQ(brox_decl_get_return_type(f).repr, boolean.repr);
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
  EXPECT_EQ(brox_make_eq(env, a, b).repr, brox_make_iff(env, a, b).repr);
  EXPECT_EQ(brox_make_eq(env, x, y).repr, brox_make_equal(env, x, y).repr);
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
  const Case cases[] = {{"2/4", "1/2"},   {"0.5", "1/2"},     {".5", "1/2"}, {"1.5e2", "150"},
                        {"25e2", "2500"}, {"1.5E-1", "3/20"}, {"-3", "-3"}};
  for (const Case& k : cases) {
    const brox_term t = brox_make_number(env, k.text);
    ASSERT_FALSE(BROX_ERROR_TERM(t)) << k.text << ": " << error();
    EXPECT_EQ(t.repr, brox_make_number(env, k.same_as).repr) << k.text;
  }
  EXPECT_EQ(brox_make_int_number(env, 3).repr, brox_make_number(env, "3").repr);

  const brox_term ten = brox_make_bv_number(env, "10", 4, 10);
  EXPECT_EQ(brox_make_bv_number(env, "1010", 4, 2).repr, ten.repr);
  EXPECT_EQ(brox_make_bv_number(env, "a", 4, 16).repr, ten.repr);
  EXPECT_EQ(brox_make_bv_number(env, "A", 4, 16).repr, ten.repr);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_number(env, "102", 4, 2)));
  EXPECT_EQ(error(), "bad value for number in base 2: 102");
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_number(env, "7", 4, 8)));
  EXPECT_EQ(error(), "unsupported base for number: 8");
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_int_number(env, -1, 4)));
  EXPECT_FALSE(BROX_ERROR_TERM(brox_make_bv_int_number(env, 15, 4)));
  EXPECT_TRUE(BROX_ERROR_TERM(brox_make_bv_int_number(env, 16, 4)));
}

}  // namespace
