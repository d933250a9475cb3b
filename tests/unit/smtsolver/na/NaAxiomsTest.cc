// The continued-fraction approximator and the multiplication lemmas, each
// against values known by construction: the lemmas of a product under a
// given model, read as clauses of literals whose truth the model decides.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/MultAxioms.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::na::Truth;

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

// A model given as a table of values: anything else has none.
class TableModel : public brox::na::ModelEvaluator {
 public:
  explicit TableModel(brox::TermManager* m) : m(m) {}
  void reset() override {}
  bool get_model(const Term_* t, QNumber& value) override {
    auto num = m->number_values.find(t->get_symbol());
    if (num != m->number_values.end()) {
      value = num->second;
      return true;
    }
    auto it = values.find(t);
    if (it != values.end()) {
      value = it->second;
      return true;
    }
    // Sums and products by numerals are linear: their value follows.
    const brox::SymbolTag::tag tag = m->get_tag(t->get_symbol());
    if (tag == brox::SymbolTag::PLUS || tag == brox::SymbolTag::TIMES) {
      QNumber a;
      QNumber b;
      if (!get_model(t->get_child(0), a) || !get_model(t->get_child(1), b)) return false;
      const bool linear = tag == brox::SymbolTag::PLUS ||
                          m->number_values.contains(t->get_child(0)->get_symbol()) ||
                          m->number_values.contains(t->get_child(1)->get_symbol());
      if (!linear) return false;
      value = tag == brox::SymbolTag::PLUS ? a + b : a * b;
      return true;
    }
    return false;
  }
  Truth cmp_model(const Term_* a, const Term_* b, brox::la::LinearTerm::op op,
                  bool absolute) override {
    QNumber va;
    QNumber vb;
    if (!get_model(a, va) || !get_model(b, vb)) return Truth::UNDEF;
    if (absolute) {
      va = abs(va);
      vb = abs(vb);
    }
    return brox::na::compare(va, vb, op);
  }
  std::map<const Term_*, QNumber> values;

 private:
  brox::TermManager* m;
};

// Every clause must be false in the model: a lemma that cuts it away.
struct Fixture {
  Fixture() : model(&m), axioms(&m, &model) {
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
  Fixture f;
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
  Fixture f;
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
  Fixture f;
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

}  // namespace
