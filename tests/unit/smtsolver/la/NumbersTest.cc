// Delta-rationals, the variable containers and linear equations.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/la/VarMap.h"
#include "smtsolver/la/VarSet.h"

namespace brox::la {
namespace {

// The rational part decides first and the δ part only breaks ties, so 2-δ < 2 < 2+δ, and 3-δ still
// lies above 2+δ although its δ part is smaller.
TEST(DNumberTest, OrderAndInfinities) {
  const DNumber a(2, -1), b(2, 0), c(2, 1), d(3, -1);
  EXPECT_TRUE(a < b && b < c && c < d);
  EXPECT_EQ(cmp(a, b), -1);
  EXPECT_EQ(cmp(b, a), 1);
  EXPECT_EQ(cmp(a, DNumber(a)), 0);
  // The infinities lie outside the finite range whatever the finite value is. The last two checks
  // keep them apart from <0,0>, which is also what the default constructor gives.
  EXPECT_TRUE(DNumber::minus_inf < DNumber(-1000000, 0));
  EXPECT_TRUE(DNumber(1000000, 0) < DNumber::plus_inf);
  EXPECT_TRUE(DNumber::minus_inf == DNumber::minus_inf);
  EXPECT_TRUE(DNumber::minus_inf < DNumber::plus_inf);
  EXPECT_FALSE(DNumber(0, 0) == DNumber::minus_inf);
  EXPECT_FALSE(DNumber() == DNumber::plus_inf);
}

TEST(DNumberTest, FloorAndText) {
  // The floor depends on the δ part only when the value is an integer: 2-δ lies just below 2 and
  // floors to 1, while 2+δ floors to 2. For -3/2+5δ the factor 5 is irrelevant, since δ is
  // arbitrarily small, and the result is -2.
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

TEST(DNumberTest, CopiesAndArithmetic) {
  DNumber a(1, 1);
  DNumber b = a;
  // Changing the copy must leave the source alone, so a is compared again after b has moved to
  // 2+δ.
  b += DNumber(1, 0);
  EXPECT_EQ(a, DNumber(1, 1));
  EXPECT_EQ(b, DNumber(2, 1));
  b += DNumber(1, 1);
  EXPECT_EQ(b, DNumber(3, 2));
  // Self-assignment has to keep both parts. The scaling after it multiplies value and δ alike,
  // taking 3+2δ to -6-4δ.
  b = b;
  EXPECT_EQ(b, DNumber(3, 2));
  b *= -2;
  EXPECT_EQ(b, DNumber(-6, -4));
  EXPECT_TRUE((DNumber::plus_inf + DNumber(5, 0)).is_plus_inf());
  EXPECT_TRUE((DNumber(5, 0) + DNumber::minus_inf).is_minus_inf());
  // An infinite operand passes through with its own sign: a negative factor doesn't turn +INF into
  // -INF. The add_mul and subtraction checks below pin the same rule, so code that needs the
  // opposite infinity can't get it by negating this way.
  EXPECT_TRUE((DNumber::plus_inf * QNumber(-1)).is_plus_inf());
  EXPECT_EQ(DNumber(3, 1) - DNumber(1, 2), DNumber(2, -1));
  EXPECT_EQ(DNumber(3, 1) * QNumber(1, 2), DNumber(QNumber(3, 2), QNumber(1, 2)));
  DNumber c(1, 0);
  c -= DNumber(1, 1);
  EXPECT_EQ(c, DNumber(0, -1));
  // Both parts of the argument are scaled before they are added: from -δ, adding -4 times 1/2+2δ
  // gives 0-2 for the value and -1-8 = -9 for the δ part.
  c.add_mul(DNumber(QNumber(1, 2), 2), QNumber(-4));
  EXPECT_EQ(c, DNumber(-2, -9));
  c.add_mul(DNumber::minus_inf, QNumber(-1));
  EXPECT_TRUE(c.is_minus_inf());
  // Once infinite, a number stays so when finite amounts are added to it.
  c.add_mul(DNumber(1, 1), QNumber(2));
  EXPECT_TRUE(c.is_minus_inf());
  DNumber d(5, 5);
  d -= DNumber::plus_inf;
  EXPECT_TRUE(d.is_plus_inf());
}

// Both parts cross the word limits independently, and every result is
// exact: value and δ part against rational arithmetic done apart.
TEST(DNumberTest, PartsOverflowToBigNumbersExactly) {
  const QNumber max(INT64_MAX), min_plus(-INT64_MAX);
  // The smallest 64-bit value, reached by subtraction, so that the cases can start at either end
  // of the word range.
  const QNumber min = min_plus - QNumber(1);
  // The rows overflow the value, the δ part or both, or use fractions whose result is a whole
  // number. In the fourth, (2^63-1)/2 + 1/2 gives 2^62 while 2/4 + 1/2 gives 1. In the last, 3 +
  // 3·(2^63-1) is 3·2^63 and the δ part is one more. Results are kept as text because several
  // don't fit in an int64_t.
  const struct {
    DNumber a, b;
    char op;  // '+', '-', '*' (by b's value), 'm' (add_mul of b by 3)
    const char* value;
    const char* delta;
  } cases[] = {
      {DNumber(max, 1), DNumber(1, max), '+', "9223372036854775808", "9223372036854775808"},
      {DNumber(min, 0), DNumber(-1, min), '-', "-9223372036854775807", "9223372036854775808"},
      {DNumber(min_plus, QNumber(1, 3)), DNumber(1, QNumber(1, 6)), '-', "-9223372036854775808",
       "1/6"},
      {DNumber(QNumber(INT64_MAX, 2), QNumber(2, 4)), DNumber(QNumber(1, 2), QNumber(1, 2)), '+',
       "4611686018427387904", "1"},
      {DNumber(QNumber(1, INT64_MAX), -1), DNumber(INT64_MAX, 0), '*', "1", "-9223372036854775807"},
      {DNumber(max, min), DNumber(-1, 0), '*', "-9223372036854775807", "9223372036854775808"},
      {DNumber(3, 4), DNumber(max, max), 'm', "27670116110564327424", "27670116110564327425"},
  };
  for (const auto& c : cases) {
    // The operators work in place, so a copy is changed and the operands stay intact for the
    // failure message.
    DNumber r = c.a;
    switch (c.op) {
      case '+':
        r += c.b;
        break;
      case '-':
        r -= c.b;
        break;
      case '*':
        r *= c.b.value();
        break;
      default:
        r.add_mul(c.b, QNumber(3));
        break;
    }
    EXPECT_EQ(r.value().to_str(), c.value) << c.a << " " << c.op << " " << c.b;
    EXPECT_EQ(r.delta().to_str(), c.delta) << c.a << " " << c.op << " " << c.b;
  }
  // Mixed forms compare by value, then by δ.
  const DNumber huge(QNumber(mpz_class("18446744073709551616"), mpz_class(1)), 0);
  // The pairs mix word-sized, big and infinite operands. In the fifth, 2^64 less twice 2^63-1 is
  // exactly 2, so a result that passed through big numbers must equal a plain 2.
  const struct {
    DNumber a, b;
    int order;
  } orders[] = {
      {DNumber(max, 0), huge, -1},
      {huge, DNumber(max, max), 1},
      {DNumber(max, min), DNumber(max, max), -1},
      {DNumber(huge.value(), -1), huge, -1},
      {huge - DNumber(max, 0) - DNumber(max, 0), DNumber(2, 0), 0},
      {DNumber::minus_inf, DNumber(min, min), -1},
      {DNumber::plus_inf, huge, 1},
      {DNumber::plus_inf, DNumber::plus_inf, 0},
      {DNumber::minus_inf, DNumber::plus_inf, -1},
  };
  for (const auto& o : orders) {
    EXPECT_EQ(cmp(o.a, o.b), o.order) << o.a << " " << o.b;
    // Swapping the operands must flip the sign, which also exercises the big number on the other
    // side of the comparison.
    EXPECT_EQ(cmp(o.b, o.a), -o.order) << o.a << " " << o.b;
    EXPECT_EQ(o.a < o.b, o.order < 0);
    EXPECT_EQ(o.a == o.b, o.order == 0);
  }
  // A difference back in range is a word again.
  EXPECT_TRUE((huge - DNumber(max, 0) - DNumber(max, 0)).value().is_small());
}

TEST(VarContainersTest, VarSetLazyErase) {
  VarSet s;
  for (int v : {1, 2, 3, 5}) s.insert(v);
  // Erasing only marks the slot: four slots remain for three elements. Inserting 5 again therefore
  // reports a new element, and a second insertion reports none.
  EXPECT_TRUE(s.erase(5));
  EXPECT_EQ(s.slots(), 4u);
  EXPECT_EQ(s.size(), 3u);
  EXPECT_TRUE(s.insert(5));
  EXPECT_EQ(s.size(), 4u);
  EXPECT_FALSE(s.insert(5));
  VarSet one;
  one.insert(5);
  // Removing the only element drops the storage too, unlike the erasure above, where live elements
  // remain and the slot is kept.
  one.erase(5);
  EXPECT_EQ(one.slots(), 0u);
  VarSet a, b;
  for (int v : {1, 4, 6}) a.insert(v);
  for (int v : {2, 4, 7}) b.insert(v);
  // The erased 7 still occupies a slot in b, and the union must not carry it into a. The shared 4
  // must not be doubled either, which leaves four slots for 1, 2, 4 and 6.
  b.erase(7);
  a.insert(b);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 4, 6}));
  EXPECT_EQ(a.slots(), 4u);
  // A union revives an erased slot in place instead of adding one.
  VarSet c, d;
  for (int v : {1, 2, 3, 4}) c.insert(v);
  c.erase(3);
  for (int v : {0, 3}) d.insert(v);
  c.insert(d);
  EXPECT_EQ(std::vector<int>(c.begin(), c.end()), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(c.slots(), 5u);
  EXPECT_EQ(c.size(), 5u);
}

TEST(VarContainersTest, VarMapGrowthAndSparseErase) {
  VarMap<int, true, true> m;
  // size() counts slots and count() the keys that are set. Key 10 needs 11 slots; key 11 then
  // doubles the storage to 22 instead of adding one slot.
  m[10] = 1;
  EXPECT_EQ(m.size(), 11u);
  m[11] = 2;
  EXPECT_EQ(m.size(), 22u);
  EXPECT_EQ(m.count(), 2u);
  std::vector<int> keys;
  // Iteration has to skip the unset slots, here 0 to 9 and those above 11.
  for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<int>{10, 11}));
  EXPECT_TRUE(m.erase(10));
  EXPECT_FALSE(m.erase(10));
  EXPECT_EQ(m.count(), 1u);
  VarSparseSet s;
  for (int v : {1, 3, 5, 7}) s.insert(v);
  // The range names 4, which is not in the set; it is passed over while 3 and 7 are erased.
  const std::vector<int> range{3, 4, 7};
  s.erase(range.begin(), range.end());
  EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{1, 5}));
}

