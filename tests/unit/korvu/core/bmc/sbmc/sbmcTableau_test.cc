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

// The translation recurses along the path: at a bound deeper than the
// stack can take (here the test's own thread of a few megabytes) it is
// refused as an ordinary error, its tables freed, and a short bound is
// translated as usual afterwards.
TEST_F(SbmcTableauTest, BoundsTooDeepForTheStackAreRefused) {
  build(free_model());
  node_ptr globally = NodeMgr_find_node(nodes(), G, name("p"), nullptr);
  node_ptr until = NodeMgr_find_node(nodes(), U, name("p"), name("r"));
  for (node_ptr f : {globally, until}) {
    const bool translated = ErrorMgr_protect(errmgr(), [&] {
      BmcInt_SBMCTableau_GetAtTime(enc, f, 0, 100000, Bmc_Utils_GetNoLoopback());
    });
    EXPECT_FALSE(translated);
    EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos) << errors();
    EXPECT_NE(BmcInt_SBMCTableau_GetAtTime(enc, f, 0, 3, Bmc_Utils_GetNoLoopback()), nullptr);
  }
}

}  // namespace
