// Instance contexts and the dependency record of a hierarchy node.

#include "korvu/core/hrc/hrcPrefixUtils.h"

#include <gtest/gtest.h>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/hrc/HrcNode.h"
#include "unit/korvu/core/node/expr_test_env.h"

class HrcPrefixUtilsTest : public ExprTestEnv {
 protected:
  void SetUp() override {
    // A full start-up and shutdown earlier in this executable drops the
    // process-wide tool data that the option package reads.
    if (KorvuCore_get_tool_name() == nullptr) KorvuCore_init_data();
    ExprTestEnv::SetUp();
  }

  // The dotted name a.b.c as a left-nested chain ending in NULL.
  node_ptr path(std::initializer_list<const char*> parts) {
    node_ptr n = nullptr;
    for (const char* p : parts) n = find(DOT, n, atom(p));
    return n;
  }
  std::string text(node_ptr n) {
    char* s = sprint_node(wff, n);
    std::string r(s);
    FREE(s);
    return r;
  }
};

TEST_F(HrcPrefixUtilsTest, ContextsAreConcatenatedPoppedAndContextualized) {
  node_ptr a = path({"a"});
  node_ptr ab = hrc_prefix_utils_concat_context(env, a, atom("b"));
  EXPECT_EQ(ab, path({"a", "b"}));
  EXPECT_EQ(hrc_prefix_utils_pop_context(env, ab), a);

  EXPECT_EQ(hrc_prefix_utils_contextualize_expr(env, nullptr, a), nullptr);
  node_ptr e = find(AND, atom("x"), atom("y"));
  EXPECT_EQ(hrc_prefix_utils_contextualize_expr(env, e, a), find(CONTEXT, a, e));
  // An expression already in a context is read under both, outer first.
  EXPECT_EQ(hrc_prefix_utils_contextualize_expr(env, find(CONTEXT, atom("b"), e), a),
            find(CONTEXT, ab, e));
}

TEST_F(HrcPrefixUtilsTest, ContextsAreRemovedAndAdded) {
  node_ptr abc = path({"a", "b", "c"});
  EXPECT_EQ(text(hrc_prefix_utils_remove_context(mgr, abc, path({"a"}))), "b.c");
  EXPECT_EQ(hrc_prefix_utils_remove_context(mgr, abc, path({"a", "b"})), atom("c"));
  EXPECT_EQ(hrc_prefix_utils_remove_context(mgr, nullptr, path({"a"})), nullptr);
  // A context the name does not hold leaves it whole rather than reading a leaf's fields.
  EXPECT_EQ(
      text(hrc_prefix_utils_remove_context(mgr, find(DOT, atom("b"), atom("c")), path({"z"}))),
      "b.c");

  node_ptr m = path({"m"});
  EXPECT_EQ(hrc_prefix_utils_add_context(mgr, m, atom("x")), find(DOT, m, atom("x")));
  EXPECT_EQ(hrc_prefix_utils_add_context(mgr, m, path({"x", "y"})), path({"m", "x", "y"}));
}

TEST_F(HrcPrefixUtilsTest, SubprefixesAndFirstSubcontextFollowLeftChildren) {
  node_ptr a = path({"a"});
  node_ptr abc = path({"a", "b", "c"});
  EXPECT_TRUE(hrc_prefix_utils_is_subprefix(nullptr, abc));
  EXPECT_TRUE(hrc_prefix_utils_is_subprefix(abc, abc));
  EXPECT_TRUE(hrc_prefix_utils_is_subprefix(a, abc));
  EXPECT_FALSE(hrc_prefix_utils_is_subprefix(abc, a));
  EXPECT_FALSE(hrc_prefix_utils_is_subprefix(path({"b"}), abc));

  EXPECT_EQ(hrc_prefix_utils_get_first_subcontext(abc), path({"a", "b"}));
  EXPECT_EQ(hrc_prefix_utils_get_first_subcontext(find(CONTEXT, a, atom("x"))), a);
  EXPECT_EQ(hrc_prefix_utils_get_first_subcontext(atom("x")), nullptr);
  EXPECT_EQ(hrc_prefix_utils_get_first_subcontext(nullptr), nullptr);
}

TEST_F(HrcPrefixUtilsTest, PrefixSymbolsAreTheNamesUnderThePrefix) {
  node_ptr a = path({"a"});
  Set_t names = Set_MakeEmpty();
  for (node_ptr n : {path({"a", "x"}), path({"a", "b", "y"}), path({"c", "z"}), a, atom("top")})
    names = Set_AddMember(names, n);
  Set_t under = hrc_prefix_utils_get_prefix_symbols(names, a);
  // The prefix itself is not below itself; a plain atom has no spine.
  EXPECT_EQ(Set_GiveCardinality(under), 2);
  EXPECT_TRUE(Set_IsMember(under, path({"a", "x"})));
  EXPECT_TRUE(Set_IsMember(under, path({"a", "b", "y"})));
  Set_ReleaseSet(under);
  Set_ReleaseSet(names);
}

TEST_F(HrcPrefixUtilsTest, ModuleNamesForInstancesReplaceDotsAndQuotes) {
  HrcNode_ptr n = HrcNode_create(env);
  HrcNode_set_name(n, atom("M"));
  EXPECT_EQ(hrc_prefix_utils_assign_module_name(n, path({"a", "b"})), atom("M_a_b"));
  EXPECT_EQ(hrc_prefix_utils_assign_module_name(n, nullptr), atom("M"));
  HrcNode_destroy(n);
}

TEST_F(HrcPrefixUtilsTest, VarDependenciesKeepFormalsAsInternedAtoms) {
  HrcVarDependencies_ptr d = HrcVarDependencies_create(mgr);
  EXPECT_EQ(HrcVarDependencies_get_node_manager(d), mgr);
  HrcVarDependencies_add_variable(d, atom("v"));
  HrcVarDependencies_add_define(d, atom("d"));
  // A fresh, unshared copy of the formal still counts as the same parameter.
  node_ptr formal = NodeMgr_new_node(mgr, ATOM, car(atom("p")), nullptr);
  HrcVarDependencies_add_parameter(d, formal, find(PLUS, atom("v"), num(1)));
  EXPECT_TRUE(HrcVarDependencies_has_formal_parameter(d, atom("p")));
  EXPECT_FALSE(HrcVarDependencies_has_formal_parameter(d, atom("q")));
  EXPECT_TRUE(Set_IsMember(HrcVarDependencies_get_formal_par_set(d), atom("p")));
  EXPECT_TRUE(
      Set_IsMember(HrcVarDependencies_get_actual_par_set(d), find(PLUS, atom("v"), num(1))));
  EXPECT_TRUE(Set_IsMember(HrcVarDependencies_get_variables_set(d), atom("v")));
  EXPECT_TRUE(Set_IsMember(HrcVarDependencies_get_defines_set(d), atom("d")));
  HrcVarDependencies_destroy(d);
}
