/*
 * Checks the text that the BDD machine printers write, on small models whose states and
 * transitions can be counted by hand. Each test reads a model, builds a machine from it and runs a
 * printer into a temporary file, then compares the text whole or searches it for fragments.
 * Transition tables are tried in DOT, CSV and SMV form, including an empty table and one that hits
 * the print limit. The tests of the environment-level commands first register the machine in the
 * environment and remove it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/fsm/bdd/BddFsm_private.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/util.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

// x counts from 0 to 5 and stays there.
const char* const kCounter =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";

// a toggles when i holds; b copies a.
const char* const kToggle =
    "MODULE main\n"
    "VAR a : boolean; b : boolean;\n"
    "IVAR i : boolean;\n"
    "INIT !a & !b\n"
    "TRANS (next(a) = case i : !a; TRUE : a; esac) & (next(b) = a)\n";

class BddFsmPrintTest : public BddFsmTestEnv {
 protected:
  // The printers write to a FILE, so a temporary file collects their text and is closed before the
  // string is returned.
  template <typename F>
  std::string capture(F print) {
    FILE* f = tmpfile();
    print(f);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }

  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(BddFsmPrintTest, InfoGivesTheSizesOfTheParts) {
  read(kCounter);
  BddFsm_ptr fsm = machine(TRANS_TYPE_MONOLITHIC);
  const std::string text = capture([&](FILE* f) { BddFsm_print_info(fsm, f); });
  // The expected sizes are read from the machine's own diagrams, so the test fixes the layout but
  // not the node counts, which depend on the variable order.
  const std::string head =
      "Statistics on BDD FSM machine.\n"
      "BDD nodes representing init set of states: " +
      std::to_string(bdd_size(dd, fsm->init)) + "\nBDD nodes representing state constraints: " +
      std::to_string(bdd_size(dd, fsm->invar_states)) +
      "\nBDD nodes representing input constraints: " +
      std::to_string(bdd_size(dd, fsm->invar_inputs)) + "\n";
  // The rest of the report must be exactly what the transition relation prints about itself.
  const std::string trans = capture([&](FILE* f) { BddTrans_print_short_info(fsm->trans, f); });
  EXPECT_EQ(text, head + trans);
}

TEST_F(BddFsmPrintTest, ReachableStatesWithDiameterAndList) {
  read(kCounter);
  BddFsm_ptr fsm = machine();
  const std::string text =
      capture([&](FILE* f) { BddFsm_print_reachable_states_info(fsm, false, false, false, f); });
  // The diameter counts the rings, including the initial one: x = 0 .. 5 gives 6, though the
  // farthest state is 5 steps away. The exponent is log2(6).
  EXPECT_EQ(text,
            "system diameter: 6\n"
            "reachable states: 6 (2^2.58496) out of 8 (2^3)\n");
  const std::string listed =
      capture([&](FILE* f) { BddFsm_print_reachable_states_info(fsm, true, false, false, f); });
  // One heading per reachable state; 6 and 7 are in the range of x but are never reached.
  EXPECT_EQ(count_of(listed, "------- State "), 6);
  EXPECT_NE(listed.find("x = 5\n"), std::string::npos);
  EXPECT_EQ(listed.find("x = 6\n"), std::string::npos);
}

// An external reachable set leaves the rings unknown.
TEST_F(BddFsmPrintTest, ExternalReachableSetHasNoDiameter) {
  read(kCounter);
  BddFsm_ptr fsm = machine();
  BddFsm_set_reachable_states(fsm, expr("x < 2"));
  const std::string text =
      capture([&](FILE* f) { BddFsm_print_reachable_states_info(fsm, false, false, false, f); });
  EXPECT_EQ(text,
            "system diameter: N/A\n"
            "reachable states: 2 (2^1) out of 8 (2^3)\n");
}

TEST_F(BddFsmPrintTest, FairStatesPairsAndTransitionCounts) {
  read(kToggle);
  BddFsm_ptr fsm = machine();
  // There is no justice constraint and no dead end, so each of the four reachable states starts an
  // infinite path and is fair.
  EXPECT_EQ(capture([&](FILE* f) { BddFsm_print_fair_states_info(fsm, false, f); }),
            "fair states: 4 (2^2) out of 4 (2^2)\n");
  EXPECT_EQ(capture([&](FILE* f) { BddFsm_print_fair_state_input_pairs_info(fsm, false, f); }),
            "Fair state-input pairs: 8 (2^3) out of 8 (2^3)\n");
  // Every pair has exactly one successor.
  EXPECT_EQ(capture([&](FILE* f) { BddFsm_print_fair_transitions_info(fsm, 0, f); }),
            "Fair transitions: 8 (2^3) out of 8 (2^3)\n");
}

TEST_F(BddFsmPrintTest, CsvTableHasOneRowPerTransition) {
  read(kToggle);
  BddFsm_ptr fsm = machine();
  const std::string text = capture(
      [&](FILE* f) { BddFsm_print_fair_transitions_info(fsm, BDD_FSM_TRANS_PRINTER_CSV, f); });
  // Seven tab-separated columns: current state, input, next state, then the numbers of the two
  // states.
  const std::string header = "\"a\"\t\"b\"\t\"i\"\t\"next(a)\"\t\"next(b)\"\tCurrID\tNextID\n";
  const size_t at = text.find(header);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string rows = text.substr(at + header.size());
  EXPECT_EQ(count_of(rows, "\n"), 8);
  // The first pair's state is number 1, and every row is consistent with
  // the relation: next(b) equals a.
  size_t line_start = 0;
  for (int row = 0; row < 8; ++row) {
    const size_t end = rows.find('\n', line_start);
    const std::string line = rows.substr(line_start, end - line_start);
    std::vector<std::string> cells;
    // Splits at tabs and keeps empty cells. The last cell ends at the line's end, which moves p
    // past line.size() and stops the loop.
    for (size_t p = 0, q; p <= line.size(); p = q + 1) {
      q = line.find('\t', p);
      if (q == std::string::npos) q = line.size();
      cells.push_back(line.substr(p, q - p));
    }
    ASSERT_EQ(cells.size(), 7u) << line;
    EXPECT_EQ(cells[4], cells[0]) << line;
    if (row == 0) {
      // State numbers start at 1, in the order in which the table meets them.
      EXPECT_EQ(cells[5], "1");
    }
    line_start = end + 1;
  }
}

TEST_F(BddFsmPrintTest, DotAndSmvTables) {
  read(kCounter);
  BddFsm_ptr fsm = machine();
  const std::string dot = capture(
      [&](FILE* f) { BddFsm_print_fair_transitions_info(fsm, BDD_FSM_TRANS_PRINTER_DOT, f); });
  // The fair states are the six reachable ones, each with one successor.
  EXPECT_NE(dot.find("Fair transitions: 6 (2^2.58496) out of 8 (2^3)\nstrict digraph {\n1 -> 2\n"),
            std::string::npos)
      << dot;
  // The edges are 1 -> 2 up to 5 -> 6, plus the loop 6 -> 6, because the state x = k has number k
  // + 1 and x = 5 stays put.
  EXPECT_EQ(count_of(dot, " -> "), 6);
  EXPECT_NE(dot.find("6 -> 6\n{ rank = sink;\n"), std::string::npos);
  // One numbered label for each state, not for each edge.
  EXPECT_EQ(count_of(dot, "<FONT COLOR=\"blue\">"), 6);
  EXPECT_NE(dot.find("<TR><TD><FONT COLOR=\"blue\">1:</FONT></TD><TD><FONT "
                     "COLOR=\"black\">x = 0</FONT></TD></TR>\n"),
            std::string::npos);
  // The last label belongs to x = 5, and the graph's closing braces must end the text.
  const std::string tail = "x = 5</FONT></TD></TR>\n </TABLE> >];\n}\n\n}";
  EXPECT_EQ(dot.substr(dot.size() - tail.size()), tail);

  const std::string smv = capture(
      [&](FILE* f) { BddFsm_print_fair_transitions_info(fsm, BDD_FSM_TRANS_PRINTER_SMV, f); });
  EXPECT_EQ(count_of(smv, "------- Trans: "), 6);
  EXPECT_NE(smv.find("------- Trans:    1 (Curr State ID: 1, Next State ID: 2) ------\n"
                     "  x = 0\n  next(x) = 1\n"),
            std::string::npos)
      << smv;
}

TEST_F(BddFsmPrintTest, EmptyFairPairsPrintOnlyHeaderAndFooter) {
  // FAIRNESS FALSE can never be met, so no state is fair although both states loop on themselves.
  read("MODULE main\nVAR x : boolean;\nTRANS next(x) = x\nFAIRNESS FALSE\n");
  BddFsm_ptr fsm = machine();
  const std::string text = capture(
      [&](FILE* f) { BddFsm_print_fair_transitions_info(fsm, BDD_FSM_TRANS_PRINTER_DOT, f); });
  char expected[128];
  // The exponent of an empty count is minus infinity. It is computed and formatted here the same
  // way, so the spelling of infinity is left to the C library.
  snprintf(expected, sizeof expected, "Fair transitions: 0 (2^%g) out of 2 (2^1)\n",
           std::log(0.0) / std::log(2.0));
  EXPECT_EQ(text.substr(0, strlen(expected)), expected);
  EXPECT_EQ(count_of(text, " -> "), 0);
  EXPECT_NE(text.find("strict digraph {\n{ rank = sink;"), std::string::npos) << text;
}

TEST_F(BddFsmPrintTest, AtMost65536TransitionsArePrinted) {
  // Without a TRANS, each of the 512 values can move to each of the 512, which makes 512 * 512 =
  // 262144 transitions.
  read("MODULE main\nVAR x : unsigned word[9];\n");
  BddFsm_ptr fsm = machine();
  const std::string text = capture(
      [&](FILE* f) { BddFsm_print_fair_transitions_info(fsm, BDD_FSM_TRANS_PRINTER_DOT, f); });
  EXPECT_NE(text.find("Fair transitions: 262144 (2^18)"), std::string::npos);
  // The count line above gives the full number, but the table stops after 2^16 edges and reports
  // this on the error stream.
  EXPECT_EQ(count_of(text, " -> "), 65536);
  EXPECT_EQ(errors(), "warning: stopped printing earlier\n");
}

TEST_F(BddFsmPrintTest, FormatNames) {
  EXPECT_EQ(BddFsm_trans_printer_format_from_string("smv"), 1);
  EXPECT_EQ(BddFsm_trans_printer_format_from_string("csv"), 2);
  EXPECT_EQ(BddFsm_trans_printer_format_from_string("dot"), 3);
  // Names are matched with their case; an unknown or empty name gives -1.
  EXPECT_EQ(BddFsm_trans_printer_format_from_string("SMV"), -1);
  EXPECT_EQ(BddFsm_trans_printer_format_from_string(""), -1);
  EXPECT_STREQ(BddFsm_trans_printer_format_to_string(3), "dot");
  // Format 0 means no table and has no name, and neither has a number past the last format.
  EXPECT_EQ(BddFsm_trans_printer_format_to_string(0), nullptr);
  EXPECT_EQ(BddFsm_trans_printer_format_to_string(4), nullptr);
  int count = 0;
  int* formats = BddFsm_trans_printer_get_avail_formats(&count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(formats[0], 1);
  EXPECT_EQ(formats[2], 3);
  // The array of formats belongs to the caller.
  FREE(formats);
}

TEST_F(BddFsmPrintTest, InvalidFormatIsAnInternalError) {
  read(kCounter);
  BddFsm_ptr fsm = machine();
  FILE* f = tmpfile();
  // The internal error leaves the printer early and comes back here as false, so the file can
  // still be closed.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { BddFsm_print_fair_transitions_info(fsm, 7, f); }));
  fclose(f);
  EXPECT_NE(errors().find("Invalid value for format: 7"), std::string::npos);
}

TEST_F(BddFsmPrintTest, ReportsOfTheMainMachineBetweenLines) {
  read(kCounter);
  BddFsm_ptr fsm = machine();
  // The command takes no machine argument and finds it through the environment. The entry is
  // removed again so that the environment keeps no pointer to the test's machine.
  KorvuEnv_set_value(env, ENV_BDD_FSM, fsm);
  BddFsm_print_reachable_states(nullptr, env, out, false, false, false);
  KorvuEnv_remove_value(env, ENV_BDD_FSM);
  const std::string line(70, '#');
  EXPECT_EQ(output(), line +
                          "\nsystem diameter: 6\nreachable states: 6 (2^2.58496) out of 8 (2^3)\n" +
                          line + "\n");
  EXPECT_TRUE(opt_forward_search(opts));
}

TEST_F(BddFsmPrintTest, DumpWritesTheChosenPartsAndTheExpression) {
  read(kCounter);
  BddFsm_ptr fsm = machine();
  KorvuEnv_set_value(env, ENV_BDD_FSM, fsm);
  node_ptr e =
      Compile_FlattenSexp(st(), Compile_compile_nextwff_from_string(env, st(), "x + 1"), nullptr);
  const std::string text = capture([&](FILE* f) {
    // The first and the last of the five flags are set, and accordingly the dump names Init and
    // Reachables but not Invar. The return value 0 stands for success.
    EXPECT_EQ(BddFsm_dump_fsm(nullptr, env, e, "succ", true, false, false, false, true, f), 0);
  });
  KorvuEnv_remove_value(env, ENV_BDD_FSM);
  EXPECT_NE(text.find("Init"), std::string::npos) << text;
  EXPECT_NE(text.find("Reachables"), std::string::npos);
  EXPECT_EQ(text.find("Invar"), std::string::npos);
  // x + 1 over 0..7 is one ADD: one element, no padding.
  EXPECT_NE(text.find("succ[0]"), std::string::npos);
}

}  // namespace
