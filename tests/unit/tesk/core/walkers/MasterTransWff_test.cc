// The formula translation driver, with no translator (formulas come back
// as they were) and with a translator that replaces each sum by a fresh
// variable: the replacement, the cache, the declarations, the local
// constraint at the nearest Boolean subformula and the global constraint,
// in hierarchy and in symbol-table mode.
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/walkers/MasterTransWff.h"
#include "tesk/core/walkers/TransWffBase_private.h"
#include "unit/tesk/core/trace/tesk_trace_env.h"

namespace {

// Replaces x + 1 by t, asking for t = x + 1 next to it and for t >= 1 at
// every step; counts its calls.
struct SumToVar {
  // Must stay the first member: sum_to_var casts the TransWffBase_ptr it receives back to
  // SumToVar.
  TransWffBase_TAG base;
  int calls;
  node_ptr t;
  node_ptr type;
};

// Builds the answer for one sum. For x + 1 the map holds t as the replacement, t = x + 1 as local
// constraint, t >= 1 as global constraint and the declaration of t with its range 0..3.
TransWffMap_ptr sum_to_var(TransWffBase_ptr walker, node_ptr node) {
  SumToVar* self = reinterpret_cast<SumToVar*>(walker);
  self->calls += 1;
  NodeMgr_ptr nodes = node_env_node_mgr(ENV_OBJECT(walker)->environment);
  TransWffMap_ptr map = TransWffMap_create();
  TransWffMap_set_rewriting(map, self->t);
  TransWffMap_set_local_constraint(map, NodeMgr_find_node(nodes, EQUAL, self->t, node));
  // The right operand of the sum serves as the bound, which is 1 for x + 1.
  TransWffMap_add_global_constraint(map, NodeMgr_find_node(nodes, GE, self->t, cdr(node)));
  TransWffMap_add_new_symbol(map, NodeMgr_find_node(nodes, VAR, self->t, self->type));
  return map;
}

class MasterTransWffTest : public TeskTraceTest {
 protected:
  // The base set-up has to run first, since env and st are used right after it. The define d is
  // entered twice, in the symbol table and in the hierarchy, because each mode rewrites the body
  // in its own place.
  void SetUp() override {
    TeskTraceTest::SetUp();
    nodes = node_env_node_mgr(env);
    exprs = wff_env_expr_mgr(env);
    layer = SymbTable_get_layer(st, "model");
    auto var = [&](const char* name) {
      return NodeMgr_find_node(nodes, DOT, nullptr, sym_intern(env, name));
    };
    x = var("x");
    d = var("d");
    t = var("t");
    SymbLayer_declare_state_var(layer, x, SymbType_copy(SymbTablePkg_integer_type(env)));
    sum = NodeMgr_find_node(nodes, PLUS, x, ExprMgr_number(exprs, 1));
    SymbLayer_declare_define(layer, d, nullptr, sum);
    hrc = HrcNode_create(env);
    HrcNode_set_symbol_table(hrc, st);
    HrcNode_add_define(hrc, NodeMgr_new_node(nodes, CONS, d, sum));
  }
  void TearDown() override {
    // The hierarchy goes first, while the environment it was created in still exists.
    HrcNode_destroy(hrc);
    TeskTraceTest::TearDown();
  }

  // Equal parts give the same node from NodeMgr_find_node, so the tests can compare whole formulas
  // by pointer.
  node_ptr equal(node_ptr l, int r) {
    return NodeMgr_find_node(nodes, EQUAL, l, ExprMgr_number(exprs, r));
  }

  SumToVar* translator() {
    SumToVar* w = ALLOC(SumToVar, 1);
    // PLUS with a count of 1 limits the walker to sums; the conjunctions and equalities around
    // them never reach sum_to_var.
    trans_wff_base_init(&w->base, env, "sum to var", PLUS, 1, false);
    // Set after the base initialisation, so that it replaces whatever was put there.
    w->base.compute_trans_wff_map = sum_to_var;
    // ALLOC runs no constructor, so the counter and the nodes have to be filled in by hand.
    w->calls = 0;
    w->t = t;
    w->type = NodeMgr_find_node(nodes, TWODOTS, ExprMgr_number(exprs, 0), ExprMgr_number(exprs, 3));
    return w;
  }

  // The iterator is taken by value, so counting does not move the caller's copy.
  static int count(Oiter it) {
    int n = 0;
    for (; !Oiter_is_end(it); it = Oiter_next(it)) ++n;
    return n;
  }

