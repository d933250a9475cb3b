// Arithmetic optima through the iterative lexicographic engine: unbounded
// objectives, strict suprema and attained optima over unions of boxes, whose
// supremum is known by construction (the best corner of the best box), and
// the model each answer leaves, checked against the value.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/opt/OptTestSupport.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::opt::OptSearch;
namespace opt = brox::opt;

// Builds small arithmetic problems, optimizes them and compares the printed optimum and the model
// with answers worked out by hand or by a separate computation. The tests share one pattern: a new
// Env, constants and assertions, then the objectives, then check, and after that the reads from
// OptSearch and from the model. That order matters, because value and get_model_value read what
// check left behind. Terms come from the manager of their own Env, so a case builds its terms anew
// and takes none from another case. Tests that need another engine change the settings through the
// environment's configuration before check.
struct Env {
  Env() {
    // Has to be on: value reads the model, and check refuses to optimize without model generation.
    cfg.model_generation = true;
    cfg.optimization.priority = 1;  // lexicographic
    env = std::make_unique<opt::OptEnvironment>(cfg, true);
    m = env->get_term_manager();
  }
  const Term_* var(const std::string& name, bool is_int) {
    return m->make_constant(env->declare_function(name, is_int ? m->int_type : m->rat_type));
  }
  const Term_* num(int v) { return m->make_number(v); }
  // a < b is written as not (b <= a), so strictness reaches the solver as a negated atom. Over the
  // integers the same term is already tight: x < 3 leaves 2 as the largest value.
  const Term_* lt(const Term_* a, const Term_* b) { return m->make_not(m->make_leq(b, a)); }
  OptSearch* objective(bool maximize, const Term_* t) {
    return opt_test::add_objective(*env, maximize, t);
  }
  // Looks the model's numeral up by its symbol. The result of find is dereferenced directly, so t
  // must be an arithmetic term whose model value is a numeral, and a check must have left a model.
  QNumber value(const Term_* t) {
    return m->number_values.find(env->get_model_value(t)->get_symbol())->second;
  }

  // Declared before env, so it is destroyed after it. The pointer m belongs to env and is valid
  // for as long as env lives.
  brox::Configuration cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  brox::TermManager* m = nullptr;
};

