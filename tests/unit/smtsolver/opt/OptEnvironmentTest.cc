// The optimizing environment's check under each priority and engine,
// against optima found by enumerating every point of 4-bit and small
// integer domains; what it reports, loads and refuses; and the backtrack
// depth it leaves when an engine fails.
#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptModelFoundHook.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/opt/OptTestSupport.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::opt::OptSearch;
namespace opt = brox::opt;
using opt_test::message_of;

struct OptEnvironmentEnv {
  explicit OptEnvironmentEnv(int priority = 0, int lex_engine = 1, bool nonlinear = true) {
    cfg.model_generation = true;
    cfg.theory.na.enabled = nonlinear;
    cfg.optimization.priority = priority;
    cfg.optimization.opt_lex_engine = lex_engine;
    env = std::make_unique<opt::OptEnvironment>(cfg, true);
    m = env->get_term_manager();
  }
  const Term_* var(const std::string& name, const brox::DataType* sort) {
    return m->make_constant(env->declare_function(name, sort));
  }
  const Term_* bv(int64_t v) { return m->make_bv_number(QNumber(v < 0 ? v + 16 : v), 4); }
  // The unsigned value of a 4-bit numeral, -1 for any other term.
  int word(const Term_* t) {
    for (int v = 0; v < 16; ++v) {
      if (t == bv(v)) return v;
    }
    return -1;
  }
  OptSearch* objective(bool maximize, const Term_* t, bool is_signed) {
    return opt_test::add_objective(*env, maximize, t, is_signed);
  }
  std::vector<OptSearch*> searches() const {
    return {env->optsearch_begin(), env->optsearch_end()};
  }

  brox::Configuration cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  brox::TermManager* m = nullptr;
};

// A random problem over two 4-bit words: constraints on x + y, x and y
// compared with constants and with each other, signed or unsigned; two or
// three objectives over x, y and x + y.
struct BvProblem {
  struct Row {
    int lhs;  // 0 x, 1 y, 2 x + y
    bool is_signed, le;
    int c;
  };
  struct Goal {
    bool maximize;
    int term;  // as Row::lhs
    bool is_signed;
  };
  std::vector<Row> rows;
  bool x_below_y = false;
  std::vector<Goal> goals;

  explicit BvProblem(std::mt19937& rng) {
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) {
      rows.push_back({static_cast<int>(rng() % 3), rng() % 2 == 0, rng() % 2 == 0,
                      static_cast<int>(rng() % 16) - 8});
    }
    x_below_y = rng() % 3 == 0;
    const int k = 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < k; ++i) {
      goals.push_back({rng() % 2 == 0, static_cast<int>(rng() % 3), rng() % 2 == 0});
    }
  }
  static int value(int term, int x, int y, bool is_signed) {
    const int u = term == 0 ? x : term == 1 ? y : (x + y) & 15;
    return is_signed && u >= 8 ? u - 16 : u;
  }
  static int pattern(int c, bool is_signed) { return is_signed ? c : c & 15; }
  bool holds(int x, int y) const {
    for (const Row& r : rows) {
      const int v = value(r.lhs, x, y, r.is_signed);
      const int c = r.is_signed ? r.c : r.c & 15;
      if (r.le ? v > c : v < c) return false;
    }
    return !x_below_y || x < y;
  }
  void assert_into(OptEnvironmentEnv& e, const Term_* x, const Term_* y) const {
    brox::TermManager* m = e.m;
    const auto term = [&](int t) { return t == 0 ? x : t == 1 ? y : m->make_bv_add(x, y); };
    for (const Row& r : rows) {
      const Term_* c = e.bv(r.is_signed ? r.c : r.c & 15);
      const Term_* a = term(r.lhs);
      const Term_* lo = r.le ? a : c;
      const Term_* hi = r.le ? c : a;
      e.env->assert_formula(r.is_signed ? m->make_bv_sle(lo, hi) : m->make_bv_ule(lo, hi));
    }
    if (x_below_y) e.env->assert_formula(m->make_not(m->make_bv_ule(y, x)));
    for (const Goal& g : goals) e.objective(g.maximize, term(g.term), g.is_signed);
  }
  bool better(const Goal& g, int a, int b) const { return g.maximize ? a > b : a < b; }
};

