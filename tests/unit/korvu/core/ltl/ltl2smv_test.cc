// The tableau translation of LTL formulas.

#include "korvu/core/ltl/ltl2smv.h"

#include <map>
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

class Ltl2SmvTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    ASSERT_TRUE(load("MODULE main\nVAR p : boolean; q : boolean; r : boolean;\n")) << errors();
  }
  node_ptr ltl(const char* text) {
    node_ptr f = Compile_compile_spec_from_string(env, st(), text, Prop_Ltl);
    EXPECT_NE(f, nullptr) << text;
    return f;
  }
  // Section kinds of the module body with their counts; VAR declarations
  // are counted one by one.
  std::map<int, int> shape(node_ptr module) {
    std::map<int, int> counts;
    for (node_ptr l = cdr(module); l != nullptr; l = cdr(l)) {
      node_ptr s = car(l);
      if (node_get_type(s) == VAR || node_get_type(s) == DEFINE) {
        for (node_ptr d = car(s); d != nullptr; d = cdr(d)) ++counts[node_get_type(s)];
      } else {
        ++counts[node_get_type(s)];
      }
    }
    return counts;
  }
};

TEST_F(Ltl2SmvTest, EventuallyGetsOneVariableDefineAndJustice) {
  node_ptr m = ltl2smv(st(), 0, ltl("F p"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(node_get_type(m), MODULE);
  EXPECT_EQ(print(car(car(m))), "ltl_spec_0");
  std::map<int, int> s = shape(m);
  EXPECT_EQ(s[VAR], 1);
  EXPECT_EQ(s[DEFINE], 1);
  EXPECT_EQ(s[JUSTICE], 1);
  EXPECT_EQ(s[TRANS], 1);
  EXPECT_EQ(s[INIT], 1);
}

TEST_F(Ltl2SmvTest, LargeUniqueNumbersMakeWholeNames) {
  node_ptr m = ltl2smv_single_justice(st(), 4000000000u, ltl("F p"));
  EXPECT_EQ(print(car(car(m))), "ltl_spec_4000000000");
  node_ptr vars = car(car(cdr(m)));
  EXPECT_EQ(print(car(car(vars))).rfind("LTL_4000000000_SPECF_", 0), 0u);
}

TEST_F(Ltl2SmvTest, NegatedUntilNeedsNoJusticeAndSharedSubformulasOneName) {
  std::map<int, int> s = shape(ltl2smv(st(), 1, ltl("!(F p)")));
  EXPECT_EQ(s[JUSTICE], 0);
  // G p appears twice: one until, one variable.
  s = shape(ltl2smv(st(), 2, ltl("G p & (q -> G p)")));
  EXPECT_EQ(s[VAR], 1);
}

TEST_F(Ltl2SmvTest, SingleJusticeTracksEveryUntil) {
  std::map<int, int> s = shape(ltl2smv_single_justice(st(), 3, ltl("F p & F q & F r")));
  EXPECT_EQ(s[JUSTICE], 1);
  EXPECT_EQ(s[VAR], 6);  // three until variables and three trackers
}

TEST_F(Ltl2SmvTest, PastOperatorsGetInitialConstraints) {
  std::map<int, int> s = shape(ltl2smv(st(), 4, ltl("G (q -> O p)")));
  EXPECT_EQ(s[VAR], 2);  // X(TRUE U ...) and Y(TRUE S p)
  EXPECT_EQ(s[INIT], 2);
}

}  // namespace

namespace {

// A model that already declares the first name the tableau would take.
class Ltl2SmvNamesTest : public Ltl2SmvTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    ASSERT_TRUE(load("MODULE main\nVAR p : boolean; q : boolean; LTL_5_SPECF_0 : boolean;\n"))
        << errors();
  }
};

TEST_F(Ltl2SmvNamesTest, DeclaredNamesAreSkippedAndReleaseIsRefused) {
  node_ptr m = ltl2smv(st(), 5, ltl("F p"));
  node_ptr vars = car(car(cdr(m)));
  EXPECT_EQ(print(car(car(vars))), "LTL_5_SPECF_2");  // _0 is taken, _1 names the until

  // The front end already spells V with U; the tableau meets V only from
  // other callers.
  node_ptr until = cdr(ltl("p U q"));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr release = NodeMgr_find_node(nodes, V, car(until), cdr(until));
  // Through the predicate normaliser the type checker refuses it first;
  // without it the tableau's own normalisation does.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { ltl2smv(st(), 6, release); }));
  bool ok = ErrorMgr_protect(errmgr(), [&] {
    ltl2smv_core_extended(st(), 6, release, nullptr, LTL2SMV_FLAG_MEMSHARING, nullptr);
  });
  EXPECT_FALSE(ok);
  EXPECT_NE(errors().find("Unexpected expression found during normalise_formula: "),
            std::string::npos)
      << errors();
}

}  // namespace