// Hand-made cases: what the optimum prints.
TEST(LinearOptimum, UnboundedStrictAndAttained) {
  // The name is more than a label: the loop below compares it with fixed strings to choose the
  // assertions. A new case needs a matching branch there, otherwise its x stays unconstrained.
  // is_int sets the sort of both x and y.
  struct Case {
    const char* name;
    bool is_int, maximize;
    // Exact printed form: oo for an unbounded goal, and an epsilon term for a bound that is
    // approached but not reached, so (+ 3 (- epsilon)) is just below 3.
    const char* optimum;
  } cases[] = {
      {"x >= 0", true, true, "oo"},
      {"x < 3", false, true, "(+ 3 (- epsilon))"},
      {"x < 3", true, true, "2"},
      {"x <= 3", false, true, "3"},
      {"x <= 1000000", true, true, "1000000"},
      {"x >= -999999", true, false, "(- 999999)"},
      {"x <= 3", false, false, "(- oo)"},
      {"(1 < x < 2) or x >= 5", false, false, "(+ 1 epsilon)"},
      {"x = y, y < 3", false, true, "(+ 3 (- epsilon))"},
      {"x <= 2, x != 2", false, true, "(+ 2 (- epsilon))"},
      {"x < 3 or k >= 1, x < 4, Int k >= 0", false, true, "(+ 4 (- epsilon))"},
      {"(x <= 0 and y = 1) or (y = 2 and x <= 5), maximize x + y", false, true, "7"},
  };
  for (const Case& c : cases) {
    // Assertions accumulate in an environment, so sharing one would let the bounds of earlier
    // cases cut into later ones.
    Env e;
    const Term_* x = e.var("x", c.is_int);
    const Term_* y = e.var("y", c.is_int);
    const std::string n = c.name;
    const Term_* t = x;
    auto& m = *e.m;
    if (n == "x >= 0") e.env->assert_formula(m.make_leq(e.num(0), x));
    if (n == "x < 3") e.env->assert_formula(e.lt(x, e.num(3)));
    if (n == "x <= 3") e.env->assert_formula(m.make_leq(x, e.num(3)));
    if (n == "x <= 1000000") e.env->assert_formula(m.make_leq(x, e.num(1000000)));
    if (n == "x >= -999999") e.env->assert_formula(m.make_leq(e.num(-999999), x));
    // The two names that open with a parenthesis are told apart by their second character. Here
    // the left part of the union decides the minimum: x may approach 1 from above but not equal
    // it, hence (+ 1 epsilon).
    if (n[0] == '(' && n[1] == '1') {
      e.env->assert_formula(
          m.make_or(m.make_and(e.lt(e.num(1), x), e.lt(x, e.num(2))), m.make_leq(e.num(5), x)));
    }
    // The objective is x but the bound is on y, so the strict 3 has to travel through the
    // equality.
    if (n == "x = y, y < 3") {
      e.env->assert_formula(m.make_equal(x, y));
      e.env->assert_formula(e.lt(y, e.num(3)));
    }
    // The disequality removes the single point 2. Over the reals the supremum stays 2 and merely
    // stops being attained.
    if (n == "x <= 2, x != 2") {
      e.env->assert_formula(m.make_leq(x, e.num(2)));
      e.env->assert_formula(m.make_not(m.make_equal(x, e.num(2))));
    }
    // With k = 0 the first atom holds x below 3. Choosing k >= 1 satisfies the disjunction another
    // way and leaves x < 4, so stopping at the first branch would give 3 in place of 4.
    if (n == "x < 3 or k >= 1, x < 4, Int k >= 0") {
      const Term_* k = m.make_constant(e.env->declare_function("k", m.int_type));
      e.env->assert_formula(m.make_or(e.lt(x, e.num(3)), m.make_leq(e.num(1), k)));
      e.env->assert_formula(e.lt(x, e.num(4)));
      e.env->assert_formula(m.make_leq(e.num(0), k));
    }
    if (n[0] == '(' && n[1] == 'x') {
      e.env->assert_formula(
          m.make_or(m.make_and(m.make_leq(x, e.num(0)), m.make_equal(y, e.num(1))),
                    m.make_and(m.make_equal(y, e.num(2)), m.make_leq(x, e.num(5)))));
      // Replaces the default objective x. The first box gives at most 0 + 1 = 1, the second 5 + 2
      // = 7.
      t = m.make_plus(x, y);
    }
    OptSearch* s = e.objective(c.maximize, t);
    // A failed ASSERT leaves the whole test function, so the reads below never run without an
    // answer of 1; the remaining cases are skipped too.
    ASSERT_EQ(e.env->check(), 1) << n;
    // Whatever scopes the engine opens while searching must be closed again when check returns.
    EXPECT_EQ(e.env->num_backtrack_points(), 0u) << n;
    EXPECT_EQ(s->get_state(), opt::sat_optimal) << n;
    EXPECT_EQ(s->value_to_str(opt::optimum), c.optimum) << n;
  }
}

