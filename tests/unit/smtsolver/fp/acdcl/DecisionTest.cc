/*
 * Tests how the interval search picks its next split, how midpoints are computed, and how earlier
 * bounds are offered for relaxing a conflict. The tests play the solver's part: they fill the
 * dependency order, push bounds on the trail and compare what the heuristics return. Both
 * heuristics read the same trail, so the order of pushes is part of each test. The midpoint
 * functions are also run over every pair of values of a tiny format.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpDecDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalChoiceHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalDecisionHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "tests/unit/smtsolver/fp/acdcl/IntervalFixture.h"

namespace {

using namespace acdcl_test;
using brox::fp::FpBoundElement;
using brox::fp::packed_le;
using brox::fp::packed_lt;
namespace utils = brox::fp::utils;

const IEEEFloat::format decision_tiny{3, 2};

// The domain and the trail come before the heuristic, which is built on references to them and to
// the dependency manager.
struct DecisionTest : ::testing::Test {
  TermFixture f;
  brox::fp::FpIntervalDomain domain{&f.tm};
  brox::fp::FpBoundsTrail trail{domain};
  brox::fp::FpDecDepManager deps{&f.tm};
  brox::fp::FpIntervalDecisionHeuristic heuristic{domain, trail, deps};
  const Term_* x = f.var("x");
  const Term_* y = f.var("y");
  const IEEEFloat max = IEEEFloat::max_value(f32);

  // Inputs are plain variables, while a defined term also gets an entry, here an empty one, in the
  // definitions. The order is computed after both groups are in.
  void order(const std::vector<const Term_*>& inputs, const std::vector<const Term_*>& defined) {
    for (const Term_* t : inputs) deps.vars.insert(t);
    for (const Term_* t : defined) {
      deps.vars.insert(t);
      deps.defs[t];
    }
    deps.compute_order();
  }
  // Pushes both ends without popping earlier ones, so a second call for the same term must narrow
  // its interval.
  void bound(const Term_* t, const IEEEFloat& lo, const IEEEFloat& hi) {
    trail.push_elem(domain.new_FpBoundElement(true, t, lo));
    trail.push_elem(domain.new_FpBoundElement(false, t, hi));
  }
  ::testing::AssertionResult decides(bool is_lower, const Term_* t, const IEEEFloat& v) {
    // Asks for one decision only: a midpoint decision draws from the generator, and a further call
    // could give a different answer. The top element means that nothing is left to split.
    const FpBoundElement* e = heuristic.decide();
    if (e == domain.top()) return ::testing::AssertionFailure() << "top";
    if (e->is_lower != is_lower || e->term != t || !same(e->value, v))
      return ::testing::AssertionFailure() << e->to_str();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(DecisionTest, SplitsNanThenInfinitiesThenSign) {
  order({x}, {});
  struct Case {
    const char* what;
    IEEEFloat lo, hi;
    bool is_lower;
    IEEEFloat v;
  };
  // Nothing is popped between rows, so each interval lies inside the previous one. A NaN lower end
  // means that NaN is still possible; raising it to -oo removes NaN. Next the infinities are cut
  // off at -max and max, then the signs are parted at +0, and only then is a midpoint used.
  const Case cases[] = {
      {"fresh", nan(), inf(false), true, inf(true)},
      {"not NaN", inf(true), inf(false), true, negated(max)},
      {"finite below", negated(max), inf(false), false, max},
      {"mixed signs", val(-3), val(5), true, zero(false)},
      {"-0 and positive", zero(true), val(5), true, zero(false)},
      {"positive: midpoint, direction drawn", zero(false), val(5), true, val(5, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bound(x, c.lo, c.hi);
    // Two finite ends of equal sign lead to a midpoint, whose direction is random, so only the
    // term and the value are compared. For [+0, 5] that is 2.5, and the row's is_lower is ignored.
    if (c.lo.get_sign() == c.hi.get_sign() && !c.lo.is_nan() && !c.lo.is_inf() && !c.hi.is_inf()) {
      const FpBoundElement* e = heuristic.decide();
      EXPECT_EQ(e->term, x);
      EXPECT_TRUE(same(e->value, c.v));
    } else {
      EXPECT_TRUE(decides(c.is_lower, x, c.v));
    }
  }
}

TEST_F(DecisionTest, InputsFirstThenDefinedThenTop) {
  order({x}, {y});
  // A single value leaves nothing to split in x, so the search moves on to y, which has no bounds
  // yet and starts with the NaN split.
  bound(x, val(1), val(1));
  EXPECT_TRUE(decides(true, y, inf(true)));
  bound(y, val(2), val(2));
  EXPECT_EQ(heuristic.decide(), domain.top());
}

TEST_F(DecisionTest, MidpointsCycleAfterTheLastDecision) {
  const Term_* z = f.var("z");
  order({x, y, z}, {});
  bound(x, val(1), val(3));
  bound(y, val(1), val(3));
  bound(z, val(-1), val(1));
  // z is last in the order but still goes first: its interval spans both signs, and a sign split
  // comes before any midpoint.
  const FpBoundElement* sign_split = heuristic.decide();
  EXPECT_TRUE(sign_split->is_lower && sign_split->term == z &&
              same(sign_split->value, zero(false)));
  trail.push_elem(sign_split);
  // Then the term after z in the order, wrapping around: x, then y.
  for (const Term_* t : {x, y}) {
    const FpBoundElement* e = heuristic.decide();
    EXPECT_EQ(e->term, t);
    EXPECT_TRUE(same(e->value, val(2)));
    trail.push_elem(e);
  }
  // z, now [+0, 1], is next.
  EXPECT_EQ(heuristic.decide()->term, z);
}

TEST_F(DecisionTest, FirstMidpointIsDrawnFromTheGenerator) {
  order({x, y}, {});
  bound(x, val(1), val(3));
  bound(y, val(1), val(3));
  // The 48-bit generator from 42: the first draw picks the term, the second
  // the direction.
  uint64_t s = 42;
  // A linear congruential step modulo 2^48 that returns the upper 32 bits of the state. The test
  // must draw exactly as often and in the same order as the heuristic to stay in step with it.
  auto draw = [&] {
    s = (s * 0x5DEECE66Dull + 11) % (uint64_t(1) << 48);
    return static_cast<uint32_t>(s >> 16);
  };
  const Term_* t = draw() % 2 == 0 ? deps.order()[0] : deps.order()[1];
  // An odd draw means a lower bound, an even one an upper bound; the value is 2 for both
  // variables, since both span [1, 3].
  const bool is_lower = draw() % 2 == 1;
  EXPECT_TRUE(decides(is_lower, t, val(2)));
}

TEST(PickMid, KnownPoints) {
  const IEEEFloat max = IEEEFloat::max_value(f32);
  // Gives -max / 2. Halving only lowers the exponent, so the result is exact.
  IEEEFloat half_max = negated(max);
  half_max.rounding = IEEEFloat::ROUND_NEAREST_EVEN;
  half_max /= val(2);
  // The float next to 1, used where no value lies strictly between the ends.
  const IEEEFloat s = stepped(val(1), true);
  struct Case {
    const char* what;
    IEEEFloat got, expected;
  };
  // Averaging works on numeric values and ignores the order of its arguments. The packed midpoint
  // depends on it: between 1 and its neighbour s the result is the second argument either way. The
  // largest finite range is a special point too, since it averages to -max / 2 and not to zero.
  const Case cases[] = {
      {"avg -inf +inf", utils::pick_mid_avg(inf(true), inf(false)), zero(false)},
      {"avg -max +max", utils::pick_mid_avg(negated(max), max), half_max},
      {"avg 1 3", utils::pick_mid_avg(val(1), val(3)), val(2)},
      {"avg 3 1", utils::pick_mid_avg(val(3), val(1)), val(2)},
      {"avg adjacent", utils::pick_mid_avg(s, val(1)), val(1)},
      {"packed x x", utils::pick_mid_packed(val(1), val(1)), s},
      {"packed 1 s", utils::pick_mid_packed(val(1), s), s},
      {"packed s 1", utils::pick_mid_packed(s, val(1)), val(1)},
      {"packed -x +x", utils::pick_mid_packed(val(-2), val(2)), zero(false)},
      {"packed -0 +0", utils::pick_mid_packed(zero(true), zero(false)), zero(false)},
      {"avg +inf +inf", utils::pick_mid_avg(inf(false), inf(false)), inf(false)},
  };
  for (const Case& c : cases) EXPECT_TRUE(same(c.got, c.expected)) << c.what;
}

// Every pair of values of a tiny format: the points lie between the ends.
TEST(PickMid, PointsLieBetweenTheEndsOnATinyFormat) {
  std::vector<IEEEFloat> values;
  for (uint64_t p = 0; p < 64; ++p) {
    // Keeps a single NaN pattern, so that NaN takes part once as an end.
    if (!bits(p, decision_tiny).is_nan() || p == 0x3D) values.push_back(bits(p, decision_tiny));
  }
  for (const IEEEFloat& a : values) {
    for (const IEEEFloat& b : values) {
      const IEEEFloat m = utils::pick_mid_packed(a, b);
      SCOPED_TRACE(a.to_str() + " " + b.to_str() + " -> " + m.to_str());
      // For a below b the point lies strictly above a, so using it as a new lower bound shrinks
      // the interval even if the ends are neighbours. With the ends swapped it may coincide with
      // either. Equal ends are not checked, because the midpoint of 1 and 1 is already a neighbour
      // of 1.
      if (packed_lt(b, a)) {
        EXPECT_TRUE(packed_le(b, m) && packed_le(m, a));
      } else if (packed_lt(a, b)) {
        EXPECT_TRUE(packed_lt(a, m) && packed_le(m, b));
      }
      // NaN has a place in the packed order but none on the number line, so the average is tested
      // without it.
      if (a.is_nan() || b.is_nan()) continue;
      const IEEEFloat avg = utils::pick_mid_avg(a, b);
      const IEEEFloat& lo = a < b ? a : b;
      const IEEEFloat& hi = a < b ? b : a;
      EXPECT_TRUE(lo <= avg && avg <= hi) << avg.to_str();
    }
  }
}

// Reuses the domain, trail and variables of the decision tests and adds the heuristic that offers
// older, weaker bounds for a term.
struct ChoiceTest : DecisionTest {
  brox::fp::FpIntervalChoiceHeuristic choice{domain, trail};
  void push(bool is_lower, const Term_* t, const IEEEFloat& v) {
    trail.push_elem(domain.new_FpBoundElement(is_lower, t, v));
  }
};

TEST_F(ChoiceTest, FramesHoldTheValuesBeforeEachTightening) {
  brox::fp::FpValueElement elem;
  EXPECT_TRUE(choice.get_search_candidates(elem).empty());
  // The numbers in the comments are trail positions. Position 1 belongs to the root level, and all
  // later ones are tightenings that the search could take back.
  push(false, x, val(10));  // 1, the root level
  choice.root_size = 1;
  push(true, y, val(0));   // 2
  push(false, x, val(9));  // 3
  for (int i = 4; i <= 6; ++i) push(true, y, val(i));
  push(false, x, val(8));  // 7
  push(true, y, val(8));
  push(false, x, val(7));  // 9
  EXPECT_TRUE(choice.get_search_candidates(elem).empty());
  // Frames are made only for terms present in this element, which is why the filled trail alone
  // gave none.
  elem[x];
  elem[y];
  std::vector<brox::fp::FpIntervalSearchFrame>& frames = choice.get_search_candidates(elem);
  ASSERT_EQ(frames.size(), 2u);
  // The position of a frame in the result is not fixed by this test, so it is found by its term.
  const auto& fx = frames[0].bound.term == x ? frames[0] : frames[1];
  const auto& fy = frames[0].bound.term == x ? frames[1] : frames[0];
  EXPECT_TRUE(same(fx.bound.value, val(7)));
  // Each pair holds a trail position and the upper bound of x just before it. Position 3 lowered
  // 10 to 9, position 7 lowered 9 to 8 and position 9 lowered 8 to 7. The leading -1 stands for
  // the root value 10, the furthest x can be relaxed.
  const std::vector<std::pair<int, IEEEFloat>> expected = {
      {-1, val(10)}, {3, val(10)}, {7, val(9)}, {9, val(8)}};
  ASSERT_EQ(fx.limits.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(fx.limits[k].first, expected[k].first);
    EXPECT_TRUE(same(fx.limits[k].second, expected[k].second)) << k;
  }
  EXPECT_FALSE(fx.max_limit_inf());
  EXPECT_EQ(fx.to_str(), "S[" + fx.bound.to_str() + ", " + val(8).to_str() + ", 9, 4, 0]");
  // y was never bounded at the root: its furthest relaxation says nothing.
  EXPECT_TRUE(fy.max_limit_inf());
  EXPECT_TRUE(fy.limits.front().second.is_nan());
  // The last step for y was at position 8, where the lower bound rose from 6 to 8.
  EXPECT_EQ(fy.limits.back().first, 8);
  EXPECT_TRUE(same(fy.limits.back().second, val(6)));
  EXPECT_TRUE(brox::fp::FpIntervalSearchFrame::before(fy, fx));
}

// The frames come in the order of the choice heuristic's table, and the
// generalization search works through them in that order: the same trail
// must give the same order wherever its terms were allocated.
std::vector<std::string> frame_order(TermFixture& f) {
  brox::fp::FpIntervalDomain domain{&f.tm};
  brox::fp::FpBoundsTrail trail{domain};
  brox::fp::FpIntervalChoiceHeuristic choice{domain, trail};
  brox::fp::FpValueElement elem;
  for (int i = 0; i < 16; ++i) {
    const Term_* t = f.var("v" + std::to_string(i));
    // Two bounds per term, so each of the 16 terms contributes two frames.
    trail.push_elem(domain.new_FpBoundElement(true, t, val(-i)));
    trail.push_elem(domain.new_FpBoundElement(false, t, val(i)));
    elem[t];
  }
  std::vector<std::string> order;
  // Frames are turned into text because terms of different managers can't be compared by pointer.
  for (const auto& frame : choice.get_search_candidates(elem)) order.push_back(frame.to_str());
  while (trail.size() > 0) domain.release_FpBoundElement(trail.pop_elem());
  return order;
}

TEST(ChoiceOrder, FramesDoNotDependOnTermAddresses) {
  // All alive at once, so their terms lie at different addresses.
  TermFixture a, b, c;
  const std::vector<std::string> first = frame_order(a);
  // 16 terms with a lower and an upper frame each; this also rules out a match between empty
  // lists.
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(frame_order(b), first);
  EXPECT_EQ(frame_order(c), first);
}

}  // namespace
