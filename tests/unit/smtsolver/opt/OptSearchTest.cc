// The optimization searches driven step by step as an engine drives them,
// against optima found by enumerating every point of small domains; and the
// values, texts and terms that the searches and their factory give.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/opt/BvOptSearch.h"
#include "smtsolver/opt/FpOptSearch.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearchFactory.h"
#include "smtsolver/opt/OptSearchStack.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/opt/OptTestSupport.h"
#include "smtsolver/la/DNumber.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::opt::OptSearch;
namespace opt = brox::opt;

struct OptSearchFixture {
  explicit OptSearchFixture(int strategy = 1) {
    cfg.model_generation = true;
    cfg.dpll.opt_strategy = strategy;
    env = std::make_unique<opt::OptEnvironment>(cfg, true);
    m = env->get_term_manager();
    factory = std::make_unique<opt::OptSearchFactory>(env.get());
  }
  const Term_* var(const std::string& name, const brox::DataType* sort) {
    return m->make_constant(env->declare_function(name, sort));
  }
  const Term_* bv(int64_t v, uint64_t w) {
    return m->make_bv_number(QNumber(v < 0 ? v + (int64_t{1} << w) : v), w);
  }
  // Runs the search to its end the way the engines do: each step asserts
  // its literal's term under a backtrack point and reports the answer.
  void drive(OptSearch* s) {
    env->assert_formula(s->get_objective().constraint);
    s->search_start();
    for (int guard = 0; s->search_should_continue(); ++guard) {
      ASSERT_LT(guard, 200) << "the search does not end";
      const opt::search_step kind = s->search_propose_next_step();
      s->search_step_start(kind);
      const Term_* step = kind == opt::binary_step ? s->search_get_binary_step_term(false)
                                                   : s->search_get_linear_step_term(false);
      env->push_backtrack_point();
      env->assert_formula(step);
      if (env->check() == 1) {
        s->candidate_optimum_store(env->get_model_value(s->get_objective().search_variable));
        s->search_step_sat(false);
      } else if (kind == opt::binary_step) {
        s->search_step_unsat_pivot();
      } else {
        s->search_step_unsat();
      }
      env->pop_backtrack_point();
    }
  }

  brox::Configuration cfg;
  std::unique_ptr<opt::OptEnvironment> env;
  brox::TermManager* m = nullptr;
  std::unique_ptr<opt::OptSearchFactory> factory;
};

// Random two-variable integer problems over [-4, 4]^2: each search strategy
// proves the optimum that enumeration finds, or unsatisfiability.
TEST(OptSearch, IntegerOptimaMatchEnumeration) {
  std::mt19937 rng(7);
  const auto coeff = [&rng] { return static_cast<int>(rng() % 7) - 3; };
  for (int round = 0; round < 60; ++round) {
    OptSearchFixture f(round % 3);
    const Term_* x = f.var("x", f.m->int_type);
    const Term_* y = f.var("y", f.m->int_type);
    const auto lin = [&](int a, int b) {
      return f.m->make_plus(f.m->make_times(f.m->make_number(a), x),
                            f.m->make_times(f.m->make_number(b), y));
    };
    struct Row {
      int a, b, c;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 2; ++i) rows.push_back({coeff(), coeff(), coeff() * 2});
    for (const Term_* v : {x, y}) {
      f.env->assert_formula(f.m->make_leq(f.m->make_number(-4), v));
      f.env->assert_formula(f.m->make_leq(v, f.m->make_number(4)));
    }
    for (const Row& r : rows)
      f.env->assert_formula(f.m->make_leq(lin(r.a, r.b), f.m->make_number(r.c)));
    const int p = coeff(), q = round % 4 == 0 ? 0 : coeff();
    const bool maximize = round % 2 == 0;
    const Term_* term = q == 0 && p == 1 ? x : lin(p, q);
    OptSearch* s = maximize ? f.factory->make_maximize(term, "", false)
                            : f.factory->make_minimize(term, "", false);
    bool feasible = false;
    int best = 0;
    for (int vx = -4; vx <= 4; ++vx) {
      for (int vy = -4; vy <= 4; ++vy) {
        bool ok = true;
        for (const Row& r : rows) ok = ok && r.a * vx + r.b * vy <= r.c;
        if (!ok) continue;
        const int v = p * vx + q * vy;
        if (!feasible || (maximize ? v > best : v < best)) best = v;
        feasible = true;
      }
    }
    f.drive(s);
    const std::string where = "round " + std::to_string(round);
    if (!feasible) {
      EXPECT_EQ(s->get_state(), opt::unsat) << where;
    } else {
      ASSERT_EQ(s->get_state(), opt::sat_optimal) << where;
      const std::string text =
          best < 0 ? "(- " + std::to_string(-best) + ")" : std::to_string(best);
      EXPECT_EQ(s->value_to_str(opt::optimum), text) << where;
      EXPECT_EQ(s->value_to_term(opt::optimum, nullptr, nullptr), f.m->make_number(best)) << where;
    }
    s->release();
  }
}