// Box priority: each objective gets the optimum enumeration finds alone;
// lexicographic priority, with either engine: each objective the best among
// the optima of those before it. Unsatisfiable problems answer 0.
TEST(OptEnvironment, BitVectorOptimaMatchEnumeration) {
  std::mt19937 rng(11);
  for (int round = 0; round < 90; ++round) {
    const BvProblem p(rng);
    const int priority = round % 3 == 0 ? 0 : 1;
    const int lex_engine = round % 3 == 2 ? 0 : 1;
    OptEnvironmentEnv e(priority, lex_engine);
    const Term_* x = e.var("x", e.m->get_bv_type(4));
    const Term_* y = e.var("y", e.m->get_bv_type(4));
    p.assert_into(e, x, y);
    std::vector<std::pair<int, int>> points;
    for (int vx = 0; vx < 16; ++vx) {
      for (int vy = 0; vy < 16; ++vy) {
        if (p.holds(vx, vy)) points.emplace_back(vx, vy);
      }
    }
    std::string where = "round " + std::to_string(round);
    for (const auto& r : p.rows)
      where += " row(" + std::to_string(r.lhs) + (r.is_signed ? " s" : " u") +
               (r.le ? " <= " : " >= ") + std::to_string(r.c) + ")";
    if (p.x_below_y) where += " x<y";
    for (const auto& g : p.goals)
      where += std::string(g.maximize ? " max" : " min") + std::to_string(g.term) +
               (g.is_signed ? "s" : "u");
    const size_t depth = e.env->num_backtrack_points();
    const int r = e.env->check();
    EXPECT_EQ(e.env->num_backtrack_points(), depth) << where;
    if (points.empty()) {
      EXPECT_EQ(r, 0) << where;
      continue;
    }
    ASSERT_EQ(r, 1) << where;
    const auto num = [&](const Term_* t) { return e.word(t); };
    std::vector<std::pair<int, int>> left = points;
    const std::vector<OptSearch*> searches = e.searches();
    for (size_t i = 0; i < p.goals.size(); ++i) {
      const BvProblem::Goal& g = p.goals[i];
      const auto& pool = priority == 0 ? points : left;
      int best = BvProblem::value(g.term, pool[0].first, pool[0].second, g.is_signed);
      for (const auto& [vx, vy] : pool) {
        const int v = BvProblem::value(g.term, vx, vy, g.is_signed);
        if (p.better(g, v, best)) best = v;
      }
      std::vector<std::pair<int, int>> kept;
      for (const auto& [vx, vy] : pool) {
        if (BvProblem::value(g.term, vx, vy, g.is_signed) == best) kept.emplace_back(vx, vy);
      }
      left = kept;
      OptSearch* s = searches[i];
      const std::string obj = where + " objective " + std::to_string(i);
      EXPECT_EQ(s->get_state(), opt::sat_optimal) << obj;
      EXPECT_EQ(e.word(s->value_to_term(opt::optimum, nullptr, nullptr)), e.word(e.bv(best)))
          << obj;
      if (priority == 1 && lex_engine == 0) continue;  // one model for all
      // The objective's own model reaches its optimum.
      const int sx = num(s->get_model()->get_value(x));
      const int sy = num(s->get_model()->get_value(y));
      EXPECT_TRUE(p.holds(sx, sy)) << obj;
      EXPECT_EQ(BvProblem::value(g.term, sx, sy, g.is_signed), best) << obj;
    }
    // A lexicographic check leaves a model of the whole order, a box check
    // the first objective's model.
    const std::pair<int, int> model{num(e.env->get_model_value(x)), num(e.env->get_model_value(y))};
    if (priority == 1) {
      EXPECT_NE(std::find(left.begin(), left.end(), model), left.end()) << where;
    } else {
      EXPECT_EQ(model.first, num(searches[0]->get_model()->get_value(x))) << where;
      EXPECT_EQ(model.second, num(searches[0]->get_model()->get_value(y))) << where;
    }
  }
}

