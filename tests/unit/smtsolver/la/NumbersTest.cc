// Delta-rationals, the variable containers and linear equations.
#include <gtest/gtest.h>

#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/la/VarMap.h"
#include "smtsolver/la/VarSet.h"

namespace brox::la {
namespace {

TEST(DNumberTest, OrderAndInfinities) {
  const DNumber a(2, -1), b(2, 0), c(2, 1), d(3, -1);
  EXPECT_TRUE(a < b && b < c && c < d);
  EXPECT_EQ(cmp(a, b), -1);
  EXPECT_EQ(cmp(b, a), 1);
  EXPECT_EQ(cmp(a, DNumber(a)), 0);
  EXPECT_TRUE(DNumber::minus_inf < DNumber(-1000000, 0));
  EXPECT_TRUE(DNumber(1000000, 0) < DNumber::plus_inf);
  EXPECT_TRUE(DNumber::minus_inf == DNumber::minus_inf);
  EXPECT_TRUE(DNumber::minus_inf < DNumber::plus_inf);
  EXPECT_FALSE(DNumber(0, 0) == DNumber::minus_inf);
  EXPECT_FALSE(DNumber() == DNumber::plus_inf);
}

TEST(DNumberTest, FloorAndText) {
  const struct {
    DNumber v;
    int64_t floor;
  } cases[] = {{DNumber(2, -1), 1},
               {DNumber(2, 0), 2},
               {DNumber(2, 1), 2},
               {DNumber(QNumber(-3, 2), 5), -2},
               {DNumber(-2, -1), -3}};
  for (const auto& c : cases) EXPECT_EQ(c.v.floor(), QNumber(c.floor)) << c.v;
  EXPECT_EQ(DNumber::plus_inf.to_str(), "+INF");
  EXPECT_EQ(DNumber::minus_inf.to_str(), "-INF");
  EXPECT_EQ(DNumber().to_str(), "<0,0>");
  EXPECT_EQ(DNumber(QNumber(1, 3), 2).to_str(), "<1/3,2>");
  EXPECT_EQ(DNumber(QNumber(3, 2), -1).to_str(), "<3/2,-1>");
}

TEST(DNumberTest, SharingAndArithmetic) {
  DNumber a(1, 1);
  DNumber b = a;
  EXPECT_EQ(a.record(), b.record());
  b += DNumber(1, 0);
  EXPECT_EQ(a, DNumber(1, 1));
  EXPECT_EQ(b, DNumber(2, 1));
  const auto* own = b.record();
  b += DNumber(1, 1);
  EXPECT_EQ(b.record(), own);  // unshared: updated in place
  EXPECT_EQ(b, DNumber(3, 2));
  b = b;
  EXPECT_EQ(b, DNumber(3, 2));
  b *= -2;
  EXPECT_EQ(b, DNumber(-6, -4));
  EXPECT_TRUE((DNumber::plus_inf + DNumber(5, 0)).is_plus_inf());
  EXPECT_TRUE((DNumber(5, 0) + DNumber::minus_inf).is_minus_inf());
  EXPECT_TRUE((DNumber::plus_inf * QNumber(-1)).is_plus_inf());
  EXPECT_EQ(DNumber(3, 1) - DNumber(1, 2), DNumber(2, -1));
  EXPECT_EQ(DNumber(3, 1) * QNumber(1, 2), DNumber(QNumber(3, 2), QNumber(1, 2)));
}

TEST(VarContainersTest, VarSetLazyErase) {
  VarSet s;
  for (int v : {1, 2, 3, 5}) s.insert(v);
  EXPECT_TRUE(s.erase(5));
  EXPECT_EQ(s.slots(), 4u);
  EXPECT_EQ(s.size(), 3u);
  auto r = s.insert(5);
  EXPECT_TRUE(r.second);
  EXPECT_EQ(s.size(), 4u);
  EXPECT_FALSE(s.insert(5).second);
  VarSet one;
  one.insert(5);
  one.erase(5);
  EXPECT_EQ(one.slots(), 0u);
  VarSet a, b;
  for (int v : {1, 4, 6}) a.insert(v);
  for (int v : {2, 4, 7}) b.insert(v);
  b.erase(7);
  a.insert(b);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 4, 6}));
  EXPECT_EQ(a.slots(), 4u);
}