// Random 4-bit problems, signed and unsigned: the bit-vector search proves
// the optimum of x or x + y that enumerating the 256 points finds.
TEST(OptSearch, BitVectorOptimaMatchEnumeration) {
  std::mt19937 rng(11);
  for (int round = 0; round < 48; ++round) {
    OptSearchFixture f(round % 3);
    const bool is_signed = round % 2 == 0, maximize = round % 4 < 2;
    const Term_* x = f.var("x", f.m->get_bv_type(4));
    const Term_* y = f.var("y", f.m->get_bv_type(4));
    const auto sread = [](int bits) { return bits >= 8 ? bits - 16 : bits; };
    const auto read = [&](int bits) { return is_signed ? sread(bits) : bits; };
    // Constraints: (x + y) <= k and y <= k' in a random order, each possibly negated.
    struct Row {
      bool sum, sgn, neg;
      int k;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 2; ++i) {
      rows.push_back({i == 0, rng() % 2 == 0, rng() % 3 == 0, static_cast<int>(rng() % 16)});
    }
    for (const Row& r : rows) {
      const Term_* lhs = r.sum ? f.m->make_bv_add(x, y) : y;
      const Term_* k = f.bv(r.k, 4);
      const Term_* a = r.sgn ? f.m->make_bv_sle(lhs, k) : f.m->make_bv_ule(lhs, k);
      f.env->assert_formula(r.neg ? f.m->make_not(a) : a);
    }
    const bool of_sum = round % 3 == 0;
    const Term_* term = of_sum ? f.m->make_bv_add(x, y) : x;
    OptSearch* s = maximize ? f.factory->make_maximize(term, "", is_signed)
                            : f.factory->make_minimize(term, "", is_signed);
    bool feasible = false;
    int best = 0;
    for (int vx = 0; vx < 16; ++vx) {
      for (int vy = 0; vy < 16; ++vy) {
        bool ok = true;
        for (const Row& r : rows) {
          const int lhs = r.sum ? (vx + vy) % 16 : vy;
          const bool holds = r.sgn ? sread(lhs) <= sread(r.k) : lhs <= r.k;
          ok = ok && holds != r.neg;
        }
        if (!ok) continue;
        const int v = read(of_sum ? (vx + vy) % 16 : vx);
        if (!feasible || (maximize ? v > best : v < best)) best = v;
        feasible = true;
      }
    }
    f.drive(s);
    const std::string where = "round " + std::to_string(round);
    if (!feasible) {
      EXPECT_EQ(s->get_state(), opt::unsat) << where;
    } else {
      ASSERT_EQ(s->get_state(), opt::sat_optimal) << where;
      EXPECT_EQ(s->value_to_term(opt::optimum, nullptr, nullptr), f.bv(best, 4)) << where;
    }
    s->release();
  }
}

// x minimized, then y maximized among the optima of x, over 0 <= x, y <= 3
// with x + y >= 3: x = 0 and y = 3.
TEST(OptSearch, LexicographicPairByConstruction) {
  OptSearchFixture f;
  const Term_* x = f.var("x", f.m->int_type);
  const Term_* y = f.var("y", f.m->int_type);
  for (const Term_* v : {x, y}) {
    f.env->assert_formula(f.m->make_leq(f.m->make_number(0), v));
    f.env->assert_formula(f.m->make_leq(v, f.m->make_number(3)));
  }
  f.env->assert_formula(f.m->make_leq(f.m->make_number(3), f.m->make_plus(x, y)));
  OptSearch* sx = f.factory->make_minimize(x, "", false);
  f.drive(sx);
  ASSERT_EQ(sx->get_state(), opt::sat_optimal);
  const Term_* x_opt = sx->value_to_term(opt::optimum, nullptr, nullptr);
  EXPECT_EQ(x_opt, f.m->make_number(0));
  f.env->assert_formula(f.m->make_equal(x, x_opt));
  OptSearch* sy = f.factory->make_maximize(y, "", false);
  f.drive(sy);
  ASSERT_EQ(sy->get_state(), opt::sat_optimal);
  EXPECT_EQ(sy->value_to_term(opt::optimum, nullptr, nullptr), f.m->make_number(3));
  EXPECT_EQ(sy->to_str(), " (y 3)\n");
  sx->release();
  sy->release();
}