// Integer and Real constants in the same atoms, under both lexicographic
// engines: each optimum follows from the integer constant's best value and
// the real one's bound under it.
TEST(LinearOptimum, IntegerAndRealConstantsTogether) {
  // Asserts the case's constraints over x and the integer k; returns the
  // objective.
  using Setup = std::function<const Term_*(Env&, const Term_* x, const Term_* k)>;
  // Puts a fraction next to the integer k, so the bound on x falls between two integers.
  const auto plus_half = [](Env& e, const Term_* k) {
    return e.m->make_plus(k, e.m->make_number(QNumber(1, 2)));
  };
  struct Case {
    const char* name;
    // int_x sets the sort of x alone; k is an integer in all of these cases.
    bool int_x, maximize;
    const char* optimum;
    Setup setup;
  } cases[] = {
      {"x < k, k <= 3: x", false, true, "(+ 3 (- epsilon))",
       [](Env& e, const Term_* x, const Term_* k) {
         // k can reach 3, and x stays strictly below it, so the real x inherits a strict 3.
         e.env->assert_formula(e.lt(x, k));
         e.env->assert_formula(e.m->make_leq(k, e.num(3)));
         return x;
       }},
      {"x < k + 1/2, 3x <= k + 7, k <= 1000000: x + k", false, true, "(/ 4000007 3)",
       [&](Env& e, const Term_* x, const Term_* k) {
         // At k = 1000000 the second row gives x <= 1000007/3, well under the strict bound k +
         // 1/2. The sum is (1000007 + 3000000)/3 = 4000007/3, and it is attained because the
         // strict row is not the binding one.
         e.env->assert_formula(e.lt(x, plus_half(e, k)));
         e.env->assert_formula(
             e.m->make_leq(e.m->make_times(e.num(3), x), e.m->make_plus(k, e.num(7))));
         e.env->assert_formula(e.m->make_leq(k, e.num(1000000)));
         return e.m->make_plus(x, k);
       }},
      {"x < k + 1/2, k >= -5: x - k", false, true, "(+ (/ 1 2) (- epsilon))",
       [&](Env& e, const Term_* x, const Term_* k) {
         // x - k < 1/2 whatever k is, so the bound on k plays no part in the optimum.
         e.env->assert_formula(e.lt(x, plus_half(e, k)));
         e.env->assert_formula(e.m->make_leq(e.num(-5), k));
         return e.m->make_plus(x, e.m->make_times(e.num(-1), k));
       }},
      {"x < k + 1/2, k >= -5: min x - k", false, false, "(- oo)",
       [&](Env& e, const Term_* x, const Term_* k) {
         // Same constraints, opposite direction: nothing holds x from below, so the difference
         // falls without end.
         e.env->assert_formula(e.lt(x, plus_half(e, k)));
         e.env->assert_formula(e.m->make_leq(e.num(-5), k));
         return e.m->make_plus(x, e.m->make_times(e.num(-1), k));
       }},
      {"Int x, 2x >= k, k >= -7: min x / 2", true, false, "(- (/ 3 2))",
       [](Env& e, const Term_* x, const Term_* k) {
         // k = -7 gives x >= -7/2, which the integer x rounds up to -3, and half of that is -3/2.
         // Without the rounding the answer would be -7/4.
         e.env->assert_formula(e.m->make_leq(k, e.m->make_times(e.num(2), x)));
         e.env->assert_formula(e.m->make_leq(e.num(-7), k));
         return e.m->make_times(e.m->make_number(QNumber(1, 2)), x);
       }},
      {"x >= 3/2 - k, x <= k - 2, k <= 4: min x", false, false, "(- (/ 5 2))",
       [](Env& e, const Term_* x, const Term_* k) {
         // The lower bound 3/2 - k is least at the largest k: k = 4 gives -5/2, and the other row,
         // x <= 2, allows it.
         e.env->assert_formula(
             e.m->make_leq(e.m->make_number(QNumber(3, 2)), e.m->make_plus(x, k)));
         e.env->assert_formula(e.m->make_leq(x, e.m->make_plus(k, e.num(-2))));
         e.env->assert_formula(e.m->make_leq(k, e.num(4)));
         return x;
       }},
      {"x <= k / 3, k <= 10, k != 10: x", false, true, "3",
       [](Env& e, const Term_* x, const Term_* k) {
         // Excluding k = 10 moves the integer to 9, so x reaches 9/3 = 3. Treating k as real would
         // give a strict 10/3.
         e.env->assert_formula(
             e.m->make_leq(x, e.m->make_times(e.m->make_number(QNumber(1, 3)), k)));
         e.env->assert_formula(e.m->make_leq(k, e.num(10)));
         e.env->assert_formula(e.m->make_not(e.m->make_equal(k, e.num(10))));
         return x;
       }},
  };
  for (int engine : {0, 1}) {
    for (const Case& c : cases) {
      Env e;
      e.env->get_configuration().optimization.opt_lex_engine = engine;
      const Term_* x = e.var("x", c.int_x);
      // The setup both asserts the constraints and returns the term to optimize, so it has to run
      // before the objective is added.
      const Term_* t = c.setup(e, x, e.var("k", true));
      OptSearch* s = e.objective(c.maximize, t);
      const std::string where = c.name + std::string(engine == 0 ? " (growing)" : "");
      ASSERT_EQ(e.env->check(), 1) << where;
      EXPECT_EQ(s->get_state(), opt::sat_optimal) << where;
      EXPECT_EQ(s->value_to_str(opt::optimum), c.optimum) << where;
    }
  }
}

