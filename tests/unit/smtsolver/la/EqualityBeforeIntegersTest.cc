// Models with integer variables when rational equalities are not split by
// default: an equality told before the first integer atom (here the one
// that names the ite of min(p, m), or p = q under a disjunction) kept its
// disequality in the simplex, whose move off the disequal value after the
// integer check gave the integer n the fractional value of p (69/20).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;

struct IntModelVars {
  const Term_* n;
  const Term_* m;
  const Term_* p;
  const Term_* q;
};

struct IntModelCase {
  std::string name;
  // The constraint the case adds beside 3 <= n <= p < 39/10.
  std::function<const Term_*(brox::TermManager*, const IntModelVars&)> extra;
};

TEST(EqualityBeforeIntegersTest, IntegerVariablesKeepIntegralValues) {
  const IntModelCase cases[] = {
      {"3 <= min(p, m)",
       [](brox::TermManager* t, const IntModelVars& v) {
         const Term_* below = t->make_not(t->make_leq(v.m, v.p));
         return t->make_leq(t->make_number(3), t->make_term_ite(below, v.p, v.m));
       }},
      {"p != q | p = 15/2, q = 3",
       [](brox::TermManager* t, const IntModelVars& v) {
         const Term_* apart = t->make_or(t->make_not(t->make_equal(v.p, v.q)),
                                         t->make_equal(v.p, t->make_number(QNumber(15, 2))));
         return t->make_and(apart, t->make_equal(v.q, t->make_number(3)));
       }},
  };
  for (const IntModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    brox::Configuration cfg;
    cfg.model_generation = true;
    cfg.theory.la.split_rat_eq = false;
    brox::Environment env(cfg, true);
    brox::TermManager* t = env.get_term_manager();
    const IntModelVars v{t->make_constant(env.declare_function("n", t->int_type)),
                         t->make_constant(env.declare_function("m", t->int_type)),
                         t->make_constant(env.declare_function("p", t->rat_type)),
                         t->make_constant(env.declare_function("q", t->rat_type))};
    env.assert_formula(c.extra(t, v));
    env.assert_formula(t->make_leq(v.n, v.p));
    env.assert_formula(t->make_leq(t->make_number(3), v.n));
    env.assert_formula(t->make_not(t->make_leq(t->make_number(QNumber(39, 10)), v.p)));
    ASSERT_EQ(env.check(), 1);
    auto value = [&](const Term_* x) {
      return t->number_values.find(env.get_model_value(x)->get_symbol())->second;
    };
    // 3 <= n <= p < 3.9 leaves n = 3 alone.
    EXPECT_EQ(value(v.n), QNumber(3));
    EXPECT_TRUE(value(v.m).is_integer());
    EXPECT_FALSE(value(v.p) < value(v.n));
  }
}

}  // namespace