// The three kinds of sentinels and best values a bit-vector domain has.
TEST(Objective, BitVectorAndFloatDomains) {
  struct Case {
    opt::goal goal;
    bool is_signed;
    int64_t lower, upper, best;
  } cases[] = {
      {opt::maximize, false, -1, 256, 255},
      {opt::minimize, false, -1, 256, 0},
      {opt::maximize, true, -129, 128, 127},
      {opt::minimize, true, -129, 128, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(opt::BvObjective::lower_sentinel_of(c.is_signed, 8), QNumber(c.lower));
    EXPECT_EQ(opt::BvObjective::upper_sentinel_of(c.is_signed, 8), QNumber(c.upper));
    EXPECT_EQ(opt::BvObjective::best_value_of(c.goal, c.is_signed, 8), QNumber(c.best));
  }
  const brox::IEEEFloat::format single(8, 23);
  EXPECT_EQ(opt::FpObjective::best_value_of(opt::maximize, single), QNumber(0x7f7fffff));
  EXPECT_EQ(opt::FpObjective::best_value_of(opt::minimize, single), QNumber(0xff7fffffLL));
  opt::FpObjective o(opt::maximize, nullptr, nullptr, nullptr, single, QNumber(0));
  EXPECT_TRUE(o.lower_sentinel.is_inf() && o.lower_sentinel.get_sign());
  EXPECT_TRUE(o.upper_sentinel.is_inf() && !o.upper_sentinel.get_sign());
}

TEST(OptSearch, BitVectorBoundsPivotsAndTexts) {
  OptSearchFixture f;
  const Term_* x = f.var("x", f.m->get_bv_type(4));
  auto* s = static_cast<opt::BvOptSearch*>(f.factory->make_minimize(x, "", false));
  EXPECT_EQ(s->value_to_str(opt::lower), "(- oo)");
  EXPECT_EQ(s->value_to_str(opt::upper), "oo");
  EXPECT_EQ(s->value_to_term(opt::upper, nullptr, nullptr), f.m->make_bv_number(QNumber(16), 5));
  EXPECT_TRUE(s->search_should_start());
  EXPECT_FALSE(s->search_should_continue());
  f.env->assert_formula(s->get_objective().constraint);
  ASSERT_EQ(f.env->check(), 1);
  s->search_start();
  // Before any model the binary strategy steps linearly, then splits [0, 15].
  EXPECT_EQ(s->search_propose_next_step(), opt::linear_step);
  s->search_step_start(opt::linear_step);
  s->candidate_optimum_store(f.bv(12, 4));
  EXPECT_TRUE(s->search_step_sat(true));
  EXPECT_EQ(s->value_to_str(opt::upper), "(_ bv12 4)");
  EXPECT_EQ(s->search_propose_next_step(), opt::binary_step);
  EXPECT_EQ(s->get_pivot(), QNumber(6));
  // Refuting x < 6 raises the lower bound to the pivot.
  s->search_step_start(opt::binary_step);
  s->search_step_unsat_pivot();
  EXPECT_EQ(s->value_to_str(opt::lower), "(_ bv6 4)");
  EXPECT_EQ(s->get_state(), opt::sat_partial);
  // A candidate equal to the upper bound is rejected.
  s->candidate_optimum_store(f.bv(12, 4));
  EXPECT_FALSE(s->search_step_sat(true));
  s->search_step_start(opt::linear_step);
  s->search_step_unsat();
  EXPECT_EQ(s->get_state(), opt::sat_optimal);
  EXPECT_EQ(s->to_str(), " (x (_ bv12 4))\n");
  s->release();

  // A signed maximize search takes -128 first and then asks for more.
  const Term_* y = f.var("y", f.m->get_bv_type(8));
  OptSearch* t = f.factory->make_maximize(y, "", true);
  f.env->assert_formula(t->get_objective().constraint);
  ASSERT_EQ(f.env->check(), 1);
  t->search_start();
  t->search_step_start(opt::linear_step);
  t->candidate_optimum_store(f.bv(-128, 8));
  t->search_step_sat(true);
  EXPECT_EQ(t->search_get_linear_step_term(false),
            f.m->make_bv_slt(f.bv(-128, 8), t->get_objective().search_variable));
  t->release();
}

// A supremum 5 - epsilon: its text, which models are good for it, and the
// relaxed bound a linear step then asks for.
TEST(OptSearch, StrictSupremumOfARealObjective) {
  using brox::la::DNumber;
  for (const QNumber& x_value : {QNumber(4), QNumber(9999999, 2000000)}) {
    OptSearchFixture f;
    const Term_* x = f.var("x", f.m->rat_type);
    f.env->assert_formula(f.m->make_equal(x, f.m->make_number(x_value)));
    ASSERT_EQ(f.env->check(), 1);
    auto* s = static_cast<opt::LaOptSearch*>(f.factory->make_maximize(x, "", false));
    EXPECT_EQ(s->get_objective().search_variable, x);
    s->search_start();
    s->search_step_start(opt::linear_step);
    const int32_t first = s->search_get_linear_step_lit(false);
    EXPECT_EQ(first, opt::no_lit);
    s->candidate_optimum_store(DNumber(5, -1));
    s->search_step_sat(true);
    EXPECT_EQ(s->value_to_str(opt::optimum), "(+ 5 (- epsilon))");
    EXPECT_TRUE(s->value_is_strict(opt::optimum));
    const bool good = x_value == QNumber(9999999, 2000000);
    if (good) {
      EXPECT_EQ(s->value_to_str(opt::lower), "(+ 5 (- epsilon))");
      EXPECT_EQ(s->search_get_linear_step_term(false), f.m->make_leq(f.m->make_number(5), x));
    } else {
      EXPECT_EQ(s->value_to_str(opt::lower), "(- oo)");
      EXPECT_EQ(s->search_get_linear_step_term(false),
                f.m->make_leq(f.m->make_number(QNumber(4999999, 1000000)), x));
    }
    // The step literal is computed once, and moves to the previous-value
    // slot at the next model.
    const int32_t lit = s->search_get_linear_step_lit(false);
    EXPECT_NE(lit, opt::no_lit);
    EXPECT_EQ(s->search_get_linear_step_lit(false), lit);
    s->candidate_optimum_store(DNumber(6, 0));
    s->search_step_sat(true);
    EXPECT_EQ(s->search_get_linear_step_lit(true), lit);
    EXPECT_NE(s->search_get_linear_step_lit(false), lit);
    EXPECT_THROW(s->value_to_str(static_cast<opt::api_code>(4)), brox::Exception);
    s->release();
  }
}

TEST(OptSearch, ArithmeticPivotsAndInfiniteValues) {
  using brox::la::DNumber;
  OptSearchFixture f;
  const Term_* x = f.var("x", f.m->int_type);
  ASSERT_EQ(f.env->check(), 1);
  // Minimize: upper 5; the pivot 0 between the bounds; once refuted the
  // bounds 0 and 5 split at 2.5, rounded up for an Int (with a second
  // binary step allowed after a refuted one).
  f.env->get_configuration().dpll.opt_max_unsat_pivots = 2;
  auto* s = static_cast<opt::LaOptSearch*>(f.factory->make_minimize(x, "", false));
  s->search_start();
  s->search_step_start(opt::linear_step);
  s->candidate_optimum_store(DNumber(5, 0));
  s->search_step_sat(true);
  EXPECT_EQ(s->search_propose_next_step(), opt::binary_step);
  EXPECT_EQ(s->get_pivot(), DNumber(0, 0));
  s->search_step_start(opt::binary_step);
  s->search_step_unsat_pivot();
  EXPECT_EQ(s->interval_to_str(), "[ 0, 5 ]");
  EXPECT_EQ(s->search_propose_next_step(), opt::binary_step);
  EXPECT_EQ(s->get_pivot(), DNumber(3, 0));
  s->release();
  // Maximize with only a lower bound: 10 times it, 1 for 0; 0 below zero.
  for (auto [value, pivot] : {std::pair{0, 1}, {4, 40}, {-3, 0}}) {
    auto* t = static_cast<opt::LaOptSearch*>(f.factory->make_maximize(x, "", false));
    t->search_start();
    t->search_step_start(opt::linear_step);
    t->candidate_optimum_store(DNumber(value, 0));
    t->search_step_sat(true);
    EXPECT_EQ(t->search_propose_next_step(), opt::binary_step) << value;
    EXPECT_EQ(t->get_pivot(), DNumber(pivot, 0)) << value;
    t->release();
  }
  // An unbounded minimum prints as (- oo) and stands for -10^9 without a
  // model, or for the infinity term negated.
  auto* u = static_cast<opt::LaOptSearch*>(f.factory->make_minimize(x, "", false));
  u->search_start();
  u->search_step_start(opt::linear_step);
  u->candidate_optimum_store(DNumber::minus_inf);
  u->search_step_sat(true);
  EXPECT_EQ(u->value_to_str(opt::optimum), "(- oo)");
  u->reset_model();
  EXPECT_EQ(u->value_to_term(opt::optimum, nullptr, nullptr),
            f.m->make_number(QNumber(-1000000000)));
  const Term_* i = f.var("i", f.m->int_type);
  EXPECT_EQ(u->value_to_term(opt::optimum, i, nullptr), f.m->make_times(i, f.m->make_number(-1)));
  u->release();
}

TEST(OptSearchFactory, CostVariablesSortsAndErrors) {
  OptSearchFixture f;
  const Term_* x = f.var("x", f.m->int_type);
  const Term_* y = f.var("y", f.m->int_type);
  const Term_* r = f.var("r", f.m->rat_type);
  const Term_* b = f.var("b", f.m->get_bv_type(4));
  const Term_* p = f.var("p", f.m->bool_type);
  OptSearch* a1 = f.factory->make_minimize(f.m->make_plus(x, y), "", false);
  OptSearch* a2 = f.factory->make_minimize(b, "", false);
  OptSearch* named = f.factory->make_maximize(x, "goal", false);
  OptSearch* a3 = f.factory->make_maximize(r, "", false);
  const std::string n1 = a1->get_objective().search_variable->to_str();
  ASSERT_EQ(n1.rfind(".cost", 0), 0u) << n1;
  const int k = std::stoi(n1.substr(5));
  // A bit-vector constant is bounded through its cost variable, an
  // arithmetic one directly; a name leaves the counter alone.
  EXPECT_EQ(a2->get_objective().search_variable->to_str(), ".cost" + std::to_string(k + 1));
  EXPECT_EQ(named->get_objective().search_variable, x);
  EXPECT_EQ(
      a3->get_objective().constraint,
      f.m->make_and(f.m->true_term,
                    f.m->make_equal(f.var(".cost" + std::to_string(k + 2), f.m->rat_type), r)));
  const auto message = [&](const std::function<void()>& make) {
    try {
      make();
    } catch (const brox::Exception& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { f.factory->make_minimize(p, "", false); }), "unsupported objective type");
  EXPECT_EQ(message([&] { f.factory->make_minmax({}, "", false); }),
            "minmax objective: empty list of terms");
  EXPECT_EQ(message([&] { f.factory->make_maxmin({}, "", false); }),
            "maxmin objective: empty list of terms");
  EXPECT_EQ(message([&] {
              f.factory->make_minmax({x, b}, "", false);
            }),
            "minmax terms must have the same type: use conversion operators");
  EXPECT_TRUE(f.factory->have_compatible_type(f.m->int_type, {x, r}));
  EXPECT_FALSE(f.factory->have_compatible_type(f.m->int_type, {x, b}));
  OptSearch* mm = f.factory->make_minmax({x, r}, "", false);
  EXPECT_EQ(mm->get_objective().term->get_type(), f.m->rat_type);

  // The stack releases exactly what was asserted after a point; the
  // creator's reference keeps a search alive.
  opt::OptSearchStack stack;
  stack.assert_optsearch(a1);
  stack.push_backtrack_point();
  stack.assert_optsearch(a2);
  stack.assert_optsearch(mm);
  mm->release();
  EXPECT_EQ(a2->get_refcount(), 2);
  stack.pop_backtrack_point();
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_EQ(a2->get_refcount(), 1);
  stack.pop_backtrack_point();
  EXPECT_EQ(stack.size(), 1u);
  for (OptSearch* s : {a1, a2, named, a3}) s->release();
  EXPECT_EQ(a1->get_refcount(), 1);
}

}  // namespace