// The Pareto front of random 4-bit problems, point by point: successive
// checks answer each non-dominated vector of objective values once, then 0;
// each engine (guided improvement over either lexicographic engine, and
// lexicographic steps under cuts).
TEST(OptEnvironment, ParetoFrontsMatchEnumeration) {
  std::mt19937 rng(5);
  for (int round = 0; round < 45; ++round) {
    BvProblem p(rng);
    p.goals.resize(2);
    const int engine = round % 3;  // 0 gia+itelex, 1 gia+unilex, 2 lex
    OptEnvironmentEnv e(2, engine == 1 ? 0 : 1);
    e.env->get_configuration().optimization.opt_pareto_engine = engine == 2 ? 1 : 0;
    const Term_* x = e.var("x", e.m->get_bv_type(4));
    const Term_* y = e.var("y", e.m->get_bv_type(4));
    p.assert_into(e, x, y);
    using Point = std::pair<int, int>;
    std::vector<Point> values;
    for (int vx = 0; vx < 16; ++vx) {
      for (int vy = 0; vy < 16; ++vy) {
        if (!p.holds(vx, vy)) continue;
        values.emplace_back(BvProblem::value(p.goals[0].term, vx, vy, p.goals[0].is_signed),
                            BvProblem::value(p.goals[1].term, vx, vy, p.goals[1].is_signed));
      }
    }
    const auto at_least = [&](const Point& a, const Point& b) {
      const auto ge = [&](const BvProblem::Goal& g, int u, int v) {
        return u == v || p.better(g, u, v);
      };
      return ge(p.goals[0], a.first, b.first) && ge(p.goals[1], a.second, b.second);
    };
    std::set<Point> front;
    for (const Point& a : values) {
      bool dominated = false;
      for (const Point& b : values) dominated = dominated || (b != a && at_least(b, a));
      if (!dominated) front.insert(a);
    }
    const std::string where = "round " + std::to_string(round);
    std::set<Point> found;
    const std::vector<OptSearch*> searches = e.searches();
    const auto num = [&](const Term_* t) { return e.word(t); };
    for (size_t k = 0; k <= front.size(); ++k) {
      const int r = e.env->check();
      if (r != 1) {
        EXPECT_EQ(r, 0) << where;
        break;
      }
      int vx = num(e.env->get_model_value(x)), vy = num(e.env->get_model_value(y));
      ASSERT_TRUE(p.holds(vx, vy)) << where;
      const Point point{BvProblem::value(p.goals[0].term, vx, vy, p.goals[0].is_signed),
                        BvProblem::value(p.goals[1].term, vx, vy, p.goals[1].is_signed)};
      EXPECT_TRUE(front.count(point))
          << where << " (" << point.first << ", " << point.second << ") is dominated";
      EXPECT_TRUE(found.insert(point).second) << where << " a point twice";
      for (size_t i = 0; i < 2; ++i) {
        const int v = i == 0 ? point.first : point.second;
        EXPECT_EQ(searches[i]->value_to_term(opt::optimum, nullptr, nullptr), e.bv(v)) << where;
      }
    }
    EXPECT_EQ(found, front) << where;
  }
}

