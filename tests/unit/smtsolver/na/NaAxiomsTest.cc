// The continued-fraction approximator, the multiplication lemmas and those of
// exp, sin and pi, each against values known by construction: the lemmas of a
// product or an exp term under a given model, read as clauses of literals
// whose truth the model decides, and every lemma of exp and sin checked true
// at points where the function is known to lie in a narrow enclosure.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>
#include <string>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/na/ExpAxioms.h"
#include "smtsolver/na/IntervalEvaluator.h"
#include "smtsolver/na/Interpolator.h"
#include "smtsolver/na/MultAxioms.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/PiAxioms.h"
#include "smtsolver/na/SinAxioms.h"
#include "tests/unit/smtsolver/na/TableModel.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::na::Truth;
using brox::na::test::TableModel;

TEST(RationalApproximator, ConvergentsAndSides) {
  brox::na::RationalApproximator r;
  const QNumber v(415, 93);
  const auto cf = r.get_cf(v, 10);
  ASSERT_EQ(cf.terms.size(), 4u);
  const int64_t terms[] = {4, 2, 6, 7};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cf.terms[i], QNumber(terms[i]));
  const QNumber orders[] = {QNumber(4), QNumber(9, 2), QNumber(58, 13), v, v};
  for (unsigned n = 1; n <= 5; ++n) EXPECT_EQ(r.do_approx(v, n), orders[n - 1]) << n;
  const struct {
    QNumber value;
    unsigned precision;
    int mode;
    QNumber expected;
  } cases[] = {
      {v, 1, 1, QNumber(9, 2)},
      {v, 1, -1, QNumber(4)},
      {v, 2, -1, QNumber(58, 13)},
      {v, 2, 1, QNumber(9, 2)},
      {v, 2, 0, QNumber(9, 2)},
      {QNumber(3, 7), 1, 1, QNumber(1, 2)},
      {QNumber(3, 7), 1, -1, QNumber(0)},
      {QNumber(-5), 1, 1, QNumber(-5)},
      {QNumber(-7, 3), 1, 1, QNumber(-2)},
      {QNumber(-7, 3), 1, -1, QNumber(-3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r.approx(c.value, c.precision, c.mode), c.expected)
        << c.value << " " << c.precision << " " << c.mode;
  }
  // A short expansion stored first is extended from its tail later.
  brox::na::RationalApproximator fresh;
  EXPECT_EQ(fresh.do_approx(v, 2), QNumber(9, 2));
  EXPECT_EQ(fresh.do_approx(v, 4), v);
  EXPECT_EQ(fresh.get_cf(v, 0).terms.size(), 2u);
}

// Every clause must be false in the model: a lemma that cuts it away.
struct NaAxiomsFixture {
  NaAxiomsFixture() : model(&m), axioms(&m, &model) {
    x = m.make_constant(m.make_symbol("x", m.rat_type));
    y = m.make_constant(m.make_symbol("y", m.rat_type));
    xy = axioms.make_mul(x, y);
  }
  // The clause's value: true when a literal is true.
  Truth value(const brox::na::Clause& c) {
    bool undefined = false;
    for (brox::TheoryLit l : c) {
      const Term_* a = l.atom();
      const bool leq = m.get_tag(a->get_symbol()) == brox::SymbolTag::LEQ;
      Truth t = model.cmp_model(a->get_child(0), a->get_child(1),
                                leq ? brox::la::LinearTerm::LEQ : brox::la::LinearTerm::EQ, false);
      if (l.negative()) t = brox::na::negate(t);
      if (t == Truth::TRUE) return Truth::TRUE;
      if (t == Truth::UNDEF) undefined = true;
    }
    return undefined ? Truth::UNDEF : Truth::FALSE;
  }
  brox::TermManager m;
  TableModel model;
  brox::na::MultAxioms axioms;
  const Term_* x;
  const Term_* y;
  const Term_* xy;
};

TEST(MultAxioms, ZeroAndSignRulesCutTheModel) {
  NaAxiomsFixture f;
  f.model.values = {{f.x, 3}, {f.y, -2}, {f.xy, 4}};
  brox::na::LemmaList out;
  // x > 0 and y < 0 with x*y > 0: S2 and S7, all literals false.
  EXPECT_EQ(f.axioms.make_zero_lemma(f.xy, out, nullptr), 2u);
  for (const auto& c : out) EXPECT_EQ(f.value(c), Truth::FALSE);
  const auto stats = f.axioms.get_stats();
  ASSERT_EQ(stats.size(), 7u);
  EXPECT_EQ(stats[0], (std::pair<std::string, std::string>{"num_zero_lemmas", "2"}));
  EXPECT_EQ(stats[6].first, "num_monotonicity_lemmas");
}

TEST(MultAxioms, TangentLemmasAtTheModelPoint) {
  NaAxiomsFixture f;
  f.model.values = {{f.x, 2}, {f.y, 5}, {f.xy, 3}};
  brox::na::LemmaList out;
  // T1, T2 (the point shares the model's coordinates) and G3, G4.
  EXPECT_EQ(f.axioms.make_tangent_lemma(f.xy, 2, 5, true, out, nullptr), 4u);
  EXPECT_EQ(f.value(out[0]), Truth::FALSE);
  EXPECT_EQ(f.value(out[1]), Truth::FALSE);
  // Unchecked: six clauses whatever the model; each holds for x*y at any
  // point, checked on a grid of values with the product exact.
  brox::na::LemmaList all;
  EXPECT_EQ(f.axioms.make_tangent_lemma(f.xy, 1, 1, false, all, nullptr), 6u);
  for (int a = -2; a <= 2; ++a) {
    for (int b = -2; b <= 2; ++b) {
      f.model.values = {{f.x, a}, {f.y, b}, {f.xy, a * b}};
      for (const auto& c : all) EXPECT_EQ(f.value(c), Truth::TRUE) << a << " " << b;
    }
  }
}