namespace {

// Random bounds on x over a 6-bit float format, NaN admitted by negated
// bounds: the floating-point search proves the IEEE optimum of the finite
// and infinite values that enumerating the 64 patterns finds (NaN only when
// nothing else is feasible).
TEST(OptSearch, FloatOptimaMatchEnumeration) {
  using brox::IEEEFloat;
  std::mt19937 rng(5);
  for (int round = 0; round < 24; ++round) {
    OptSearchFixture f(round % 3);
    const bool maximize = round % 2 == 0;
    const Term_* x = f.var("x", f.m->get_fp_type(3, 2));
    const opt_test::FloatBounds bounds(rng);
    bounds.assert_into(*f.env, x);
    OptSearch* s =
        maximize ? f.factory->make_maximize(x, "", false) : f.factory->make_minimize(x, "", false);
    bool feasible = false, only_nan = true;
    IEEEFloat best;
    bounds.enumerate(maximize, feasible, only_nan, best);
    f.drive(s);
    const std::string where = "round " + std::to_string(round);
    if (!feasible) {
      EXPECT_EQ(s->get_state(), opt::unsat) << where;
    } else {
      ASSERT_EQ(s->get_state(), opt::sat_optimal) << where;
      const IEEEFloat got =
          opt_test::FloatBounds::value(f.m, s->value_to_term(opt::optimum, nullptr, nullptr));
      if (only_nan) {
        EXPECT_TRUE(got.is_nan()) << where;
      } else {
        EXPECT_TRUE(got == best) << where << ": " << got.to_str() << " vs " << best.to_str();
      }
    }
    s->release();
  }
}

TEST(OptSearch, FloatSearchStartsFromNaN) {
  OptSearchFixture f;
  const Term_* x = f.var("x", f.m->get_fp_type(8, 23));
  ASSERT_EQ(f.env->check(), 1);
  auto* s = static_cast<opt::FpOptSearch*>(f.factory->make_maximize(x, "", false));
  s->search_start();
  // Maximize: the lower bound waits for a model; a first model 1.0 moves it
  // and the pivot lies halfway to the largest finite number.
  EXPECT_EQ(s->search_propose_next_step(), opt::linear_step);
  s->search_step_start(opt::linear_step);
  s->candidate_optimum_store(f.m->make_fp_bits_number(QNumber(0x3f800000), 8, 23));
  s->search_step_sat(true);
  EXPECT_TRUE(s->value_is_plus_inf(opt::width));
  brox::IEEEFloat half_way = brox::IEEEFloat::max_value({8, 23});
  brox::IEEEFloat one = brox::IEEEFloat::from_bits(QNumber(0x3f800000), {8, 23});
  brox::IEEEFloat h =
      brox::IEEEFloat::from_number(QNumber(1, 2), {8, 23}, brox::IEEEFloat::ROUND_NEAREST_EVEN);
  half_way *= h;
  one *= h;
  half_way += one;
  EXPECT_EQ(s->search_propose_next_step(), opt::binary_step);
  EXPECT_TRUE(s->get_pivot() == half_way);
  s->release();

  // Minimize: a NaN first model is accepted and prints as NaN; a second
  // one is rejected. Better than NaN is any other value.
  auto* t = static_cast<opt::FpOptSearch*>(f.factory->make_minimize(x, "", false));
  t->search_start();
  t->search_step_start(opt::linear_step);
  const Term_* nan = f.m->make_fp_nan(8, 23);
  t->candidate_optimum_store(nan);
  EXPECT_TRUE(t->search_step_sat(true));
  EXPECT_EQ(t->value_to_str(opt::optimum), t->value_to_str(opt::upper));
  EXPECT_EQ(t->value_to_str(opt::lower), "(_ -oo 8 24)");
  t->candidate_optimum_store(nan);
  EXPECT_FALSE(t->search_step_sat(true));
  EXPECT_EQ(t->make_better_than(nan),
            f.m->make_not(f.m->make_equal(nan, t->get_objective().search_variable)));
  t->release();
}

}  // namespace
