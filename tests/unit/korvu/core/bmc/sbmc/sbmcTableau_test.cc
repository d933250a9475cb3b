// The simple-path tableau agrees with enumeration in the BMC tableau table
// (bmcTableau_test.cc), which every bounded engine runs; here, its past depths.
#include <gtest/gtest.h>

#include "korvu/core/bmc/sbmc/sbmcTableau.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

class SbmcTableauTest : public BmcTestEnv {};

TEST_F(SbmcTableauTest, PastDepths) {
  auto v = [&](const char* n) { return name(n); };
  auto mk = [&](int kind, node_ptr a, node_ptr b = nullptr) {
    return NodeMgr_find_node(nodes(), kind, a, b);
  };
  EXPECT_EQ(bmc_past_depth(mk(G, mk(S, v("p"), mk(Y, v("q"))))), 2U);
  EXPECT_EQ(bmc_past_depth(mk(U, mk(Y, v("p")), mk(H, v("q")))), 1U);
  EXPECT_EQ(bmc_past_depth(mk(X, mk(S, v("p"), v("q")))), 1U);
}

}  // namespace