TEST(MultAxioms, MonotonicityThroughACommonFactor) {
  NaAxiomsFixture f;
  const Term_* z = f.m.make_constant(f.m.make_symbol("z", f.m.rat_type));
  const Term_* xz = f.axioms.make_mul(f.x, z);
  f.model.values = {{f.x, 2}, {f.y, 1}, {z, 3}, {f.xy, 5}, {xz, 4}};
  brox::na::LemmaList out;
  EXPECT_EQ(f.axioms.make_monotonicity_lemma(f.xy, xz, out, nullptr), 1u);
  EXPECT_EQ(f.value(out[0]), Truth::FALSE);
  const auto stats = f.axioms.get_stats();
  EXPECT_EQ(stats[4].second, "0");  // bound lemmas
  EXPECT_EQ(stats[6].second, "1");  // monotonicity lemmas
}

}  // namespace

namespace {

using Bounds = brox::na::PowerSeriesApproximator::Bounds;

TEST(PowerSeriesApproximator, KnownEnclosures) {
  brox::na::RationalApproximator r;
  brox::na::PowerSeriesApproximator p(r);
  EXPECT_EQ(p.maclaurin_exp_bounds(1, 0), Bounds(QNumber(5, 2), 3));
  EXPECT_EQ(p.maclaurin_exp_der_bounds(1, 0), Bounds(2, 4));
  EXPECT_EQ(p.maclaurin_exp_bounds(1, 1), Bounds(QNumber(65, 24), QNumber(325, 119)));
  EXPECT_EQ(p.maclaurin_exp_bounds(-1, 0), Bounds(QNumber(11, 30), QNumber(3, 8)));
  EXPECT_EQ(p.maclaurin_exp_der_bounds(-1, 0), Bounds(QNumber(3, 8), QNumber(1, 3)));
  EXPECT_EQ(p.maclaurin_exp_bounds(0, 5), Bounds(1, 1));
  EXPECT_EQ(p.maclaurin_sin_bounds(1, 0), Bounds(QNumber(19, 24), QNumber(7, 8)));
  EXPECT_EQ(p.maclaurin_sin_der_bounds(1, 0), Bounds(QNumber(1, 3), QNumber(2, 3)));
  EXPECT_EQ(p.maclaurin_sin_bounds(-1, 0), Bounds(QNumber(-7, 8), QNumber(-19, 24)));
  EXPECT_EQ(p.maclaurin_sin_bounds(0, 3), Bounds(0, 0));
  EXPECT_EQ(p.machin_pi_bounds(0), Bounds(QNumber(10521, 3350), QNumber(3804, 1195)));
  // The enclosures hold (e = 2.718281828..., pi = 3.14159265...) and are
  // narrow enough at precision 6.
  const Bounds e = p.maclaurin_exp_bounds(1, 6);
  EXPECT_TRUE(e.first < QNumber(2718282, 1000000) && QNumber(2718281, 1000000) < e.second);
  const Bounds pi = p.machin_pi_bounds(6);
  EXPECT_TRUE(!(QNumber(314159265, 100000000) < pi.first) &&
              !(pi.second < QNumber(314159266, 100000000)));
  EXPECT_FALSE(QNumber(1, 1000000) < pi.second - pi.first);
  // sin is enclosed only strictly inside (-pi, pi).
  EXPECT_THROW(p.maclaurin_sin_bounds(QNumber(22, 7), 0), brox::na::PowerSeriesApproximator::error);
  EXPECT_THROW(p.maclaurin_sin_bounds(-4, 0), brox::na::PowerSeriesApproximator::error);
  const Bounds s3 = p.maclaurin_sin_bounds(QNumber(314, 100), 2);
  EXPECT_TRUE(s3.first < QNumber(16, 10000) && QNumber(15, 10000) < s3.second);
}

// The enclosures of pi are the convergents of the two last partial sums of
// Machin's series of the first order that encloses them within 10^-n, each
// convergent built afresh from its partial quotients here.
TEST(PowerSeriesApproximator, PiBoundsAreTheFirstEnclosingConvergents) {
  for (unsigned n = 0; n <= 12; ++n) {
    QNumber eps(1);
    for (unsigned i = 0; i < n; ++i) eps /= QNumber(10);
    QNumber a(16, 5);
    QNumber b(4, 239);
    QNumber t = a - b;
    QNumber s;
    int j = 0;
    for (;; ++j) {
      s += j % 2 == 0 ? t : t.neg();
      if (!(eps < t)) break;
      a /= QNumber(25);
      b /= QNumber(57121);
      t = (a - b) / QNumber(2 * j + 3);
    }
    const QNumber lo = j % 2 == 0 ? s - t : s;
    const QNumber hi = j % 2 == 0 ? s : s + t;
    brox::na::RationalApproximator r;
    Bounds expected;
    for (unsigned order = 1;; ++order) {
      expected = {r.do_approx(lo, order), r.do_approx(hi, order)};
      if (!(lo < expected.first) && !(expected.second < hi) &&
          !(eps < expected.second - expected.first)) {
        break;
      }
    }
    brox::na::RationalApproximator fresh;
    brox::na::PowerSeriesApproximator p(fresh);
    EXPECT_EQ(p.machin_pi_bounds(n), expected) << n;
  }
}

// Far from 0 an exp enclosure still sums a series and squares long bounds
// many times: a stop request must end it, and a test that never stops must
// leave the enclosures as they were.
// Far from 0 (beyond 64, below -16) the bounds of exp come from squares
// instead of the partial sums at the point. Checked against partial sums summed here
// far enough that their own tail bound is 10^-40 of the precision: they
// must hold e^x (and so does the derivative pair), keep within 10^-n
// (below 0, within 10^-n of e^x), and stay short (e^300 itself takes 433
// bits).
TEST(PowerSeriesApproximator, FarOutEnclosuresHoldAndStayShort) {
  // Lower and upper bounds of e^a, a > 0: E_m(a) and E_m(a) plus its tail
  // bound a^(m+1)/(m+1)! / (1 - a/(m+2)).
  auto oracle = [](const QNumber& a, const QNumber& width) {
    QNumber sum(1);
    QNumber term(1);
    for (int64_t k = 1;; ++k) {
      term *= a / QNumber(k);
      sum += term;
      const QNumber next = term * a / QNumber(k + 1);
      const QNumber ratio = a / QNumber(k + 2);
      if (ratio < QNumber(1, 2) && next / (QNumber(1) - ratio) < width) {
        return Bounds(sum, sum + next / (QNumber(1) - ratio));
      }
    }
  };
  const QNumber xs[] = {
      65,  QNumber(201, 2), QNumber(12345, 123), 300, -17, QNumber(-359, 10), -65, QNumber(-401, 2),
      -300};
  for (const QNumber& x : xs) {
    for (unsigned n : {0u, 3u, 12u}) {
      QNumber eps(1);
      for (unsigned i = 0; i < n; ++i) eps /= QNumber(10);
      QNumber fine = eps;
      for (int i = 0; i < 40; ++i) fine /= QNumber(10);
      Bounds truth = oracle(abs(x), fine);
      if (x.sign() < 0) truth = {truth.second.inv(), truth.first.inv()};
      brox::na::RationalApproximator r;
      brox::na::PowerSeriesApproximator p(r);
      const Bounds b = p.maclaurin_exp_bounds(x, n);
      const Bounds d = p.maclaurin_exp_der_bounds(x, n);
      const std::string at = x.to_mpq().get_str() + " at " + std::to_string(n);
      EXPECT_TRUE(!(truth.first < b.first) && !(b.second < truth.second)) << at;
      EXPECT_TRUE(!(truth.first < d.first) && !(d.second < truth.second)) << at;
      EXPECT_TRUE(b.second - b.first < eps) << at;
      // Below 0 the width is within 10^-n of the value itself.
      if (x.sign() < 0) {
        EXPECT_TRUE(b.second - b.first < eps * b.first) << at;
      }
      const size_t limit =
          static_cast<size_t>(abs(x).floor().to_mpq().get_num().get_ui()) * 3 / 2 + 4 * n + 64;
      EXPECT_LE(brox::na::point_bits(b.first), limit) << at;
      EXPECT_LE(brox::na::point_bits(b.second), limit) << at;
    }
  }
}

// Values rounded for lemmas keep to their side, move by at most half the
// width, and land on a power-of-2 grid; far below 1 an enclosure much
// finer than its value's digits is rounded to 64 significant bits.
TEST(PowerSeriesApproximator, RoundWithinKeepsSideAndShortens) {
  brox::na::RationalApproximator r;
  brox::na::PowerSeriesApproximator p(r);
  const Bounds tiny = p.maclaurin_exp_bounds(QNumber(-926, 5), 12);
  const struct {
    QNumber v;
    QNumber width;
    size_t max_bits;
  } cases[] = {
      {p.maclaurin_exp_bounds(QNumber(43, 10), 12).first, QNumber(1, 1000000000), 40},
      {p.maclaurin_exp_bounds(-8, 6).second, QNumber(1, 1000000), 24},
      {QNumber(-7, 3), QNumber(1, 10), 8},
      {QNumber(1, 3), 8, 3},
      {QNumber(0), QNumber(1, 100), 1},
      {tiny.first, tiny.second - tiny.first, 64 + 268 + 2},
  };
  for (const auto& c : cases) {
    for (bool up : {false, true}) {
      const QNumber got = brox::na::PowerSeriesApproximator::round_within(c.v, c.width, up);
      const std::string at = c.v.to_mpq().get_str().substr(0, 40) + (up ? " up" : " down");
      EXPECT_TRUE(up ? !(got < c.v) : !(c.v < got)) << at;
      // The far value moves by less than 2^-63 of itself instead.
      const QNumber allowed = c.v == tiny.first ? c.v * QNumber(1, int64_t{1} << 62) / QNumber(2)
                                                : c.width / QNumber(2);
      EXPECT_FALSE(allowed < abs(got - c.v)) << at;
      const mpz_class den = got.to_mpq().get_den();
      EXPECT_EQ(mpz_popcount(den.get_mpz_t()), 1u) << at;
      EXPECT_LE(brox::na::point_bits(got), c.max_bits) << at;
    }
  }
  const Bounds exact{1, 1};
  EXPECT_EQ(brox::na::PowerSeriesApproximator::round_outwards(exact), exact);
}

TEST(PowerSeriesApproximator, StopRequestEndsALongSeries) {
  struct StopAfter : brox::TerminationTest {
    explicit StopAfter(int n) : left(n) {}
    bool operator()() const override {
      if (left >= 0 && --left < 0) throw terminated();
      return false;
    }
    mutable int left;
  };
  brox::na::RationalApproximator r;
  brox::na::PowerSeriesApproximator p(r);
  StopAfter stop(3);
  p.set_termination_test(&stop);
  EXPECT_THROW(p.maclaurin_exp_bounds(-4096, 0), brox::TerminationTest::terminated);
  stop.left = 3;
  EXPECT_THROW(p.maclaurin_exp_bounds(4096, 0), brox::TerminationTest::terminated);
  StopAfter never(-1);
  p.set_termination_test(&never);
  EXPECT_EQ(p.maclaurin_exp_bounds(1, 1), Bounds(QNumber(65, 24), QNumber(325, 119)));
  EXPECT_EQ(p.maclaurin_sin_bounds(1, 0), Bounds(QNumber(19, 24), QNumber(7, 8)));
  EXPECT_EQ(p.machin_pi_bounds(0), Bounds(QNumber(10521, 3350), QNumber(3804, 1195)));
}

}  // namespace

