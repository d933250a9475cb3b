// The divergence candidates that a constraint keeps: the conditions each
// form adds, and the uses that take a candidate away.
#include <iterator>
#include <string>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/DivergingVars.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class DivergingVarsTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    ASSERT_TRUE(load("MODULE main\nVAR x : real; y : real; z : real; b : boolean;\n")) << errors();
    st = compile_env_symb_table(env);
    em = wff_env_expr_mgr(env);
    x = SymbTable_get_symbol_from_str(st, "x");
    y = SymbTable_get_symbol_from_str(st, "y");
    z = SymbTable_get_symbol_from_str(st, "z");
    b = SymbTable_get_symbol_from_str(st, "b");
  }

  // What becomes of x (or of v), x and z being the candidates and time,
  // if given, the one whose growth the lasso shows: "removed", or its
  // conditions.
  std::string fate_of_x(node_ptr constraint, node_ptr v = nullptr, node_ptr time = nullptr) {
    DivergingMap map{{x, {}}, {z, {}}};
    DivergingVarsWalker w;
    diverging_vars_walker_init(&w, env, time);
    collect_diverging_vars(&w, &map, constraint);
    diverging_vars_walker_deinit(&w);
    auto it = map.find(v != nullptr ? v : x);
    if (it == map.end()) return "removed";
    std::string res;
    for (node_ptr c : it->second) res += (res.empty() ? "" : ", ") + print(c);
    return res;
  }

  node_ptr num(int n) { return ExprMgr_number(em, n); }
  node_ptr half() {
    string_ptr text = UStringMgr_find_string(utils_env_string_mgr(env), "f'1/2");
    return node(NUMBER_FRAC, reinterpret_cast<node_ptr>(text));
  }
  node_ptr next(node_ptr e) { return ExprMgr_next(em, e, st); }
  node_ptr neg(node_ptr e) { return node(UMINUS, e); }
  node_ptr eq(node_ptr a, node_ptr c) { return node(EQUAL, a, c); }
  node_ptr diff(node_ptr v) { return node(MINUS, next(v), v); }
  // kind (CASE or IFTHENELSE) of c : a, else e.
  node_ptr ite(int kind, node_ptr c, node_ptr a, node_ptr e) {
    return node(kind, node(COLON, c, a), e);
  }

  SymbTable_ptr st = nullptr;
  ExprMgr_ptr em = nullptr;
  node_ptr x = nullptr, y = nullptr, z = nullptr, b = nullptr;
};

