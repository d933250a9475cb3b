// The lemma builders of incremental linearization. Every lemma must hold for
// the real functions it abstracts: each is evaluated with F as
// multiplication, E as exp and S as sin over a grid of sample points, and
// the counts, orders and exact shapes the refiners rely on are compared with
// terms built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ic3smt/linearization/ExpAxioms.h"
#include "ic3smt/linearization/MultAxioms.h"
#include "ic3smt/linearization/NtaRefiner.h"
#include "ic3smt/linearization/PiAxioms.h"
#include "ic3smt/linearization/SinAxioms.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/na/RationalApproximator.h"
#include "tests/unit/ic3smt/linearization/TermEval.h"

namespace brox::ic3 {
namespace {

// Builds a small term universe (F, E and S as function symbols, a pi constant, and variables x, y,
// z) and checks lemma builders against it in two ways. Shape checks compare term pointers, so they
// depend on the term manager returning the same term for the same construction. Truth checks go
// through expect_valid, which writes sample values into the shared evaluator and asks whether a
// lemma holds there. The standalone tests after the fixture need no terms: they check the sine
// shift count, the precision search for pi and the logarithm bounds with exact rationals.
class LinAxioms : public ::testing::Test {
 protected:
  LinAxioms() : solver(config, false), tm(solver.get_term_manager()), eval(tm) {
    const DataType* r = tm->rat_type;
    fmul = tm->make_symbol(".{fmul_nra}", tm->get_function_type({r, r}, r));
    fexp = tm->make_symbol(".{fexp}", tm->get_function_type({r}, r));
    fsin = tm->make_symbol(".{fsin}", tm->get_function_type({r}, r));
    pi_symbol = tm->make_symbol(".{pi}", r);
    x = var("x");
    y = var("y");
    z = var("z");
    pi = tm->make_constant(pi_symbol);
    eval.functions[fmul] = [](const std::vector<double>& a) { return a[0] * a[1]; };
    eval.functions[fexp] = [](const std::vector<double>& a) { return std::exp(a[0]); };
    eval.functions[fsin] = [](const std::vector<double>& a) { return std::sin(a[0]); };
    eval.values[pi] = std::numbers::pi;
  }

  const Term_* var(const char* name) {
    return tm->make_constant(tm->make_symbol(name, tm->rat_type));
  }
  const Term_* num(const QNumber& q) { return tm->make_number(q); }
  const Term_* F(const Term_* a, const Term_* b) { return tm->make_term(fmul, {a, b}); }
  const Term_* leq(const Term_* a, const Term_* b) { return tm->make_leq(a, b); }
  // There is no separate strict comparison here: a < b is written as not (b <= a). Lemmas are
  // compared by identity, so the hand-built side must use this very form.
  const Term_* lt(const Term_* a, const Term_* b) { return tm->make_not(leq(b, a)); }
  const Term_* gt(const Term_* a, const Term_* b) { return tm->make_not(leq(a, b)); }
  const Term_* eq(const Term_* a, const Term_* b) { return tm->make_equal(a, b); }
  const Term_* conj(const Term_* a, const Term_* b) { return tm->make_and(a, b); }
  // An implication is a disjunction whose first child is the negated premise; the exponential test
  // reads a premise back through get_child(0).
  const Term_* impl(const Term_* a, const Term_* b) { return tm->make_or(tm->make_not(a), b); }
  const Term_* times(const QNumber& c, const Term_* t) { return tm->make_times(num(c), t); }
  const Term_* plus(const Term_* a, const Term_* b) { return tm->make_plus(a, b); }

  // The flags select which families make_initial_axioms emits; with none set it returns nothing,
  // as the first test checks.
  MultAxioms all_mult() {
    MultAxioms m(&logger, tm, fmul);
    m.add_commutative = m.add_sign = m.add_zero = m.add_neutral = m.add_proportionality = true;
    return m;
  }

