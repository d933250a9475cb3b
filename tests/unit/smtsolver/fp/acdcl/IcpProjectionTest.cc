// The interval propagator's loop and checks, and the projections on the
// single- and double-precision cases where their results are known by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIcp.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::TheoryLit;
using brox::fp::FpBoundElement;
using brox::fp::FpBoundsConstraint;
using brox::fp::FpIcp;
using brox::fp::FpTLitConstraint;
using brox::fp::FpValueElement;
using brox::fp::FpValueInterval;
using brox::fp::packed_lt;

// Double precision as 11 exponent bits and 52 stored fraction bits. The cast cases need it because
// terms there come in two formats, and a bound must be in the format of the term it belongs to.
const IEEEFloat::format f64{11, 52};

// The parameter is a copy, so changing its format leaves the caller's float alone. Each
// single-precision value has an exact double, so neighbours of 1 in single precision can serve as
// bounds of a double term without rounding.
IEEEFloat widened(IEEEFloat v) {
  v.set_format(f64);
  return v;
}

// Member order matters: members are initialised from top to bottom, so the term manager in f must
// exist before domain, icp and the terms are built from it. As a struct it keeps its members
// public, which lets the free function run_cases use elem, set, icp and now.
struct IcpTest : ::testing::Test {
  TermFixture f;
  brox::fp::FpIntervalDomain domain{&f.tm};
  FpIcp icp{nullptr, domain, true, 1};
  FpValueElement elem;
  const Term_* x = f.var("x");
  const Term_* y = f.var("y");
  const Term_* a = f.var("a");
  const Term_* b = f.var("b");
  const Term_* rne = f.tm.make_fprounding_even();
  // A rounding mode left as a variable, in contrast to rne. A projection given r cannot assume one
  // rounding direction.
  const Term_* r = f.var("r", f.tm.get_fprounding_type());

  // Gives t the interval [lo, hi] in elem, the input element, and replaces an earlier one.
  // Intervals are ordered NaN, -inf, negative numbers, -0, +0, positive numbers, +inf, so a NaN
  // lower bound means that NaN is possible: [NaN, 5] holds NaN and everything from -inf to 5.
  // [NaN, NaN] holds NaN alone.
  void set(const Term_* t, const IEEEFloat& lo, const IEEEFloat& hi) {
    FpValueInterval i;
    i.init(&f.tm, t);
    i.lower() = lo;
    i.upper() = hi;
    elem[t] = i;
  }
  // Reads the propagator's current interval, which includes what it deduced. elem still holds the
  // interval from before the propagation, so checking results there would miss the narrowing.
  const FpValueInterval& now(const Term_* t) { return icp.current(t); }
};

// An atom with no projection must raise an error instead of passing as satisfiable with nothing
// deduced. The whole message is compared, including the number, so a change to that number shows
// up here.
TEST_F(IcpTest, UnsupportedAtomIsRefused) {
  const FpTLitConstraint lit(TheoryLit(f.tm.make_fp_isneg(x)));
  try {
    icp.check_sat(elem, lit, 1, true);
    FAIL() << "no error";
  } catch (const FpIcp::error& e) {
    EXPECT_STREQ(e.what(), "unsupported operation: 67");
  }
}