  NodeMgr_ptr nodes = nullptr;
  ExprMgr_ptr exprs = nullptr;
  SymbLayer_ptr layer = nullptr;
  HrcNode_ptr hrc = nullptr;
  node_ptr x, d, t, sum;
};

TEST_F(MasterTransWffTest, WithoutTranslatorsFormulasComeBackAsTheyWere) {
  const node_ptr formulas[] = {
      NodeMgr_find_node(nodes, AND, a, b),
      Wff_make_globally(nodes, NodeMgr_find_node(nodes, IMPLIES, a, b)),
      equal(d, 2),
      equal(sum, 2),
  };
  // The hierarchy is passed only in hierarchy mode; in symbol-table mode it is null and the table
  // alone is used.
  for (bool hierarchy : {true, false}) {
    MasterTransWff_ptr master =
        MasterTransWff_create(env, hierarchy ? hrc : nullptr, st, hierarchy);
    EXPECT_EQ(MasterTransWff_get_symb_table(master), st);
    for (node_ptr f : formulas) EXPECT_EQ(MasterTransWff_translate(master, f), f);
    EXPECT_TRUE(Set_IsEmpty(MasterTransWff_get_new_symbols(master)));
    MasterTransWff_destroy(master);
  }
  EXPECT_EQ(count(HrcNode_get_state_variables_iter(hrc)), 0);
  EXPECT_EQ(count(HrcNode_get_trans_exprs_iter(hrc)), 0);
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, t));
  // The define was visited through the formula d = 2, and its body must still be x + 1.
  EXPECT_EQ(cdr(static_cast<node_ptr>(Oiter_element(HrcNode_get_defines_iter(hrc)))), sum);
}

// (x + 1 = 2) & (x + 1 = 2), then d = 3 where d is x + 1.
TEST_F(MasterTransWffTest, TranslatorAnswersArePlaced) {
  // Both sides are the same sum, so one call to the translator has to serve two places.
  const node_ptr twice = NodeMgr_find_node(nodes, AND, equal(sum, 2), equal(sum, 2));
  const node_ptr bound = NodeMgr_find_node(nodes, GE, t, ExprMgr_number(exprs, 1));
  // The sum is no Boolean: its constraint waits for the equality.
  const node_ptr placed = ExprMgr_and(exprs, equal(t, 2), NodeMgr_find_node(nodes, EQUAL, t, sum));
  // Each side becomes (t = 2) & (t = x + 1). The local constraint is repeated at both places,
  // while the global one is asked for once.
  const node_ptr expected = NodeMgr_find_node(nodes, AND, placed, placed);
  for (bool hierarchy : {true, false}) {
    SCOPED_TRACE(hierarchy ? "hierarchy" : "symbol table");
    SumToVar* w = translator();
    MasterTransWff_ptr master =
        MasterTransWff_create(env, hierarchy ? hrc : nullptr, st, hierarchy);
    ASSERT_TRUE(MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master), NODE_WALKER(w)));
    const node_ptr result = MasterTransWff_translate(master, twice);
    if (hierarchy) {
      EXPECT_EQ(result, expected);
      // One entry although the sum occurs twice: in hierarchy mode t >= 1 becomes a transition
      // constraint and leaves the formula alone.
      ASSERT_EQ(count(HrcNode_get_trans_exprs_iter(hrc)), 1);
      EXPECT_EQ(Oiter_element(HrcNode_get_trans_exprs_iter(hrc)), bound);
      ASSERT_EQ(count(HrcNode_get_state_variables_iter(hrc)), 1);
      EXPECT_EQ(car(static_cast<node_ptr>(Oiter_element(HrcNode_get_state_variables_iter(hrc)))),
                t);
    } else {
      // Without a hierarchy to hold it, the global constraint becomes an assumption of the formula
      // itself: G (t >= 1) -> expected.
      EXPECT_EQ(result, ExprMgr_implies(exprs, Wff_make_globally(nodes, bound), expected));
      EXPECT_TRUE(SymbTable_is_symbol_state_var(st, t));
    }
    // The second sum came from the cache; so does the define's body.
    EXPECT_EQ(w->calls, 1);
    // The formula keeps the name d and comes back unchanged; the replacement happens inside the
    // define, whose body turns from x + 1 into t.
    EXPECT_EQ(MasterTransWff_translate(master, equal(d, 3)), equal(d, 3));
    EXPECT_EQ(w->calls, 1);
    if (hierarchy) {
      EXPECT_EQ(cdr(static_cast<node_ptr>(Oiter_element(HrcNode_get_defines_iter(hrc)))), t);
    } else {
      EXPECT_EQ(SymbTable_get_define_body(st, d), t);
    }
    // Two translations have used t by now, but it counts as one new symbol.
    EXPECT_EQ(Set_GiveCardinality(MasterTransWff_get_new_symbols(master)), 1);
    MasterTransWff_destroy(master);
  }
}

}  // namespace
