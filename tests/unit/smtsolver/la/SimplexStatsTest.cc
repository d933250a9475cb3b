// The simplex core's figures and dumps, on small tableaux whose figures are
// counted by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/la/Solver.h"
#include "tests/unit/smtsolver/la/simplex_rows.h"

namespace brox::la {
namespace {

using Stats = std::vector<std::pair<std::string, std::string>>;

TEST(SimplexStatsTest, EmptyTableauReportsRowsAndVariablesOnly) {
  Solver s(false, 0);
  // Averages, maximum and pivot count are left out when there are no rows.
  EXPECT_EQ(s.get_stats(), (Stats{{"num tableau rows", "0"}, {"num tableau variables", "0"}}));
  std::ostringstream out;
  s.print_stats(out);
  EXPECT_EQ(out.str(), "Num of rows in the tableau: 0\nNum of variables: 0\n");
  std::ostringstream dump;
  s.dump_debug_status(dump);
  EXPECT_EQ(dump.str(),
            "\n\nLA SOLVER, BEGIN DEBUG STATUS\nTABLEAU:\nROWS:\n\nCOLS:\n\n"
            "\nVAR VALUES:\nBASIC:\n\nPARAMETRIC:\n"
            "\nVAR BOUNDS:\nBASIC:\n\nPARAMETRIC:\n"
            "\nCONSTRAINTS ON STACK:\n"
            "\nLA SOLVER, END DEBUG STATUS\n\n");
}

TEST(SimplexStatsTest, RowFiguresAverageMaximumAndDensity) {
  // Rows of lengths 2, 2 and 3 over five variables (three basic).
  Solver s(false, 0);
  // The length of a row includes its basic variable, so x4 = x1 has length 2.
  s.tell_equation(-1, row(4, {{1, 1}}));
  s.tell_equation(-2, row(5, {{2, 1}}));
  s.tell_equation(-3, row(6, {{1, 1}, {2, 1}}));
  // Every variable is bounded, so that none is eliminated as unconstrained.
  for (int v = 1; v <= 6; ++v) s.tell_upper_bound(v, v, DNumber(100, 0));
  s.initialize();
  // The average is 7 terms over 3 rows, 2.33333, and the density below is 7 of 3·5 possible
  // entries, 0.466667.
  EXPECT_EQ(s.get_stats(), (Stats{{"num tableau rows", "3"},
                                  {"num tableau variables", "5"},
                                  {"avg tableau row length", "2.33333"},
                                  {"max tableau row length", "3"},
                                  {"num pivot operations", "0"}}));
  std::ostringstream out;
  s.print_stats(out);
  EXPECT_EQ(out.str(),
            "Num of rows in the tableau: 3\nNum of variables: 5\n"
            "Avg num of variables in a row: 2.33333\nMax num of variables in a row: 3\n"
            "Problem density: 0.466667\nNum of pivot operations: 0\n");
}

TEST(SimplexStatsTest, BoundStacksPrintTopFirst) {
  VariableBounds b;
  // The unbounded entry is there from the start and stays at the bottom, so a stack without pushed
  // bounds still has a lower and an upper bound to read.
  EXPECT_EQ(b.to_str(), "{ <-1,0,-INF,+INF> } ");
  b.push_bounds(7, false, DNumber(2, 1), DNumber::plus_inf);
  EXPECT_EQ(b.to_str(), "{ <7,0,<2,1>,+INF> ; <-1,0,-INF,+INF> } ");
  VariableBounds u;
  // The flag prints as 0 or 1 after the id, followed by the lower and the upper bound.
  u.push_bounds(3, true, DNumber::minus_inf, DNumber(4, -1));
  EXPECT_EQ(u.to_str(), "{ <3,1,-INF,<4,-1>> ; <-1,0,-INF,+INF> } ");
}

TEST(SimplexStatsTest, SmtlibDumpRestatesRowsAndBounds) {
  // x3 = 1/2 x1 - 2 x2, x1 >= 1, x2 < -7/4 (upper bound -7/4 - δ).
  Solver s(false, 0);
  s.tell_equation(-1, row(3, {{1, QNumber(1, 2)}, {2, -2}}));
  s.tell_lower_bound(1, 1, DNumber(1, 0));
  s.tell_upper_bound(2, 2, DNumber(QNumber(-7, 4), -1));
  // This bound is told but not pushed, so it must not show up on the constraint stack checked at
  // the end.
  s.tell_upper_bound(3, 3, DNumber(100, 0));
  ASSERT_TRUE(s.push_constraint(1));
  ASSERT_TRUE(s.push_constraint(2));
  std::ostringstream out;
  s.debug_dump_smtlib(out);
  const std::string text = out.str();
  // δ is written as a symbolic epsilon > 0, and a zero δ part is still spelled out. Negative
  // numbers appear as a negated fraction, -7/4 as (- (/ 7 4)). The lines are searched for one by
  // one, so their order is not fixed here.
  for (const char* line : {
           "(set-logic QF_LRA)\n",
           "(declare-const x1 Real)\n",
           "(declare-const epsilon Real)\n(assert (> epsilon 0))\n",
           "(assert (= x3 (+ (* (/ 1 2) x1) (* (- (/ 2 1)) x2))))\n",
           "(assert (>= x1 (+ (/ 1 1) (* epsilon (/ 0 1)))))\n",
           "(assert (<= x2 (+ (- (/ 7 4)) (* epsilon (- (/ 1 1))))))\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }
  // The closing command with its newline is 12 characters long and has to be the very end of the
  // dump.
  EXPECT_EQ(text.substr(text.size() - 12), "(check-sat)\n");
  std::ostringstream dump;
  s.dump_debug_status(dump);
  // The constraint stack, newest first.
  EXPECT_NE(dump.str().find("\nCONSTRAINTS ON STACK:\n2, 2\n1, 1\n"), std::string::npos)
      << dump.str();
}

}  // namespace
}  // namespace brox::la