// The cases by construction: five points of minimize x, minimize y with
// x + y >= 4 and x, y <= 4; callback mode hands each point to the handler,
// or stops where the handler says; without a handler it refuses.
TEST(OptEnvironment, ParetoCallbackMode) {
  struct Collect : brox::OptModelFoundHook {
    void model_found(OptSearch*) const override {}
    bool pareto_model(brox::ModelStore::ModelIterator,
                      brox::ModelStore::ModelIterator) const override {
      ++seen;
      return seen < stop_after;
    }
    mutable int seen = 0;
    int stop_after = 100;
  };
  for (int engine : {0, 1}) {
    for (int stop_after : {1, 100, 0}) {
      OptEnvironmentEnv e(2);
      e.env->get_configuration().optimization.opt_pareto_engine = engine;
      e.env->get_configuration().optimization.opt_pareto_mode = 1;
      const Term_* x = e.var("x", e.m->get_bv_type(4));
      const Term_* y = e.var("y", e.m->get_bv_type(4));
      e.env->assert_formula(e.m->make_bv_ule(e.bv(4), e.m->make_bv_add(x, y)));
      e.env->assert_formula(e.m->make_bv_ule(x, e.bv(4)));
      e.env->assert_formula(e.m->make_bv_ule(y, e.bv(4)));
      e.objective(false, x, false);
      e.objective(false, y, false);
      Collect hook;
      hook.stop_after = stop_after;
      const std::string where = "engine " + std::to_string(engine);
      if (stop_after == 0) {
        EXPECT_THROW(
            {
              try {
                e.env->check();
              } catch (const brox::Exception& ex) {
                EXPECT_STREQ(ex.what(), "pareto optimizer: pareto handler was not set.");
                throw;
              }
            },
            brox::Exception)
            << where;
        continue;
      }
      e.env->set_pareto_model_handler(&hook);
      EXPECT_EQ(e.env->check(), 1) << where;
      EXPECT_EQ(hook.seen, stop_after == 1 ? 1 : 5) << where;
      EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
    }
  }
}

// Integer objectives: lexicographic optima of one growing problem against
// enumeration over [0, 5]^2; the engines that hand an arithmetic objective
// to the search inside the DPLL search end with its refusal, the depth as
// it was.
TEST(OptEnvironment, IntegerObjectives) {
  std::mt19937 rng(3);
  const auto coeff = [&rng] { return static_cast<int>(rng() % 5) - 2; };
  for (int round = 0; round < 45; ++round) {
    const int engine = round % 3;  // 0 unilex, 1 itelex, 2 box
    OptEnvironmentEnv e(engine == 2 ? 0 : 1, engine == 0 ? 0 : 1);
    const Term_* x = e.var("x", e.m->int_type);
    const Term_* y = e.var("y", e.m->int_type);
    const auto lin = [&](int a, int b) {
      return e.m->make_plus(e.m->make_times(e.m->make_number(a), x),
                            e.m->make_times(e.m->make_number(b), y));
    };
    for (const Term_* v : {x, y}) {
      e.env->assert_formula(e.m->make_leq(e.m->make_number(0), v));
      e.env->assert_formula(e.m->make_leq(v, e.m->make_number(5)));
    }
    struct Row {
      int a, b, c;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 2; ++i) rows.push_back({coeff(), coeff(), coeff() * 3});
    for (const Row& r : rows) {
      e.env->assert_formula(e.m->make_leq(lin(r.a, r.b), e.m->make_number(r.c)));
    }
    struct Goal {
      int a, b;
      bool maximize;
    };
    const Goal goals[2] = {{coeff(), coeff(), rng() % 2 == 0}, {coeff(), coeff(), rng() % 2 == 0}};
    for (const Goal& g : goals) e.objective(g.maximize, lin(g.a, g.b), false);
    std::vector<std::pair<int, int>> left;
    for (int vx = 0; vx <= 5; ++vx) {
      for (int vy = 0; vy <= 5; ++vy) {
        bool ok = true;
        for (const Row& r : rows) ok = ok && r.a * vx + r.b * vy <= r.c;
        if (ok) left.emplace_back(vx, vy);
      }
    }
    const std::string where = "round " + std::to_string(round);
    const bool feasible = !left.empty();
    const int r = e.env->check();
    EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
    if (!feasible) {
      EXPECT_EQ(r, 0) << where;
      continue;
    }
    ASSERT_EQ(r, 1) << where;
    const std::vector<OptSearch*> searches = e.searches();
    for (int i = 0; i < 2; ++i) {
      const Goal& g = goals[i];
      int best = g.a * left[0].first + g.b * left[0].second;
      for (const auto& [vx, vy] : left) {
        const int v = g.a * vx + g.b * vy;
        if (g.maximize ? v > best : v < best) best = v;
      }
      // Lexicographically the next objective is optimized among these
      // optima; under box priority over all points again.
      std::vector<std::pair<int, int>> kept;
      for (const auto& pt : left) {
        if (g.a * pt.first + g.b * pt.second == best) kept.push_back(pt);
      }
      if (engine != 2) left = kept;
      EXPECT_EQ(searches[i]->value_to_term(opt::optimum, nullptr, nullptr), e.m->make_number(best))
          << where;
    }
    // The model is the last objective's (lexicographic) or the first's (box).
    const int shown = engine == 2 ? 0 : 1;
    EXPECT_EQ(e.env->get_model_value(lin(goals[shown].a, goals[shown].b)),
              searches[shown]->value_to_term(opt::optimum, nullptr, nullptr))
        << where;
  }
}