namespace {

using Bounds = brox::na::PowerSeriesApproximator::Bounds;

// exp(x) for a rational variable x, with its lemma generators.
struct ExpFixture : NaAxiomsFixture {
  ExpFixture() : exp_axioms(&m, &model, &approx), pi_axioms(&m, &model) {
    p = m.make_exp(x);
    pi = m.make_pi();
  }
  // Every clause holds wherever exp(x) lies in its enclosure at precision
  // 12, for x on a grid over [-3, 3].
  void expect_valid(const brox::na::LemmaList& lemmas) {
    brox::na::PowerSeriesApproximator series(approx);
    for (int k = -12; k <= 12; ++k) {
      const QNumber vx(k, 4);
      const Bounds e = series.maclaurin_exp_bounds(vx, 12);
      for (const QNumber& vp : {e.first, e.second}) {
        model.values = {{x, vx}, {p, vp}};
        for (const auto& c : lemmas) EXPECT_EQ(value(c), Truth::TRUE) << "x = " << vx;
      }
    }
  }
  brox::na::RationalApproximator approx;
  brox::na::ExpAxioms exp_axioms;
  brox::na::PiAxioms pi_axioms;
  const Term_* p;
  const Term_* pi;
};

TEST(ExpAxioms, InitialLemmasCutTheModel) {
  const struct {
    int64_t x;
    bool has_value;
    int64_t p;
    uint64_t emitted;
  } cases[] = {
      {0, true, 2, 2},   // exp 0 = 1 and exp 0 <= 0 + 1
      {1, true, 2, 1},   // exp x > x + 1 for x != 0
      {0, true, -1, 3},  // exp x > 0, exp 0 = 1, x >= 0 gives exp x >= 1
      {0, false, 0, 3},  // exp x > 0 needs a value: the other three
      {0, true, 1, 0},
  };
  for (const auto& c : cases) {
    ExpFixture f;
    f.model.values = {{f.x, c.x}};
    if (c.has_value) f.model.values[f.p] = c.p;
    brox::na::LemmaList out;
    brox::na::ProofList proofs;
    EXPECT_EQ(f.exp_axioms.make_initial_lemma(f.p, out, &proofs), c.emitted) << c.x << " " << c.p;
    ASSERT_EQ(proofs.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NE(f.value(out[i]), Truth::TRUE);
      auto* lemma = static_cast<brox::na::NaProof*>(proofs[i]);
      EXPECT_STREQ(lemma->get_external_name(), "na-exp");
      EXPECT_EQ(lemma->clause, out[i]);
      brox::proof::unref(proofs[i]);
    }
    EXPECT_EQ(f.exp_axioms.get_stats()[0].second, std::to_string(c.emitted));
    f.expect_valid(out);
  }
}

TEST(ExpAxioms, TangentsBelowAndSecantsAboveTheCurve) {
  ExpFixture f;
  brox::na::PowerSeriesApproximator series(f.approx);
  brox::na::LemmaList out;
  // At 0 the tangent x + 1 touches the curve: a non-strict lemma.
  f.model.values = {{f.x, 1}, {f.p, 1}};
  ASSERT_EQ(f.exp_axioms.make_tangent_lemma(f.p, 0, {1, 1}, {1, 1}, 3, out, nullptr), 1u);
  ASSERT_EQ(out.back().size(), 1u);
  EXPECT_FALSE(out.back()[0].negative());
  // At 1 the line 2x + 1/2 from the coarse enclosures, strictly below.
  f.model.values = {{f.x, 1}, {f.p, 2}};
  ASSERT_EQ(f.exp_axioms.make_tangent_lemma(f.p, 1, series.maclaurin_exp_bounds(1, 0),
                                            series.maclaurin_exp_der_bounds(1, 0), 0, out, nullptr),
            1u);
  EXPECT_TRUE(out.back()[0].negative());
  EXPECT_EQ(f.value(out.back()), Truth::FALSE);
  // Exact and shortened lines, under a model far below the curve.
  for (const QNumber& c : {QNumber(1, 3), QNumber(-7, 5), QNumber(5, 2)}) {
    for (int precision : {0, 1, 3}) {
      const Bounds e = series.maclaurin_exp_bounds(c, 2);
      f.model.values = {{f.x, c}, {f.p, -1}};
      EXPECT_EQ(f.exp_axioms.make_tangent_lemma(f.p, c, e, series.maclaurin_exp_der_bounds(c, 2),
                                                precision, out, nullptr),
                1u)
          << c << " " << precision;
    }
  }
  // A model on the line does not violate it: nothing.
  f.model.values = {{f.x, 1}, {f.p, 3}};
  EXPECT_EQ(f.exp_axioms.make_tangent_lemma(f.p, 1, series.maclaurin_exp_bounds(1, 0),
                                            series.maclaurin_exp_der_bounds(1, 0), 0, out, nullptr),
            0u);
  const size_t tangents = out.size();
  // Secants with an open end at 0, where exp meets its enclosure's upper
  // end 1, and closed ends elsewhere.
  f.model.values = {{f.x, QNumber(-1, 2)}, {f.p, 1}};
  ASSERT_EQ(f.exp_axioms.make_secant_lemma(f.p, -1, series.maclaurin_exp_bounds(-1, 2), 0, {1, 1},
                                           0, out, nullptr),
            1u);
  EXPECT_TRUE(out.back()[0].negative());
  EXPECT_FALSE(out.back()[1].negative());
  f.model.values = {{f.x, 1}, {f.p, 5}};
  ASSERT_EQ(f.exp_axioms.make_secant_lemma(f.p, 0, {1, 1}, 2, series.maclaurin_exp_bounds(2, 2), 2,
                                           out, nullptr),
            1u);
  EXPECT_FALSE(out.back()[0].negative());
  EXPECT_TRUE(out.back()[1].negative());
  const auto stats = f.exp_axioms.get_stats();
  EXPECT_EQ(stats[1].second, std::to_string(tangents));
  EXPECT_EQ(stats[2].second, "2");
  f.expect_valid(out);
}

TEST(ExpAxioms, LinesBelowTheCurve) {
  ExpFixture f;
  const struct {
    QNumber a;
    QNumber b;
    bool below;
  } cases[] = {
      {0, 5, false},
      {-1, 0, false},
      {1, 1, false},  // touches at 0
      {2, 0, true},
      {3, 0, false},
      {1, -1, true},
      {QNumber(27, 10), 0, true},
      {QNumber(272, 100), 0, false},  // e < 2.72: crosses
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.exp_axioms.no_exp_intersection(c.a, c.b), c.below) << c.a << " " << c.b;
  }
}

