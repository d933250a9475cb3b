/*
 * Checks shifting, substitution and dependency collection on circuits. Each result is compared as
 * a handle with a circuit built directly in the same manager, so the tests rely on equal circuits
 * being the same node there. The fixture owns one environment and one manager per test, with
 * variables 0 to 19 created up front. Error cases run under the environment's recovery point,
 * which captures the message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::TestEnv;

class SubstTest : public ::testing::Test {
 protected:
  SubstTest() : m(Rbc_ManagerAlloc(te.env, 20)) {
    // Variables in index order, so that serial numbers follow indices.
    for (int i = 0; i < 20; ++i) Rbc_GetIthVar(m, i);
  }
  ~SubstTest() override { Rbc_ManagerFree(m); }
  Rbc v(int i) { return Rbc_GetIthVar(m, i); }
  Rbc land(Rbc a, Rbc b) { return Rbc_MakeAnd(m, a, b, 0); }
  // Sorted indices of the variables f depends on, so that expectations don't rest on the order of
  // the list. Only the list is destroyed; its elements are nodes of the manager.
  std::vector<int> deps(Rbc f, bool reset = true) {
    Slist_ptr list = RbcUtils_get_dependencies(m, f, reset);
    std::vector<int> out;
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
      out.push_back(Rbc_GetVarIndex(static_cast<Rbc>(Siter_element(it))));
    }
    Slist_destroy(list);
    std::sort(out.begin(), out.end());
    return out;
  }

  // Must stay declared before m: the constructor passes te.env to the manager, and the environment
  // has to outlive Rbc_ManagerFree.
  TestEnv te;
  Rbc_Manager* m;
};

TEST_F(SubstTest, Shift) {
  Rbc f = Rbc_MakeNot(m, land(v(3), v(5)));
  EXPECT_EQ(Rbc_Shift(m, f, 0), f);
  EXPECT_EQ(Rbc_Shift(m, f, 10), Rbc_MakeNot(m, land(v(13), v(15))));
  Rbc g = Rbc_MakeIte(m, v(1), Rbc_MakeIff(m, v(2), v(3), 1), v(4), 0);
  // Indices 1 to 4 move to 31 to 34, beyond the 20 variables of the fixture; index 34 needs a
  // capacity of 35.
  EXPECT_EQ(Rbc_Shift(m, g, 30), Rbc_MakeIte(m, v(31), Rbc_MakeIff(m, v(32), v(33), 1), v(34), 0));
  EXPECT_GE(Rbc_ManagerCapacity(m), 35);  // shifted variables are created
}

TEST_F(SubstTest, IndexSubstitutionSimplifies) {
  std::vector<int> subst(20);
  for (int i = 0; i < 20; ++i) subst[static_cast<size_t>(i)] = i;
  subst[1] = 2;
  // With 1 mapped to 2 the conjunction becomes v(2) & v(2), which collapses to v(2).
  EXPECT_EQ(Rbc_Subst(m, land(v(1), v(2)), subst.data()), v(2));
  subst[1] = 1;
  subst[4] = 7;
  Rbc f = Rbc_MakeXor(m, land(v(1), v(4)), v(2), 0);
  EXPECT_EQ(Rbc_Subst(m, f, subst.data()), Rbc_MakeXor(m, land(v(1), v(7)), v(2), 0));
}

TEST_F(SubstTest, LogicalForms) {
  // Logical index l lives at physical 2l + 1.
  std::vector<int> log2phy(20), phy2log(40, -1);
  for (int l = 0; l < 20; ++l) {
    log2phy[static_cast<size_t>(l)] = 2 * l + 1;
    phy2log[static_cast<size_t>(2 * l + 1)] = l;
  }
  Rbc f = land(v(1), Rbc_MakeNot(m, v(3)));  // logical 0 and 1
  // Logical 0 and 1 become 2 and 3, which live at physical 5 and 7.
  EXPECT_EQ(Rbc_LogicalShift(m, f, 2, log2phy.data(), phy2log.data()),
            land(v(5), Rbc_MakeNot(m, v(7))));
  std::vector<int> subst(20);
  for (int l = 0; l < 20; ++l) subst[static_cast<size_t>(l)] = l;
  // Logical 1 becomes 4, at physical 2 * 4 + 1 = 9; logical 0 stays at physical 1.
  subst[1] = 4;
  EXPECT_EQ(Rbc_LogicalSubst(m, f, subst.data(), log2phy.data(), phy2log.data()),
            land(v(1), Rbc_MakeNot(m, v(9))));
  // Logical 1 becomes false, so its negation is true and the conjunction reduces to the
  // replacement of logical 0.
  std::vector<Rbc> by_logical(20, Rbc_GetZero(m));
  by_logical[0] = v(11);
  EXPECT_EQ(Rbc_LogicalSubstRbc(m, f, by_logical.data(), phy2log.data()), v(11));
}

TEST_F(SubstTest, CircuitSubstitution) {
  std::vector<Rbc> subst;
  for (int i = 0; i < 20; ++i) subst.push_back(v(i));
  subst[5] = Rbc_MakeOr(m, v(1), v(2), 0);
  Rbc f = Rbc_MakeIff(m, v(5), v(6), 0);
  EXPECT_EQ(Rbc_SubstRbc(m, f, subst.data()),
            Rbc_MakeIff(m, Rbc_MakeOr(m, v(1), v(2), 0), v(6), 0));
  EXPECT_EQ(Rbc_SubstRbc(m, Rbc_GetOne(m), subst.data()), Rbc_GetOne(m));
  EXPECT_EQ(Rbc_SubstRbc(m, Rbc_GetZero(m), subst.data()), Rbc_GetZero(m));
}

// The shift and the index substitutions also report constants as an unknown symbol, whereas
// Rbc_SubstRbc returns them unchanged.
TEST_F(SubstTest, InternalErrors) {
  std::vector<int> subst(20, 0);
  subst[3] = RBC_INVALID_SUBST_VALUE;
  struct Case {
    const char* expected;
    std::function<void()> run;
  } cases[] = {
      {"SubstLast: Tried to substitute an invalid index",
       [&] { Rbc_Subst(m, land(v(1), v(3)), subst.data()); }},
      {"LogicalSubstLast: Tried to substitute an invalid index",
       [&] {
         // With identity maps, logical 3 is physical 3 and meets the invalid entry.
         std::vector<int> id(20);
         for (int i = 0; i < 20; ++i) id[static_cast<size_t>(i)] = i;
         Rbc_LogicalSubst(m, v(3), subst.data(), id.data(), id.data());
       }},
      {"ShiftLast: unknown RBC symbol", [&] { Rbc_Shift(m, Rbc_GetOne(m), 1); }},
      {"LogicalSubstLast: unknown RBC symbol",
       [&] { Rbc_LogicalSubst(m, Rbc_GetZero(m), subst.data(), nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(te.protect(c.run, &err)) << c.expected;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

TEST_F(SubstTest, Dependencies) {
  // Variable 1 occurs twice but is expected once.
  Rbc f = Rbc_MakeIff(m, land(v(1), v(2)), v(1), 0);
  EXPECT_EQ(deps(f), (std::vector<int>{1, 2}));
  EXPECT_EQ(deps(Rbc_MakeNot(m, Rbc_MakeIte(m, v(4), v(9), land(v(4), v(0)), 0))),
            (std::vector<int>{0, 4, 9}));
  EXPECT_TRUE(deps(Rbc_GetOne(m)).empty());
  // Without reset the visitor slots are left as they are.
  rbc_data(v(1))->vint = 77;
  EXPECT_EQ(deps(f, false), (std::vector<int>{1, 2}));
  EXPECT_EQ(rbc_data(v(1))->vint, 77);
}

}  // namespace