// Builds an equation from (variable, coefficient) pairs, the reverse of the argument order of
// add_var. No basic variable is chosen, so tests that need one set it themselves.
Equation eq(std::initializer_list<std::pair<int, QNumber>> terms) {
  Equation e;
  for (const auto& [v, c] : terms) e.add_var(c, v);
  return e;
}

TEST(EquationTest, TermsAndConstant) {
  Equation e;
  // Terms of the same variable are summed, and a zero sum or zero coefficient leaves no term
  // behind: 3·x7 - 3·x7 + 0·x2 is empty.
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
  // The constant belongs to the copy alone; f must still hold 5 afterwards.
  g.add_const(1);
  EXPECT_EQ(f.get_const(), QNumber(5));
  Equation r = eq({{2, 3}, {4, -1}});
  // With a basic variable set, to_str(false) leaves its term out, so -1*x4 is missing from the
  // text.
  r.set_basic_var(4);
  EXPECT_EQ(r.to_str(false), "3*x2 = 0");
  // Simple means a single variable with coefficient 1 or -1; a constant beside it doesn't matter.
  // A coefficient of 2 or a second variable rules it out.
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
  // A basic variable has coefficient -1, so making x2 basic divides the row by -4: 2, 4 and -1
  // become -1/2, -1 and 1/4.
  e.change_basic_var(2);
  EXPECT_EQ(e.basic_var(), 2);
  EXPECT_EQ(e.coeff(1), QNumber(-1, 2));
  EXPECT_EQ(e.coeff(2), QNumber(-1));
  EXPECT_EQ(e.coeff(5), QNumber(1, 4));

  Equation row = eq({{1, 1}, {2, 2}, {3, -1}});
  const Equation def = eq({{1, QNumber(-1, 2)}, {2, -1}, {4, 1}});
  std::vector<int> removed;
  // Twice def is added to the row, 2 being the coefficient of x2: x1 becomes 1 - 1 = 0, x2
  // disappears and 2·x4 arrives. The list names x1, which cancelled, but not x2, the variable
  // being replaced.
  row.substitute_var(2, def, &removed);
  EXPECT_EQ(row.to_str(), "-1*x3 + 2*x4 = 0");
  EXPECT_EQ(removed, (std::vector<int>{1}));
  removed.clear();
  // A variable the row doesn't mention makes the call do nothing, and the list stays empty.
  row.substitute_var(9, def, &removed);
  EXPECT_EQ(row.to_str(), "-1*x3 + 2*x4 = 0");
  EXPECT_TRUE(removed.empty());

  Equation g1 = eq({{1, 1}, {2, -1}, {3, 1}});
  // A variable that already has coefficient -1 is taken as it is. Without one, a coefficient of 1
  // will do and the row is negated, which turns x1 + x2 into -x1 - x2.
  EXPECT_EQ(g1.guess_basic_var(0), 2);
  Equation g2 = eq({{1, 1}, {2, 1}});
  EXPECT_EQ(g2.guess_basic_var(0), 1);
  EXPECT_EQ(g2.coeff(2), QNumber(-1));
  Equation g3 = eq({{1, 2}});
  // No coefficient is 1 or -1, so no variable is found and -1 is returned; the row is negated all
  // the same.
  EXPECT_EQ(g3.guess_basic_var(0), -1);
  EXPECT_EQ(g3.coeff(1), QNumber(-2));
}