// Objectives over if-then-else terms and uninterpreted functions, under the
// box engine and both lexicographic engines, with the non-linear solver on
// and off: optima known by construction, attained, strict and unbounded.
// Two cases hold only by functional consistency (f(y) is f(x) once y = x);
// read without it their objective would be unbounded.
TEST(LinearOptimum, ItesAndFunctionsUnderEveryEngine) {
  using Setup = std::function<const Term_*(Env&, const Term_* x, const Term_* y)>;
  struct Case {
    const char* name;
    bool maximize;
    const char* optimum;
    // For a strict optimum this is the bound being approached, which the model must miss. For an
    // infinite one it is never read.
    QNumber value;  // the finite optimum's number
    Setup setup;
  };
  // f and p over the reals, g from Int to Real; made once per environment.
  const auto f = [](Env& e, const Term_* a) {
    // Cases call this several times and need the same f each time; otherwise the f(x) in a bound
    // and the f(x) in the objective would be unrelated.
    const brox::DataType* r = e.m->rat_type;
    return e.m->make_term(e.env->declare_function("f", e.m->get_function_type({r}, r)), {a});
  };
  const auto p = [](Env& e, const Term_* a) {
    brox::TermManager& m = *e.m;
    // Nothing else constrains p, so the solver may choose whichever branch of an ite over p(x)
    // suits the goal.
    return m.make_term(e.env->declare_function("p", m.get_function_type({m.rat_type}, m.bool_type)),
                       {a});
  };
  // The lower end is closed in both forms; open affects the upper end alone.
  const auto between = [](Env& e, int lo, const Term_* t, int hi, bool open) {
    e.env->assert_formula(e.m->make_leq(e.num(lo), t));
    e.env->assert_formula(open ? e.lt(t, e.num(hi)) : e.m->make_leq(t, e.num(hi)));
  };
  const Case cases[] = {
      {"0 <= x < 2, f(x) < 5: x + f(x)", true, "(+ 7 (- epsilon))", QNumber(7),
       [&](Env& e, const Term_* x, const Term_*) {
         // f may take any value below 5 at any x, so the two strict bounds simply add: 2 + 5 = 7,
         // not attained.
         between(e, 0, x, 2, true);
         e.env->assert_formula(e.lt(f(e, x), e.num(5)));
         return e.m->make_plus(x, f(e, x));
       }},
      {"free f: min f(x)", false, "(- oo)", QNumber(0),
       [&](Env& e, const Term_* x, const Term_*) { return f(e, x); }},
      {"f(x) <= 1, y = x: f(y)", true, "1", QNumber(1),
       [&](Env& e, const Term_* x, const Term_* y) {
         // The bound is on f(x) but the objective is f(y); the equality of the arguments has to
         // carry it over.
         e.env->assert_formula(e.m->make_leq(f(e, x), e.num(1)));
         e.env->assert_formula(e.m->make_equal(x, y));
         return f(e, y);
       }},
      {"f(y) = 10, y = 1, x = 1 or f(x) <= 0, 0 <= x <= 2: f(x) + x", true, "11", QNumber(11),
       [&](Env& e, const Term_* x, const Term_* y) {
         // With x = 1 the argument equals y, so f(x) is 10 and the sum is 11. Any other x needs
         // f(x) <= 0, which gives at most 0 + 2 = 2.
         e.env->assert_formula(e.m->make_equal(f(e, y), e.num(10)));
         e.env->assert_formula(e.m->make_equal(y, e.num(1)));
         e.env->assert_formula(
             e.m->make_or(e.m->make_equal(x, e.num(1)), e.m->make_leq(f(e, x), e.num(0))));
         between(e, 0, x, 2, false);
         return e.m->make_plus(f(e, x), x);
       }},
      {"f(x) = x <= 4: f(f(x))", true, "4", QNumber(4),
       [&](Env& e, const Term_* x, const Term_*) {
         // Since f(x) equals x, the outer application has an argument equal to x as well, and
         // f(f(x)) is again x, at most 4.
         e.env->assert_formula(e.m->make_equal(f(e, x), x));
         e.env->assert_formula(e.m->make_leq(x, e.num(4)));
         return f(e, f(e, x));
       }},
      {"0 <= x < 2, 0 <= y <= 3: ite(x < y, x + y, y - x)", true, "(+ 5 (- epsilon))", QNumber(5),
       [&](Env& e, const Term_* x, const Term_* y) {
         // With y = 3 the condition x < y holds for every allowed x, and x + y approaches 2 + 3 =
         // 5. The other branch needs y <= x, so y - x is at most 0.
         between(e, 0, x, 2, true);
         between(e, 0, y, 3, false);
         return e.m->make_term_ite(e.lt(x, y), e.m->make_plus(x, y),
                                   e.m->make_plus(y, e.m->make_times(e.num(-1), x)));
       }},
      {"0 <= x <= 4: min ite(x <= 1, 3 - x, x)", false, "(+ 1 epsilon)", QNumber(1),
       [&](Env& e, const Term_* x, const Term_*) {
         // Up to x = 1 the value is 3 - x, at least 2. Just past 1 it drops to x itself, so the
         // infimum 1 is approached from above while the point x = 1 gives 2.
         between(e, 0, x, 4, false);
         return e.m->make_term_ite(e.m->make_leq(x, e.num(1)),
                                   e.m->make_plus(e.num(3), e.m->make_times(e.num(-1), x)), x);
       }},
      {"-3 <= f(x) <= 2: ite(p(x), f(x), -f(x))", true, "3", QNumber(3),
       [&](Env& e, const Term_* x, const Term_*) {
         // With p(x) true the best is 2; with p(x) false and f(x) = -3 it is 3.
         between(e, -3, f(e, x), 2, false);
         return e.m->make_term_ite(p(e, x), f(e, x), e.m->make_times(e.num(-1), f(e, x)));
       }},
      {"x >= 0: ite(p(x), x, 0)", true, "oo", QNumber(0),
       [&](Env& e, const Term_* x, const Term_*) {
         e.env->assert_formula(e.m->make_leq(e.num(0), x));
         return e.m->make_term_ite(p(e, x), x, e.num(0));
       }},
      {"Int k in [0, 3], g(k) < k / 2: g(k)", true, "(+ (/ 3 2) (- epsilon))", QNumber(3, 2),
       [&](Env& e, const Term_*, const Term_*) {
         brox::TermManager& m = *e.m;
         // The x and y passed in are real, so this case declares its own integer argument. At k =
         // 3 the bound on g(k) is a strict 3/2.
         const Term_* k = e.var("k", true);
         const Term_* gk = m.make_term(
             e.env->declare_function("g", m.get_function_type({m.int_type}, m.rat_type)), {k});
         between(e, 0, k, 3, false);
         e.env->assert_formula(e.lt(gk, m.make_times(m.make_number(QNumber(1, 2)), k)));
         return gk;
       }},
  };
  // engine % 3 selects the engine, and the upper half repeats the three with the non-linear solver
  // off: 4 is the iterative engine again, without it.
  for (int engine = 0; engine < 6; ++engine) {
    for (const Case& c : cases) {
      Env e;
      brox::Configuration& cfg = e.env->get_configuration();
      // 0 the growing and 1 the iterative lexicographic engine, 2 box.
      cfg.optimization.priority = engine % 3 == 2 ? 0 : 1;
      // In the box runs this stores 2, which names no lexicographic engine; it is the priority of
      // 0 that selects box.
      cfg.optimization.opt_lex_engine = engine % 3;
      cfg.theory.na.enabled = engine < 3;
      const Term_* t = c.setup(e, e.var("x", false), e.var("y", false));
      OptSearch* s = e.objective(c.maximize, t);
      const std::string where = c.name + std::string(" engine ") + std::to_string(engine);
      ASSERT_EQ(e.env->check(), 1) << where;
      EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
      EXPECT_EQ(s->get_state(), opt::sat_optimal) << where;
      EXPECT_EQ(s->value_to_str(opt::optimum), c.optimum) << where;
      // The model reaches an attained optimum and lies short of a strict one.
      const std::string o = c.optimum;
      // Matches both oo and (- oo). A model value is a finite number, so there is nothing to
      // compare it with.
      if (o.find("oo") != std::string::npos) continue;
      const QNumber v = e.value(t);
      if (o.find("epsilon") == std::string::npos) {
        EXPECT_EQ(v, c.value) << where;
      } else {
        // Checks the side of the bound, not the distance: a model value equal to a strict bound
        // would be wrong.
        EXPECT_TRUE(c.maximize ? v < c.value : c.value < v) << where;
      }
    }
  }
}

