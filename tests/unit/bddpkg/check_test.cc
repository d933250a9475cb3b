/*
 * Checks what the manager reports about itself: the parameter report, the key and reference
 * checks, the heap profile, and the node and group printers. Output goes to a temporary file,
 * passed in or set as one of the manager's streams, or to gtest's capture of the process streams,
 * and is then compared by line or by fragment. Tests that redirect a manager stream set it back
 * before read_all closes the file, so the manager never keeps a closed stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bdp_fixture.h"

namespace {

// Rewinds because writing left the position at the end of the file. The stream is closed here too,
// so each file can be read only once.
std::string read_all(FILE* fp) {
  rewind(fp);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  fclose(fp);
  return s;
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

TEST_F(BdpTest, ReportListsParametersAndStatistics) {
  // The fixture starts without variables, and asking for index 2 creates 0 and 1 as well. With the
  // four leaves that gives the 4 + 3 = 7 nodes expected below.
  var(2);
  FILE* fp = tmpfile();
  ASSERT_EQ(Bdp_PrintInfo(dd, fp), 1);
  std::vector<std::string> lines = lines_of(read_all(fp));
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0], "**** BDDPKG modifiable parameters ****");
  EXPECT_EQ(lines[2], "Cache hit threshold for resizing: 30%");
  EXPECT_EQ(lines[3], "Garbage collection enabled: yes");
  EXPECT_EQ(lines[7], "Maximum growth while sifting a variable: 1.2");
  EXPECT_EQ(lines[9], "Default BDD reordering method: 4");
  EXPECT_EQ(lines[14], "Dead nodes counted in triggering reordering: no");
  EXPECT_EQ(lines[15], "Group checking criterion: 7");
  EXPECT_EQ(lines[21], "Next reordering threshold: 4004");
  EXPECT_EQ(lines[22], "**** BDDPKG non-modifiable parameters ****");
  EXPECT_EQ(lines[26], "Number of BDD variables: 3");
  EXPECT_EQ(lines[28], "Number of cache entries: 262144");
  EXPECT_EQ(lines[34].rfind("Cache used slots = ", 0), 0u);
  EXPECT_EQ(lines[38], "Number of BDD and ADD nodes: 7");
  EXPECT_EQ(lines[42], "Number of LIVE BDD and ADD nodes: 7");
  EXPECT_EQ(lines[49], "Time for reordering: 0.00 sec");
}

TEST_F(BdpTest, ReportRaisesThePeakOfLiveNodes) {
  // Cleared so that the report itself has to raise it to the live count, which is the four leaves.
  dd->peakLiveNodes = 0;
  FILE* fp = tmpfile();
  ASSERT_EQ(Bdp_PrintInfo(dd, fp), 1);
  EXPECT_NE(read_all(fp).find("Peak number of live nodes: 4\n"), std::string::npos);
  EXPECT_EQ(dd->peakLiveNodes, 4u);
}

TEST_F(BdpTest, FreshManagerPassesTheChecks) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Average length of non-empty lists = 1\n");
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
}

TEST_F(BdpTest, DebugCheckReportsAMissingReference) {
  BdpNode* f = keep(Bdp_bddAnd(dd, var(1), var(2)));
  // Two parents whose then-child is f.
  keep(Bdp_bddAnd(dd, var(0), f));
  keep(Bdp_bddOr(dd, Bdp_Not(var(0)), f));
  BdpNode* F = bdpRegular(f);
  unsigned saved = F->ref;
  // Two parents point to this node, so a count of 1 is too low. The check answers with one error
  // line and one output line per parent.
  F->ref = 1;
  FILE* err = tmpfile();
  FILE* out = tmpfile();
  Bdp_SetStderr(dd, err);
  Bdp_SetStdout(dd, out);
  EXPECT_EQ(Bdp_DebugCheck(dd), 1);
  Bdp_SetStderr(dd, stderr);
  Bdp_SetStdout(dd, stdout);
  std::string e = read_all(err);
  std::string o = read_all(out);
  EXPECT_EQ(e.rfind("ref count error at node 0x", 0), 0u) << e;
  EXPECT_EQ(lines_of(e).size(), 1u);
  EXPECT_EQ(o.rfind("parent is at 0x", 0), 0u) << o;
  EXPECT_EQ(lines_of(o).size(), 2u);
  F->ref = BDP_MAXREF;  // saturated counts are never reported
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  // The real count must be back before expect_clean, which dereferences f and both parents.
  F->ref = saved;
  expect_clean();
}

TEST_F(BdpTest, HeapProfileOfLeavesOnly) {
  FILE* out = tmpfile();
  Bdp_SetStdout(dd, out);
  EXPECT_EQ(bdpHeapProfile(dd), 1);
  Bdp_SetStdout(dd, stdout);
  std::vector<std::string> lines = lines_of(read_all(out));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "const:     4 nodes");
  EXPECT_EQ(lines[2], "Summary: 1 tables, 1 non-empty, largest: 2147483647 (with 4 nodes)");
}

TEST_F(BdpTest, NodePrintersShowPointersInHexadecimal) {
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), Bdp_Not(var(1))));
  FILE* out = tmpfile();
  Bdp_SetStdout(dd, out);
  EXPECT_EQ(bdpP(dd, f), 1);
  Bdp_SetStdout(dd, stdout);
  std::string s = read_all(out);
  EXPECT_NE(s.find("index = 0\t"), std::string::npos);
  // The else branch is false, stored as a complemented arc to the true leaf, hence the exclamation
  // mark.
  EXPECT_NE(s.find("E = !0x"), std::string::npos) << s;
  out = tmpfile();
  Bdp_SetStdout(dd, out);
  EXPECT_EQ(bdpP(dd, T()), 1);
  Bdp_SetStdout(dd, stdout);
  EXPECT_NE(read_all(out).find("\tvalue = 0x"), std::string::npos);
  // Hexadecimal digits can include an e but no plus sign, so this text would betray a
  // floating-point format.
  EXPECT_EQ(s.find("e+"), std::string::npos) << s;
  expect_clean();
}

TEST_F(BdpTest, GroupPrinterUsesLevels) {
  // Creates variables 0 to 3, the span of the outer group. The inner one starts at 2 with size 2
  // and so prints as 2,3.
  for (int i = 0; i < 4; i++) var(i);
  ASSERT_NE(Bdp_MakeTreeNode(dd, 2, 2, GTR_FIXED), nullptr);
  testing::internal::CaptureStdout();
  bdpPrintVarGroups(dd, Bdp_ReadTree(dd), 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(0(2,3|F)3)\n");
}

}  // namespace