  // Every lemma holds at every point of the grid for x, y and z.
  void expect_valid(const LemmaVector& lemmas, const std::vector<double>& grid) {
    // Runs the full cube of the grid, so 7 points give 343 assignments per lemma. The last
    // assignment stays in eval afterwards, so a test that evaluates a term directly has to set its
    // own values first.
    for (double vx : grid) {
      for (double vy : grid) {
        for (double vz : grid) {
          eval.values[x] = vx;
          eval.values[y] = vy;
          eval.values[z] = vz;
          for (const Term_* l : lemmas) {
            EXPECT_TRUE(eval.holds(l))
                << eval.show(l) << " at x=" << vx << " y=" << vy << " z=" << vz;
          }
        }
      }
    }
  }

  // Declaration order matters: solver is built from config, tm is taken from solver, and eval is
  // built on tm. Members are initialised in this order whatever the constructor's list says.
  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  Logger logger;
  test::TermEval eval;
  const Symbol *fmul, *fexp, *fsin, *pi_symbol;
  const Term_ *x, *y, *z, *pi;
};

// Has both signs, zero, and magnitudes below, at and above 1, where sign, zero and proportionality
// lemmas change case. These values and their products are exact in double, so equalities between
// products are not blurred by rounding.
const std::vector<double> kGrid{-3, -1, -0.5, 0, 0.5, 1, 2};

TEST_F(LinAxioms, InitialMultiplicationAxiomsCountAndHold) {
  MultAxioms none(&logger, tm, fmul);
  EXPECT_TRUE(none.make_initial_axioms(F(x, y)).empty());
  MultAxioms m = all_mult();
  const LemmaVector pxy = m.make_initial_axioms(F(x, y));
  const LemmaVector pxx = m.make_initial_axioms(F(x, x));
  EXPECT_EQ(pxy.size(), 15u);
  EXPECT_EQ(pxx.size(), 10u);
  // Swapping the factors of a square gives the same term, so there is no commutativity to state.
  EXPECT_TRUE(m.make_commutative_lemma(F(x, x)).empty());
  EXPECT_EQ(m.make_commutative_lemma(F(x, y)), LemmaVector{eq(F(x, y), F(y, x))});
  const LemmaVector zero_sq = m.make_zero_lemma(F(x, x));
  const Term_* z0 = num(0);
  // The vectors are compared element by element, so the order of the lemmas is checked as well as
  // their shape.
  EXPECT_EQ(zero_sq,
            (LemmaVector{eq(F(z0, x), z0), eq(F(x, z0), z0), impl(eq(F(x, x), z0), eq(x, z0)),
                         tm->make_iff(gt(F(x, x), z0), tm->make_or(gt(x, z0), lt(x, z0)))}));
  expect_valid(pxy, kGrid);
  expect_valid(pxx, kGrid);
  // A factor that is itself a square is never wrapped in an absolute value.
  const LemmaVector prop = m.make_propotionality_lemma(F(F(z, z), y));
  // Reads |y| <= |z²·y| iff 1 <= z² or y = 0. With z = 0.5 and y = 2 the left side is 2 <= 0.5 and
  // the right side 1 <= 0.25 or 2 = 0, so both are false.
  EXPECT_EQ(prop[0], tm->make_iff(leq(m.make_abs(y), m.make_abs(F(F(z, z), y))),
                                  tm->make_or(leq(num(1), F(z, z)), eq(y, z0))));
  expect_valid(prop, kGrid);
}

TEST_F(LinAxioms, TangentLemmasAroundAPoint) {
  MultAxioms m = all_mult();
  const Term_* p = F(x, y);
  const LemmaVector l = m.make_tangent_lemma(p, 2, 3);
  ASSERT_EQ(l.size(), 6u);
  const Term_* plane = m.make_tangent_plane(p, 2, 3);
  // The first two lemmas fix the product exactly on the lines x = 2 and y = 3; the other four
  // cover the open quadrants around the point.
  EXPECT_EQ(l[0], eq(F(num(2), y), times(2, y)));
  EXPECT_EQ(l[1], eq(F(x, num(3)), times(3, x)));
  // The product minus the plane is (x - 2)(y - 3), so its sign depends on the quadrant. At (1, 4)
  // the product is 4 and the plane 5; at (3, 4), the quadrant of the last lemma, they are 12 and
  // 11.
  EXPECT_EQ(l[2], impl(conj(lt(x, num(2)), gt(y, num(3))), gt(plane, p)));
  EXPECT_EQ(l[5], impl(conj(gt(x, num(2)), gt(y, num(3))), gt(p, plane)));
  // The plane is 3x + 2y - 6: it meets x·y at (2, 3) with both slopes.
  eval.values[x] = 2;
  eval.values[y] = 3;
  EXPECT_EQ(eval.eval(plane), 6);
  eval.values[x] = 0;
  eval.values[y] = 0;
  EXPECT_EQ(eval.eval(plane), -6);
  expect_valid(l, kGrid);

  const Term_* sq = F(x, x);
  // For a square both coordinates belong to the same variable, so equal values need only 3 lemmas
  // instead of 6.
  EXPECT_EQ(m.make_tangent_lemma(sq, 2, 2).size(), 3u);
  const LemmaVector l13 = m.make_tangent_lemma(sq, 1, 3);
  ASSERT_EQ(l13.size(), 7u);
  // With two different values the plane becomes the secant 4x - 3 through (1, 1) and (3, 9). It
  // lies above x² exactly between them: at x = 2 it is 5 against 4.
  EXPECT_EQ(l13[6], tm->make_iff(conj(gt(x, num(1)), lt(x, num(3))),
                                 gt(m.make_tangent_plane(sq, 1, 3), sq)));
  expect_valid(l13, kGrid);
  // The two values may also come in descending order.
  expect_valid(m.make_tangent_lemma(sq, 3, 1), kGrid);
  // This point lies inside the grid, so samples fall in all four quadrants around it.
  expect_valid(m.make_tangent_lemma(p, QNumber(-1, 2), 1), kGrid);
}

TEST_F(LinAxioms, MonotonicityLemmasCasesAndValidity) {
  MultAxioms m = all_mult();
  EXPECT_TRUE(m.make_monotone_lemma(F(x, y), F(x, y)).empty());
  EXPECT_EQ(m.make_monotone_lemma(F(x, x), F(y, y)).size(), 2u);
  const LemmaVector shared = m.make_monotone_lemma(F(x, y), F(x, z));
  ASSERT_EQ(shared.size(), 7u);
  // Multiplying y <= z by a non-negative x keeps the order: x = 2, y = -1, z = 0.5 gives -2 <= 1.
  EXPECT_EQ(shared[0], impl(conj(leq(y, z), leq(num(0), x)), leq(F(x, y), F(x, z))));
  // The first four pairs put the shared factor in every combination of positions; then come two
  // squares, and a product against a square with no common factor.
  const struct {
    const Term_* p;
    const Term_* q;
  } cases[] = {{F(x, y), F(x, z)}, {F(x, y), F(z, y)}, {F(x, y), F(z, x)},
               {F(x, y), F(y, z)}, {F(x, x), F(y, y)}, {F(x, y), F(z, z)}};
  for (const auto& c : cases) expect_valid(m.make_monotone_lemma(c.p, c.q), kGrid);
}

TEST_F(LinAxioms, ExponentialLemmas) {
  ExpAxioms e(&logger, tm, fexp);
  const Term_* p = tm->make_term(fexp, {x});
  e.add_lower_bound = true;
  EXPECT_EQ(e.make_initial_axioms(p).size(), 1u);
  // Flags are read at each call, not at construction: the same object gives 1 axiom before this
  // line and 5 after it.
  e.add_zero = true;
  const LemmaVector init = e.make_initial_axioms(p);
  EXPECT_EQ(init.size(), 5u);
  // At 0 the tangent touches: x + 1 <= exp(x); elsewhere it is strict.
  const LemmaVector at0 = e.make_tangent_lemma(p, 0, {1, 1}, {1, 1});
  EXPECT_EQ(at0, LemmaVector{leq(plus(times(1, x), num(1)), p)});
  const LemmaVector at1 =
      e.make_tangent_lemma(p, 1, {QNumber(8, 3), QNumber(11, 4)}, {QNumber(8, 3), QNumber(11, 4)});
  // The line is built from the lower ends: 8/3 + 8/3·(x - 1) = 8/3·x. A slope below e keeps it
  // under exp everywhere, while the upper end 11/4 would give 2.75 at x = 1, above e.
  EXPECT_EQ(at1, LemmaVector{gt(p, plus(times(QNumber(8, 3), x), num(0)))});
  const LemmaVector sec = e.make_secant_lemma(p, 2, {7, 8}, 0, {1, 1});
  // The secant joins (0, 1) to (2, 8), using the upper end 8, so its slope is 7/2. The range is
  // open at 0, where line and exp are both 1 and a strict bound would fail, and closed at 2, where
  // 8 exceeds exp(2), about 7.39.
  EXPECT_EQ(sec, LemmaVector{impl(conj(gt(x, num(0)), leq(x, num(2))),
                                  lt(p, plus(times(QNumber(7, 2), x), num(1))))});
  // Left of 0 the open end is again at 0, the point with the exact value, and -1 is included
  // because 3/8 is above exp(-1), about 0.368.
  EXPECT_EQ(e.make_secant_lemma(p, -1, {QNumber(1, 3), QNumber(3, 8)}, 0, {1, 1})[0]->get_child(0),
            tm->make_not(conj(leq(num(-1), x), lt(x, num(0)))));
  LemmaVector all = init;
  for (const auto& v : {at0, at1, sec}) all.insert(all.end(), v.begin(), v.end());
  const LemmaVector mono = e.make_monotone_lemma(p, tm->make_term(fexp, {y}));
  all.insert(all.end(), mono.begin(), mono.end());
  expect_valid(all, kGrid);
}

TEST_F(LinAxioms, PiBounds) {
  PiAxioms a(&logger, tm, pi_symbol);
  const LemmaVector init = a.make_initial_axioms(pi);
  // 333/106 is about 3.141509 and 355/113 about 3.1415929, so the pair encloses pi strictly.
  EXPECT_EQ(init, (LemmaVector{lt(pi, num(QNumber(355, 113))), gt(pi, num(QNumber(333, 106)))}));
  const LemmaVector b = a.make_bounds(pi, {3, 4});
  // Both bounds come as a single conjunction, not as two lemmas.
  EXPECT_EQ(b, LemmaVector{conj(gt(pi, num(3)), lt(pi, num(4)))});
  // These lemmas mention only pi, whose value the grid does not touch, so one sample point is
  // enough.
  expect_valid(init, {0});
}

TEST_F(LinAxioms, SineLemmas) {
  SinAxioms s(&logger, tm, fsin, pi_symbol);
  s.add_bound = s.add_zero = s.add_symmetry = s.add_phase = s.add_pi = s.add_significant_values =
      true;
  const Term_* p = tm->make_term(fsin, {x});
  const Term_* q = tm->make_term(fsin, {y});
  EXPECT_EQ(s.make_initial_axioms(p).size(), 3u);
  const LemmaVector shift = s.make_shift_initial_axioms(p);
  EXPECT_EQ(shift.size(), 12u);
  // Over a shift variable, inside [-pi, pi).
  for (double v : {-3.0, -2.5, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 3.0}) {
    eval.values[x] = v;
    for (const Term_* l : shift) EXPECT_TRUE(eval.holds(l)) << eval.show(l) << " at " << v;
  }
  const Term_* k0 = s.make_shift_lemma(q, p, 0)[0];
  EXPECT_EQ(k0,
            impl(conj(leq(times(-1, pi), y), lt(y, times(1, pi))), eq(x, plus(y, times(0, pi)))));
  const Term_* km1 = s.make_shift_lemma(q, p, -1)[0];
  // For count k the premise is (2k - 1)·pi <= y < (2k + 1)·pi and the conclusion x = y - 2k·pi.
  // With k = -1, y = -4 is in range and x is about 2.28.
  EXPECT_EQ(km1,
            impl(conj(leq(times(-3, pi), y), lt(y, times(-1, pi))), eq(x, plus(y, times(2, pi)))));
  const QNumber half(1, 2);
  LemmaVector lemmas = s.make_tangent_lemma(p, 0, {0, 0}, {1, 1});
  EXPECT_EQ(lemmas.size(), 3u);
  const LemmaVector falling = s.make_tangent_lemma(p, 2, {QNumber(9, 10), QNumber(91, 100)},
                                                   {QNumber(-42, 100), QNumber(-41, 100)});
  ASSERT_EQ(falling.size(), 1u);
  // The line takes the upper ends, 0.91 at x = 2 with slope -0.41, so its constant is 0.91 + 0.82
  // = 1.73. It has no premise and relies on x staying within [-pi, pi): at x = 7 it would be
  // -1.14, below sin(7), about 0.66.
  EXPECT_EQ(falling[0], lt(p, plus(times(QNumber(-41, 100), x), num(QNumber(173, 100)))));
  // Sine changes curvature at 0, so a chord from -1 to 2 has no one side to state and no lemma is
  // made.
  EXPECT_TRUE(s.make_secant_lemma(p, -1, {-1, 0}, 2, {0, 1}).empty());
  const LemmaVector sec = s.make_secant_lemma(p, 0, {0, 0}, 2, {QNumber(9, 10), QNumber(91, 100)});
  // Between 0 and pi sine lies above its chords, so the lower end is used: slope 0.9 / 2 = 9/20.
  // At x = 2 the chord gives 0.9, under sin(2), about 0.909; at 0 both are 0, so that end is left
  // out.
  EXPECT_EQ(sec, LemmaVector{impl(conj(gt(x, num(0)), leq(x, num(2))),
                                  gt(p, plus(times(QNumber(9, 20), x), num(0))))});
  lemmas.insert(lemmas.end(), falling.begin(), falling.end());
  lemmas.insert(lemmas.end(), sec.begin(), sec.end());
  for (int zone : {-1, 0, 1}) {
    const LemmaVector mono = s.make_monotone_lemma(p, q, zone);
    lemmas.insert(lemmas.end(), mono.begin(), mono.end());
  }
  // The points stay within [-pi, pi) and include values close to both sides of pi/2 and -pi/2,
  // where sine turns.
  expect_valid(lemmas, {-3, -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2, 3});
  // The exception is caught by hand so that its message can be compared too; reaching ADD_FAILURE
  // means nothing was thrown.
  try {
    s.make_monotone_lemma(p, q, 2);
    ADD_FAILURE() << "zone 2 accepted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Sin Axioms: invalid zone selected for monotonicity lemma");
  }
}

// The count k must give -p <= y - 2kp < p, with p half the period. The upper end belongs to the
// next period: y = 3, p = 3 needs k = 1 and lands on -3, while y = -3 stays with k = 0. For y =
// -19/2, k = -2 gives 2.5, whereas k = -1 would leave -3.5, out of range.
TEST(LinSinShift, ShiftCountPutsTheArgumentIntoTheHalfOpenPeriod) {
  const struct {
    QNumber y, p, k;
  } cases[] = {{4, 3, 1}, {3, 3, 1}, {-3, 3, 0},  {-4, 3, -1},
               {7, 3, 1}, {1, 3, 0}, {-9, 3, -1}, {QNumber(-19, 2), 3, -2}};
  for (const auto& c : cases) {
    EXPECT_EQ(sin_shift(c.y, c.p), c.k) << c.y << " " << c.p;
    const QNumber s = c.y - c.k * 2 * c.p;
    EXPECT_TRUE(!(s < c.p.neg()) && s < c.p) << c.y;
  }
}

// The search for bounds of pi starts at precision 5 and stops at the first
// Machin interval that leaves the model's value outside (strictly, or also
// at an end); every precision tried is heard.
TEST(LinPiPrecision, MachinSearchStopsWhereTheModelValueLeavesTheInterval) {
  na::RationalApproximator rational;
  na::PowerSeriesApproximator series(rational);
  std::vector<QBounds> b;
  // b[0], b[1] and b[2] are the intervals for precisions 5, 6 and 7.
  for (unsigned n = 5; n <= 7; ++n) b.push_back(series.machin_pi_bounds(n));
  // Each interval holds pi (to 15 digits) and is no wider than the last.
  const QNumber pi_lo(314159265358979, 100000000000000), pi_hi(314159265358980, 100000000000000);
  for (size_t i = 0; i < b.size(); ++i) {
    EXPECT_TRUE(b[i].first < pi_lo && pi_hi < b[i].second) << i;
    if (i > 0) {
      EXPECT_FALSE(b[i - 1].second - b[i - 1].first < b[i].second - b[i].first) << i;
    }
  }
  // Precondition for the next value: there must be room above the lower ends of precisions 5 and 6
  // and below that of 7. The midpoint then lies inside the first two intervals and outside the
  // third, which forces the search on to 7.
  ASSERT_TRUE(b[0].first < b[2].first && b[1].first < b[2].first);
  const QNumber inside_6 = (std::max(b[0].first, b[1].first) + b[2].first) / 2;
  const struct {
    QNumber v;
    bool at_ends;
    unsigned precision;
  } cases[] = {
      {3, false, 5}, {4, true, 5}, {inside_6, false, 7}, {inside_6, true, 7}, {b[0].first, true, 5},
  };
  for (const auto& c : cases) {
    std::vector<unsigned> tried;
    const MachinStop stop = machin_stop(series, c.v, c.at_ends,
                                        [&](unsigned n, const QBounds&) { tried.push_back(n); });
    EXPECT_EQ(stop.precision, c.precision) << c.v << " " << c.at_ends;
    EXPECT_EQ(stop.bounds, series.machin_pi_bounds(c.precision));
    // The callback hears precisions 5 up to and including the one that stops, so a stop at 7 means
    // 3 calls.
    EXPECT_EQ(tried.size(), c.precision - 4) << c.v;
  }
  // At the lower end of precision 5 the strict search goes on.
  EXPECT_GT(machin_stop(series, b[0].first, false).precision, 5u);
}

// The bounds of log c hold its value, known to 18 digits, far inside the
// bounds' width, and are tight; below 1 they are those of 1/c negated;
// log 1 = 0 exactly; no bounds for c <= 0 or for a c so large that the
// series would run for thousands of terms.
TEST(LinLogBounds, EncloseTheLogarithmOrRefuse) {
  na::RationalApproximator rational;
  na::PowerSeriesApproximator series(rational);
  QBounds b;
  ASSERT_TRUE(log_bounds(series, QNumber(1), &b));
  EXPECT_EQ(b, QBounds(QNumber(0), QNumber(0)));
  const int64_t e18 = 1000000000000000000;
  const int64_t e16 = 10000000000000000;
  const int64_t e15 = 1000000000000000;
  // 10^18 fits in 64 bits but 10^72 does not, so it is multiplied up as a rational.
  const QNumber e72 = QNumber(e18) * QNumber(e18) * QNumber(e18) * QNumber(e18);
  // The reference ends are neighbouring 64-bit numerators over a power of ten. For negative
  // logarithms the larger magnitude is the lower end, so log(1/2) starts at ...310 and ends at
  // ...309.
  const struct {
    QNumber c;
    QNumber lo;  // log c lies in [lo, hi]
    QNumber hi;
  } cases[] = {
      {2, {693147180559945309, e18}, {693147180559945310, e18}},
      {{1, 2}, {-693147180559945310, e18}, {-693147180559945309, e18}},
      {{7, 3}, {847297860387203613, e18}, {847297860387203614, e18}},
      {{1, 1000000}, {-138155105579642742, e16}, {-138155105579642741, e16}},
      {100000000000000000, {391439465808987766, e16}, {391439465808987767, e16}},
      {{1000001, 1000000}, {999999500000, e18}, {999999500001, e18}},
      {e72, {165786126695571289, e15}, {165786126695571290, e15}},
  };
  for (const auto& t : cases) {
    ASSERT_TRUE(log_bounds(series, t.c, &b)) << t.c;
    // The computed bounds must contain the whole reference interval, and with it the true
    // logarithm.
    EXPECT_FALSE(t.lo < b.first) << t.c << ": " << b.first;
    EXPECT_FALSE(b.second < t.hi) << t.c << ": " << b.second;
    // The permitted width is 1e-9, relative once the logarithm exceeds 1 in magnitude: for 10^72
    // that is about 1.66e-7, for 2 it is 1e-9.
    const QNumber scale = abs(t.lo) < QNumber(1) ? QNumber(1) : abs(t.lo);
    EXPECT_TRUE(b.second - b.first < scale * QNumber(1, 1000000000)) << t.c;
  }
  // Beyond the reach of exp's enclosures: log 10^2000 is about 4605.
  QNumber huge(1);
  for (int i = 0; i < 2000; ++i) huge *= QNumber(10);
  for (const QNumber& c : {QNumber(0), QNumber(-3), huge}) {
    EXPECT_FALSE(log_bounds(series, c, &b)) << c;
  }
}

}  // namespace
}  // namespace brox::ic3