// Random unions of two-dimensional boxes with open, closed and missing
// bounds; objectives a x + b y, maximized or minimized, over the reals, the
// integers, and an integer x with a real y. The supremum of a box is its
// best corner, strict when a real bound it uses is; of the union, the best
// non-empty box's.
TEST(LinearOptimum, UnionsOfBoxesMatchTheirBestCorner) {
  // The fixed seed makes the rounds repeat from run to run. Adding, removing or moving a draw
  // changes every problem after it.
  std::mt19937 rng(7);
  // k limits the axis only when present is set, though a number is drawn either way.
  struct Bound {
    bool present, strict;
    int k;
  };
  struct Box {
    Bound lo[2], hi[2];
  };
  for (int round = 0; round < 100; ++round) {
    // Before round 60, rounds with remainder 2 modulo 3 use two integers and the others two reals.
    // From 60 on, x is an integer and y a real.
    const bool is_int[2] = {round % 3 == 2 || round >= 60, round % 3 == 2 && round < 60};
    Env e;
    const Term_* v[2] = {e.var("x", is_int[0]), e.var("y", is_int[1])};
    // Coefficients run from -2 to 2. The cast comes before the subtraction because the generator's
    // values are unsigned and would wrap around below zero.
    const int a[2] = {static_cast<int>(rng() % 5) - 2, static_cast<int>(rng() % 5) - 2};
    const bool maximize = rng() % 2 == 0;
    std::vector<Box> boxes(1 + rng() % 3);
    // False is the neutral start for the disjunction over boxes, as true is for the conjunction
    // over bounds; a box that gets no bounds stays true and covers the whole plane.
    const Term_* any = e.m->false_term;
    for (Box& b : boxes) {
      const Term_* all = e.m->true_term;
      for (int d = 0; d < 2; ++d) {
        const int lo = static_cast<int>(rng() % 9) - 4;
        b.lo[d] = {rng() % 4 != 0, rng() % 2 == 0, lo};
        // The upper end is 1 to 4 above the lower, so a box over the reals always has a point. An
        // integer one may not: 0 < x < 1 has none.
        b.hi[d] = {rng() % 4 != 0, rng() % 2 == 0, lo + 1 + static_cast<int>(rng() % 4)};
        if (b.lo[d].present) {
          const Term_* k = e.num(b.lo[d].k);
          // The formula takes the bound as drawn, strict or not. This has to happen before the
          // integer rewrite below, so that the solver does the tightening itself and the oracle
          // checks it.
          all = e.m->make_and(all, b.lo[d].strict ? e.lt(k, v[d]) : e.m->make_leq(k, v[d]));
        }
        if (b.hi[d].present) {
          const Term_* k = e.num(b.hi[d].k);
          all = e.m->make_and(all, b.hi[d].strict ? e.lt(v[d], k) : e.m->make_leq(v[d], k));
        }
        if (is_int[d]) {
          // Integer bounds are closed: x < k is x <= k - 1.
          for (Bound* bd : {&b.lo[d], &b.hi[d]}) {
            // A strict lower bound moves up and a strict upper one down: 2 < x < 5 becomes 3 <= x
            // <= 4.
            if (bd->strict) bd->k += bd == &b.lo[d] ? 1 : -1;
            bd->strict = false;
          }
        }
      }
      any = e.m->make_or(any, all);
    }
    e.env->assert_formula(any);
    const Term_* t =
        e.m->make_plus(e.m->make_times(e.num(a[0]), v[0]), e.m->make_times(e.num(a[1]), v[1]));
    OptSearch* s = e.objective(maximize, t);
    // The oracle, in the goal's direction: nullopt for infinity.
    bool unbounded = false, any_box = false, attained = false;
    // Holds the best corner in the goal's direction, so larger is better even when minimizing. It
    // means nothing until any_box is set.
    int best = 0;
    for (const Box& b : boxes) {
      bool empty = false;
      for (int d = 0; d < 2; ++d) {
        empty = empty || (is_int[d] && b.lo[d].present && b.hi[d].present && b.lo[d].k > b.hi[d].k);
      }
      // An empty box must drop out before its corner is summed, or a value that no point has could
      // win.
      if (empty) continue;
      bool inf = false, strict = false;
      int sum = 0;
      for (int d = 0; d < 2; ++d) {
        // Minimizing is treated as maximizing the negated objective: for min x with x >= 2, c is
        // -1 and the corner counts as -2.
        const int c = maximize ? a[d] : -a[d];
        // An axis with coefficient 0 does not affect the value, so its missing or strict bound
        // must not make the box count as unbounded or unattained.
        if (c == 0) continue;
        const Bound& bd = c > 0 ? b.hi[d] : b.lo[d];
        if (!bd.present) inf = true;
        strict = strict || bd.strict;
        // Also adds the number of a missing bound, which spoils best; that does no harm, since
        // unbounded is then set and best is not read.
        sum += c * bd.k;
      }
      if (inf) unbounded = true;
      if (!any_box || sum > best) {
        best = sum;
        attained = !strict;
      } else if (sum == best) {
        // Of several boxes with the same corner value, one that reaches it is enough for the union
        // to attain it.
        attained = attained || !strict;
      }
      any_box = true;
    }
    const std::string where = "round " + std::to_string(round);
    if (!any_box) {
      EXPECT_EQ(e.env->check(), 0) << where;
      continue;
    }
    ASSERT_EQ(e.env->check(), 1) << where;
    const std::string goal_inf = maximize ? "oo" : "(- oo)";
    const QNumber got = e.value(t);
    const QNumber signed_got = maximize ? got : got.neg();
    if (unbounded) {
      EXPECT_EQ(s->value_to_str(opt::optimum), goal_inf) << where;
      // Even for an infinite optimum the model holds a finite value, and it must lie at least 10^9
      // out in the goal's direction.
      EXPECT_FALSE(signed_got < QNumber(1000000000)) << where;
      continue;
    }
    // Turns best back into the objective's own sign: -2 from a minimization stands for the value
    // 2.
    const int value = maximize ? best : -best;
    const std::string num =
        value < 0 ? "(- " + std::to_string(-value) + ")" : std::to_string(value);
    if (attained) {
      EXPECT_EQ(s->value_to_str(opt::optimum), num) << where;
      EXPECT_EQ(signed_got, QNumber(best)) << where;
    } else {
      EXPECT_EQ(s->value_to_str(opt::optimum),
                "(+ " + num + (maximize ? " (- epsilon))" : " epsilon)"))
          << where;
      EXPECT_TRUE(signed_got < QNumber(best)) << where;
      // The model must also come close to a strict bound: for a best of 3, its value lies from
      // 2.999999 up to, but not including, 3.
      EXPECT_FALSE(signed_got < QNumber(best) - QNumber(1, 1000000)) << where;
    }
  }
}