// A clause of bounds is a conflict when every bound fails, and it narrows a term when all but one
// fail and the last is undecided. With x and y both in [1, 5], x <= 0 and y >= 9 fail, so the
// clause "x <= 0 or y >= 3" must raise the lower bound of y from 1 to 3.
TEST_F(IcpTest, ClausesPropagateByUnitRule) {
  set(x, val(1), val(5));
  set(y, val(1), val(5));
  struct Case {
    const char* what;
    std::vector<FpBoundElement> elems;
    // Expected results of check_sat and is_unit. They are separate because a clause that already
    // holds, or has two undecided bounds, is satisfiable without being unit, and an empty clause
    // is neither.
    bool sat, unit;
    // Null where the check must leave every interval as it was.
    const Term_* narrowed;
  };
  // The flag picks the side: true makes a lower bound (term >= value), false an upper bound (term
  // <= value).
  const FpBoundElement x_le_0(false, x, val(0)), y_ge_9(true, y, val(9));
  const Case cases[] = {
      {"all fail", {x_le_0, y_ge_9}, false, false, nullptr},
      {"empty", {}, false, false, nullptr},
      {"two undecided",
       {FpBoundElement(true, x, val(2)), FpBoundElement(false, y, val(3))},
       true,
       false,
       nullptr},
      {"one undecided", {x_le_0, FpBoundElement(true, y, val(3))}, true, true, y},
      {"one holds", {FpBoundElement(true, x, val(1))}, true, false, nullptr},
      {"unknown term", {x_le_0, FpBoundElement(true, a, val(3))}, true, false, nullptr},
  };
  // The cases share one elem and one icp. The row after the narrowing one expects an empty working
  // set again, so check_sat has to start afresh from elem on each call. In the last row a has no
  // interval in elem, and the clause must then neither count as unit nor narrow anything.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FpBoundsConstraint clause;
    clause.elements = c.elems;
    EXPECT_EQ(icp.is_unit(elem, clause), c.unit);
    EXPECT_EQ(icp.check_sat(elem, clause, 1, true), c.sat);
    // The working set holds changed terms, not copies of all the inputs, so its size shows whether
    // anything was deduced.
    EXPECT_EQ(icp.working.size(), c.narrowed != nullptr ? 1u : 0u);
    if (c.narrowed != nullptr) {
      // The literal 3 fits the one row that narrows, y >= 3. Another narrowing row with a
      // different bound would need its own expected value.
      EXPECT_TRUE(same(now(c.narrowed).lower(), val(3)));
    }
  }
  // A theory atom counts as unit even though x < y is undecided here, with both terms in [1, 5].
  EXPECT_TRUE(icp.is_unit(elem, FpTLitConstraint(TheoryLit(f.tm.make_fp_lt(x, y)))));
}

// The limit counts deductions of the same term in a row, across separate check_sat calls. With a
// limit of 2, three deductions of x pass, and the fourth finds a chain of 3, which exceeds 2, and
// is refused.
TEST_F(IcpTest, ChainLimitRefusesTheFourthDeductionOfOneLeaf) {
  brox::Logger log;
  std::ostringstream out;
  log.out = &out;
  // The refusal is looked for in the log text, so both the verbosity and the section must be set
  // for the message to reach out.
  log.verbosity = 3;
  log.enable_section("FPACDCL");
  FpIcp limited(&log, domain, true, 1);
  limited.set_single_propoagation_limit(2);
  const FpTLitConstraint x_lt_1(TheoryLit(f.tm.make_fp_lt(x, f.num(val(1)))));
  const FpTLitConstraint y_lt_1(TheoryLit(f.tm.make_fp_lt(y, f.num(val(1)))));
  // Each call starts from an unconstrained element, so the same narrowing is there to be made
  // again; with a reused element, x < 1 would already be applied and a missing deduction would
  // prove nothing. The result tells whether the leaf was narrowed, while the inner check requires
  // the constraint to stay satisfiable even when the deduction is refused.
  auto deduces = [&](const FpTLitConstraint& c, const Term_* leaf) {
    FpValueElement fresh;
    EXPECT_TRUE(limited.check_sat(fresh, c, 1, true));
    return limited.working.contains(leaf);
  };
  EXPECT_TRUE(deduces(x_lt_1, x));
  EXPECT_TRUE(deduces(x_lt_1, x));
  EXPECT_TRUE(deduces(x_lt_1, x));
  // Drops the output of the first three calls, so the message found below must come from the
  // fourth.
  out.str("");
  EXPECT_FALSE(deduces(x_lt_1, x));
  EXPECT_NE(out.str().find("Not deducing x because detected chain of size 3 (limit is 2)\n"),
            std::string::npos)
      << out.str();
  // Deducing y breaks the run of x deductions, so x may be deduced again right after it.
  EXPECT_TRUE(deduces(y_lt_1, y));
  EXPECT_TRUE(deduces(x_lt_1, x));
  // Without a limit nothing is refused.
  limited.set_single_propoagation_limit(0);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(deduces(x_lt_1, x));
}