// The test compares a with a lower bound of e^y, y = 1 - b/a: a a little
// below an exact enclosure of e^y passes, a little above it fails. Long
// points are enclosed between short ones on either side.
TEST(ExpAxioms, IntersectionTestAgainstExactEnclosures) {
  ExpFixture f;
  brox::na::PowerSeriesApproximator series(f.approx);
  QNumber scale(1);
  for (int i = 0; i < 80; ++i) scale *= QNumber(2);
  const QNumber third(1, 3);
  // About 2.49, with a numerator and a denominator of some 500 bits.
  const QNumber base = QNumber(5, 2) + QNumber(1, 7919 * 7907);
  QNumber longer = base;
  for (int i = 0; i < 12; ++i) longer = longer * base / (base + QNumber(1, 1000));
  const QNumber slack(1, 1000000000);
  for (const QNumber& y : {QNumber(0), third, QNumber(-7, 5), QNumber(5, 2), QNumber(30),
                           QNumber(-30), QNumber(200), longer, longer.neg()}) {
    const QNumber below = (y * scale).floor() / scale;
    const QNumber above = (y * scale).neg().floor().neg() / scale;
    const QNumber lo = series.maclaurin_exp_bounds(below, 12).first;
    const QNumber hi = series.maclaurin_exp_bounds(above, 12).second;
    for (const auto& [a, passes] : {std::pair{lo * (QNumber(1) - slack), true},
                                    std::pair{hi * (QNumber(1) + slack), false}}) {
      EXPECT_EQ(f.exp_axioms.no_exp_intersection(a, a * (QNumber(1) - y)), passes) << y << " " << a;
    }
  }
}

