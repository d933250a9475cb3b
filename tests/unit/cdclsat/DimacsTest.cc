/*
 * Runs tables of short CNF texts through parseDimacs and of clause lists through compactVariables,
 * comparing results exactly. parseDimacs fills a DimacsCnf and returns an empty string on success,
 * otherwise a message that starts with the line of the error. compactVariables rewrites the
 * clauses it is given and returns the way back to the old variable numbers. SCOPED_TRACE names the
 * failing row, since the rows of a table share one loop.
 */
#include "Dimacs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using satcheck::compactVariables;
using satcheck::DimacsCnf;
using satcheck::parseDimacs;

namespace {

// The rows fix what the parser tolerates. A clause may span lines, a last clause may lack its 0
// ("1 2" at the end of input gives {1, 2}), and a comment may follow a clause on its line. A "%"
// ends the clauses: the 0 after it would otherwise be a second, empty clause and exceed the
// header's count of 1.
TEST(Dimacs, WellFormedFiles) {
  struct Case {
    const char* text;
    int nVars;
    std::vector<std::vector<int>> clauses;
  } cases[] = {
      {"c comment\np cnf 3 2\n1 -3 0\n2 3 -1 0\n", 3, {{1, -3}, {2, 3, -1}}},
      {"p  cnf  2 1 \n  1\n -2\n 0\n", 2, {{1, -2}}},
      {"p cnf 2 2\n1 0 -2 0", 2, {{1}, {-2}}},
      {"p cnf 2 1\n1 2", 2, {{1, 2}}},
      {"p cnf 1 1\n0\n", 1, {{}}},
      {"p cnf 0 0\n", 0, {}},
      {"p cnf 2 1\n1 -2 0\n%\n0\n", 2, {{1, -2}}},
      {"p cnf 3 1\r\n1 -3 0\r\n", 3, {{1, -3}}},
      {"c\np cnf 2 2\nc between\n1 0 c after a clause\n2 0\nc last", 2, {{1}, {2}}},
      {"p cnf 1073741823 1\n-1073741823 0\n", 1073741823, {{-1073741823}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DimacsCnf cnf;
    EXPECT_EQ(parseDimacs(c.text, cnf), "");
    EXPECT_EQ(cnf.nVars, c.nVars);
    EXPECT_EQ(cnf.clauses, c.clauses);
  }
}

TEST(Dimacs, MalformedFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"1 2 0\n", "line 1: a clause before the \"p cnf\" header"},
      {"p cnf 2 1\n1 0\np cnf 5 1\n", "line 3: a second header"},
      {"p cnf 2 1\n1 2\np cnf 5 1\n", "line 3: a second header"},
      {"p cnf 2 1\n1 -2147483648 0\n",
       "line 2: literal -2147483648 beyond the header's 2 variables"},
      {"p cnf 2 1\n1 2147483647 0\n", "line 2: literal 2147483647 beyond the header's 2 variables"},
      {"p cnf 2 1\n99999999999999999999999 0\n",
       "line 2: literal 99999999999999999999999 beyond the header's 2 variables"},
      {"p cnf 2 1\n\n3 0\n", "line 3: literal 3 beyond the header's 2 variables"},
      {"p cnf 2 1\n1 x 0\n", "line 2: not a literal"},
      {"p cnf 2 1\n1- 0\n", "line 2: not a literal"},
      {"p cnf 2 1\n12a 0\n", "line 2: not a literal"},
      {"p cnf 2 1\n- 0\n", "line 2: not a literal"},
      {"p dnf 2 1\n", "line 1: the header is not \"p cnf VARS CLAUSES\""},
      {"p cnf -1 1\n",
       "line 1: the header is not \"p cnf VARS CLAUSES\" with counts up to 1073741823"},
      {"p cnf 2\n1 0\n",
       "line 1: the header is not \"p cnf VARS CLAUSES\" with counts up to 1073741823"},
      {"p cnf 1073741824 1\n",
       "line 1: the header is not \"p cnf VARS CLAUSES\" with counts up to 1073741823"},
      {"p cnf 2 2147483648\n",
       "line 1: the header is not \"p cnf VARS CLAUSES\" with counts up to 1073741823"},
      {"p cnf 2 1 7\n", "line 1: text after the header"},
      // The clause count is held to the header's, whichever way it is off.
      {"p cnf 3 5\n1 2 0\n-1 0\n", "line 4: the input ends after 2 of the header's 5 clauses"},
      {"p cnf 3 3\n1 2 0\n-1 0\n%\n0\n",
       "line 4: the input ends after 2 of the header's 3 clauses"},
      {"p cnf 3 1\n1 2 0\n-1 0\n-2 0\n", "line 3: more clauses than the header's 1"},
      {"p cnf 3 1\n1 2 0 0\n", "line 2: more clauses than the header's 1"},
      {"p cnf 0 0\n0\n", "line 2: more clauses than the header's 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DimacsCnf cnf;
    EXPECT_EQ(parseDimacs(c.text, cnf), c.error);
  }
}

// Fuzz inputs keep no clause count: without the count check the same
// texts the table above refuses read as their clauses.
TEST(Dimacs, ClauseCountCheckCanBeTurnedOff) {
  struct Case {
    const char* text;
    std::vector<std::vector<int>> clauses;
  } cases[] = {
      {"p cnf 3 5\n1 2 0\n-1 0\n", {{1, 2}, {-1}}},
      {"p cnf 3 1\n1 2 0\n-1 0\n-2 0\n", {{1, 2}, {-1}, {-2}}},
      {"p cnf 0 0\n0\n", {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DimacsCnf cnf;
    EXPECT_NE(parseDimacs(c.text, cnf), "");
    // cnf has already been through the refused parse, so the comparison below also fails if
    // clauses from that first call remain in it.
    EXPECT_EQ(parseDimacs(c.text, cnf, false), "");
    EXPECT_EQ(cnf.clauses, c.clauses);
  }
}

// The solver's variables are the used ones, in the file's order: a dense
// file keeps its numbers, and a huge declared index costs one variable
// (gaps are renumbered both by the table over small indices and by the
// search over sparse ones).
TEST(Dimacs, CompactVariablesKeepsOrderAndSigns) {
  using Clauses = std::vector<std::vector<int>>;
  struct Case {
    // original[new] is the old number, with an unused 0 at index 0. In {4, -2}, {2, 4, -4, 2} the
    // used variables 2 and 4 become 1 and 2, so -2 turns into -1 and original is {0, 2, 4}.
    Clauses clauses, renumbered;
    std::vector<int> original;
  } cases[] = {
      {{{1, -3}, {2, 3, -1}}, {{1, -3}, {2, 3, -1}}, {0, 1, 2, 3}},
      {{{4, -2}, {2, 4, -4, 2}}, {{2, -1}, {1, 2, -2, 1}}, {0, 2, 4}},
      {{{1000000}, {-1000000, 5}}, {{2}, {-2, 1}}, {0, 5, 1000000}},
      {{{-1073741823, 7, -7}, {}, {1073741823}}, {{-2, 1, -1}, {}, {2}}, {0, 7, 1073741823}},
      {{}, {}, {0}},
  };
  // The reference is not const because the call renumbers c.clauses in place; the trace is
  // therefore built before it.
  for (Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.clauses));
    EXPECT_EQ(compactVariables(c.clauses), c.original);
    EXPECT_EQ(c.clauses, c.renumbered);
  }
}

}  // namespace
