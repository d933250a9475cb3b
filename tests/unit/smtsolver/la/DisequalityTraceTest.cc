// The disequality pass of a verbose simplex core: which side it tries,
// the conflict of each failed side and the bounds it restores, in the
// order the pass works, on single-variable systems whose sides are known.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "smtsolver/la/Solver.h"

namespace brox::la {
namespace {

// Every line of `lines` occurs in `out`, each after the one before it.
::testing::AssertionResult in_order(const std::string& out, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& l : lines) {
    const size_t found = out.find(l, at);
    if (found == std::string::npos) {
      return ::testing::AssertionFailure() << "missing, in order: " << l << "\nin:\n" << out;
    }
    at = found + l.size();
  }
  return ::testing::AssertionSuccess();
}

// x (variable 1) within [lo, hi] (constraints 1 and 2), at `at` in the
// assignment, then x != 5 (constraint 4) and a complete check; the trace.
std::string check_diseq(Solver& s, int lo, int hi, int at, bool* sat) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  s.tell_lower_bound(1, 1, DNumber(lo, 0));
  s.tell_upper_bound(2, 1, DNumber(hi, 0));
  s.tell_equal_bound(3, 1, DNumber(at, 0));
  s.tell_diseq_bound(4, 1, DNumber(5, 0));
  for (int c : {1, 2, 3}) EXPECT_TRUE(s.push_constraint(c));
  EXPECT_TRUE(s.check(false));
  s.pop_constraint();  // x stays at `at`
  EXPECT_TRUE(s.push_constraint(4));
  *sat = s.check(false);
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(DisequalityTraceTest, EachSideIsTracedAsTried) {
  {
    // x = 5 within [0, 10]: the side below holds at once.
    Solver s(false, 2);
    bool sat = false;
    const std::string out = check_diseq(s, 0, 10, 5, &sat);
    EXPECT_TRUE(sat);
    EXPECT_TRUE(in_order(
        out, {"LA - do_check_disequalities:\n", "disequality is: 4, var: 1, bound: <5,0>\n",
              "constr: 4, push_upper_bound: <5,-1>\n"}));
    EXPECT_EQ(out.find("conflict for"), std::string::npos) << out;
    // Off the value (the adjustment moved x above 5), the pass only looks.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    s.adjust_model_for_disequalities();
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(s.do_check_disequalities());
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "LA - do_check_disequalities:\n"
              "disequality is: 4, var: 1, bound: <5,0>\n"
              "  OK, cur_beta_[1] = <5,1>, bound = <5,0>\n");
  }
  {
    // x = 5 within [5, 10]: below fails on the lower bound, above holds.
    Solver s(false, 2);
    bool sat = false;
    const std::string out = check_diseq(s, 5, 10, 5, &sat);
    EXPECT_TRUE(sat);
    EXPECT_TRUE(in_order(
        out, {"constr: 4, push_upper_bound: <5,-1>\n",
              "conflict for upper bound: 1 4 \nvar_bounds[1]: <5,0>, <10,0>\n",
              "restored bounds: <5,0>, <10,0>\n", "constr: 4, push_lower_bound: <5,1>\n"}));
    EXPECT_EQ(out.find("conflict for lower bound"), std::string::npos) << out;
  }
  {
    // x = 5 forced by [5, 5]: both sides fail; the conflict is their union.
    Solver s(false, 2);
    bool sat = true;
    const std::string out = check_diseq(s, 5, 5, 5, &sat);
    EXPECT_FALSE(sat);
    EXPECT_EQ(s.conflict(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(
        in_order(out, {"conflict for upper bound: 1 4 \nvar_bounds[1]: <5,0>, <5,0>\n",
                       "restored bounds: <5,0>, <5,0>\n", "constr: 4, push_lower_bound: <5,1>\n",
                       "conflict for lower bound: 2 4 \nvar_bounds[1]: <5,0>, <5,0>\n",
                       "restored bounds: <5,0>, <5,0>\n",
                       "LA - do_check_disequalities, conflict for disequality 4: 1 2 4 \n"}));
  }
}

TEST(DisequalityTraceTest, QuietCoresPrintNothing) {
  Solver s(false, 0);
  bool sat = true;
  EXPECT_EQ(check_diseq(s, 5, 5, 5, &sat), "");
  EXPECT_FALSE(sat);
}

// An implied bound explained by a verbose core names its reason and the
// implied constraint.
TEST(DisequalityTraceTest, ExplanationsAreTraced) {
  Solver s(false, 1);
  s.set_deduction_level(2);
  s.tell_lower_bound(1, 1, DNumber(5, 0));
  s.tell_lower_bound(2, 1, DNumber(3, 0));
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(s.push_constraint(1));
  ASSERT_EQ(s.get_next_implied(), 2);
  std::vector<int> reason;
  ASSERT_TRUE(s.get_explanation(2, reason));
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(out.find("LA - get_explanation")), "LA - get_explanation: 1 -> 2\n");
  EXPECT_EQ(reason, std::vector<int>{1});
}

}  // namespace
}  // namespace brox::la
