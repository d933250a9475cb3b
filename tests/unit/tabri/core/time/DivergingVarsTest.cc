// The divergence candidates that a constraint keeps: the conditions each
// form adds, and the uses that take a candidate away.
#include <string>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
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

  // What becomes of x, z being a candidate too: "removed", or its
  // conditions.
  std::string fate_of_x(node_ptr constraint) {
    DivergingMap map{{x, {}}, {z, {}}};
    DivergingVarsWalker w;
    diverging_vars_walker_init(&w, env);
    collect_diverging_vars(&w, &map, constraint);
    diverging_vars_walker_deinit(&w);
    auto it = map.find(x);
    if (it == map.end()) return "removed";
    std::string res;
    for (node_ptr c : it->second) res += (res.empty() ? "" : ", ") + print(c);
    return res;
  }

  node_ptr num(int n) { return ExprMgr_number(em, n); }
  node_ptr next(node_ptr e) { return ExprMgr_next(em, e, st); }
  node_ptr neg(node_ptr e) { return node(UMINUS, e); }
  node_ptr eq(node_ptr a, node_ptr c) { return node(EQUAL, a, c); }
  node_ptr diff(node_ptr v) { return node(MINUS, next(v), v); }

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