// Far out, the enclosures' partial sums give the tangent an intercept of
// thousands of digits, and the intersection test takes the power at
// 1 - b/a over it: its series must not multiply those digits out.
TEST(ExpAxioms, TangentFarOutWithLongIntercept) {
  ExpFixture f;
  brox::na::PowerSeriesApproximator series(f.approx);
  const QNumber c(200);
  const Bounds e = series.maclaurin_exp_bounds(c, 3);
  const Bounds d = series.maclaurin_exp_der_bounds(c, 3);
  // The slope shortened downwards keeps the line below the curve (by 0.7
  // at x = 200, where e^200 is about 7.2·10^86).
  EXPECT_TRUE(
      f.exp_axioms.no_exp_intersection(f.approx.approx(d.first, 3, -1), e.first - d.first * c));
  f.model.values = {{f.x, c}, {f.p, 1}};
  brox::na::LemmaList out;
  ASSERT_EQ(f.exp_axioms.make_tangent_lemma(f.p, c, e, d, 3, out, nullptr), 1u);
  f.model.values = {{f.x, c}, {f.p, series.maclaurin_exp_bounds(c, 12).first}};
  EXPECT_EQ(f.value(out[0]), Truth::TRUE);
  f.expect_valid(out);
}

TEST(ExpAxioms, MonotonicityAndFilter) {
  ExpFixture f;
  const Term_* y = f.y;
  const Term_* q = f.m.make_exp(y);
  f.model.values = {{f.x, 1}, {y, 0}, {f.p, 1}, {q, 2}};
  brox::na::LemmaList out;
  // x >= y but exp x < exp y: the second row only.
  EXPECT_EQ(f.exp_axioms.make_monotonicity_lemma(f.p, q, out, nullptr), 1u);
  EXPECT_EQ(f.value(out[0]), Truth::FALSE);
  EXPECT_EQ(f.exp_axioms.get_stats()[3].second, "1");
  struct Veto : brox::na::AxiomsFilter {
    bool filter(const Term_*) override { return true; }
    bool filter(const Term_*, const Term_*) override { return true; }
    bool filter(const Term_*, const Term_*, const Term_*) override { return true; }
    const brox::Symbol* get_shift_symbol() override { return nullptr; }
  } veto;
  f.exp_axioms.set_axioms_filter(&veto);
  f.pi_axioms.set_axioms_filter(&veto);
  f.model.values = {{f.x, 0}, {f.p, 2}, {f.pi, 0}};
  EXPECT_EQ(f.exp_axioms.make_initial_lemma(f.p, out, nullptr), 0u);
  EXPECT_EQ(f.exp_axioms.make_monotonicity_lemma(f.p, q, out, nullptr), 0u);
  EXPECT_EQ(f.pi_axioms.make_bounds(f.pi, {3, 4}, out, nullptr), 0u);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(f.exp_axioms.get_stats()[0].second, "0");
}

