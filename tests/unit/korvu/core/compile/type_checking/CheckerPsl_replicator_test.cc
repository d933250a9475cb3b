// A replicated PSL property binds its identifier in a temporary layer per
// value: the layer and the memoising switch must be put back whichever way
// the check ends.

#include "korvu/core/compile/type_checking/TypeChecker_private.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"
#include "tests/unit/korvu/core/compile/type_checking/psl_kinds.h"

namespace {

class CheckerPslReplicatorTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    b1 = state("b1", boolean());
    i1 = state("i1", integer());
    enum_state("col", {"red", "green"});
  }

  uint64_t layers() { return NodeList_get_length(SymbTable_get_layers(st)); }

  // forall id in {1, second} : property
  node_ptr forall(node_ptr id, node_ptr property, node_ptr second = nullptr) {
    node_ptr values = list({num(1), second != nullptr ? second : num(2)});
    return find(REPLPROP, find(FORALL, id, find(SETIN, nullptr, values)), property);
  }

  node_ptr b1 = nullptr;
  node_ptr i1 = nullptr;
};

TEST_F(CheckerPslReplicatorTest, FailedChecksLeaveNoTemporaryLayer) {
  node_ptr k = atom("k");
  const uint64_t before = layers();
  struct Case {
    node_ptr expr;
    const char* why;
  } cases[] = {
      {forall(k, find(ALWAYS, find(LT, k, i1)), atom("red")), "ill typed for the second value"},
      {forall(atom("b1"), find(ALWAYS, b1)), "the identifier is already a variable"},
      {forall(k, find(PLUS, k, i1)), "the property is not boolean"},
      {forall(k, find(ALWAYS, find(PLUS, k, b1))), "the property is ill typed"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, c.expr, nullptr)) << c.why;
    EXPECT_EQ(layers(), before) << c.why;
    EXPECT_TRUE(type_checker_is_memoizing_enabled(tc)) << c.why;
  }
  // The identifier is free again: the same replicator now checks.
  EXPECT_TRUE(
      TypeChecker_is_expression_wellformed(tc, forall(k, find(ALWAYS, find(LT, k, i1))), nullptr));
  EXPECT_EQ(layers(), before);
}

TEST_F(CheckerPslReplicatorTest, ErrorUnwindingThroughTheCheckRemovesTheLayer) {
  // Releases has no core typing rule: the check ends through the error
  // manager while the identifier is bound.
  node_ptr k = atom("k");
  const uint64_t before = layers();
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] {
    TypeChecker_is_expression_wellformed(tc, forall(k, find(V, k, b1)), nullptr);
  }));
  EXPECT_EQ(layers(), before);
  EXPECT_TRUE(type_checker_is_memoizing_enabled(tc));
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, find(DOT, nullptr, k)));
}

}  // namespace