// Int objectives over ite with the non-linear solver off (as in the linear
// logics): optima against enumeration, wide ranges and an unbounded
// objective. Read as a linear problem they are optimized exactly (oo when
// unbounded); next to a congruence on another constant, which that reading
// cannot take, only the search inside one DPLL search reaches them (past
// its steps into doubling and halving), and unbounded answers unknown.
TEST(OptEnvironment, IteObjectivesWithoutTheNonlinearSolver) {
  std::mt19937 rng(5);
  for (int round = 0; round < 48; ++round) {
    const int engine = round % 2;  // 0 itelex, 1 box
    const bool in_search = round >= 24;
    OptEnvironmentEnv e(engine == 0 ? 1 : 0, 1, false);
    const Term_* x = e.var("x", e.m->int_type);
    const Term_* y = e.var("y", e.m->int_type);
    const Term_* b = e.var("b", e.m->bool_type);
    if (in_search) {
      const Term_* odd = e.var("odd", e.m->int_type);
      e.env->assert_formula(e.m->make_int_modular_congruence(QNumber(2), odd, e.m->make_number(1)));
    }
    const int width = round % 3 == 0 ? 400 : 6;
    const bool unbounded = round % 8 == 7;
    const int a = static_cast<int>(rng() % 5) - 2, k = static_cast<int>(rng() % 7) - 3;
    const bool maximize = rng() % 2 == 0;
    e.env->assert_formula(e.m->make_leq(e.m->make_number(-width), x));
    if (!unbounded) e.env->assert_formula(e.m->make_leq(x, e.m->make_number(width)));
    e.env->assert_formula(e.m->make_leq(e.m->make_number(0), y));
    e.env->assert_formula(e.m->make_leq(y, e.m->make_number(3)));
    // Under b, x is bounded by y.
    e.env->assert_formula(e.m->make_or(
        e.m->make_not(b), e.m->make_leq(x, e.m->make_plus(e.m->make_times(e.m->make_number(2), y),
                                                          e.m->make_number(k)))));
    const Term_* obj = unbounded ? e.m->make_term_ite(b, y, x)
                                 : e.m->make_term_ite(b, e.m->make_times(e.m->make_number(a), x),
                                                      e.m->make_plus(y, e.m->make_number(k)));
    OptSearch* s = e.objective(unbounded || maximize, obj, false);
    const std::string where = "round " + std::to_string(round);
    const int r = e.env->check();
    EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
    if (unbounded) {
      EXPECT_EQ(r, in_search ? -1 : 1) << where;
      if (!in_search) {
        EXPECT_TRUE(s->value_is_unbounded(opt::optimum)) << where;
      }
      continue;
    }
    std::optional<int> best;
    for (int vb = 0; vb < 2; ++vb) {
      for (int vx = -width; vx <= width; ++vx) {
        for (int vy = 0; vy <= 3; ++vy) {
          if (vb == 1 && vx > 2 * vy + k) continue;
          const int v = vb == 1 ? a * vx : vy + k;
          if (!best || (maximize ? v > *best : v < *best)) best = v;
        }
      }
    }
    ASSERT_EQ(r, 1) << where;
    EXPECT_EQ(s->value_to_term(opt::optimum, nullptr, nullptr), e.m->make_number(*best)) << where;
    EXPECT_EQ(e.env->get_model_value(obj), e.m->make_number(*best)) << where;
  }
}