TEST(VarContainersTest, VarMapGrowthAndSparseErase) {
  VarMap<int, true, true> m;
  m[10] = 1;
  EXPECT_EQ(m.size(), 11u);
  m[11] = 2;
  EXPECT_EQ(m.size(), 22u);
  EXPECT_EQ(m.count(), 2u);
  std::vector<int> keys;
  for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<int>{10, 11}));
  EXPECT_TRUE(m.erase(10));
  EXPECT_FALSE(m.erase(10));
  EXPECT_EQ(m.count(), 1u);
  VarSparseSet s;
  for (int v : {1, 3, 5, 7}) s.insert(v);
  const std::vector<int> range{3, 4, 7};
  s.erase(range.begin(), range.end());
  EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{1, 5}));
}

Equation eq(std::initializer_list<std::pair<int, QNumber>> terms) {
  Equation e;
  for (const auto& [v, c] : terms) e.add_var(c, v);
  return e;
}

TEST(EquationTest, TermsAndConstant) {
  Equation e;
  e.add_var(3, 7).add_var(-3, 7).add_var(0, 2);
  EXPECT_TRUE(e.empty());
  e.add_const(5).add_const(-5);
  EXPECT_EQ(e.head(), 0u);
  e.add_const(0);
  EXPECT_FALSE(e.has_const());
  EXPECT_EQ(e.to_str(), "EMPTY");
  Equation f = eq({{1, 2}, {3, -1}});
  f.add_const(5);
  EXPECT_EQ(f.to_str(), "2*x1 + -1*x3 + 5 = 0");
  Equation g = f;
  g.add_const(1);
  EXPECT_EQ(f.get_const(), QNumber(5));
  Equation r = eq({{2, 3}, {4, -1}});
  r.set_basic_var(4);
  EXPECT_EQ(r.to_str(false), "3*x2 = 0");
  EXPECT_TRUE(eq({{5, -1}}).is_simple());
  Equation k = eq({{5, 1}});
  k.add_const(7);
  EXPECT_TRUE(k.is_simple());
  EXPECT_FALSE(eq({{5, 2}}).is_simple());
  EXPECT_FALSE(eq({{1, 1}, {2, 1}}).is_simple());
}

TEST(EquationTest, BasicVariablesAndSubstitution) {
  Equation e = eq({{1, 2}, {2, 4}, {5, -1}});
  e.set_basic_var(5);
  e.change_basic_var(2);
  EXPECT_EQ(e.basic_var(), 2);
  EXPECT_EQ(e.coeff(1), QNumber(-1, 2));
  EXPECT_EQ(e.coeff(2), QNumber(-1));
  EXPECT_EQ(e.coeff(5), QNumber(1, 4));

  Equation row = eq({{1, 1}, {2, 2}, {3, -1}});
  const Equation def = eq({{1, QNumber(-1, 2)}, {2, -1}, {4, 1}});
  std::vector<int> removed;
  row.substitute_var(2, def, &removed);
  EXPECT_EQ(row.to_str(), "-1*x3 + 2*x4 = 0");
  EXPECT_EQ(removed, (std::vector<int>{1}));
  removed.clear();
  row.substitute_var(9, def, &removed);
  EXPECT_EQ(row.to_str(), "-1*x3 + 2*x4 = 0");
  EXPECT_TRUE(removed.empty());

  Equation g1 = eq({{1, 1}, {2, -1}, {3, 1}});
  EXPECT_EQ(g1.guess_basic_var(0), 2);
  Equation g2 = eq({{1, 1}, {2, 1}});
  EXPECT_EQ(g2.guess_basic_var(0), 1);
  EXPECT_EQ(g2.coeff(2), QNumber(-1));
  Equation g3 = eq({{1, 2}});
  EXPECT_EQ(g3.guess_basic_var(0), -1);
  EXPECT_EQ(g3.coeff(1), QNumber(-2));
}

}  // namespace
}  // namespace brox::la
