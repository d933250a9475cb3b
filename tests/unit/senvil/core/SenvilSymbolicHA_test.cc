// The symbolic automaton of a hybrid process: parts that grow by
// conjunction or disjunction, assignment and predicate lists, and the
// dynamics set it keeps a copy of.
#include "senvil/core/SenvilSymbolicHA.h"

#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Checks the automaton through its public functions: each test adds parts to a newly created
// automaton and reads them back. The fixture builds it in the environment that ZemoEnvTest
// prepares, and atoms and expected expressions come from that same environment, so results are
// compared by node pointer and not by structure.
class SenvilSymbolicHATest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    em = wff_env_expr_mgr(env);
    ha = SenvilSymbolicHA_create(env);
  }
  void TearDown() override {
    // The automaton goes first, while the environment it was created in still exists.
    SenvilSymbolicHA_destroy(ha);
    ZemoEnvTest::TearDown();
  }
  node_ptr atom(const char* text) { return sym_intern(env, text); }

  ExprMgr_ptr em = nullptr;
  SenvilSymbolicHA_ptr ha = nullptr;
};

// One expression slot of the automaton: how to add to it, how to read it, and whether additions
// are joined by OR (true) or by AND (false).
struct Part {
  void (*add)(SenvilSymbolicHA_ptr, node_ptr);
  node_ptr (*get)(SenvilSymbolicHA_ptr);
  bool disjunctive;
};

const Part kParts[] = {
    {SenvilSymbolicHA_add_init_expr, SenvilSymbolicHA_get_init_expr, false},
    {SenvilSymbolicHA_add_invar_expr, SenvilSymbolicHA_get_invar_expr, false},
    {SenvilSymbolicHA_add_trans_expr, SenvilSymbolicHA_get_trans_expr, false},
    {SenvilSymbolicHA_add_flow_expr, SenvilSymbolicHA_get_flow_expr, false},
    {SenvilSymbolicHA_add_explicit_flow_expr, SenvilSymbolicHA_get_explicit_flow_expr, false},
    {SenvilSymbolicHA_add_urgent_expr, SenvilSymbolicHA_get_urgent_expr, true},
    {SenvilSymbolicHA_add_justice_expr, SenvilSymbolicHA_get_justice_expr, false},
    {SenvilSymbolicHA_add_compassion_expr, SenvilSymbolicHA_get_compassion_expr, false},
};

TEST_F(SenvilSymbolicHATest, PartsGrowByTheirOperator) {
  node_ptr a = atom("a"), b = atom("b");
  for (size_t i = 0; i < std::size(kParts); ++i) {
    const Part& part = kParts[i];
    SCOPED_TRACE(i);
    // The neutral element is FALSE for OR and TRUE for AND. An untouched part must already hold
    // it, and adding it must change nothing.
    node_ptr neutral = part.disjunctive ? ExprMgr_false(em) : ExprMgr_true(em);
    EXPECT_EQ(part.get(ha), neutral);
    part.add(ha, neutral);
    EXPECT_EQ(part.get(ha), neutral);
    part.add(ha, a);
    part.add(ha, b);
    // After a and b the urgent part must be a | b and the others a & b, with no trace of the
    // neutral element added before.
    node_ptr both = part.disjunctive ? ExprMgr_or(em, a, b) : ExprMgr_and(em, a, b);
    EXPECT_EQ(part.get(ha), both);
    EXPECT_EQ(node_get_type(both), part.disjunctive ? OR : AND);
  }
}

TEST_F(SenvilSymbolicHATest, ListsKeepInsertionOrder) {
  SenvilSymbolicHA_add_init_assign(ha, atom("x"), atom("1"));
  SenvilSymbolicHA_add_next_assign(ha, atom("x"), atom("2"));
  SenvilSymbolicHA_add_next_assign(ha, atom("y"), atom("3"));
  // No invariant assignment was added, so that list must end at once. The two next assignments
  // show that additions go to the end.
  const std::vector<std::pair<int, std::vector<const char*>>> expected = {
      {SENVIL_HA_INIT_ASSIGN, {"x"}},
      {SENVIL_HA_INVAR_ASSIGN, {}},
      {SENVIL_HA_NEXT_ASSIGN, {"x", "y"}}};
  for (const auto& [kind, vars] : expected) {
    std::vector<node_ptr> got;
    for (SenvilSymbolicHAIter i = SenvilSymbolicHAAssignIter_get_first(ha, kind);
         !SenvilSymbolicHAAssignIter_is_end(i); i = SenvilSymbolicHAAssignIter_get_next(i)) {
      Pair_ptr pair = SenvilSymbolicHAAssignIter_elem(i);
      EXPECT_TRUE(Pair_is_freezed(pair));
      // The variable is the first member of the pair; the assigned value is not compared here.
      got.push_back(static_cast<node_ptr>(Pair_get_first(pair)));
    }
    std::vector<node_ptr> want;
    for (const char* v : vars) want.push_back(atom(v));
    EXPECT_EQ(got, want) << kind;
  }
  SenvilSymbolicHA_add_pred(ha, atom("p1"));
  SenvilSymbolicHA_add_pred(ha, atom("p2"));
  std::vector<node_ptr> preds;
  for (SenvilSymbolicHAIter i = SenvilSymbolicHAPredIter_get_first(ha);
       !SenvilSymbolicHAPredIter_is_end(i); i = SenvilSymbolicHAPredIter_get_next(i))
    preds.push_back(SenvilSymbolicHAPredIter_get_elem(i));
  EXPECT_EQ(preds, (std::vector<node_ptr>{atom("p1"), atom("p2")}));
  EXPECT_TRUE(SenvilSymbolicHAMirrorsIter_is_end(SenvilSymbolicHAMirrorsIter_get_first(ha)));
  // The property kinds accepted here are single bits, and each list of an automaton without
  // properties is empty.
  for (int kind : {1, 2, 4, 8, 16})
    EXPECT_TRUE(SenvilSymbolicHAPropIter_is_end(SenvilSymbolicHAPropIter_get_first(ha, kind)));
}

TEST_F(SenvilSymbolicHATest, DynamicsAreACopyOfTheLastSet) {
  EXPECT_TRUE(Set_IsEmpty(SenvilSymbolicHA_get_dynamics(ha)));
  Set_t first = Set_MakeSingleton(atom("linear"));
  SenvilSymbolicHA_set_dynamics(ha, first);
  Set_t second = Set_AddMember(Set_MakeSingleton(atom("constant")), atom("poly"));
  SenvilSymbolicHA_set_dynamics(ha, second);
  // Both local sets are released before the read, so the automaton must not depend on them. The
  // second set replaces the first instead of joining it: two members remain and linear is gone.
  Set_ReleaseSet(first);
  Set_ReleaseSet(second);
  Set_t held = SenvilSymbolicHA_get_dynamics(ha);
  EXPECT_EQ(Set_GiveCardinality(held), 2);
  EXPECT_TRUE(Set_IsMember(held, atom("poly")));
  EXPECT_FALSE(Set_IsMember(held, atom("linear")));
}

TEST_F(SenvilSymbolicHATest, UnknownListKindsAreUnreachable) {
  // EXPECT_EXIT runs the call in a child process, so the exit with code 4 does not end the test
  // run.
  EXPECT_EXIT(SenvilSymbolicHAAssignIter_get_first(ha, 3), ::testing::ExitedWithCode(4),
              "reached invalid code");
  EXPECT_EXIT(SenvilSymbolicHAPropIter_get_first(ha, 32), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

}  // namespace
