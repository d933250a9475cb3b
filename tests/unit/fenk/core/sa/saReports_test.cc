#include "fenk/core/sa/saReports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class ReportsTest : public SaEnvTest {
 protected:
  node_ptr var(const char* name) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    auto* strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)), nullptr);
    return NodeMgr_find_node(nodes, DOT, nullptr, atom);
  }
  node_ptr negation(node_ptr n) {
    return NodeMgr_find_node(node_env_node_mgr(env), NOT, n, nullptr);
  }
  SaOrderCounters counters{};
};

TEST_F(ReportsTest, CutSetLinesAndCounters) {
  print_cutset(env, {var("a"), negation(var("b"))}, 3, &counters);
  EXPECT_EQ(output(), "3) -------------------------\n    a = TRUE\n    b = FALSE\n\n");
  print_cutset(env, {}, 4, &counters);
  EXPECT_EQ(output(), "4) -------------------------\n    [cut set with no variables]\n\n");
  EXPECT_EQ(counters[2], 1);
  EXPECT_EQ(counters[0], 1);
  std::vector<node_ptr> huge(SA_MAX_ORDER + 1, var("a"));
  SaOrderCounters before = counters;
  print_cutset(env, huge, 5, &counters);
  EXPECT_NE(output().find("\nWarning: prime implicants with order > 1000\n\n"), std::string::npos);
  EXPECT_EQ(counters, before);
}

TEST_F(ReportsTest, OrderStatistics) {
  print_pi_order(env, nullptr, counters);
  EXPECT_EQ(output(),
            "***************  STATISTICS  *************\n\n"
            "    Order          Number           Cumul\n"
            "        0               0               0\n\n");
  counters[1] = 2;
  counters[3] = 1;
  print_pi_order(env, nullptr, counters);
  EXPECT_EQ(output(),
            "***************  STATISTICS  *************\n\n"
            "    Order          Number           Cumul\n"
            "        0               0               0\n"
            "        1               2               2\n"
            "        2               0               2\n"
            "        3               1               3\n\n");
}

TEST_F(ReportsTest, TraceFileNames) {
  EXPECT_EQ(generate_file_name("p", 0, 3), "pfault_cfg_3.trc");
  EXPECT_EQ(generate_file_name("p", 0, -1), "pfault_cfg.trc");
  EXPECT_EQ(generate_file_name("", 1, 0), "fmea_trace_0.trc");
  EXPECT_EXIT(generate_file_name("p", 2, 0), ::testing::ExitedWithCode(4), "reached invalid code");
}

TEST_F(ReportsTest, CutSetsSortBySizeThenHistoryNumbers) {
  set_sa_travine_task_file(opts, write("t.xml",
                                       "<travine><fmlist>"
                                       "<fm name=\"z\" nominal_value=\"FALSE\" history=\"z\"/>"
                                       "<fm name=\"a\" nominal_value=\"FALSE\" history=\"a\"/>"
                                       "<fm name=\"m\" nominal_value=\"FALSE\" history=\"m\"/>"
                                       "</fmlist></travine>")
                                     .c_str());
  ASSERT_EQ(TRAVINE_read_task_file(env), 0);
  SaCompareContext ctx{env, TRAVINE_get_task_info(env)};
  EXPECT_LT(cut_cmp(var("z"), var("a"), &ctx), 0);
  EXPECT_GT(cut_cmp(negation(var("z")), var("m"), &ctx), 0);
  EXPECT_LT(cut_cmp(var("m"), negation(var("z")), &ctx), 0);
  std::vector<std::vector<node_ptr>> sets = {
      {var("a"), var("m")}, {var("m")}, {var("z"), var("m")}, {var("a")}, {var("z"), var("a")}};
  std::sort(sets.begin(), sets.end(),
            [&](const auto& x, const auto& y) { return cutset_cmp(x, y, &ctx) < 0; });
  const std::vector<std::vector<node_ptr>> expected = {
      {var("a")}, {var("m")}, {var("z"), var("a")}, {var("z"), var("m")}, {var("a"), var("m")}};
  EXPECT_EQ(sets, expected);
  EXPECT_EQ(cutset_cmp({var("a")}, {var("a")}, &ctx), 0);
}

}  // namespace