TEST(PiAxioms, BoundsOnlyWhereTheModelLeavesThem) {
  const struct {
    bool has_value;
    QNumber pi;
    uint64_t emitted;
  } cases[] = {
      {true, 3, 1}, {true, QNumber(22, 7), 0}, {true, 4, 1}, {true, 5, 1}, {false, 0, 0},
  };
  for (const auto& c : cases) {
    ExpFixture f;
    if (c.has_value) f.model.values = {{f.pi, c.pi}};
    brox::na::LemmaList out;
    brox::na::ProofList proofs;
    EXPECT_EQ(f.pi_axioms.make_bounds(f.pi, {3, 4}, out, &proofs), c.emitted) << c.pi;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(f.value(out[i]), Truth::FALSE);
      EXPECT_STREQ(static_cast<brox::na::NaProof*>(proofs[i])->get_external_name(), "na-pi-bound");
      brox::proof::unref(proofs[i]);
    }
    // Both lemmas hold for pi itself.
    f.model.values = {{f.pi, QNumber(314159, 100000)}};
    for (const auto& clause : out) EXPECT_EQ(f.value(clause), Truth::TRUE);
    EXPECT_EQ(f.pi_axioms.get_stats()[0],
              (std::pair<std::string, std::string>{"trans_pi_num_bound_lemmas",
                                                   std::to_string(c.emitted)}));
  }
}

TEST(NaInterpolator, OneSidedLemmasOnly) {
  brox::Configuration config;
  brox::TermManager m;
  brox::DpllSolver dpll{&config.dpll, &m};
  struct Classifier : brox::itp::AtomClassifier {
    explicit Classifier(brox::DpllSolver* d) { dpll = d; }
  } classifier{&dpll};
  brox::itp::TheoryAtomClassifier sides{&classifier};
  auto var = [&](const char* name) { return m.make_constant(m.make_symbol(name, m.rat_type)); };
  const Term_* zero = m.make_number(0);
  const Term_* a = m.make_leq(var("a"), zero);
  const Term_* b = m.make_leq(var("b"), zero);
  const Term_* c = m.make_leq(var("c"), zero);
  const Term_* u = m.make_leq(var("u"), zero);
  sides.add_A_atom(a);
  sides.add_B_atom(b);
  sides.add_A_atom(c);
  sides.add_B_atom(c);
  brox::na::Interpolator itp(&m);
  using L = brox::TheoryLit;
  const struct {
    std::vector<L> lemma;
    const Term_* interpolant;  // null: uncolourable
  } cases[] = {
      {{L(a, false)}, m.false_term},
      {{L(c, true)}, m.false_term},
      {{L(b, false)}, m.true_term},
      {{L(a, false), L(c, true)}, m.false_term},
      {{L(c, false), L(b, true)}, m.true_term},
      {{L(u, false)}, nullptr},
      {{L(a, false), L(b, true), L(u, false)}, nullptr},
  };
  for (const auto& k : cases) {
    if (k.interpolant != nullptr) {
      EXPECT_EQ(itp.get_trivial_interpolant(&sides, k.lemma), k.interpolant);
      continue;
    }
    try {
      itp.get_trivial_interpolant(&sides, k.lemma);
      ADD_FAILURE() << "no error";
    } catch (const brox::Exception& e) {
      // Every literal, with its sign, also those after the clash.
      std::string expected = "uncolorable NA lemma: [ ";
      for (const L& l : k.lemma) {
        std::ostringstream atom;
        atom << brox::outterm(&m, l.atom());
        expected += l.negative() ? "(not " + atom.str() + ") " : atom.str() + " ";
      }
      EXPECT_EQ(std::string(e.what()), expected + "]");
    }
  }
  brox::na::ExpLemma proof({L(b, false)});
  EXPECT_EQ(itp.get_interpolant(&sides, &proof), m.true_term);
}

}  // namespace