// x minimized, then y maximized, over 0 <= x, y <= 3 with x + y >= 3; a
// first objective without bound ends the check.
TEST(LinearOptimum, LexicographicOrder) {
  for (bool first_unbounded : {false, true}) {
    Env e;
    const Term_* x = e.var("x", true);
    const Term_* y = e.var("y", true);
    for (const Term_* v : {x, y}) {
      e.env->assert_formula(e.m->make_leq(e.num(0), v));
      // In the unbounded half x loses its upper bound while y keeps its own, so the first
      // objective alone is without limit.
      if (!first_unbounded || v == y) e.env->assert_formula(e.m->make_leq(v, e.num(3)));
    }
    e.env->assert_formula(e.m->make_leq(e.num(3), e.m->make_plus(x, y)));
    // Minimized in the bounded half, maximized in the other. Being added first makes x the leading
    // objective.
    OptSearch* sx = e.objective(!first_unbounded ? false : true, x);
    OptSearch* sy = e.objective(true, y);
    ASSERT_EQ(e.env->check(), 1);
    if (first_unbounded) {
      EXPECT_EQ(sx->value_to_str(opt::optimum), "oo");
      // The check still answers 1, but the second objective was never optimized.
      EXPECT_EQ(sy->get_state(), opt::unknown);
      continue;
    }
    // Compares term pointers, so it relies on equal numerals being one term in the manager. With x
    // at 0, x + y >= 3 forces y to 3.
    EXPECT_EQ(e.env->get_model_value(x), e.num(0));
    EXPECT_EQ(e.env->get_model_value(y), e.num(3));
    EXPECT_EQ(sy->value_to_str(opt::optimum), "3");
  }
}