// x < y on [0, 10] each takes two projections per pass: one lowers the top of x, the other raises
// the bottom of y. One round makes 2 attempts. A limit of 0 means no limit: a second pass tries
// both again, finds nothing new and stops, which gives 4 attempts but still 2 propagations.
TEST_F(IcpTest, PassesRunUpToTheRoundLimit) {
  const FpTLitConstraint lt(TheoryLit(f.tm.make_fp_lt(x, y)));
  struct Case {
    int max_rounds;
    uint64_t attempts;
  };
  for (const Case& c : {Case{1, 2}, Case{0, 4}}) {
    FpValueElement fresh;
    elem = fresh;
    set(x, val(0), val(10));
    set(y, val(0), val(10));
    // Clears the counters so that the second case does not include the attempts of the first.
    icp.own_stats = {};
    EXPECT_TRUE(icp.check_sat(elem, lt, c.max_rounds, false));
    EXPECT_EQ(icp.own_stats.attempts, c.attempts) << c.max_rounds;
    EXPECT_EQ(icp.own_stats.propagations, 2u);
    // 10 is 0x41200000, so this is the next float below it, the largest x that can be less than a
    // y of at most 10.
    EXPECT_TRUE(same(now(x).upper(), bits(0x411FFFFFu)));
  }
  // A conflict ends the propagation at once.
  set(x, val(5), val(10));
  set(y, val(0), val(3));
  // x is at least 5 and y at most 3, so no pair satisfies x < y. The call must return false even
  // with no limit on the rounds.
  EXPECT_FALSE(icp.check_sat(elem, lt, 0, false));
}

// The atom x + y < 1 is checked first negated, then plain, by the same propagator. If projections
// were stored per atom without the sign, the second check would reuse those of the negation and x
// would not be narrowed.
TEST_F(IcpTest, BothPolaritiesOfOneAtomKeepTheirOwnProjections) {
  const Term_* atom = f.tm.make_fp_lt(f.tm.make_fp_add(rne, x, y), f.num(val(1)));
  set(x, val(0), val(4));
  set(y, val(0), val(4));
  // The negated sum constraint says nothing about the lower bound of x: x = 0 with y = 4 already
  // satisfies it.
  EXPECT_TRUE(icp.check_sat(elem, FpTLitConstraint(TheoryLit(atom, true)), 0, false));
  EXPECT_TRUE(same(now(x).lower(), val(0)));
  // The positive literal registered second still narrows: x + y < 1.
  EXPECT_TRUE(icp.check_sat(elem, FpTLitConstraint(TheoryLit(atom)), 0, false));
  // Neither term is negative, so each must itself stay below 1. The test asks for a strict bound
  // instead of an exact one.
  EXPECT_TRUE(packed_lt(now(x).upper(), val(1)));
  EXPECT_TRUE(packed_lt(now(y).upper(), val(1)));
}

// One projection on given intervals (terms not given are unconstrained).
struct Given {
  const Term_* t;
  IEEEFloat lo, hi;
};
// EMPTIED also reports the changed term, just as NARROWED does; the two differ in whether its
// interval still holds a value.
enum Outcome { UNCHANGED, NARROWED, EMPTIED };
struct ProjCase {
  const char* what;
  FpIcp::Projection proj;
  // Terms in the order result, first argument, second argument, rounding mode. Slots an operation
  // has no use for are null.
  FpIcp::ProjData d;
  std::vector<Given> given;
  Outcome outcome;
  const Term_* target;
  // Compared for NARROWED rows alone, so the other rows leave them default-built.
  IEEEFloat lo, hi;
};

// Calls one projection directly, without the propagation loop, so a row fails for that projection
// and not for the others of the same operation. It must keep returning void, because ASSERT_EQ
// leaves the function with a bare return.
void run_cases(IcpTest& t, const std::vector<ProjCase>& cases) {
  for (const ProjCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the intervals of the previous row; otherwise a term that this row does not mention
    // would keep an old bound.
    t.elem = FpValueElement();
    for (const Given& g : c.given) t.set(g.t, g.lo, g.hi);
    // Loads elem into the propagator and drops earlier deductions. It has to follow the set calls,
    // which write to elem.
    t.icp.reset(t.elem);
    // The projection returns the term it changed, or null when it has nothing to add.
    const Term_* changed = (t.icp.*c.proj)(c.d);
    if (c.outcome == UNCHANGED) {
      EXPECT_EQ(changed, nullptr);
      EXPECT_EQ(t.icp.working.size(), 0u);
      continue;
    }
    // A wrong or null term ends the whole table, since the bounds read next would belong to
    // something the projection did not touch.
    ASSERT_EQ(changed, c.target);
    const FpValueInterval& i = t.now(c.target);
    if (c.outcome == EMPTIED) {
      EXPECT_TRUE(i.empty()) << i;
    } else {
      EXPECT_TRUE(same(i.lower(), c.lo));
      EXPECT_TRUE(same(i.upper(), c.hi));
    }
  }
}

