/*
 * Checks the manager that builds and shares circuit nodes: its capacity, constants, simplification
 * rules, constructors and depth-first visit. Building the same function in an equivalent way often
 * has to return the very same node, so the rule table compares pointers. Random constructions are
 * instead compared by truth table, which also covers circuits that do not simplify to one form.
 * The visit test counts callbacks on a circuit with a shared gate.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::TestEnv;

class RbcTest : public ::testing::Test {
 protected:
  RbcTest() : m(Rbc_ManagerAlloc(te.env, 10)) {
    // Variables in index order, so that serial numbers follow indices.
    for (int i = 0; i < 10; ++i) Rbc_GetIthVar(m, i);
  }
  ~RbcTest() override { Rbc_ManagerFree(m); }
  Rbc v(int i) { return Rbc_GetIthVar(m, i); }
  Rbc no(Rbc f) { return Rbc_MakeNot(m, f); }
  Rbc land(Rbc a, Rbc b) { return Rbc_MakeAnd(m, a, b, 0); }

  TestEnv te;
  Rbc_Manager* m;
};

TEST_F(RbcTest, ManagerCapacityAndVariables) {
  // A negative capacity is refused with null; zero is valid and the manager grows on demand.
  EXPECT_EQ(Rbc_ManagerAlloc(te.env, -1), nullptr);
  Rbc_Manager* empty = Rbc_ManagerAlloc(te.env, 0);
  EXPECT_EQ(Rbc_ManagerCapacity(empty), 0);
  Rbc x = Rbc_GetIthVar(empty, 0);
  EXPECT_EQ(Rbc_ManagerCapacity(empty), 1);
  Rbc far = Rbc_GetIthVar(empty, 25);
  // Asking for index 25 grows the capacity to 26, the index plus one. The checks that follow show
  // that variables handed out before the growth keep their nodes.
  EXPECT_EQ(Rbc_ManagerCapacity(empty), 26);
  EXPECT_EQ(Rbc_GetIthVar(empty, 25), far);
  EXPECT_EQ(Rbc_GetIthVar(empty, 0), x);
  Rbc_ManagerReserve(empty, 5);  // never shrinks
  EXPECT_EQ(Rbc_ManagerCapacity(empty), 26);
  EXPECT_EQ(Rbc_ManagerGetEnvironment(empty), te.env);
  Rbc_ManagerFree(empty);
  // Freeing or resetting a null manager must do nothing.
  Rbc_ManagerFree(nullptr);
  Rbc_ManagerReset(nullptr);
}

TEST_F(RbcTest, ConstantsAndKinds) {
  Rbc one = Rbc_GetOne(m), zero = Rbc_GetZero(m);
  EXPECT_EQ(zero, no(one));
  EXPECT_TRUE(Rbc_IsConstant(m, one));
  EXPECT_TRUE(Rbc_IsConstant(m, zero));
  EXPECT_FALSE(Rbc_IsConstant(m, v(1)));
  // False is the complement of the single constant node, so the kind tests look past the
  // complement: zero counts as top, and !x3 as a variable with index 3.
  EXPECT_TRUE(Rbc_is_top(zero));
  EXPECT_TRUE(Rbc_is_var(no(v(3))));
  EXPECT_EQ(Rbc_GetVarIndex(no(v(3))), 3);
  Rbc a = land(v(1), v(2));
  EXPECT_TRUE(Rbc_is_and(a));
  EXPECT_EQ(Rbc_GetVarIndex(a), -1);
  EXPECT_TRUE(Rbc_is_iff(Rbc_MakeIff(m, v(1), v(2), 0)));
  EXPECT_TRUE(Rbc_is_ite(Rbc_MakeIte(m, v(1), v(2), v(3), 0)));
  // The true constant is the first node and gets serial 1.
  EXPECT_EQ(rbc_serial(one), 1);
}

TEST_F(RbcTest, SimplificationRules) {
  Rbc x = v(1), y = v(2), z = v(3), one = Rbc_GetOne(m), zero = Rbc_GetZero(m);
  Rbc xy = land(x, y);
  // Each row needs the same node with the same sign, not mere equivalence. Some rules look inside
  // an operand: (!x | !y) & (!x | y) reduces to !x, and the y shared by x & y and y & z is kept
  // once. A complement on an operand of iff moves to the result, so iff(!x, y) and iff(x, y) share
  // a node.
  struct Case {
    const char* what;
    Rbc got;
    Rbc expected;
  } cases[] = {
      {"x & !x", land(x, no(x)), zero},
      {"x & x", land(x, x), x},
      {"x | !x", Rbc_MakeOr(m, x, no(x), 0), one},
      {"x & true", land(x, one), x},
      {"false & x", land(zero, x), zero},
      {"x & y == y & x", land(y, x), xy},
      {"(x & y) & !x", land(xy, no(x)), zero},
      {"(x & y) & x", land(xy, x), xy},
      {"!(x & y) & x", land(no(xy), x), land(x, no(y))},
      {"!(x & y) & !x", land(no(xy), no(x)), no(x)},
      {"(x & y) & (!x & z)", land(xy, land(no(x), z)), zero},
      {"!(x & y) & !(x & !y)", land(no(xy), no(land(x, no(y)))), no(x)},
      {"(x & y) & (y & z)", land(xy, land(y, z)), land(xy, z)},
      {"iff(x, x)", Rbc_MakeIff(m, x, x, 0), one},
      {"iff(x, !x)", Rbc_MakeIff(m, x, no(x), 0), zero},
      {"iff(!x, y)", Rbc_MakeIff(m, no(x), y, 0), no(Rbc_MakeIff(m, x, y, 0))},
      {"iff(y, x)", Rbc_MakeIff(m, y, x, 0), Rbc_MakeIff(m, x, y, 0)},
      {"iff(false, y)", Rbc_MakeIff(m, zero, y, 0), no(y)},
      {"xor(x, x)", Rbc_MakeXor(m, x, x, 0), zero},
      {"ite(x, y, !y)", Rbc_MakeIte(m, x, y, no(y), 0), Rbc_MakeIff(m, x, y, 0)},
      {"ite(x, y, y)", Rbc_MakeIte(m, x, y, y, 0), y},
      {"ite(true, y, z)", Rbc_MakeIte(m, one, y, z, 0), y},
      {"ite(x, true, z)", Rbc_MakeIte(m, x, one, z, 0), Rbc_MakeOr(m, x, z, 0)},
      {"ite(x, false, z)", Rbc_MakeIte(m, x, zero, z, 0), land(no(x), z)},
      {"ite(x, x, z)", Rbc_MakeIte(m, x, x, z, 0), Rbc_MakeOr(m, x, z, 0)},
      {"ite(x, !x, z)", Rbc_MakeIte(m, x, no(x), z, 0), land(no(x), z)},
      {"ite(x, y, z, flag)", Rbc_MakeIte(m, x, y, z, 1), no(Rbc_MakeIte(m, x, y, z, 0))},
      {"and flag", Rbc_MakeAnd(m, x, y, 1), no(xy)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Every constructor must give a circuit equivalent to its definition.
TEST_F(RbcTest, RandomConstructionsAreSemanticallyRight) {
  std::mt19937 rng(42);
  const int n = 5;
  std::vector<Rbc> pool;
  // Kept in step with pool: truth[k] is the table of pool[k]. Breaking this pairing would make the
  // later expectations wrong.
  std::vector<std::vector<bool>> truth;  // per pool entry, its truth table
  auto table = [&](Rbc f) {
    std::vector<bool> t;
    std::vector<bool> value(n);
    // Row number bits is the assignment itself: row 5 sets variables 0 and 2. With 5 variables a
    // table has 32 rows.
    for (unsigned bits = 0; bits < (1u << n); ++bits) {
      for (int i = 0; i < n; ++i) value[static_cast<size_t>(i)] = (bits >> i) & 1;
      t.push_back(rbctest::eval(f, value));
    }
    return t;
  };
  for (int i = 0; i < n; ++i) {
    pool.push_back(v(i));
    truth.push_back(table(v(i)));
  }
  pool.push_back(Rbc_GetOne(m));
  truth.push_back(table(Rbc_GetOne(m)));
  for (int step = 0; step < 400; ++step) {
    auto pick = [&](std::vector<bool>* t) {
      size_t k = std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng);
      *t = truth[k];
      // Half of the picks are complemented, and the table is flipped with them so that both still
      // describe the same function.
      if (rng() & 1) {
        for (size_t b = 0; b < t->size(); ++b) (*t)[b] = !(*t)[b];
        return no(pool[k]);
      }
      return pool[k];
    };
    std::vector<bool> ta, tb, tc, expected(1u << n);
    Rbc a = pick(&ta), b = pick(&tb), c = pick(&tc), r;
    // 0 is and, 1 is or, 2 is iff and 3 is if-then-else. The third operand is drawn in each step
    // but used only by the last.
    int op = static_cast<int>(rng() % 4);
    int flag = static_cast<int>(rng() % 2);
    // The expected table comes from the operands' tables alone, so it does not rely on the
    // constructor being tested.
    for (size_t k = 0; k < expected.size(); ++k) {
      bool e = op == 0   ? (ta[k] && tb[k])
               : op == 1 ? (ta[k] || tb[k])
               : op == 2 ? ta[k] == tb[k]
                         : (ta[k] ? tb[k] : tc[k]);
      expected[k] = flag ? !e : e;
    }
    r = op == 0   ? Rbc_MakeAnd(m, a, b, flag)
        : op == 1 ? Rbc_MakeOr(m, a, b, flag)
        : op == 2 ? Rbc_MakeIff(m, a, b, flag)
                  : Rbc_MakeIte(m, a, b, c, flag);
    ASSERT_EQ(table(r), expected) << "step " << step;
    // Results go back into the pool, so later steps combine ever deeper circuits and meet the
    // rules that look inside operands.
    pool.push_back(r);
    truth.push_back(expected);
  }
}

struct Counts {
  int first = 0, last = 0, back = 0;
  // The answer given for each node offered: -1 enters it on every arrival, 0 on the first only, 1
  // not at all. It has no default, so it must be set before the visit.
  int set_answer;
};
int rbc_count_set(Rbc, char* d, int) {
  return reinterpret_cast<Counts*>(d)->set_answer;
}
void count_first(Rbc, char* d, int) {
  ++reinterpret_cast<Counts*>(d)->first;
}
void count_back(Rbc, char* d, int) {
  ++reinterpret_cast<Counts*>(d)->back;
}
void rbc_count_last(Rbc, char* d, int) {
  ++reinterpret_cast<Counts*>(d)->last;
}

TEST_F(RbcTest, VisitEntersSharedNodesOncePerEdgeOnlyWhenAsked) {
  Rbc shared = land(v(1), v(2));
  // The gate x1 & x2 is reached through both operands of the root, which makes arrivals and
  // distinct nodes differ.
  Rbc f = land(land(shared, v(3)), Rbc_MakeIff(m, shared, v(4), 0));
  Rbc_DfsFunctions_t fns = {rbc_count_set, count_first, count_back, rbc_count_last};
  Counts always;
  always.set_answer = -1;
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&always), m);
  Counts once;
  once.set_answer = 0;
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&once), m);
  // Nodes: f, (shared & x3), iff, shared, x1, x2, x3, x4 = 8 distinct; the
  // shared gate and its two leaves are reached twice by edges.
  EXPECT_EQ(once.first, 8);
  EXPECT_EQ(once.last, 8);
  // The 8 distinct nodes plus a second pass over the shared gate, x1 and x2.
  EXPECT_EQ(always.first, 11);
  EXPECT_EQ(always.last, 11);
  // Back follows every child edge of an entered gate, visited or not.
  EXPECT_EQ(once.back, 8);
  EXPECT_EQ(always.back, 10);
  Counts skip;
  skip.set_answer = 1;
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&skip), m);
  // The root is refused, so no other callback runs.
  EXPECT_EQ(skip.first + skip.last + skip.back, 0);
  // A null root is accepted; returning normally is the whole check.
  Rbc_Dfs(nullptr, &fns, reinterpret_cast<char*>(&skip), m);
}

}  // namespace