// Model by model, the growth of the leading objective has no end when it is
// unbounded (f free) or creeps towards a Real supremum no model reaches
// (x + f(x) below 7): unknown instead of a search without end, once a
// bit-vector atom keeps the problem from being read as a linear one; read
// so, the optima are exact.
TEST(OptEnvironment, GrowthWithoutEndAnswersUnknown) {
  for (int round = 0; round < 4; ++round) {
    const bool real = round % 2 == 1, linear = round >= 2;
    OptEnvironmentEnv e(1, 0, false);
    brox::TermManager& m = *e.m;
    const brox::DataType* sort = real ? m.rat_type : m.int_type;
    const Term_* x = e.var("x", sort);
    const Term_* fx =
        m.make_term(e.env->declare_function("f", m.get_function_type({sort}, sort)), {x});
    const auto lt = [&m](const Term_* a, const Term_* b) { return m.make_not(m.make_leq(b, a)); };
    e.env->assert_formula(m.make_leq(m.make_number(0), x));
    e.env->assert_formula(lt(x, m.make_number(2)));
    if (real) e.env->assert_formula(lt(fx, m.make_number(5)));
    if (!linear) e.env->assert_formula(m.make_equal(e.var("w", m.get_bv_type(4)), e.bv(1)));
    OptSearch* s = e.objective(real, real ? m.make_plus(x, fx) : fx, false);
    const std::string where = "round " + std::to_string(round);
    EXPECT_EQ(e.env->check(), linear ? 1 : -1) << where;
    EXPECT_EQ(s->get_state(), linear ? opt::sat_optimal : opt::unknown) << where;
    if (linear) {
      EXPECT_EQ(s->value_to_str(opt::optimum), real ? "(+ 7 (- epsilon))" : "(- oo)") << where;
    }
    EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
  }
}

// The refusals, each with its message, and the answers without an engine.
TEST(OptEnvironment, Refusals) {
  struct Case {
    const char* what;
    std::function<void(OptEnvironmentEnv&)> call;
    const char* message;
  };
  const auto word = [](OptEnvironmentEnv& e, const char* n) {
    return e.var(n, e.m->get_bv_type(4));
  };
  const Case cases[] = {
      {"no model generation",
       [&](OptEnvironmentEnv& e) {
         e.objective(false, word(e, "x"), false);
         e.env->get_configuration().model_generation = false;
         e.env->check();
       },
       "optimizer: model generation must be enabled."},
      {"no objectives", [](OptEnvironmentEnv& e) { e.env->do_check_optimize(); },
       "optimize: there are no objectives."},
      {"load without objectives", [](OptEnvironmentEnv& e) { e.env->load_objective_model(0); },
       "load-objective-model: there is no objective."},
      {"load unsolved",
       [&](OptEnvironmentEnv& e) {
         e.objective(false, word(e, "x"), false);
         e.env->load_objective_model(0);
       },
       "load-objective-model: objective has no solution."},
      {"empty minmax", [](OptEnvironmentEnv& e) { e.env->make_minmax({}, "", false); },
       "minmax objective: empty list of terms"},
      {"Boolean objective",
       [](OptEnvironmentEnv& e) { e.env->make_minimize(e.var("b", e.m->bool_type), "", false); },
       "unsupported objective type"},
      {"float with lazy engine",
       [](OptEnvironmentEnv& e) {
         e.env->get_configuration().theory.fp.mode = 0;
         e.objective(true, e.var("f", e.m->get_fp_type(8, 23)), false);
         e.env->check();
       },
       "OFPBS requires eager FP engine (-theory.fp.mode=1)"},
      {"Pareto with an integer objective",
       [&](OptEnvironmentEnv& e) {
         e.env->get_configuration().optimization.priority = 2;
         e.objective(false, word(e, "x"), false);
         e.objective(false, e.var("i", e.m->int_type), false);
         e.env->check();
       },
       "unimplemented"},
  };
  for (const Case& c : cases) {
    OptEnvironmentEnv e;
    EXPECT_EQ(message_of([&] { c.call(e); }), c.message) << c.what;
    EXPECT_EQ(e.env->num_backtrack_points(), 0u) << c.what;
  }
  // An unknown engine number answers -1 without solving; maxmin of nothing
  // makes no objective.
  for (int field : {0, 1, 2}) {
    OptEnvironmentEnv e(field == 0 ? 3 : field);
    e.env->get_configuration().optimization.opt_lex_engine = 2;
    e.env->get_configuration().optimization.opt_pareto_engine = 2;
    e.objective(false, word(e, "x"), false);
    EXPECT_EQ(e.env->check(), -1) << "field " << field;
    EXPECT_EQ(e.searches()[0]->get_state(), opt::unknown);
  }
  OptEnvironmentEnv e;
  EXPECT_EQ(e.env->make_maxmin({}, "", false), nullptr);
}