TEST_F(DivergingVarsTest, ConditionsAndRemovals) {
  const struct {
    node_ptr constraint;
    const char* fate;
  } cases[] = {
      // Next assignments: an increase by a constant keeps x as it is, by a
      // candidate-free quantity asks it to be non-negative.
      {eq(next(x), ExprMgr_plus(em, x, num(2))), ""},
      {eq(ExprMgr_plus(em, x, y), next(x)), "y >= 0"},
      {eq(next(x), ExprMgr_plus(em, x, z)), "removed"},
      {eq(next(x), ExprMgr_plus(em, x, num(-1))), "removed"},
      {eq(next(x), x), ""},
      // A non-negative next value outside a case keeps x; a constant in a
      // case branch asks x to exceed it.
      {eq(next(x), num(0)), ""},
      {eq(next(x), node(CASE, node(COLON, b, num(3)), node(COLON, node(TRUE, nullptr), x))),
       "x > 3"},
      // Comparisons, normalised to x op e.
      {node(EQUAL, x, num(3)), "x > 3"},
      {node(LT, x, num(3)), "x >= 3"},
      {node(LT, num(3), x), "x > 3"},
      {node(GE, neg(x), num(3)), "x > -3"},
      {node(LT, num(3), neg(x)), "x >= -3"},
      {node(GE, num(3), x), "x > 3"},
      {node(GE, x, num(3)), "x >= 3"},
      {node(GT, x, num(3)), "x > 3"},
      {node(LE, x, z), "removed"},
      // Step relations between next(x) and x keep x where it cannot fall;
      // negated or as a case condition they also say it may.
      {node(GE, next(x), x), ""},
      {node(LE, x, next(x)), ""},
      {node(GT, next(x), ExprMgr_plus(em, y, x)), "y >= 0"},
      {node(LE, next(x), x), "removed"},
      {node(GE, next(x), ExprMgr_plus(em, x, z)), "removed"},
      {node(NOT, node(GE, next(x), x)), "removed"},
      {node(CASE, node(COLON, node(GE, next(x), x), b), node(COLON, node(TRUE, nullptr), b)),
       "removed"},
      // A shift of a candidate leaves its differences next(v) - v alone:
      // reading them is no use of it, and a step may add them where they
      // count up.
      {node(LE, diff(x), num(1)), ""},
      {node(GT, node(TIMES, num(2), diff(x)), ExprMgr_plus(em, y, diff(z))), ""},
      {node(LE, node(MINUS, next(x), node(TIMES, num(2), x)), num(1)), "removed"},
      {eq(next(x), ExprMgr_plus(em, x, diff(z))), ""},
      {eq(next(x), ExprMgr_plus(em, x, ExprMgr_plus(em, y, diff(z)))), "y >= 0"},
      {eq(next(x), ExprMgr_plus(em, x, node(UMINUS, diff(z)))), "removed"},
      {eq(next(y), ExprMgr_plus(em, y, diff(x))), ""},
      {node(NOTEQUAL, x, next(x)), ""},
      {node(NOTEQUAL, next(x), x), ""},
      // Any other use, and next values fixed in negative position.
      {ExprMgr_plus(em, x, y), "removed"},
      {node(NOT, eq(next(x), num(0))), "removed"},
      {node(IFF, eq(next(x), num(0)), b), "removed"},
      {node(IFF, b, eq(next(x), num(0))), "removed"},
      {node(IMPLIES, b, eq(next(x), ExprMgr_plus(em, x, y))), "y >= 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fate_of_x(c.constraint), c.fate) << print(c.constraint);
  }
}

// A reset gives x the same value on every pass of a loop. As the time, x
// then stops diverging: it must stay above a constant it is reset to, and
// goes where it is reset to anything else. A clock (x not the time) may be
// set back while the time goes on, as the timed encoding of a time_since
// monitor sets it to the elapsed time y: it stays a candidate, unless the
// value copies the shift of another candidate, or x is compared against a
// bound that changes between states (y), in this walk or another. Only
// the time counts down by a step of a case branch.
TEST_F(DivergingVarsTest, ResetsOfTheTimeAndOfAClock) {
  const struct {
    node_ptr constraint;
    const char* as_time;
    const char* as_clock;
  } cases[] = {
      {eq(next(x), num(0)), "x > 0", ""},
      {eq(next(x), y), "removed", "y >= 0"},
      {eq(next(x), ExprMgr_plus(em, y, num(1))), "removed", "y + 1 >= 0"},
      {eq(next(x), ite(CASE, b, num(3), x)), "x > 3", "x > 3"},
      {eq(next(x), ite(CASE, b, y, x)), "removed", "y >= 0"},
      {eq(next(x), ite(CASE, b, ExprMgr_plus(em, x, num(1)), y)), "removed", "y >= 0"},
      {eq(next(x), ite(IFTHENELSE, b, ExprMgr_plus(em, x, num(1)), num(0))), "x > 0", "x > 0"},
      {eq(next(x), ite(IFTHENELSE, b, x, y)), "removed", "y >= 0"},
      {eq(next(x), ite(CASE, b, half(), ExprMgr_plus(em, x, num(1)))), "x > f'1/2", "f'1/2 >= 0"},
      {eq(next(x), diff(z)), "removed", ""},
      // Values that read a candidate other than as a step of x.
      {eq(next(x), ite(IFTHENELSE, b, x, z)), "removed", "removed"},
      {eq(next(x), ExprMgr_plus(em, num(1), z)), "removed", "removed"},
      {eq(next(x), ite(CASE, b, node(MINUS, num(3), x), x)), "removed", "removed"},
      {eq(next(x), ite(CASE, b, node(MINUS, y, x), x)), "removed", "removed"},
      // Counting down in a case branch.
      {eq(next(x), ite(CASE, b, node(MINUS, x, y), ExprMgr_plus(em, num(1), x))), "y >= 0",
       "removed"},
      {eq(next(x), ite(CASE, b, node(MINUS, x, num(2)), x)), "", "removed"},
      // Reset and compared, either way round.
      {node(AND, eq(next(x), num(0)), node(LE, x, y)), "x > 0, x > y", "removed"},
      {node(AND, node(LE, x, y), eq(next(x), num(0))), "x > y, x > 0", "removed"},
      {node(AND, eq(next(x), num(0)), node(LE, x, num(3))), "x > 0, x > 3", "x > 3"},
      {node(AND, eq(next(x), ExprMgr_plus(em, x, num(1))), node(LE, x, y)), "x > y", "x > y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fate_of_x(c.constraint, x, x), c.as_time) << print(c.constraint);
    EXPECT_EQ(fate_of_x(c.constraint), c.as_clock) << print(c.constraint);
  }
  // The model's walk sees the reset, the property's the comparison.
  DivergingMap map{{x, {}}};
  for (node_ptr e : {eq(next(x), num(0)), node(LT, x, y)}) {
    DivergingVarsWalker w;
    diverging_vars_walker_init(&w, env);
    collect_diverging_vars(&w, &map, e);
    diverging_vars_walker_deinit(&w);
  }
  EXPECT_EQ(map.count(x), 0u);
}

// A value that takes x away is read as any other expression: the
// candidates it copies into x go, its conditions count.
TEST_F(DivergingVarsTest, WhatTheValueOfARemovedCandidateDoesToTheOthers) {
  const struct {
    node_ptr constraint;
    const char* fate;
  } cases[] = {
      {eq(next(x), z), "removed"},
      {eq(next(x), ExprMgr_plus(em, x, z)), "removed"},
      {eq(next(x), ite(CASE, b, z, ExprMgr_plus(em, x, num(1)))), "removed"},
      {eq(next(x), ite(CASE, b, y, ite(CASE, node(LT, z, num(3)), num(0), x))), "z >= 3"},
      // A difference of z does not change when the loop is taken again.
      {eq(next(x), diff(z)), ""},
      {eq(next(x), ExprMgr_plus(em, x, diff(z))), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fate_of_x(c.constraint, z), c.fate) << print(c.constraint);
    EXPECT_EQ(fate_of_x(c.constraint, z, x), c.fate) << print(c.constraint) << " (x the time)";
  }
}

// Constraints share nodes (a define named twice is one node). A shared
// negated relation next(x) >= x + z keeps x while z is a candidate, and
// takes x away when met again after z went; a chain of sixty levels, each
// naming the one below twice, is walked at once.
TEST_F(DivergingVarsTest, SharedNodesMetAgain) {
  node_ptr relation = node(NOT, node(GE, next(x), ExprMgr_plus(em, x, z)));
  node_ptr z_goes = node(NOT, eq(next(z), num(0)));
  auto chain = [&](node_ptr bottom) {
    for (int i = 0; i < 60; ++i) bottom = node(AND, bottom, node(OR, b, bottom));
    return bottom;
  };
  const struct {
    node_ptr constraint;
    const char* fate;
  } cases[] = {
      {node(AND, relation, z_goes), "z >= 0"},
      {node(AND, relation, node(AND, z_goes, relation)), "removed"},
      {chain(node(GE, next(x), x)), ""},
      {chain(node(NOT, eq(next(x), num(0)))), "removed"},
      {node(AND, chain(relation), node(AND, z_goes, chain(relation))), "removed"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(fate_of_x(cases[i].constraint), cases[i].fate) << "case " << i;
  }
}

TEST_F(DivergingVarsTest, ConditionsAreAddedOnceAndEmptyListsMeanTrue) {
  DivergingMap map{{x, {}}, {y, {}}};
  DivergingVarsWalker w;
  diverging_vars_walker_init(&w, env);
  node_ptr twice = node(AND, node(GT, x, num(3)), node(LT, num(3), x));
  collect_diverging_vars(&w, &map, twice);
  diverging_vars_walker_deinit(&w);
  ASSERT_EQ(map.at(x).size(), 1u);
  hash_ptr assoc = diverging_vars_to_assoc(env, map);
  auto* ys = reinterpret_cast<NodeList_ptr>(find_assoc(assoc, y));
  ASSERT_NE(ys, nullptr);
  ASSERT_EQ(NodeList_get_length(ys), 1);
  EXPECT_EQ(print(NodeList_get_elem_at(ys, NodeList_get_first_iter(ys))), "TRUE");
  diverging_vars_free_assoc(assoc);
}

}  // namespace