// Objectives without an attained optimum under both lexicographic engines:
// the growing problem ends too. k minimized over 0..3, then x maximized
// under x < k + 1, then y <= x maximized (x's strict supremum 1, y at x's
// value); or y < 2 maximized, then an unbounded x, which ends the check.
TEST(LinearOptimum, LexicographicUnattainedOptima) {
  for (int engine : {0, 1}) {
    for (bool strict_first : {true, false}) {
      Env e;
      e.env->get_configuration().optimization.opt_lex_engine = engine;
      const Term_* k = e.var("k", true);
      // Real in the strict half, where its supremum must not be attained, and integer in the
      // unbounded half.
      const Term_* x = e.var("x", !strict_first);
      const Term_* y = e.var("y", false);
      std::vector<OptSearch*> s;
      const std::string where =
          "engine " + std::to_string(engine) + (strict_first ? " strict" : " oo");
      if (strict_first) {
        e.env->assert_formula(e.m->make_leq(e.num(0), k));
        e.env->assert_formula(e.m->make_leq(k, e.num(3)));
        e.env->assert_formula(e.lt(x, e.m->make_plus(k, e.num(1))));
        e.env->assert_formula(e.m->make_leq(y, x));
        // The order of the list is the order of priority; elements in braces are evaluated left to
        // right, so k is added first.
        s = {e.objective(false, k), e.objective(true, x), e.objective(true, y)};
      } else {
        e.env->assert_formula(e.lt(y, e.num(2)));
        e.env->assert_formula(e.m->make_leq(e.num(0), x));
        s = {e.objective(true, y), e.objective(true, x), e.objective(false, y)};
      }
      ASSERT_EQ(e.env->check(), 1) << where;
      EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
      if (!strict_first) {
        EXPECT_EQ(s[0]->value_to_str(opt::optimum), "(+ 2 (- epsilon))") << where;
        EXPECT_EQ(s[1]->value_to_str(opt::optimum), "oo") << where;
        EXPECT_EQ(s[2]->get_state(), opt::unknown) << where;
        EXPECT_FALSE(e.value(x) < QNumber(1000000000)) << where;
        continue;
      }
      EXPECT_EQ(s[0]->value_to_str(opt::optimum), "0") << where;
      EXPECT_EQ(s[1]->value_to_str(opt::optimum), "(+ 1 (- epsilon))") << where;
      EXPECT_EQ(e.value(k), QNumber(0)) << where;
      // Once x has its value in the model, y <= x is a closed bound, and y attains it although the
      // supremum of x itself is not attained.
      EXPECT_EQ(e.value(y), e.value(x)) << where;
      EXPECT_TRUE(e.value(x) < QNumber(1)) << where;
      EXPECT_FALSE(e.value(x) < QNumber(1) - QNumber(1, 1000000)) << where;
      // A strict optimum, unlike an infinite one, does not end the check: the objective after it
      // is still solved.
      EXPECT_EQ(s[2]->get_state(), opt::sat_optimal) << where;
    }
  }
}