// The in-place substitution against a map of exact coefficients, on random
// rows that grow, shrink, cancel terms and start or end on either side.
TEST(EquationTest, InPlaceSubstitutionMatchesMapArithmetic) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    const int v = 1 + static_cast<int>(rng() % 12);
    std::map<int, mpq_class> row, def;
    Equation r, e;
    // Adds the same random terms to the equation and to its map. Variables may repeat, and sums
    // that reach zero are erased from the map, because the equation keeps no zero terms and the
    // two are compared term by term.
    auto fill = [&](Equation& eq, std::map<int, mpq_class>& m, int n) {
      for (int i = 0; i < n; ++i) {
        const int x = 1 + static_cast<int>(rng() % 12);
        // About one coefficient in eight is 2^65/3, too large for a machine word, so small and big
        // numbers meet within one row.
        const QNumber c = rng() % 8 == 0 ? QNumber(mpz_class("36893488147419103232"), 3)
                                         : QNumber(static_cast<int>(rng() % 7) - 3, 1 + rng() % 3);
        eq.add_var(c, x);
        m[x] += c.to_mpq();
        if (m[x] == 0) m.erase(x);
      }
    };
    fill(r, row, static_cast<int>(rng() % 8));
    fill(e, def, static_cast<int>(rng() % 8));
    // e defines v: its coefficient is -1, and the row mentions v.
    e.add_var(QNumber(-1) - QNumber(def.count(v) != 0 ? def[v] : 0), v);
    def[v] = -1;
    if (row.count(v) == 0) {
      r.add_var(QNumber(2), v);
      row[v] = 2;
    }
    // Coefficients of the row's terms whose sum cancels could be shared
    // with e; force some cancellations.
    if (round % 3 == 0) {
      for (const auto& [x, c] : def) {
        if (x == v || row.count(x) == 0) continue;
        // Picks the row's coefficient so that the substitution, which adds row[v]·c, ends at zero.
        // With row[v] = 2 and c = 3 it becomes -6. Neither factor is zero, so the term does exist
        // in the row beforehand.
        const mpq_class want = -row[v] * c;
        r.add_var(QNumber(want - row[x]), x);
        row[x] = want;
        break;
      }
    }
    std::map<int, mpq_class> expect = row;
    const mpq_class cv = row[v];
    expect.erase(v);
    std::vector<int> cancelled;
    for (const auto& [x, c] : def) {
      if (x == v) continue;
      // Only variables the row held before the substitution count as removed. The map is walked in
      // ascending order, so the comparison with the removed list checks its order too.
      const bool had = expect.count(x) != 0;
      expect[x] += cv * c;
      if (expect[x] == 0) {
        expect.erase(x);
        if (had) cancelled.push_back(x);
      }
    }
    std::vector<int> removed;
    r.substitute_var(v, e, &removed);
    std::map<int, mpq_class> got;
    int last = 0;
    for (const Equation::VarCoeff& t : r.terms()) {
      // Terms must be strictly ascending by variable, which also excludes duplicates that the map
      // would hide. Variables start at 1, so 0 is a valid starting point.
      EXPECT_GT(t.var, last);
      last = t.var;
      got[t.var] = t.coeff.to_mpq();
    }
    EXPECT_EQ(got, expect) << "round " << round;
    EXPECT_EQ(removed, cancelled) << "round " << round;
  }
}