namespace {

// sin(s) for a shift term s = .{sin.shift}(t), and sin(t).
struct SinFixture : NaAxiomsFixture {
  SinFixture()
      : shift(m.make_symbol(".{sin.shift}", m.get_function_type({m.rat_type}, m.rat_type))),
        axioms(&m, &model, &approx, shift, m.pi_symbol) {
    t = x;
    s = m.make_term(shift, {t});
    p = m.make_sin(t);
    q = m.make_sin(s);
    pi = m.make_pi();
  }
  // Every clause holds for s on a grid over (-pi, pi), sin(s) at either end
  // of its enclosure at precision 12 and pi at either end of its own.
  void expect_valid(const brox::na::LemmaList& lemmas) {
    brox::na::PowerSeriesApproximator series(approx);
    const Bounds pis = series.machin_pi_bounds(12);
    for (int k = -25; k <= 25; ++k) {
      const QNumber vs(k, 8);
      const Bounds e = series.maclaurin_sin_bounds(vs, 12);
      for (const QNumber& vq : {e.first, e.second}) {
        for (const QNumber& vpi : {pis.first, pis.second}) {
          model.values = {{s, vs}, {q, vq}, {pi, vpi}};
          for (const auto& c : lemmas) EXPECT_EQ(value(c), Truth::TRUE) << "s = " << vs;
        }
      }
    }
  }
  const brox::Symbol* shift;
  brox::na::RationalApproximator approx;
  brox::na::SinAxioms axioms;
  const Term_* t;
  const Term_* s;
  const Term_* p;
  const Term_* q;
  const Term_* pi;
};

TEST(SinAxioms, PeriodLemmasHoldOnThePeriod) {
  SinFixture f;
  brox::na::PowerSeriesApproximator series(f.approx);
  brox::na::LemmaList out;
  // Models that each break some rows of the period's shape.
  const struct {
    QNumber s;
    QNumber sin;
    uint64_t emitted;
  } shapes[] = {
      {1, -1, 3},              // the signs on (0, pi), sin s = -1 only at -pi/2
      {-1, 1, 3},              // the mirror image
      {0, QNumber(1, 2), 4},   // sin 0 = 0, at most s, 1/2 only at pi/6, 5pi/6
      {QNumber(1, 2), 1, 3},   // below s, 1 only at pi/2
      {QNumber(7, 2), -1, 2},  // beyond pi the guarded rows stay quiet
      {QNumber(1, 2), QNumber(1, 4), 0},
  };
  for (const auto& c : shapes) {
    f.model.values = {{f.s, c.s}, {f.q, c.sin}, {f.pi, QNumber(22, 7)}};
    brox::na::LemmaList rows;
    EXPECT_EQ(f.axioms.make_shift_initial_lemma(f.q, rows, nullptr), c.emitted) << c.s;
    for (const auto& clause : rows) EXPECT_NE(f.value(clause), Truth::TRUE);
    out.insert(out.end(), rows.begin(), rows.end());
  }
  // A plain sine is no shift term.
  EXPECT_EQ(f.axioms.make_shift_initial_lemma(f.p, out, nullptr), 0u);
  // Monotonicity on each monotone stretch.
  const Term_* b = f.m.make_term(f.shift, {f.y});
  const Term_* sb = f.m.make_sin(b);
  const struct {
    QNumber a;
    QNumber b;
    QNumber sin_a;
    QNumber sin_b;
    uint64_t emitted;
  } pairs[] = {
      {0, 1, QNumber(1, 2), QNumber(1, 4), 1},
      {-3, -2, -1, QNumber(-1, 2), 1},
      {2, 3, 0, QNumber(1, 2), 1},
      {-1, 2, 0, 0, 0},
  };
  for (const auto& c : pairs) {
    f.model.values = {{f.s, c.a}, {b, c.b}, {f.q, c.sin_a}, {sb, c.sin_b}, {f.pi, QNumber(22, 7)}};
    brox::na::LemmaList rows;
    EXPECT_EQ(f.axioms.make_monotonicity_lemma(f.q, sb, rows, nullptr), c.emitted) << c.a;
    for (const auto& clause : rows) EXPECT_EQ(f.value(clause), Truth::FALSE);
  }
  // Tangents above the concave half and below the convex one, and the five
  // lines at 0, under models far off the curve; past pi/2 the slope is
  // negative, and shortened lines must turn upwards.
  for (const QNumber& c : {QNumber(1), QNumber(5, 2), QNumber(2), QNumber(21, 10), QNumber(3),
                           QNumber(-1), QNumber(-5, 2), QNumber(-2), QNumber(-3), QNumber(0)}) {
    for (int precision : {0, 1, 2, 3}) {
      const bool above = QNumber(0) < c;
      f.model.values = {{f.s, c}, {f.q, above ? 2 : -2}, {f.pi, QNumber(22, 7)}};
      const uint64_t k = f.axioms.make_tangent_lemma(f.q, c, series.maclaurin_sin_bounds(c, 4),
                                                     series.maclaurin_sin_der_bounds(c, 4),
                                                     precision, out, nullptr);
      EXPECT_GE(k, 1u) << c << " " << precision;
    }
  }
  // Secants below the concave half and above the convex one; none across 0
  // or between equal points.
  const struct {
    QNumber a;
    QNumber b;
    QNumber at;
    QNumber sin;
    uint64_t emitted;
  } secants[] = {
      {0, 1, QNumber(1, 2), 0, 1}, {1, QNumber(3), 2, 0, 1}, {-2, QNumber(-1, 2), -1, 0, 1},
      {-3, 0, -1, 0, 1},           {-1, 1, 0, 0, 0},         {1, 1, 1, 0, 0},
  };
  for (const auto& c : secants) {
    f.model.values = {{f.s, c.at}, {f.q, c.sin}, {f.pi, QNumber(22, 7)}};
    EXPECT_EQ(f.axioms.make_secant_lemma(f.q, c.a, series.maclaurin_sin_bounds(c.a, 4), c.b,
                                         series.maclaurin_sin_bounds(c.b, 4), 3, out, nullptr),
              c.emitted)
        << c.a << " " << c.b;
  }
  f.expect_valid(out);
  const auto stats = f.axioms.get_stats();
  ASSERT_EQ(stats.size(), 7u);
  EXPECT_EQ(stats[1].first, "trans_sin_num_shift_initial_lemmas");
  EXPECT_EQ(stats[6].second, "4");
}

// The bits of the longest numerator or denominator among t's numerals.
size_t numeral_bits(const brox::TermManager& m, const Term_* t) {
  const auto n = m.number_values.find(t->get_symbol());
  if (n != m.number_values.end()) {
    const mpq_class q = n->second.to_mpq();
    return std::max(mpz_sizeinbase(q.get_num_mpz_t(), 2), mpz_sizeinbase(q.get_den_mpz_t(), 2));
  }
  size_t bits = 0;
  for (uint64_t i = 0; i < t->get_arity(); ++i) {
    bits = std::max(bits, numeral_bits(m, t->get_child(i)));
  }
  return bits;
}

TEST(SinAxioms, TangentAtALongModelPointIsShort) {
  // A model point of about 100 bits whose sine value misses the enclosure
  // at precision 4 by twice its width, or by a twentieth of it (the model
  // closing in on the point where sin is 0.91): either way the line at the
  // exact point cuts the model off with coefficients of a few dozen bits,
  // where the enclosure's partial sums have hundreds, and it stays on its
  // side of the enclosure at the point and of the curve next to it, where
  // a line moved the wrong way by a sliver would cross them.
  brox::na::RationalApproximator approx;
  brox::na::PowerSeriesApproximator series(approx);
  const QNumber c =
      QNumber(mpq_class("171527689254973137523741774423/150047180854623935969492494130"));
  for (const QNumber& x : {c, c.neg()}) {
    for (const QNumber& miss : {QNumber(2), QNumber(1, 20)}) {
      SinFixture f;
      const bool above = QNumber(0) < x;
      const Bounds e = series.maclaurin_sin_bounds(x, 4);
      const QNumber off = miss * (e.second - e.first);
      f.model.values = {{f.s, x}, {f.q, above ? e.second + off : e.first - off}};
      brox::na::LemmaList out;
      ASSERT_EQ(f.axioms.make_tangent_lemma(f.q, x, e, series.maclaurin_sin_der_bounds(x, 4), 0,
                                            out, nullptr),
                1u)
          << x << " " << miss;
      EXPECT_EQ(f.value(out[0]), Truth::FALSE);
      size_t bits = 0;
      for (const brox::TheoryLit l : out[0]) bits = std::max(bits, numeral_bits(f.m, l.atom()));
      EXPECT_LT(bits, 64u) << x << " " << miss;
      // At the point itself the line lies on the far side of the enclosure
      // it was made from: outwards rounding only moves it farther.
      const QNumber tiny(QNumber(1, 1000000000) * QNumber(1, 1000000000));
      f.model.values = {{f.s, x}, {f.q, above ? e.second - tiny : e.first + tiny}};
      EXPECT_EQ(f.value(out[0]), Truth::TRUE) << x << " " << miss;
      for (int k = -4; k <= 4; ++k) {
        const QNumber vs = x + QNumber(k, 1000);
        const Bounds fine = series.maclaurin_sin_bounds(vs, 16);
        for (const QNumber& vq : {fine.first, fine.second}) {
          f.model.values = {{f.s, vs}, {f.q, vq}};
          EXPECT_EQ(f.value(out[0]), Truth::TRUE) << x << " " << miss << " " << k;
        }
      }
      f.expect_valid(out);
    }
  }
}

TEST(SinAxioms, ShiftTiesATermToItsPeriod) {
  SinFixture f;
  brox::na::LemmaList out;
  const QNumber pi(22, 7);
  // Shift lemmas for the periods n = -1, 0, 1 and the invariant lemmas, all
  // true once s is t reduced into [-pi, pi) with that value of pi.
  f.model.values = {{f.t, 7}, {f.s, 7}, {f.p, 0}, {f.q, 1}, {f.pi, pi}};
  EXPECT_EQ(f.axioms.make_shift_invariant_lemma(f.p, f.q, out, nullptr), 2u);  // s < pi, p = q
  for (int n = -1; n <= 1; ++n) {
    const QNumber t = QNumber(2 * n) * pi + QNumber(1, 3);
    f.model.values = {{f.t, t}, {f.s, t}, {f.pi, pi}};
    EXPECT_EQ(f.axioms.make_shift_lemma(f.p, f.q, n, out, nullptr), n == 0 ? 0u : 1u) << n;
  }
  // s at pi itself is left to the other lemmas.
  f.model.values = {{f.s, pi}, {f.t, pi}, {f.p, 0}, {f.q, 0}, {f.pi, pi}};
  EXPECT_EQ(f.axioms.make_shift_invariant_lemma(f.p, f.q, out, nullptr), 0u);
  for (int k = -60; k <= 60; ++k) {
    const QNumber t(k, 6);
    QNumber s = t;
    while (!(s < pi)) s -= QNumber(2) * pi;
    while (s < pi.neg()) s += QNumber(2) * pi;
    f.model.values = {{f.t, t}, {f.s, s}, {f.p, 0}, {f.q, 0}, {f.pi, pi}};
    for (const auto& c : out) EXPECT_EQ(f.value(c), Truth::TRUE) << "t = " << t;
  }
  // Range and value at 0 of a plain sine; the odd symmetry needs a value
  // of sin(-t).
  f.model.values = {{f.t, 0}, {f.p, 2}};
  brox::na::LemmaList initial;
  EXPECT_EQ(f.axioms.make_initial_lemma(f.p, initial, nullptr), 2u);
  EXPECT_EQ(f.axioms.get_stats()[0].second, "2");
  EXPECT_EQ(f.axioms.get_stats()[3].second, "2");
}

}  // namespace
