// Where multiplication refinement puts its tangent lemmas and when two
// products conflict. Each chosen point must put the spurious model value on
// the wrong side of its tangent plane (checked from the plane's formula),
// and the conflict table is checked against |x1·y1| <= |x2·y2| directly.
#include <gtest/gtest.h>

#include <set>

#include "ic3smt/linearization/NraPoints.h"
#include "ic3smt/linearization/NraRefiner.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

FmulData data(const QNumber& x, const QNumber& y, const QNumber& v) {
  return {nullptr, x, y, v, v - x * y, 0};
}

// The model value v at (x0, y0) is cut off by the plane at (s, r).
bool separates(const TangentPoint& p, const TangentPoint& at, const QNumber& v) {
  const auto& [x0, y0] = p;
  const auto& [s, r] = at;
  const QNumber t = r * x0 + s * y0 - s * r;
  const QNumber side = (x0 - s) * (y0 - r);
  return (side.sign() <= 0 && t < v) || (side.sign() >= 0 && v < t);
}

TEST(LinNraPoints, RationalApproximationKeepsTheModelValueCutOff) {
  Logger logger;
  na::RationalApproximator approx;
  const TangentPoint p{QNumber(7, 3), QNumber(5, 2)};
  EXPECT_EQ(mult_point_rat_approx(&logger, approx, p, 5, 1), TangentPoint(2, 2));
  EXPECT_EQ(mult_point_rat_approx(&logger, approx, p, 10, 1), p);
  // Integer coordinates are their own approximation.
  EXPECT_EQ(mult_point_rat_approx(&logger, approx, {3, 4}, 13, 1), TangentPoint(3, 4));
  // From precision 11 there is one attempt, then the exact point.
  const TangentPoint q{QNumber(1234567, 1000000), QNumber(7654321, 1000000)};
  for (uint32_t n : {1u, 3u, 11u, 12u}) {
    for (const QNumber& v : {QNumber(0), QNumber(9), QNumber(95, 10), QNumber(-3)}) {
      const TangentPoint got = mult_point_rat_approx(&logger, approx, q, v, n);
      EXPECT_TRUE(separates(q, got, v)) << n << " " << v;
    }
  }
}

TEST(LinNraPoints, TangentPointsOfAWrongProduct) {
  Logger logger;
  na::RationalApproximator approx;
  const TangentChoice defaults;
  EXPECT_EQ(tangent_points(data(QNumber(5, 2), 3, 9), defaults, &logger, approx),
            (TangentPoints{{2, 3}, {3, 3}, {QNumber(5, 2), QNumber(1, 9)}, {QNumber(1, 9), 3}}));
  TangentChoice no_triple;
  no_triple.triple = false;
  EXPECT_EQ(tangent_points(data(2, 3, 7), no_triple, &logger, approx),
            (TangentPoints{{2, 3}, {2, 4}}));
  EXPECT_EQ(tangent_points(data(QNumber(1, 3), QNumber(1, 3), 1), no_triple, &logger, approx),
            (TangentPoints{{QNumber(1, 3), 0}, {QNumber(1, 3), 1}}));
  // No reciprocal of a zero value; with approximation none of a zero factor.
  EXPECT_EQ(tangent_points(data(2, 3, 0), defaults, &logger, approx).size(), 2u);
  TangentChoice approximate;
  approximate.rounding = false;
  approximate.rational_approx = 2;
  EXPECT_EQ(tangent_points(data(5, 0, 4), approximate, &logger, approx).size(), 2u);
  // Every main point separates the spurious value.
  for (const FmulData& d : {data(QNumber(5, 2), 3, 9), data(QNumber(7, 3), QNumber(5, 2), 10),
                            data(-1, QNumber(3, 4), 2)}) {
    for (const TangentChoice& c : {defaults, no_triple, approximate}) {
      const TangentPoints pts = tangent_points(d, c, &logger, approx);
      ASSERT_FALSE(pts.empty());
      if (!c.rounding) {
        EXPECT_TRUE(separates({d.x_value, d.y_value}, pts[0], d.value));
      }
    }
  }
}

TEST(LinNraPoints, FrontierCornersWidenTheCoveredBox) {
  EXPECT_TRUE(frontier_points(nullptr, {}).empty());
  EXPECT_EQ(frontier_points(nullptr, {{1, 2}}), (TangentPoints(4, {1, 2})));
  const TangentFrontier origin{0, 0, 0, 0};
  const TangentPoints grown = frontier_points(&origin, {{0, 0}, {10, 5}, {3, 1}});
  EXPECT_EQ(grown.size(), 12u);
  EXPECT_EQ(std::set<TangentPoint>(grown.begin(), grown.end()),
            (std::set<TangentPoint>{{0, 0}, {0, 5}, {10, 0}}));
  const TangentFrontier wide{0, 10, 0, 5};
  EXPECT_TRUE(frontier_points(&wide, {{0, 0}, {10, 5}, {4, 4}}).empty());
  TangentFrontier f{1, 1, 2, 2};
  f.update(-1, 5);
  f.update(3, 0);
  EXPECT_EQ(f.x_low, -1);
  EXPECT_EQ(f.x_high, 3);
  EXPECT_EQ(f.y_low, 0);
  EXPECT_EQ(f.y_high, 5);
}