// Unions of sets with erased slots, against std::set: sets of similar
// length are walked side by side, a much shorter one is looked up element
// by element; both revive erased slots in place.
TEST(VarContainersTest, InPlaceSetUnionMatchesStdSet) {
  struct Case {
    unsigned a_max, b_max, range, erases;
  };
  const Case cases[] = {{10, 10, 30, 4}, {400, 40, 600, 60}, {400, 12, 600, 60}, {12, 400, 600, 4}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    for (int round = 0; round < 300; ++round) {
      VarSet a, b;
      std::set<int> expect;
      for (int i = static_cast<int>(rng() % c.a_max); i > 0; --i) {
        const int x = static_cast<int>(rng() % c.range);
        a.insert(x);
        expect.insert(x);
      }
      for (int i = static_cast<int>(rng() % c.b_max); i > 0; --i) {
        b.insert(static_cast<int>(rng() % c.range));
      }
      for (int i = static_cast<int>(rng() % c.erases); i > 0; --i) {
        const int x = static_cast<int>(rng() % c.range);
        // The model follows only erasures that took effect in a. Those in b need no record,
        // because b's live elements are read by a walk just before the union.
        if (a.erase(x)) expect.erase(x);
        b.erase(static_cast<int>(rng() % c.range));
      }
      for (int x : b) expect.insert(x);
      a.insert(b);
      ASSERT_EQ(std::vector<int>(a.begin(), a.end()),
                std::vector<int>(expect.begin(), expect.end()))
          << "a_max " << c.a_max << " b_max " << c.b_max << " round " << round;
      EXPECT_EQ(a.size(), expect.size());
      // Every number in the range is looked up, so absent and erased ones must be denied as well
      // as present ones found.
      for (int x = 0; x < static_cast<int>(c.range); ++x) {
        ASSERT_EQ(a.contains(x), expect.count(x) != 0) << x;
      }
    }
  }
}

