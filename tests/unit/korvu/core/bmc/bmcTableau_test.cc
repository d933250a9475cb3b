#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

struct Case {
  const char* name;
  TestModel (*model)();
  const char* a;
  const char* b;
};

const Case kCases[] = {
    {"counter", counter_model, "a", "b"},
    {"free", free_model, "p", "r"},
    {"free_q", free_model, "q", "p"},
    {"input", input_model, "x", "i"},
};

class BmcTableauTest : public BmcTestEnv {
 protected:
  // Every loop choice of every bound up to max_k agrees with enumeration,
  // and every witness re-executes on the model.
  void check_against_enumeration(int max_k, bool pltl) {
    if (pltl) set_bmc_force_pltl_tableau(opts);
    for (const Case& c : kCases) {
      build(c.model());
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
            const bool got = solve(Bmc_Gen_LtlProblem(fsm, wff, k, l), k, &path);
            ASSERT_EQ(got, expected) << c.name << " " << print(wff) << " k=" << k << " l=" << l;
            if (got) {
              EXPECT_TRUE(is_model_path(path)) << c.name << " " << print(wff);
              EXPECT_TRUE(path_satisfies(f, path, l)) << c.name << " " << print(wff) << " l=" << l;
            }
          }
          Path path;
          const bool all =
              solve(Bmc_Gen_LtlProblem(fsm, wff, k, Bmc_Utils_GetAllLoopbacks()), k, &path);
          EXPECT_EQ(all, any) << c.name << " " << print(wff) << " k=" << k << " all loops";
          if (all) {
            EXPECT_TRUE(is_model_path(path));
            EXPECT_TRUE(any_loop_satisfies(f, path)) << c.name << " " << print(wff) << " k=" << k;
          }
        }
      }
      rebuild();
      if (pltl) set_bmc_force_pltl_tableau(opts);
    }
  }
};

TEST_F(BmcTableauTest, PureFutureTableauAgreesWithEnumeration) {
  check_against_enumeration(3, false);
}

TEST_F(BmcTableauTest, PastTableauAgreesWithEnumeration) {
  check_against_enumeration(4, true);
}

}  // namespace
