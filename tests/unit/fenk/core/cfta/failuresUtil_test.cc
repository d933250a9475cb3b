#include "fenk/core/cfta/failuresUtil.h"

#include <gtest/gtest.h>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/node/node.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class FailuresUtilTest : public SaEnvTest {
 protected:
  node_ptr v(const char* text) { return get_var_from_string(env, text); }
  node_ptr mk(int kind, node_ptr a, node_ptr b = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
  }
  std::string p(node_ptr n) { return my_sprint_node(env, n); }
  // Runs the work; false when it failed the command.
  template <typename Work>
  bool run(Work&& work) {
    return ErrorMgr_protect(node_env_error_mgr(env), work);
  }
};

TEST_F(FailuresUtilTest, NamesAndPrefixes) {
  EXPECT_EQ(p(TeskFailuresUtil_variable_add_fault(env, v("a.b"), "FAILURE_O")), "a.b-FAILURE_O");
  node_ptr x2 = mk(ARRAY, cdr(v("x")), mk(NUMBER, NODE_FROM_INT(2)));
  EXPECT_EQ(p(TeskFailuresUtil_variable_add_fault(env, x2, "FAILURE_O")), "x-FAILURE_O[2]");
  EXPECT_EQ(p(TeskFailuresUtil_expr_add_prefix(env, v("sub.c1-FAILURE_O"), v("System"), false)),
            "System.sub.c1-FAILURE_O");
  EXPECT_EQ(p(TeskFailuresUtil_expr_add_prefix(env, v("m.f"), v("System.sub1"), true)),
            "System.sub1.f");
  node_ptr f = mk(AND, v("a-FAILURE_O"), mk(NOT, v("b")));
  EXPECT_EQ(p(TeskFailuresUtil_expr_add_prefix(env, f, v("S"), false)), "(S.a-FAILURE_O & !S.b)");
  EXPECT_TRUE(TeskFailuresUtil_is_failure_port(env, "x.c-FAILURE_I"));
  EXPECT_FALSE(TeskFailuresUtil_is_failure_port(env, "x.c"));
  EXPECT_EQ(TeskFailuresUtil_get_failure_port_direction(nullptr, "c-FAILURE_I"), 2);
  std::vector<node_ptr> fails;
  get_failure_variables(env, mk(OR, f, v("c.d-FAILURE_I")), &fails);
  ASSERT_EQ(fails.size(), 2u);
  EXPECT_EQ(p(fails[1]), "c.d-FAILURE_I");
  EXPECT_EQ(p(remove_false(env, mk(AND, v("a"), mk(NOT, v("b"))))), "a");
  EXPECT_EQ(remove_false(env, mk(NOT, v("b"))), nullptr);
  EXPECT_FALSE(run([&] { TeskFailuresUtil_variable_add_fault(env, mk(TRUE, nullptr), "F"); }));
  EXPECT_NE(errors().find("reached invalid code"), std::string::npos);
}

TEST_F(FailuresUtilTest, GatesListingModelAndFtPlus) {
  node_ptr top = v("S.c-FAILURE_O");
  node_ptr a = v("S.a.pass-FAILURE_O");
  node_ptr b = v("S.b.pass-FAILURE_O");
  node_ptr mid = v("S.m.c-FAILURE_O");
  // top := (a & mid) | b, mid := a | b: two cubes over a gate, one basic.
  TeskEventTable table;
  table[top] = {nullptr, mk(OR, mk(AND, a, mid), b)};
  table[mid] = {nullptr, mk(OR, a, b)};
  const std::string prefix = path("S.c-FAILURE_O-");
  ASSERT_TRUE(run([&] { TeskFailuresUtil_print_hft(env, table, prefix.c_str(), top, true); }))
      << errors();
  EXPECT_EQ(output(),
            "\n\nIntermediate Event: S.c-FAILURE_O := ((S.a.pass-FAILURE_O & S.m.c-FAILURE_O) | "
            "S.b.pass-FAILURE_O);\n"
            "Intermediate Event: S.m.c-FAILURE_O := (S.a.pass-FAILURE_O | S.b.pass-FAILURE_O);\n\n"
            "Basic Fault:        S.a.pass-FAILURE_O;\n"
            "Basic Fault:        S.b.pass-FAILURE_O;\n");
  EXPECT_EQ(slurp(prefix + "model.smv"),
            "MODULE main\n DEFINE\n"
            "  S.c-FAILURE_O := ((S.a.pass-FAILURE_O & S.m.c-FAILURE_O) | S.b.pass-FAILURE_O);\n"
            "  S.m.c-FAILURE_O := (S.a.pass-FAILURE_O | S.b.pass-FAILURE_O);\n"
            "VAR\n  S.a.pass-FAILURE_O : boolean;\n  S.b.pass-FAILURE_O : boolean;\n");
  ASSERT_TRUE(run([&] {
    TeskFailuresUtil_print_hft_ftplus(env, table, prefix.c_str(), top, nullptr);
  })) << errors();
  EXPECT_EQ(output(), "FT+ generated: S.c-FAILURE_O\n");
  // G1 (top): the cube's AND gate G2 and the basic leaf E3; below G2 the
  // gate S.m as G4 and the leaf E5; G4's two leaves are E6 and E7.
  const std::string xml = slurp(prefix + "ft.xml");
  for (const char* name : {"\"G1\"", "\"G2\"", "\"E3\"", "\"G4\"", "\"E5\"", "\"E6\"", "\"E7\""})
    EXPECT_NE(xml.find(name), std::string::npos) << name << "\n" << xml;
  EXPECT_NE(slurp(prefix + "gates.txt"), "");
  EXPECT_NE(slurp(prefix + "events.txt"), "");
}

TEST_F(FailuresUtilTest, TopWithoutDefinitionAndCycles) {
  node_ptr top = v("S.c-FAILURE_O");
  TeskEventTable none;
  const std::string prefix = path("p-");
  ASSERT_TRUE(run([&] { TeskFailuresUtil_print_hft(env, none, prefix.c_str(), top, false); }));
  EXPECT_EQ(output(), "\n\n\nBasic Fault:        S.c-FAILURE_O;\n");
  ASSERT_TRUE(
      run([&] { TeskFailuresUtil_print_hft_ftplus(env, none, prefix.c_str(), top, nullptr); }));
  EXPECT_EQ(output(), "WARNING: S.c-FAILURE_O not found\nFT+ generated: S.c-FAILURE_O\n");

  node_ptr x = v("S.x-FAILURE_O");
  TeskEventTable cyclic;
  cyclic[top] = {nullptr, mk(OR, x, v("S.b-FAILURE_O"))};
  cyclic[x] = {nullptr, mk(AND, top, v("S.a-FAILURE_O"))};
  EXPECT_FALSE(run([&] { TeskFailuresUtil_print_hft(env, cyclic, prefix.c_str(), top, true); }));
  EXPECT_NE(errors().find("cyclic definition of the event S.c-FAILURE_O"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(prefix + "model.smv"));
}

}  // namespace
