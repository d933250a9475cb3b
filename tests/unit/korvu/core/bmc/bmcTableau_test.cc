#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

using L = Ltl;

// Formulas in negation normal form, future and past, over the variables of
// each model; they are the negated properties whose witnesses are
// counterexamples.
std::vector<LtlP> formulas(const std::string& a, const std::string& b) {
  LtlP pa = lv(a), pb = lv(b), na = ln(a), nb = ln(b);
  return {
      pa,
      l1(L::X, pb),
      l1(L::X, l1(L::X, na)),
      // A loop that repeated its first state would show two in a row.
      l1(L::F, l2(L::And, na, l1(L::X, na))),
      l1(L::G, pa),
      l1(L::F, l2(L::And, pa, pb)),
      l1(L::G, l1(L::F, pa)),
      l1(L::F, l1(L::G, na)),
      l2(L::U, na, pb),
      l2(L::V, pa, pb),
      l2(L::V, na, nb),
      // Never discharged: holds on no path without a loop.
      l2(L::V, l2(L::And, pa, pb), l2(L::Or, na, nb)),
      l1(L::G, l2(L::Or, na, l1(L::X, pb))),
      l1(L::F, l1(L::Y, pa)),
      l1(L::F, l2(L::And, pb, l1(L::Z, na))),
      l1(L::G, l1(L::O, pa)),
      l1(L::F, l1(L::H, na)),
      l1(L::F, l2(L::S, pa, pb)),
      l1(L::G, l2(L::T, na, pb)),
      l1(L::F, l2(L::And, pa, l1(L::Y, l1(L::Y, pb)))),
      l1(L::G, l1(L::F, l2(L::And, pa, l1(L::Y, nb)))),
      l2(L::U, l1(L::O, pb), l2(L::And, pa, l1(L::H, pa))),
      l1(L::X, l1(L::Y, pa)),
      l2(L::Iff, l1(L::F, pa), l1(L::G, pb)),
  };
}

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
      for (const LtlP& f : formulas(c.a, c.b)) {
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
      TearDown();
      fsm = nullptr;
      sexp = nullptr;
      enc = nullptr;
      bool_enc = nullptr;
      model_path.clear();
      SetUp();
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