// Long sets under random insertions, erasures and walks, against std::set:
// insertions below the largest element wait in the side vector, which fills
// up and is merged in, or is merged by a walk or a union.
TEST(VarContainersTest, DeferredInsertionsMatchStdSet) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    VarSet a;
    std::set<int> expect;
    const int range = 50 + static_cast<int>(rng() % 3000);
    for (int step = 0; step < 4000; ++step) {
      const int x = static_cast<int>(rng() % static_cast<unsigned>(range));
      switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
          // The return value is compared along with the contents: it must be true exactly when the
          // element was not there before.
          EXPECT_EQ(a.insert(x), expect.insert(x).second);
          break;
        case 3:
        case 4:
          EXPECT_EQ(a.erase(x), expect.erase(x) != 0);
          break;
        case 5:
          EXPECT_EQ(a.contains(x), expect.count(x) != 0);
          break;
        case 6: {
          VarSet b;
          std::set<int> more;
          for (int i = static_cast<int>(rng() % 12); i > 0; --i) {
            const int y = static_cast<int>(rng() % static_cast<unsigned>(range));
            b.insert(y);
            more.insert(y);
          }
          a.insert(b);
          expect.insert(more.begin(), more.end());
          break;
        }
        default:
          // Walks are kept rare, about ten in 4000 steps, because a walk merges the waiting
          // insertions. Frequent ones would leave the side vector almost empty and hardly test it.
          if (rng() % 50 == 0) {
            ASSERT_EQ(std::vector<int>(a.begin(), a.end()),
                      std::vector<int>(expect.begin(), expect.end()))
                << "round " << round << " step " << step;
          }
      }
      // The size must be right after every step, including while insertions are still waiting.
      ASSERT_EQ(a.size(), expect.size()) << "round " << round << " step " << step;
    }
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), std::vector<int>(expect.begin(), expect.end()));
  }
}

}  // namespace
}  // namespace brox::la