// What a check leaves to read: the report, the model of any objective, the
// objectives after a pop and after the recovery from an interruption.
TEST(OptEnvironment, ReportsModelsAndScopes) {
  OptEnvironmentEnv e;
  const Term_* x = e.var("x", e.m->get_bv_type(4));
  e.env->assert_formula(e.m->make_bv_ule(e.bv(3), x));
  e.env->assert_formula(e.m->make_bv_ule(x, e.bv(10)));
  std::ostringstream none;
  e.env->get_objectives(none);
  EXPECT_EQ(none.str(), "\n(objectives\n)\n");
  e.objective(false, x, false);
  e.objective(true, x, false);
  ASSERT_EQ(e.env->check(), 1);
  std::ostringstream report;
  e.env->get_objectives(report);
  EXPECT_EQ(report.str(), "\n(objectives\n (x (_ bv3 4))\n (x (_ bv10 4))\n)\n");
  EXPECT_EQ(e.env->get_model_value(x), e.bv(3));
  for (const auto& [index, value] : {std::pair{-1, 10}, {2, 3}, {1, 10}, {-2, 3}}) {
    e.env->load_objective_model(index);
    EXPECT_EQ(e.env->get_model_value(x), e.bv(value)) << "index " << index;
  }
  // Forced on an unsolved objective: no model, no error.
  e.env->push_obj_backtrack_point();
  e.env->push_backtrack_point();
  OptSearch* later = e.objective(true, e.m->make_bv_add(x, x), false);
  EXPECT_EQ(e.searches().size(), 3u);
  e.env->load_objective_model(later, true);
  EXPECT_EQ(e.env->get_model_store(), nullptr);
  e.env->pop_obj_backtrack_point();
  e.env->pop_backtrack_point();
  EXPECT_EQ(e.searches().size(), 2u);
  e.env->mark_interrupted();
  e.env->reset_after_interrupted();
  EXPECT_EQ(e.searches().size(), 2u);
  ASSERT_EQ(e.env->check(), 1);
  std::ostringstream again;
  e.env->get_objectives(again);
  EXPECT_EQ(again.str(), report.str());
}

