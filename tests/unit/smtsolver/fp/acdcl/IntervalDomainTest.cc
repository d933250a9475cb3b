/*
 * Checks interval reasoning over floating-point values under the packed order, a total order that
 * puts NaN lowest, then runs from -inf to +inf with -0 just below +0. The tests build upward: the
 * order itself, then intervals and bounds of the form t >= v or t <= v, then the domain that
 * allocates and compares bounds, and last the trail that applies bounds to intervals and undoes
 * them. The domain hands out bounds as pointers. The trail gives a pushed bound back when it is
 * popped, and the test then releases it to the domain.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::l_False;
using brox::l_True;
using brox::l_Undef;
using brox::lbool;
using brox::fp::FpBoundElement;
using brox::fp::FpBoundsTrail;
using brox::fp::FpIntervalDomain;
using brox::fp::FpValueInterval;
using brox::fp::packed_le;

// Three exponent bits, two mantissa bits and the sign give 64 patterns, few enough to try every
// pair.
const IEEEFloat::format interval_domain_tiny{3, 2};

// The packed rank of a value of the tiny format: NaN lowest, then by sign and
// magnitude, -0 just below +0.
int64_t packed_rank(const IEEEFloat& v) {
  // The format has several NaN patterns, and they all share this rank, so two NaNs are expected to
  // be packed_le in both directions. The value only has to lie below -29, the rank of -inf.
  if (v.is_nan()) return -1000;
  const int64_t p = v.get_bits().to_mpq().get_num().get_si();
  const int64_t mag = p & 31;
  // Bit 32 is the sign. The extra -1 keeps the zeros apart: -0 has magnitude 0 and gets rank -1,
  // while +0 gets 0. Larger negative magnitudes rank lower, so -inf, with magnitude 28, gets -29.
  return (p & 32) != 0 ? -mag - 1 : mag;
}

TEST(PackedOrder, TinyFormatAgreesWithSignMagnitudeRank) {
  for (int64_t a = 0; a < 64; ++a) {
    for (int64_t b = 0; b < 64; ++b) {
      const IEEEFloat x = bits(a, interval_domain_tiny), y = bits(b, interval_domain_tiny);
      ASSERT_EQ(packed_le(x, y), packed_rank(x) <= packed_rank(y)) << x.to_str() << y.to_str();
    }
  }
}

TEST(PackedOrder, NativeFormatsFollowTheChain) {
  for (IEEEFloat::format f : {f32, IEEEFloat::format(11, 52)}) {
    IEEEFloat max = IEEEFloat::max_value(f), neg_max = max;
    neg_max.self_neg();
    const std::vector<IEEEFloat> chain = {
        nan(f),         inf(true, f), neg_max,      val(-1, 1, f), bits(1, f),   zero(true, f),
        zero(false, f), bits(1, f),   val(1, 1, f), max,           inf(false, f)};
    // Entry 4 was built by bits(1, f) as a positive value, so its sign is set on this copy. Only
    // then do the values rise strictly, which lets the comparison i <= j stand for the expected
    // order.
    std::vector<IEEEFloat> values = chain;
    values[4].set_sign(true);  // -(smallest subnormal)
    for (size_t i = 0; i < values.size(); ++i) {
      for (size_t j = 0; j < values.size(); ++j) {
        EXPECT_EQ(packed_le(values[i], values[j]), i <= j) << i << " " << j;
      }
    }
  }
}

TEST(PackedOrder, StepsBelowMinusInfinityToNan) {
  IEEEFloat v = inf(true);
  v.packed_next(false);
  // NaN is the bottom of the order, so one step down from -inf lands on it instead of wrapping to
  // a finite value.
  EXPECT_TRUE(same(v, nan()));
  EXPECT_TRUE(same(IEEEFloat::max_subnormal_value(f32), bits((1u << 23) - 1)));
  EXPECT_TRUE(same(IEEEFloat::min_normal_value(f32), pow2(-126)));
  EXPECT_TRUE(same(IEEEFloat::min_normal_value({11, 52}), pow2(-1022, {11, 52})));
}

// The bounds are stored as given, with no check that lo is below hi, so a case can build a crossed
// interval such as [3,1].
FpValueInterval interval(const IEEEFloat& lo, const IEEEFloat& hi) {
  FpValueInterval i;
  i.init(lo.get_format());
  i.lower() = lo;
  i.upper() = hi;
  return i;
}

TEST(FpValueInterval, EvalEmptyAndSingleton) {
  struct Case {
    const char* what;
    IEEEFloat lo, hi;
    bool is_lower;
    IEEEFloat bound;
    lbool expected;
    bool empty, singleton;
  };
  // The expected value is l_True when every member meets the bound, l_False when none does and
  // l_Undef when they differ. In [-0,+0], t >= +0 fails for -0 and holds for +0, hence l_Undef;
  // the two zeros are distinct members, so this is no singleton either. In the crossed [3,1], the
  // lower end 3 meets t >= 2 but the upper end 1 lies below it, and the expected l_False shows
  // that the refuting end decides.
  const Case cases[] = {
      {"[-0,+0] t>=+0", zero(true), zero(false), true, zero(false), l_Undef, false, false},
      {"[-0,+0] t>=-0", zero(true), zero(false), true, zero(true), l_True, false, false},
      {"[-0,+0] t<=-0", zero(true), zero(false), false, zero(true), l_Undef, false, false},
      {"{NaN} t>=-inf", nan(), nan(), true, inf(true), l_False, false, true},
      {"{NaN} t<=NaN", nan(), nan(), false, nan(), l_True, false, true},
      {"[NaN,+inf] t>=NaN", nan(), inf(false), true, nan(), l_True, false, false},
      {"[NaN,+inf] t>=-inf", nan(), inf(false), true, inf(true), l_Undef, false, false},
      {"[1,2] t<=0.5", val(1), val(2), false, val(1, 2), l_False, false, false},
      {"[1,2] t<=2", val(1), val(2), false, val(2), l_True, false, false},
      {"[3,1] empty", val(3), val(1), true, val(2), l_False, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FpValueInterval i = interval(c.lo, c.hi);
    EXPECT_EQ(i.eval(FpBoundElement(c.is_lower, nullptr, c.bound)), c.expected);
    EXPECT_EQ(i.empty(), c.empty);
    EXPECT_EQ(i.singleton(), c.singleton);
  }
}

TEST(FpValueInterval, InitialisationAndPrintedForm) {
  TermFixture f;
  FpValueInterval fresh;
  EXPECT_EQ(fresh.to_str(), "[EMPTY]");
  // An interval without init prints as [EMPTY], yet empty() is false for it: that predicate speaks
  // of crossed bounds, not of a missing initialisation.
  EXPECT_FALSE(fresh.empty());
  EXPECT_FALSE(fresh.singleton());
  FpValueInterval of_var;
  of_var.init(&f.tm, f.var("x"));
  // A variable starts with the whole format, from NaN to +inf, so NaN is a possible value until a
  // lower bound excludes it.
  EXPECT_EQ(of_var.to_str(), "[" + nan().to_str() + ":" + inf(false).to_str() + "]1");
  FpValueInterval of_num;
  of_num.init(&f.tm, f.num(val(5, 2)));
  EXPECT_TRUE(of_num.singleton());
  EXPECT_TRUE(same(of_num.lower(), val(5, 2)));
}

TEST(FpBoundElement, ComplementAndPrintedForms) {
  TermFixture f;
  const Term_* x = f.var("x");
  struct Case {
    bool is_lower;
    IEEEFloat v;
    bool c_lower;
    IEEEFloat c_v;
  };
  // The complement flips the direction and moves the value one packed step, since the order is
  // discrete. Not t <= -0 is t >= +0, not t >= -inf is t <= NaN, and not t <= 1 is t >= the next
  // single above 1, pattern 0x3F800001.
  const Case cases[] = {
      {false, zero(true), true, zero(false)},
      {true, zero(false), false, zero(true)},
      {true, inf(true), false, nan()},
      {false, val(1), true, bits(0x3F800001u)},
  };
  for (const Case& c : cases) {
    FpBoundElement e(c.is_lower, x, c.v);
    e.self_complement();
    EXPECT_EQ(e.is_lower, c.c_lower) << c.v.to_str();
    EXPECT_TRUE(same(e.value, c.c_v));
  }
  const FpBoundElement e(true, x, val(1));
  EXPECT_EQ(e.to_str(), "MI(x >= " + val(1).to_str() + ")");
  EXPECT_EQ(FpBoundElement(false, nullptr, val(1)).to_str(),
            "MI(<NULL> <= " + val(1).to_str() + ")");
  brox::fp::FpBoundsConstraint clause;
  EXPECT_EQ(clause.to_str(), "C[ ]");
  clause.elements = {e, FpBoundElement(false, x, val(2))};
  EXPECT_EQ(clause.to_str(), "C[ " + e.to_str() + " MI(x <= " + val(2).to_str() + ") ]");
  const Term_* atom = f.tm.make_fp_lt(x, f.var("y"));
  EXPECT_EQ(brox::fp::FpTLitConstraint(brox::TheoryLit(atom, true)).to_str(),
            "C[ !" + atom->to_str() + "{" + std::to_string(atom->get_id()) + "} ]");
}

// Member order matters: f must be built before domain, which takes its term manager, and before x
// and y, which are made from it.
struct DomainTest : ::testing::Test {
  TermFixture f;
  FpIntervalDomain domain{&f.tm};
  const Term_* x = f.var("x");
  const Term_* y = f.var("y");
  const FpBoundElement* ge(const Term_* t, const IEEEFloat& v) {
    return domain.new_FpBoundElement(true, t, v);
  }
  const FpBoundElement* le(const Term_* t, const IEEEFloat& v) {
    return domain.new_FpBoundElement(false, t, v);
  }
};

// leq(a, b) asks whether a implies b, so the stronger bound is the smaller one. Bounds with
// different directions or different terms are unrelated, while bottom implies every element and
// top is implied by every element.
TEST_F(DomainTest, LeqIsImplication) {
  const FpBoundElement* any = ge(x, val(1));
  struct Case {
    const char* what;
    const FpBoundElement *a, *b;
    bool expected;
  };
  const Case cases[] = {
      {"x>=3 implies x>=1", ge(x, val(3)), ge(x, val(1)), true},
      {"x>=1 not x>=3", ge(x, val(1)), ge(x, val(3)), false},
      {"x<=1 implies x<=3", le(x, val(1)), le(x, val(3)), true},
      {"directions differ", ge(x, val(1)), le(x, val(5)), false},
      {"terms differ", ge(x, val(1)), ge(y, val(1)), false},
      {"bottom below all", domain.bottom(), any, true},
      {"all below top", any, domain.top(), true},
      {"top not below e", domain.top(), any, false},
  };
  for (const Case& c : cases) EXPECT_EQ(domain.leq(c.a, c.b), c.expected) << c.what;
}

TEST_F(DomainTest, RemoveRedundantKeepsWeakestAndReports) {
  const FpBoundElement* x1 = ge(x, val(1));
  const FpBoundElement* x3 = ge(x, val(3));
  const FpBoundElement* y2 = le(y, val(2));
  const FpBoundElement* y5 = le(y, val(5));
  const FpBoundElement* x1b = ge(x, val(1));
  std::vector<const FpBoundElement*> clause = {x1, x3, y2, y5, x1b};
  std::vector<std::string> reports;
  // A clause is a disjunction, so the stronger of two bounds on the same term and side adds
  // nothing: x >= 1 or x >= 3 is just x >= 1. Likewise y <= 2 gives way to y <= 5.
  domain.remove_redundant(clause, [&](const FpBoundElement* dropped, const FpBoundElement* kept) {
    reports.push_back(dropped->to_str() + " by " + kept->to_str());
  });
  EXPECT_EQ(clause, (std::vector<const FpBoundElement*>{x1, y5, x1b}));
  EXPECT_EQ(reports, (std::vector<std::string>{x3->to_str() + " by " + x1->to_str(),
                                               y2->to_str() + " by " + y5->to_str(),
                                               x1b->to_str() + " by " + x1->to_str()}));
  // The caller owns the returned constraint, and the bounds in it are held by value.
  std::unique_ptr<brox::fp::FpBoundsConstraint> c(domain.get_constraint(clause));
  ASSERT_EQ(c->elements.size(), 3u);
  EXPECT_TRUE(same(c->elements[1].value, val(5)));
  EXPECT_FALSE(c->elements[1].is_lower);
}

TEST_F(DomainTest, ElementsAreDistinctAndRecycled) {
  const FpBoundElement* a = ge(x, val(1));
  const FpBoundElement* b = ge(x, val(1));
  EXPECT_NE(a, b);
  domain.release_FpBoundElement(b);
  // Releasing top must have no effect. If it became reusable, the next allocation could overwrite
  // the shared top instead of taking b's slot.
  domain.release_FpBoundElement(domain.top());
  // The reused slot held a single-precision bound on x, so this one changes term, direction and
  // format together to show that nothing of the old bound remains.
  const FpBoundElement* c = le(y, val(2, 1, interval_domain_tiny));
  EXPECT_EQ(c, b);
  EXPECT_EQ(c->term, y);
  EXPECT_TRUE(same(c->value, val(2, 1, interval_domain_tiny)));
  // More than one chunk of elements, all distinct and intact.
  std::vector<const FpBoundElement*> many;
  for (int i = 0; i < 2100; ++i) many.push_back(ge(x, val(i)));
  for (int i = 0; i < 2100; i += 700) EXPECT_TRUE(same(many[i]->value, val(i)));
}

struct TrailTest : DomainTest {
  FpBoundsTrail trail{domain};
  // The lookup result is not checked, so call this only for a term that some pushed bound has
  // mentioned. The entry stays after its bounds are popped, as the last checks on y in the next
  // test need.
  const FpValueInterval& of(const Term_* t) { return trail.values().find(t)->second; }
  void pop_release() { domain.release_FpBoundElement(trail.pop_elem()); }
};

TEST_F(TrailTest, PushPopRestoresIntervals) {
  trail.push_elem(ge(x, val(2)));
  trail.push_elem(ge(x, val(1)));  // no tightening, no undo entry
  trail.push_elem(ge(x, nan()));
  EXPECT_TRUE(same(of(x).lower(), val(2)));
  // One entry is the starting interval and the other comes from x >= 2. The two weaker bounds add
  // none, although they still count in trail.size().
  EXPECT_EQ(of(x).info.size(), 2u);
  trail.push_elem(le(x, val(7)));
  trail.push_elem(le(y, val(3)));
  EXPECT_EQ(trail.size(), 5u);
  pop_release();
  pop_release();
  // The first pop undid y <= 3 and the second x <= 7, so x has its initial upper end again while
  // its lower end is still 2.
  EXPECT_TRUE(same(of(x).upper(), inf(false)));
  pop_release();
  pop_release();
  // These pops removed x >= NaN and x >= 1, which had changed nothing, so the lower end must stay
  // at 2. Only the next pop, of x >= 2, brings it back to NaN.
  EXPECT_TRUE(same(of(x).lower(), val(2)));
  pop_release();
  EXPECT_TRUE(same(of(x).lower(), nan()));
  EXPECT_EQ(of(x).info.size(), 1u);
  EXPECT_EQ(of(y).info.size(), 1u);
  EXPECT_EQ(trail.size(), 0u);
}

TEST_F(TrailTest, EmptyIntervalIsConflictUntilPopped) {
  trail.push_elem(le(x, val(3)));
  trail.push_elem(ge(x, val(5)));
  EXPECT_TRUE(of(x).empty());
  EXPECT_EQ(trail.conflict_term(), x);
  pop_release();
  EXPECT_EQ(trail.conflict_term(), nullptr);
  EXPECT_TRUE(same(of(x).lower(), nan()));
  EXPECT_TRUE(same(of(x).upper(), val(3)));
  // [NaN, -inf] and then [-0, -inf]: empty.
  trail.push_elem(le(y, inf(true)));
  // NaN and -inf are both still possible here, so a lower end of NaN under an upper end of -inf is
  // no conflict.
  EXPECT_EQ(trail.conflict_term(), nullptr);
  trail.push_elem(ge(y, zero(true)));
  EXPECT_EQ(trail.conflict_term(), y);
}

TEST_F(TrailTest, NumeralStartsAsItsSingleton) {
  const Term_* two = f.num(val(2));
  // A numeral's interval starts as [2,2], not as the whole format, so this single bound crosses it
  // to [2,1].
  trail.push_elem(le(two, val(1)));
  EXPECT_EQ(trail.conflict_term(), two);
  pop_release();
  EXPECT_TRUE(of(two).singleton());
}

TEST_F(TrailTest, DebugDumpOfUntouchedTrail) {
  testing::internal::CaptureStdout();
  trail.debug_dump(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BEGIN VALUE DOMAIN\nEND VALUE DOMAIN\n");
  trail.push_elem(le(x, val(3)));
  trail.push_elem(le(f.num(val(2)), val(3)));
  // Reading the captured output ended the first capture, so a new one is needed. It starts after
  // the pushes, so that only the dump is compared.
  testing::internal::CaptureStdout();
  trail.debug_dump(true);
  // The numeral 2 was bounded as well, but the dump has a line for x alone.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BEGIN VALUE DOMAIN\n x := " + of(x).to_str() + "\nEND VALUE DOMAIN\n");
}

}  // namespace
