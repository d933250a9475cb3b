#include <gtest/gtest.h>

#include "korvu/core/bmc/sbmc/sbmcGen.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcTableau.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

struct Case {
  const char* name;
  TestModel (*model)();
  const char* a;
  const char* b;
  bool exact;  // no input variables: the answers are exact
};

const Case kCases[] = {
    {"counter", counter_model, "a", "b", true},
    {"free", free_model, "p", "r", true},
    {"free_q", free_model, "q", "p", true},
    {"input", input_model, "x", "i", false},
};

struct Options {
  bool gf_fg, il, cache;
};

class SbmcTableauTest : public BmcTestEnv {
 protected:
  void apply(const Options& o) {
    OptsHandler_set_bool_option_value(opts, BMC_SBMC_GF_FG_OPT, o.gf_fg);
    OptsHandler_set_bool_option_value(opts, BMC_SBMC_IL_OPT, o.il);
    OptsHandler_set_bool_option_value(opts, BMC_SBMC_CACHE_OPT, o.cache);
  }

  void check(const Case& c, const Options& o, int max_k) {
    build(c.model());
    // Fairness reaches SBMC through the formula, never through the tableau.
    model.justice.clear();
    apply(o);
    sbmc_add_loop_variable(nullptr, fsm);
    for (const LtlP& f : ltl_table(c.a, c.b)) {
      node_ptr wff = to_node(f);
      for (int k = 0; k <= max_k; ++k) {
        std::vector<int> loops = {Bmc_Utils_GetNoLoopback()};
        for (int l = 0; l < k; ++l) loops.push_back(l);
        bool any = false;
        for (int l : loops) {
          const bool expected = brute_force(f, k, l);
          any = any || expected;
          Path path;
          const bool got = solve(Bmc_Gen_SBMCProblem(fsm, wff, k, l), k, &path);
          if (c.exact || Bmc_Utils_IsNoLoopback(l)) {
            ASSERT_EQ(got, expected) << c.name << " " << print(wff) << " k=" << k << " l=" << l;
          }
          if (got) {
            EXPECT_TRUE(is_model_path(path)) << c.name << " " << print(wff);
            EXPECT_TRUE(path_satisfies(f, path, l)) << c.name << " " << print(wff) << " l=" << l;
          }
        }
        Path path;
        const bool all =
            solve(Bmc_Gen_SBMCProblem(fsm, wff, k, Bmc_Utils_GetAllLoopbacks()), k, &path);
        if (c.exact) {
          EXPECT_EQ(all, any) << c.name << " " << print(wff) << " k=" << k << " all loops";
        }
        if (all) {
          EXPECT_TRUE(is_model_path(path));
          EXPECT_TRUE(any_loop_satisfies(f, path)) << c.name << " " << print(wff) << " k=" << k;
        }
      }
    }
    sbmc_remove_loop_variable(nullptr, fsm);
    rebuild();
  }
};

TEST_F(SbmcTableauTest, AgreesWithEnumerationWithDefaultOptions) {
  for (const Case& c : kCases) check(c, {true, true, true}, 4);
}

TEST_F(SbmcTableauTest, AgreesWithEnumerationWithoutShortcutsAndCaches) {
  for (const Case& c : kCases) check(c, {false, false, false}, 3);
}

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