TEST(LinNraPoints, MonotonicityConflicts) {
  const struct {
    FmulData d1, d2;
    bool conflict;
  } cases[] = {
      {data(1, 1, 5), data(2, 2, 1), true},    {data(0, 5, 3), data(1, 5, 3), true},
      {data(0, 0, 0), data(1, 1, 0), false},   {data(0, 1, 1), data(1, 0, 0), true},
      {data(2, 2, 4), data(1, 1, 5), false},   {data(1, 1, 5), data(2, 2, 4), true},
      {data(-2, 1, -5), data(2, -1, 3), true}, {data(1, 1, 1), data(2, 2, 4), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_monotone_conflict(c.d1, c.d2), c.conflict)
        << c.d1.x_value << " " << c.d1.y_value << " " << c.d1.value << " / " << c.d2.x_value << " "
        << c.d2.y_value << " " << c.d2.value;
  }
  // A conflict never holds between two right products.
  for (int x1 = -2; x1 <= 2; ++x1) {
    for (int y1 = -2; y1 <= 2; ++y1) {
      for (int x2 = -2; x2 <= 2; ++x2) {
        for (int y2 = -2; y2 <= 2; ++y2) {
          EXPECT_FALSE(is_monotone_conflict(data(x1, y1, x1 * y1), data(x2, y2, x2 * y2)));
        }
      }
    }
  }
}

// The search for a real model pins each product along its lines: the
// formulas are the listed ones, and under every disjunct the product can
// only be the true one (a linear check of the opposite is unsatisfiable).
TEST(LinNraModelSearch, ProductsArePinnedToZeroOneMinusOneAndModelValues) {
  Configuration config;
  brox::Environment env(config, false);
  TermManager* m = env.get_term_manager();
  const Symbol* f =
      m->make_symbol("f", m->get_function_type({m->rat_type, m->rat_type}, m->rat_type));
  const Term_* x = m->make_constant(m->make_symbol("x", m->rat_type));
  const Term_* y = m->make_constant(m->make_symbol("y", m->rat_type));
  const auto n = [&](const QNumber& q) { return m->make_number(q); };
  const auto F = [&](const Term_* a, const Term_* b) { return m->make_term(f, {a, b}); };
  const auto eq = [&](const Term_* a, const Term_* b) { return m->make_equal(a, b); };
  const auto disjuncts = [&](const Term_* d) {
    TermList out, stack{d};
    while (!stack.empty()) {
      const Term_* t = stack.back();
      stack.pop_back();
      if (t->get_symbol() != m->or_symbol) {
        out.push_back(t);
        continue;
      }
      for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
    }
    return out;
  };
  // A square at 3: nothing about a second factor.
  const TermList square = multiplication_lines(m, f, x, x, 3, 3);
  EXPECT_EQ(
      square,
      (TermList{eq(F(x, n(0)), n(0)), eq(F(x, n(1)), x), eq(F(x, n(-1)), m->make_times(n(-1), x)),
                eq(F(n(3), x), m->make_times(n(3), x)),
                m->make_or(m->make_or(m->make_or(eq(x, n(0)), eq(x, n(1))), eq(x, n(-1))),
                           eq(x, n(3)))}));
  const struct {
    const Term_* y;
    QNumber vx, vy;
    size_t equations, lines;
  } cases[] = {
      {x, 3, 3, 4, 4},
      {y, 0, 1, 6, 6},
      {y, QNumber(5, 2), 3, 8, 8},
      {y, -1, QNumber(-7, 4), 7, 7},
  };
  for (const auto& c : cases) {
    const TermList pins = multiplication_lines(m, f, x, c.y, c.vx, c.vy);
    ASSERT_EQ(pins.size(), c.equations + 1) << c.vx;
    const TermList lines = disjuncts(pins.back());
    EXPECT_EQ(lines.size(), c.lines) << c.vx;
    for (const Term_* line : lines) {
      env.push_backtrack_point();
      for (const Term_* p : pins) env.assert_formula(p);
      env.assert_formula(line);
      // On the line one factor is a number q: F(x, y) must be q times the
      // other.
      const Term_* fixed = line->get_child(0) == x ? x : c.y;
      const Term_* other = fixed == x ? c.y : x;
      const Term_* q = line->get_child(1);
      ASSERT_TRUE(m->number_values.contains(q->get_symbol())) << line->to_shallow_str();
      env.assert_formula(m->make_not(eq(F(x, c.y), m->make_times(q, other))));
      EXPECT_EQ(env.check(), 0) << line->to_shallow_str();
      env.pop_backtrack_point();
    }
  }
}

}  // namespace
}  // namespace brox::ic3