// Floating-point objectives bit by bit, under assumptions steered by an
// attractor (engine 1) and under cuts (engine 2): random bounds on x over
// a 6-bit format (negated bounds admit NaN) against the IEEE optimum of the
// 64 patterns (NaN only when nothing else is feasible); and the cases by
// construction over Float32.
void float_optima_bit_by_bit(int engine) {
  using brox::IEEEFloat;
  std::mt19937 rng(9);
  const auto bits_of = [](OptEnvironmentEnv& e, const Term_* t) {
    return e.m->number_values.find(t->get_symbol())->second;
  };
  for (int round = 0; round < 40; ++round) {
    OptEnvironmentEnv e;
    e.env->get_configuration().optimization.opt_fp_engine = engine;
    const bool maximize = round % 2 == 0;
    const Term_* x = e.var("x", e.m->get_fp_type(3, 2));
    const opt_test::FloatBounds bounds(rng);
    bounds.assert_into(*e.env, x);
    OptSearch* s = e.objective(maximize, x, false);
    bool feasible = false, only_nan = true;
    IEEEFloat best;
    bounds.enumerate(maximize, feasible, only_nan, best);
    const std::string where =
        "round " + std::to_string(round) + " engine " + std::to_string(engine);
    const int r = e.env->check();
    EXPECT_EQ(e.env->num_backtrack_points(), 0u) << where;
    if (!feasible) {
      EXPECT_EQ(r, 0) << where;
      continue;
    }
    ASSERT_EQ(r, 1) << where;
    const IEEEFloat got =
        opt_test::FloatBounds::value(e.m, s->value_to_term(opt::optimum, nullptr, nullptr));
    if (only_nan) {
      EXPECT_TRUE(got.is_nan()) << where;
    } else {
      EXPECT_TRUE(got == best) << where << ": " << got.to_str() << " vs " << best.to_str();
    }
  }
  // Float32: min x >= 1.5 is 1.5; max of a free x is +oo; max x < 0 is the
  // negative subnormal of least magnitude; min x > 0 the least positive
  // one; max x <= -2 is -2.
  struct Case {
    const char* what;
    bool maximize;
    int bound;  // 0 none, 1 x >= 1.5, 2 x < 0, 3 x > 0, 4 x <= -2
    uint32_t bits;
  } cases[] = {{"min x >= 1.5", false, 1, 0x3fc00000u},
               {"max free", true, 0, 0x7f800000u},
               {"max x < 0", true, 2, 0x80000001u},
               {"min x > 0", false, 3, 0x00000001u},
               {"max x <= -2", true, 4, 0xc0000000u}};
  for (const Case& c : cases) {
    {
      OptEnvironmentEnv e;
      e.env->get_configuration().optimization.opt_fp_engine = engine;
      const Term_* x = e.var("x", e.m->get_fp_type(8, 23));
      const auto k = [&](uint32_t b) {
        return e.m->make_fp_bits_number(QNumber(int64_t{b}), 8, 23);
      };
      const Term_* zero = k(0);
      if (c.bound == 1) e.env->assert_formula(e.m->make_fp_le(k(0x3fc00000u), x));
      if (c.bound == 2) e.env->assert_formula(e.m->make_fp_lt(x, zero));
      if (c.bound == 3) e.env->assert_formula(e.m->make_fp_lt(zero, x));
      if (c.bound == 4) e.env->assert_formula(e.m->make_fp_le(x, k(0xc0000000u)));
      OptSearch* s = e.objective(c.maximize, x, false);
      ASSERT_EQ(e.env->check(), 1) << c.what << " engine " << engine;
      EXPECT_EQ(bits_of(e, s->value_to_term(opt::optimum, nullptr, nullptr)),
                QNumber(int64_t{c.bits}))
          << c.what << " engine " << engine;
    }
  }
}
TEST(OptEnvironment, FloatOptimaUnderCuts) {
  float_optima_bit_by_bit(2);
}

// The guards of this engine read the IEEE bits as a bit-vector, which needs
// the floating-point and bit-vector combination.
TEST(OptEnvironment, FloatOptimaUnderAssumptions) {
  OptEnvironmentEnv probe;
  probe.env->get_configuration().optimization.opt_fp_engine = 1;
  probe.objective(true, probe.var("x", probe.m->get_fp_type(3, 2)), false);
  const std::string refusal = message_of([&] { probe.env->check(); });
  if (refusal == "FP<->BV combination unsupported by the current configuration") {
    GTEST_SKIP() << refusal;
  }
  EXPECT_EQ(refusal, "");
  float_optima_bit_by_bit(1);
}

// The bit-vector engine inside the DPLL search reaches the hook this
// solver lacks: the check ends with its refusal, the settings it changes
// and the backtrack depth as they were.
TEST(OptEnvironment, DpllSearchEngineRestoresItsSettings) {
  OptEnvironmentEnv e;
  brox::Configuration& c = e.env->get_configuration();
  c.optimization.opt_bv_engine = 1;
  c.optimization.opt_bv_polarity = false;
  c.dpll.opt_strategy = 2;
  e.objective(true, e.var("x", e.m->get_bv_type(4)), false);
  EXPECT_EQ(message_of([&] { e.env->check(); }), "unimplemented");
  EXPECT_EQ(e.env->num_backtrack_points(), 0u);
  EXPECT_FALSE(c.optimization.opt_bv_polarity);
  EXPECT_FALSE(c.optimization.opt_bv_branching);
  EXPECT_EQ(c.dpll.opt_strategy, 2);
}

}  // namespace