// Pareto points of x and y, both maximized, with x unbounded: lexicographic
// steps under Pareto cuts give x beyond the infinity bound with y = 3;
// guided improvement, which would find better points without end, answers
// unknown.
TEST(LinearOptimum, ParetoWithAnUnboundedObjective) {
  for (int engine : {1, 0}) {
    Env e;
    // Replaces the lexicographic priority set by Env with Pareto, and has to be done before check.
    e.env->get_configuration().optimization.priority = 2;
    e.env->get_configuration().optimization.opt_pareto_engine = engine;
    const Term_* x = e.var("x", true);
    const Term_* y = e.var("y", true);
    e.env->assert_formula(e.m->make_leq(e.num(0), x));
    e.env->assert_formula(e.m->make_leq(y, e.num(3)));
    e.objective(true, x);
    e.objective(true, y);
    const int r = e.env->check();
    if (engine == 0) {
      // -1 is the answer for unknown, so there is no point to read in this run.
      EXPECT_EQ(r, -1);
      continue;
    }
    ASSERT_EQ(r, 1);
    EXPECT_FALSE(e.value(x) < QNumber(1000000000));
    // No constraint links x and y, so a y below 3 could be raised at no cost to x and the point
    // would not be on the front.
    EXPECT_EQ(e.value(y), QNumber(3));
  }
}

}  // namespace