// "=" tells -0 from +0 and lets NaN equal itself; fp.eq equates the zeros and is false on NaN. For
// x in [-1, -0] and y in [+0, 1], "=" therefore has no solution, while fp.eq leaves x = -0 and y =
// +0.
TEST_F(IcpTest, ComparisonProjections) {
  // The result slot is null because a comparison is asserted, not computed; its sign is chosen
  // through the separate neg projections.
  const FpIcp::ProjData d{nullptr, x, y, nullptr};
  // eps is the smallest positive subnormal, the neighbour of +0. It is needed for strict bounds: x
  // < +0 excludes both zeros, so the top of x becomes -eps.
  const IEEEFloat N = nan(), P = inf(false), eps = bits(1), z = zero(false), nz = zero(true);
  // Each projection judges its target by the other argument. With x = NaN, fp.eq and < leave x
  // alone and report the conflict when projecting onto y. Negated equality can cut a value just at
  // an end of the interval: x in [+0, 4] without 4 ends at 0x407FFFFF, but +0 inside [-0, 4] has
  // to stay. Negated comparisons hold on NaN, so x in [NaN, 5] is kept.
  run_cases(
      *this,
      {
          {"= narrows to the meet",
           &FpIcp::proj_eq_arg1,
           d,
           {{x, N, val(5)}, {y, val(0), val(10)}},
           NARROWED,
           x,
           val(0),
           val(5)},
          {"= NaN", &FpIcp::proj_eq_arg1, d, {{x, N, val(5)}, {y, N, N}}, NARROWED, x, N, N},
          {"= NaN, x not NaN",
           &FpIcp::proj_eq_arg1,
           d,
           {{x, val(0), val(1)}, {y, N, N}},
           EMPTIED,
           x,
           {},
           {}},
          {"= x NaN, y may be",
           &FpIcp::proj_eq_arg1,
           d,
           {{x, N, N}, {y, N, val(3)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"= zeros differ",
           &FpIcp::proj_eq_arg1,
           d,
           {{x, val(-1), nz}, {y, z, val(1)}},
           EMPTIED,
           x,
           {},
           {}},
          {"fp.eq -0 meets +0",
           &FpIcp::proj_fpeq_arg1,
           d,
           {{x, val(-1), nz}, {y, z, val(1)}},
           NARROWED,
           x,
           nz,
           nz},
          {"fp.eq +0 meets -0",
           &FpIcp::proj_fpeq_arg2,
           d,
           {{x, val(-1), nz}, {y, z, val(1)}},
           NARROWED,
           y,
           z,
           z},
          {"fp.eq +0", &FpIcp::proj_fpeq_arg1, d, {{y, z, z}}, NARROWED, x, nz, z},
          {"fp.eq y NaN", &FpIcp::proj_fpeq_arg1, d, {{y, N, N}}, EMPTIED, x, {}, {}},
          {"fp.eq x NaN", &FpIcp::proj_fpeq_arg1, d, {{x, N, N}}, UNCHANGED, nullptr, {}, {}},
          {"fp.eq x NaN onto y", &FpIcp::proj_fpeq_arg2, d, {{x, N, N}}, EMPTIED, y, {}, {}},
          {"not fp.eq +0",
           &FpIcp::proj_fpeq_neg_arg1,
           d,
           {{x, nz, val(4)}, {y, z, z}},
           NARROWED,
           x,
           eps,
           val(4)},
          {"not = +0 keeps -0",
           &FpIcp::proj_eq_neg_arg1,
           d,
           {{x, nz, val(4)}, {y, z, z}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"not = +0",
           &FpIcp::proj_eq_neg_arg1,
           d,
           {{x, z, val(4)}, {y, z, z}},
           NARROWED,
           x,
           eps,
           val(4)},
          {"not = 4 at the top",
           &FpIcp::proj_eq_neg_arg1,
           d,
           {{x, z, val(4)}, {y, val(4), val(4)}},
           NARROWED,
           x,
           z,
           bits(0x407FFFFFu)},
          {"< +0", &FpIcp::proj_lt_arg1, d, {{y, N, z}}, NARROWED, x, inf(true), negated(eps)},
          {"<= -0",
           &FpIcp::proj_le_arg1,
           d,
           {{x, val(-5), val(5)}, {y, val(-1), nz}},
           NARROWED,
           x,
           val(-5),
           z},
          {"<= from below",
           &FpIcp::proj_le_arg2,
           d,
           {{x, z, val(5)}, {y, val(-1), P}},
           NARROWED,
           y,
           nz,
           P},
          {"not < with NaN",
           &FpIcp::proj_lt_neg_arg1,
           d,
           {{x, N, val(5)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"not < raises x",
           &FpIcp::proj_lt_neg_arg1,
           d,
           {{x, val(-5), val(5)}, {y, val(2), val(3)}},
           NARROWED,
           x,
           val(2),
           val(5)},
          {"not <= lowers y",
           &FpIcp::proj_le_neg_arg2,
           d,
           {{x, val(-5), val(5)}, {y, val(2), val(9)}},
           NARROWED,
           y,
           val(2),
           bits(0x409FFFFFu)},
          {"< y NaN", &FpIcp::proj_lt_arg1, d, {{y, N, N}}, EMPTIED, x, {}, {}},
          {"< x NaN", &FpIcp::proj_lt_arg1, d, {{x, N, N}}, UNCHANGED, nullptr, {}, {}},
          {"< x NaN onto y", &FpIcp::proj_lt_arg2, d, {{x, N, N}}, EMPTIED, y, {}, {}},
      });
}

// The values of a class need not form one interval, so a projection returns the tightest range it
// can express. isInfinite on [NaN, 5] leaves just -inf, since +inf is out of reach, whereas "not
// isZero" cannot remove the zeros from the middle of [-1, 1].
TEST_F(IcpTest, ClassificationProjections) {
  const FpIcp::ProjData d{nullptr, x, nullptr, nullptr};
  // ms and mn are neighbours: the largest subnormal and the smallest normal. isSubnormal on [-0,
  // 1] therefore ends at ms, and its negation on [eps, 1] starts at mn.
  const IEEEFloat N = nan(), P = inf(false), M = inf(true), eps = bits(1), z = zero(false),
                  nz = zero(true), max = IEEEFloat::max_value(f32),
                  ms = IEEEFloat::max_subnormal_value(f32), mn = IEEEFloat::min_normal_value(f32);
  run_cases(
      *this,
      {
          {"isNaN of numbers", &FpIcp::proj_isnan, d, {{x, val(0), val(1)}}, EMPTIED, x, {}, {}},
          {"isNaN", &FpIcp::proj_isnan, d, {{x, N, val(1)}}, NARROWED, x, N, N},
          {"isNaN of NaN", &FpIcp::proj_isnan, d, {{x, N, N}}, UNCHANGED, nullptr, {}, {}},
          {"not isNaN", &FpIcp::proj_isnan_neg, d, {{x, N, val(1)}}, NARROWED, x, M, val(1)},
          {"isInfinite below", &FpIcp::proj_isinf, d, {{x, N, val(5)}}, NARROWED, x, M, M},
          {"isInfinite above", &FpIcp::proj_isinf, d, {{x, val(1), P}}, NARROWED, x, P, P},
          {"isInfinite of finite",
           &FpIcp::proj_isinf,
           d,
           {{x, val(1), val(5)}},
           EMPTIED,
           x,
           {},
           {}},
          {"not isInfinite",
           &FpIcp::proj_isinf_neg,
           d,
           {{x, M, P}},
           NARROWED,
           x,
           negated(max),
           max},
          {"not isInfinite, NaN",
           &FpIcp::proj_isinf_neg,
           d,
           {{x, N, P}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"isZero", &FpIcp::proj_iszero, d, {{x, N, val(5)}}, NARROWED, x, nz, z},
          {"isZero of positives",
           &FpIcp::proj_iszero,
           d,
           {{x, val(1), val(5)}},
           EMPTIED,
           x,
           {},
           {}},
          {"not isZero", &FpIcp::proj_iszero_neg, d, {{x, nz, val(3)}}, NARROWED, x, eps, val(3)},
          {"not isZero of zeros", &FpIcp::proj_iszero_neg, d, {{x, nz, z}}, EMPTIED, x, {}, {}},
          {"not isZero inside",
           &FpIcp::proj_iszero_neg,
           d,
           {{x, val(-1), val(1)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"isSubnormal",
           &FpIcp::proj_issubnormal,
           d,
           {{x, nz, val(1)}},
           NARROWED,
           x,
           pow2(-149),
           ms},
          {"not isSubnormal",
           &FpIcp::proj_issubnormal_neg,
           d,
           {{x, eps, val(1)}},
           NARROWED,
           x,
           mn,
           val(1)},
          {"not isSubnormal at -ms",
           &FpIcp::proj_issubnormal_neg,
           d,
           {{x, negated(ms), val(1)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"isNormal", &FpIcp::proj_isnormal, d, {{x, nz, P}}, NARROWED, x, mn, max},
          {"not isNormal of normals",
           &FpIcp::proj_isnormal_neg,
           d,
           {{x, val(1), val(2)}},
           EMPTIED,
           x,
           {},
           {}},
          {"not isNormal -inf",
           &FpIcp::proj_isnormal_neg,
           d,
           {{x, M, M}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"not isNormal +inf",
           &FpIcp::proj_isnormal_neg,
           d,
           {{x, P, P}},
           UNCHANGED,
           nullptr,
           {},
           {}},
      });
}

// Direct projections narrow the result from the arguments; inverse ones narrow an argument from
// the result and the other argument. An inverse has to keep each argument that rounds to the
// result. For 4 = a + 1, a = 3 + 2^-22 gives a tie between 4 and the next float, which goes to the
// even 4, so a reaches beyond 3.
TEST_F(IcpTest, AdditionNegationAndConversionProjections) {
  // Signs of zero and infinity decide several rows. +inf plus -inf is NaN, so a sum whose interval
  // excludes NaN is emptied. +0 = a + +0 allows both zeros for a, because -0 + +0 is also +0.
  const IEEEFloat N = nan(), P = inf(false), M = inf(true), z = zero(false), nz = zero(true);
  const Term_* sum = f.tm.make_fp_add(rne, a, b);
  // Subtraction meets NaN where addition does not: with a and b in [1, +inf], inf - inf is
  // possible for the difference, while the sum is at least 2.
  const Term_* diff = f.tm.make_fp_sub(rne, a, b);
  // With the mode unknown, the bounds must cover rounding both down and up: 1 + 2^-30 may give 1
  // or 1 + 2^-23. With rne it is exactly 1.
  const Term_* free_sum = f.tm.make_fp_add(r, a, b);
  const FpIcp::ProjData add{sum, a, b, rne}, sub{diff, a, b, rne}, free_add{free_sum, a, b, r};
  const Term_* minus_a = f.tm.make_fp_neg(a);
  // Negation is exact and so has no rounding mode. It swaps and negates the bounds: a in [-3, 7]
  // gives [-7, 3].
  const FpIcp::ProjData negd{minus_a, a, nullptr, nullptr};
  const Term_* d64 = f.var("d", f.tm.get_fp_type(11, 52));
  // The target format comes first. This cast loses bits, so many doubles map to the single value
  // 1; the inverse bounds d64 by the single-precision neighbours of 1 on both sides.
  const Term_* narrow = f.tm.make_fp_cast(8, 23, rne, d64);
  // Going to the wider format is exact, so [1, 2] stays [1, 2]; just the format of the bounds
  // changes.
  const Term_* widen = f.tm.make_fp_cast(11, 52, rne, a);
  const FpIcp::ProjData cast_down{narrow, d64, nullptr, rne}, cast_up{widen, a, nullptr, rne};
  run_cases(
      *this,
      {
          {"inf + inf", &FpIcp::proj_add_direct, add, {{a, P, P}, {b, P, P}}, NARROWED, sum, P, P},
          {"inf + -inf", &FpIcp::proj_add_direct, add, {{a, P, P}, {b, M, M}}, NARROWED, sum, N, N},
          {"inf + -inf, no NaN",
           &FpIcp::proj_add_direct,
           add,
           {{a, P, P}, {b, M, M}, {sum, M, P}},
           EMPTIED,
           sum,
           {},
           {}},
          {"inf + finite",
           &FpIcp::proj_add_direct,
           add,
           {{a, P, P}, {b, val(1), val(2)}},
           NARROWED,
           sum,
           P,
           P},
          {"mixed infinities",
           &FpIcp::proj_add_direct,
           add,
           {{a, val(1), P}, {b, M, val(-1)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"inf - inf keeps NaN",
           &FpIcp::proj_sub_direct,
           sub,
           {{a, val(1), P}, {b, val(1), P}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"inf + inf drops NaN",
           &FpIcp::proj_add_direct,
           add,
           {{a, val(1), P}, {b, val(1), P}},
           NARROWED,
           sum,
           val(2),
           P},
          {"free mode rounds outward",
           &FpIcp::proj_add_direct,
           free_add,
           {{a, val(1), val(1)}, {b, pow2(-30), pow2(-30)}},
           NARROWED,
           free_sum,
           val(1),
           plus(val(1), pow2(-23))},
          {"known mode",
           &FpIcp::proj_add_direct,
           add,
           {{a, val(1), val(1)}, {b, pow2(-30), pow2(-30)}},
           NARROWED,
           sum,
           val(1),
           val(1)},
          {"inverse of 4 = a + 1",
           &FpIcp::proj_add_inv1,
           add,
           {{sum, val(4), val(4)}, {b, val(1), val(1)}},
           NARROWED,
           a,
           val(3),
           plus(val(3), pow2(-22))},
          {"inverse of +0 = a + +0",
           &FpIcp::proj_add_inv1,
           add,
           {{sum, z, z}, {b, z, z}},
           NARROWED,
           a,
           nz,
           z},
          {"NaN = 1 + 2",
           &FpIcp::proj_add_direct,
           add,
           {{sum, N, N}, {a, val(1), val(1)}, {b, val(2), val(2)}},
           EMPTIED,
           sum,
           {},
           {}},
          {"NaN = inf + -inf",
           &FpIcp::proj_add_direct,
           add,
           {{sum, N, N}, {a, P, P}, {b, M, M}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"inverse upper at +inf",
           &FpIcp::proj_add_inv1,
           add,
           {{sum, val(4), P}, {b, val(1), val(1)}},
           NARROWED,
           a,
           val(3),
           P},
          {"negation",
           &FpIcp::proj_neg_direct,
           negd,
           {{a, val(-3), val(7)}, {minus_a, N, val(5)}},
           NARROWED,
           minus_a,
           val(-7),
           val(3)},
          {"negation of maybe NaN",
           &FpIcp::proj_neg_direct,
           negd,
           {{a, N, val(3)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"negation inverse",
           &FpIcp::proj_neg_inv,
           negd,
           {{minus_a, val(-3), val(7)}},
           NARROWED,
           a,
           val(-7),
           val(3)},
          {"narrowing cast",
           &FpIcp::proj_cast_direct,
           cast_down,
           {{d64, nan(f64), val(5, 2, f64)}},
           NARROWED,
           narrow,
           N,
           val(5, 2)},
          {"narrowing cast inverse",
           &FpIcp::proj_cast_inv,
           cast_down,
           {{narrow, val(1), val(1)}},
           NARROWED,
           d64,
           widened(bits(0x3F7FFFFFu)),
           widened(bits(0x3F800001u))},
          {"widening cast",
           &FpIcp::proj_cast_direct,
           cast_up,
           {{a, val(1), val(2)}},
           NARROWED,
           widen,
           val(1, 1, f64),
           val(2, 1, f64)},
      });
}

// Monotone cases take their bounds from products of interval ends: [1, 2] * [-4, -3] gives [2 *
// -4, 1 * -3] = [-8, -3]. Nothing is deduced where 0 * inf, 0 / 0 or inf / inf may occur among
// ordinary results, since NaN is then possible as well.
TEST_F(IcpTest, MultiplicationAndDivisionProjections) {
  // The sign of a zero divisor decides the result: [1, 2] / +0 is +inf. If the divisor covers [-1,
  // 1], both zeros are in it and the quotient can reach either infinity.
  const IEEEFloat N = nan(), P = inf(false), M = inf(true), z = zero(false), nz = zero(true);
  const Term_* prod = f.tm.make_fp_mul(rne, a, b);
  const Term_* quot = f.tm.make_fp_div(rne, a, b);
  const FpIcp::ProjData mul{prod, a, b, rne}, div{quot, a, b, rne};
  // The value is -1 + 2^-23, nearer to zero than -1. Floats just under 1 in size are 2^-24 apart,
  // so this is two steps from -1.
  const IEEEFloat below_minus_1 = plus(val(-1), pow2(-23));
  // The value is -2 - 2^-21, two steps of 2^-22 away from -2. With the constant above it encloses
  // the exact solutions [-2, -1] of [1, 2] = a * -1.
  const IEEEFloat below_minus_2 = plus(val(-2), negated(pow2(-21)));
  // An inverse needs a usable other argument: with b in [-1, 1] the product says nothing about a,
  // because b may be near or equal to zero. Where b is the exact 2, a is found exactly, as in 6 =
  // a * 2 and 4 = a / 2.
  run_cases(
      *this,
      {
          {"[1,2] * [3,4]",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, val(1), val(2)}, {b, val(3), val(4)}},
           NARROWED,
           prod,
           val(3),
           val(8)},
          {"[1,2] * [-4,-3]",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, val(1), val(2)}, {b, val(-4), val(-3)}},
           NARROWED,
           prod,
           val(-8),
           val(-3)},
          {"inf * positive",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, P, P}, {b, val(2), val(3)}},
           NARROWED,
           prod,
           P,
           P},
          {"inf * negative",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, P, P}, {b, val(-3), val(-2)}},
           NARROWED,
           prod,
           M,
           M},
          {"inf * 0", &FpIcp::proj_mul_direct, mul, {{a, P, P}, {b, z, z}}, NARROWED, prod, N, N},
          {"inf * 0, no NaN",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, P, P}, {b, z, z}, {prod, M, P}},
           EMPTIED,
           prod,
           {},
           {}},
          {"positive * -0",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, val(2), val(3)}, {b, nz, nz}},
           NARROWED,
           prod,
           nz,
           nz},
          {"0 * inf possible",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, val(-1), val(1)}, {b, val(1), P}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"0 * inf possible, bounded x",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, val(-1), val(1)}, {b, val(1), P}, {prod, val(-5), val(5)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"inf * maybe 0",
           &FpIcp::proj_mul_direct,
           mul,
           {{a, P, P}, {b, val(-1), val(1)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"[1,2] / +0",
           &FpIcp::proj_div_direct,
           div,
           {{a, val(1), val(2)}, {b, z, z}},
           NARROWED,
           quot,
           P,
           P},
          {"[+0,2] / +0",
           &FpIcp::proj_div_direct,
           div,
           {{a, z, val(2)}, {b, z, z}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"0 / 0", &FpIcp::proj_div_direct, div, {{a, z, z}, {b, z, z}}, NARROWED, quot, N, N},
          {"0 / positive",
           &FpIcp::proj_div_direct,
           div,
           {{a, z, z}, {b, val(2), P}},
           NARROWED,
           quot,
           z,
           z},
          {"inf / [1,inf]",
           &FpIcp::proj_div_direct,
           div,
           {{a, P, P}, {b, val(1), P}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"/ [-1,1]",
           &FpIcp::proj_div_direct,
           div,
           {{a, val(1), val(2)}, {b, val(-1), val(1)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"6 = a * 2",
           &FpIcp::proj_mul_inv1,
           mul,
           {{prod, val(6), val(6)}, {b, val(2), val(2)}},
           NARROWED,
           a,
           val(3),
           val(3)},
          {"[1,2] = a * -1",
           &FpIcp::proj_mul_inv1,
           mul,
           {{prod, val(1), val(2)}, {b, val(-1), val(-1)}},
           NARROWED,
           a,
           below_minus_2,
           below_minus_1},
          {"x = a * [-1,1]",
           &FpIcp::proj_mul_inv1,
           mul,
           {{prod, val(1), val(2)}, {b, val(-1), val(1)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"[-0,3] = [1,2] / b",
           &FpIcp::proj_div_inv2,
           div,
           {{quot, nz, val(3)}, {a, val(1), val(2)}},
           UNCHANGED,
           nullptr,
           {},
           {}},
          {"4 = a / 2",
           &FpIcp::proj_div_inv1,
           div,
           {{quot, val(4), val(4)}, {b, val(2), val(2)}},
           NARROWED,
           a,
           val(8),
           val(8)},
          // The moved bound of x makes this one looser by up to two units.
          {"2 = 8 / b",
           &FpIcp::proj_div_inv2,
           div,
           {{quot, val(2), val(2)}, {a, val(8), val(8)}},
           NARROWED,
           b,
           bits(0x407FFFFEu),
           bits(0x40800001u)},
      });
}

}  // namespace
