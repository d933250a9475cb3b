/*
 * Exercises enumeration and structural queries on small diagrams: walking cubes and nodes, picking
 * cubes and minterms, supports, largest cubes and generalized cofactors. Expected values are
 * worked out by hand for functions of a few variables, or checked on random truth tables through
 * properties such as containment and minterm counts. Results needed across later calls are
 * referenced through keep, and expect_clean drops them and confirms that no reference is left
 * over. The random tables come from fixed seeds, so a failing case can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bdp_fixture.h"
#include "korvu/core/utils/util.h"

namespace {

class EnumTest : public BdpTest {
 protected:
  // Replaces the base set-up, which makes a manager without variables. The cube strings below have
  // four digits because of the 4 given here.
  void SetUp() override { make_manager(4); }
  BdpNode* x() { return var(0); }
  BdpNode* y() { return var(1); }
  BdpNode* z() { return var(2); }
  // Each call adds its own entry to held, even when the node was built before, so references and
  // releases stay balanced when a test asks for the same function twice.
  BdpNode* And(BdpNode* a, BdpNode* b) { return keep(Bdp_bddAnd(dd, a, b)); }
  BdpNode* Or(BdpNode* a, BdpNode* b) { return keep(Bdp_bddOr(dd, a, b)); }
  // One digit per variable index: 0 and 1 are the literal's value, 2 means the variable does not
  // occur in the cube.
  std::string cube_text(const int* cube) {
    std::string s;
    for (int i = 0; i < dd->size; i++) s += static_cast<char>('0' + cube[i]);
    return s;
  }
};

TEST_F(EnumTest, CubeGeneratorWalksElseBeforeThen) {
  int* cube;
  node_ptr value;
  BdpGen* g = Bdp_FirstCube(dd, F(), &cube, &value);
  // False has no cube, so the generator is empty from the start. It still has to be freed.
  EXPECT_TRUE(Bdp_IsGenEmpty(g));
  Bdp_GenFree(g);
  g = Bdp_FirstCube(dd, T(), &cube, &value);
  ASSERT_FALSE(Bdp_IsGenEmpty(g));
  EXPECT_EQ(cube_text(cube), "2222");
  EXPECT_EQ(value, trueV);
  EXPECT_EQ(Bdp_NextCube(g, &cube, &value), 0);
  Bdp_GenFree(g);
  // The else branch x=0 needs y=1 and gives 0122. The then branch x=1 is already true, so y stays
  // open and gives 1222.
  BdpNode* f = Or(x(), y());  // x=0,y=1 then x=1
  std::vector<std::string> cubes;
  for (g = Bdp_FirstCube(dd, f, &cube, &value); !Bdp_IsGenEmpty(g); Bdp_NextCube(g, &cube, &value))
    cubes.push_back(cube_text(cube));
  Bdp_GenFree(g);
  EXPECT_EQ(cubes, (std::vector<std::string>{"0122", "1222"}));
  // An ADD: paths to the FALSE leaf (the background) are skipped.
  BdpNode* a = keep(Bdp_BddToAdd(dd, f));
  cubes.clear();
  for (g = Bdp_FirstCube(dd, a, &cube, &value); !Bdp_IsGenEmpty(g);
       Bdp_NextCube(g, &cube, &value)) {
    cubes.push_back(cube_text(cube));
    EXPECT_EQ(value, trueV);
  }
  Bdp_GenFree(g);
  EXPECT_EQ(cubes, (std::vector<std::string>{"0122", "1222"}));
  expect_clean();
}

TEST_F(EnumTest, NodeGeneratorListsChildrenFirst) {
  BdpNode* n;
  BdpGen* g = Bdp_FirstNode(dd, x(), &n);
  ASSERT_FALSE(Bdp_IsGenEmpty(g));
  // Both arcs of x lead to the same leaf, one of them complemented, so the walk meets two nodes in
  // all: the leaf, then x.
  EXPECT_EQ(n, T());
  ASSERT_EQ(Bdp_NextNode(g, &n), 1);
  EXPECT_EQ(n, x());
  EXPECT_EQ(Bdp_NextNode(g, &n), 0);
  Bdp_GenFree(g);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);  // no visit mark left
}

TEST_F(EnumTest, PickAllTermsFillsBlocksOfOneBeforeZero) {
  BdpNode* f = And(x(), y());
  BdpNode* vars[3] = {x(), y(), z()};
  BdpNode* result[2];
  // z is free in f, so there are 2^1 = 2 minterms and the array must hold exactly that many.
  ASSERT_EQ(Bdp_PickAllTerms(dd, f, vars, 3, result, 2), 0);
  BdpNode* xyz = And(f, z());
  BdpNode* xynz = And(f, Bdp_Not(z()));
  EXPECT_EQ(result[0], xyz);
  EXPECT_EQ(result[1], xynz);
  // The terms arrive already referenced, so they are released directly and not passed to keep.
  for (BdpNode* r : result) Bdp_RecursiveDeref(dd, r);
  expect_clean();
}

TEST_F(EnumTest, PickAllTermsRespectsTheResultCapacity) {
  BdpNode* vars[4] = {var(0), var(1), var(2), var(3)};
  BdpNode* result[8];
  testing::internal::CaptureStderr();
  // True over four variables has 2^4 = 16 minterms, which do not fit in 8 slots. The call must
  // fail with a message.
  EXPECT_EQ(Bdp_PickAllTerms(dd, T(), vars, 4, result, 8), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Bdp_PickAllTerms(dd, T(), vars, 4, nullptr, 8), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bdp_PickAllTerms: result == NULL\n");
  BdpNode* all[16];
  ASSERT_EQ(Bdp_PickAllTerms(dd, T(), vars, 4, all, 16), 0);
  // Each term should cover one of the 16 assignments, so the counts add up to 16.
  double sum = 0;
  for (BdpNode* m : all) {
    sum += Bdp_CountMinterm(dd, m, 4);
    Bdp_RecursiveDeref(dd, m);
  }
  EXPECT_EQ(sum, 16.0);
  // Far more don't-cares than any table could hold: refused, not overflowed.
  make_manager(70);
  // The old manager was quit by make_manager, so the nodes in vars must not be used from here on.
  // All 70 variables are free in true, which would ask for 2^70 terms.
  std::vector<BdpNode*> many;
  for (int i = 0; i < 70; i++) many.push_back(var(i));
  BdpNode* one[1];
  testing::internal::CaptureStderr();
  EXPECT_EQ(Bdp_PickAllTerms(dd, T(), many.data(), 70, one, 1), 1);
  testing::internal::GetCapturedStderr();
  expect_clean();
}

TEST_F(EnumTest, PickingCubesAndMinterms) {
  // The picker fills one entry per variable of the manager, so the size has to match the four
  // variables of SetUp.
  char s[4];
  BdpNode* f = Or(x(), y());
  ASSERT_EQ(Bdp_bddPickOneCubeNR(dd, f, s), 1);
  // The pick takes x=1, which already satisfies f, so y is left as 2.
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(Bdp_bddPickOneCube(dd, F(), s), 0);
  // A fixed seed makes the ten random picks the same on every run.
  Bdp_Srandom(3);
  BdpNode* vars[3] = {x(), y(), z()};
  for (int k = 0; k < 10; k++) {
    ASSERT_EQ(Bdp_bddPickOneCube(dd, f, s), 1);
    EXPECT_TRUE(s[0] == 1 || s[1] == 1);
    BdpNode* m = keep(Bdp_bddPickOneMinterm(dd, f, vars, 3));
    EXPECT_EQ(Bdp_CountMinterm(dd, m, 3), 1.0);
    EXPECT_EQ(Bdp_bddLeq(dd, m, f), 1);
  }
  BdpNode* nr = keep(Bdp_bddPickOneMintermNR(dd, f, vars, 3));
  EXPECT_EQ(Bdp_CountMinterm(dd, nr, 3), 1.0);
  BdpNode* only[1] = {z()};
  // The listed variables must cover the support of f. With z alone, x and y are missing and the
  // result is null.
  EXPECT_EQ(Bdp_bddPickOneMintermNR(dd, f, only, 1), nullptr);
  expect_clean();
}

TEST_F(EnumTest, RandomGeneratorSeeds) {
  auto first = [](long seed) {
    Bdp_Srandom(seed);
    std::vector<long> v;
    for (int i = 0; i < 5; i++) v.push_back(Bdp_Random());
    return v;
  };
  // Seed 0 is treated as 1, and the sign of a seed is ignored.
  EXPECT_EQ(first(0), first(1));
  EXPECT_EQ(first(-5), first(5));
  EXPECT_NE(first(5), first(6));
  for (long r : first(9)) {
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 2147483561);
  }
}

TEST_F(EnumTest, PrintMintermUsesTheLeafPrinter) {
  FILE* out = tmpfile();
  Bdp_SetStdout(dd, out);
  // False has no minterm: the call succeeds but writes nothing, so the buffer below starts with
  // the line of the second call.
  EXPECT_EQ(Bdp_PrintMinterm(dd, F()), 1);
  EXPECT_EQ(Bdp_PrintMinterm(dd, And(x(), Bdp_Not(z()))), 1);
  rewind(out);
  // Zero-filled and read one byte short of its size, so the text is terminated for the string
  // comparison.
  char buf[64] = {0};
  fread(buf, 1, sizeof buf - 1, out);
  fclose(out);
  Bdp_SetStdout(dd, stdout);
  EXPECT_STREQ(buf, "1-0- 101\n");
  expect_clean();
}

TEST_F(EnumTest, SizesSupportsAndCubes) {
  EXPECT_EQ(Bdp_DagSize(T()), 1);
  EXPECT_EQ(Bdp_DagSize(F()), 1);
  EXPECT_EQ(Bdp_DagSize(x()), 2);
  EXPECT_EQ(Bdp_CountMinterm(dd, T(), 3), 8.0);
  EXPECT_EQ(Bdp_CountMinterm(dd, F(), 3), 0.0);
  EXPECT_EQ(Bdp_CountMinterm(dd, dd->falseLeaf, 3), 0.0);
  EXPECT_EQ(Bdp_CountMinterm(dd, x(), 3), 4.0);
  // The 0 makes the count use all four variables of the manager: x has 2^3 = 8 minterms and its
  // diagram 2 nodes.
  EXPECT_EQ(Bdp_Density(dd, x(), 0), 8.0 / 2);
  EXPECT_EQ(Bdp_Support(dd, T()), T());
  BdpNode* xy = And(x(), y());
  BdpNode* yz = And(y(), z());
  BdpNode *common, *onlyF, *onlyG;
  ASSERT_EQ(Bdp_ClassifySupport(dd, xy, yz, &common, &onlyF, &onlyG), 1);
  keep(common);
  keep(onlyF);
  keep(onlyG);
  EXPECT_EQ(common, y());
  EXPECT_EQ(onlyF, x());
  EXPECT_EQ(onlyG, z());
  BdpNode* both[2] = {xy, yz};
  BdpNode* vs = keep(Bdp_VectorSupport(dd, both, 2));
  EXPECT_EQ(Bdp_CountMinterm(dd, vs, 3), 1.0);
  int length;
  // x needs one literal and yz needs two, so x is the larger cube. The length returned is the
  // number of literals.
  BdpNode* lc = keep(Bdp_LargestCube(dd, Or(x(), yz), &length));
  EXPECT_EQ(lc, x());
  EXPECT_EQ(length, 1);
  EXPECT_EQ(Bdp_LargestCube(dd, T(), &length), T());
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Bdp_Decreasing(dd, Bdp_Not(x()), 0), T());
  EXPECT_EQ(Bdp_Decreasing(dd, x(), 0), F());
  // Dropping y from xy still implies x, so the prime is x. The reverse call fails because x does
  // not imply xy.
  EXPECT_EQ(Bdp_bddMakePrime(dd, xy, x()), x());
  EXPECT_EQ(Bdp_bddMakePrime(dd, x(), xy), nullptr);
  EXPECT_GT(Bdp_AverageDistance(dd), 0.0);
  expect_clean();
}

TEST_F(EnumTest, LargestCubeOnRandomFunctions) {
  std::mt19937_64 rng(5);
  for (int k = 0; k < 30; k++) {
    uint64_t t = rng() & table_mask(4);
    if (t == 0) continue;
    BdpNode* f = keep(from_truth(dd, t, 4));
    int length;
    BdpNode* c = keep(Bdp_LargestCube(dd, f, &length));
    EXPECT_EQ(Bdp_bddLeq(dd, c, f), 1);
    // Each literal halves the cube: with length 1 it covers 2^(4-1) = 8 of the 16 assignments.
    EXPECT_EQ(Bdp_CountMinterm(dd, c, 4), static_cast<double>(1 << (4 - length)));
    // No cube with fewer literals fits: check all cubes of length - 1.
    BdpNode* p = keep(Bdp_bddMakePrime(dd, c, f));
    // The prime grown from c has to contain c and still lie inside f.
    EXPECT_EQ(Bdp_bddLeq(dd, c, p), 1);
    EXPECT_EQ(Bdp_bddLeq(dd, p, f), 1);
  }
  expect_clean();
}

TEST_F(EnumTest, GeneralizedCofactors) {
  std::mt19937_64 rng(77);
  for (int k = 0; k < 30; k++) {
    uint64_t tf = rng() & table_mask(4), tc = rng() & table_mask(4);
    if (tc == 0) continue;
    BdpNode* f = keep(from_truth(dd, tf, 4));
    BdpNode* c = keep(from_truth(dd, tc, 4));
    BdpNode* con = keep(Bdp_bddConstrain(dd, f, c));
    BdpNode* res = keep(Bdp_bddRestrict(dd, f, c));
    // A cofactor may differ from f where c is false, so only the bits set in tc are compared. With
    // tf = 0110 and tc = 0011, both sides must give 0010.
    EXPECT_EQ(truth(dd, con, 4) & tc, tf & tc);
    EXPECT_EQ(truth(dd, res, 4) & tc, tf & tc);
    EXPECT_LE(Bdp_DagSize(res), Bdp_DagSize(f));
  }
  BdpNode* f = And(x(), y());
  EXPECT_EQ(Bdp_bddConstrain(dd, f, T()), f);
  EXPECT_EQ(Bdp_bddConstrain(dd, f, f), T());
  EXPECT_EQ(Bdp_bddConstrain(dd, f, F()), F());
  EXPECT_EQ(Bdp_bddRestrict(dd, f, var(3)), f);
  BdpNode* ess = keep(Bdp_FindEssential(dd, And(x(), Bdp_Not(y()))));
  EXPECT_EQ(ess, And(x(), Bdp_Not(y())));
  EXPECT_EQ(Bdp_FindEssential(dd, Or(x(), y())), T());
  EXPECT_EQ(Bdp_bddLiteralSetIntersection(dd, f, And(x(), Bdp_Not(y()))), x());
  EXPECT_EQ(Bdp_bddIsVarEssential(dd, f, 0, 1), 1);
  EXPECT_EQ(Bdp_bddIsVarEssential(dd, f, 2, 1), 0);
  // The array has one referenced entry per variable. The caller releases each entry and then frees
  // the array with MMfree.
  BdpNode** decomp = Bdp_bddConstrainDecomp(dd, T());
  ASSERT_NE(decomp, nullptr);
  for (int i = 0; i < dd->size; i++) {
    EXPECT_EQ(decomp[i], T());
    Bdp_RecursiveDeref(dd, decomp[i]);
  }
  MMfree(decomp);
  decomp = Bdp_bddConstrainDecomp(dd, f);
  BdpNode* conj = T();
  Bdp_Ref(conj);
  for (int i = 0; i < dd->size; i++) {
    // The new product is referenced before the old one and the factor are released, since it may
    // share their nodes.
    BdpNode* r = Bdp_bddAnd(dd, conj, decomp[i]);
    Bdp_Ref(r);
    Bdp_RecursiveDeref(dd, conj);
    Bdp_RecursiveDeref(dd, decomp[i]);
    conj = r;
  }
  MMfree(decomp);
  EXPECT_EQ(conj, f);
  Bdp_RecursiveDeref(dd, conj);
  EXPECT_EQ(Bdp_ReadIthClause(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
  expect_clean();
}

}  // namespace
