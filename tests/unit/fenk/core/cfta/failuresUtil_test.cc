#include "fenk/core/cfta/failuresUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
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
  // An element of an array of instances keeps its index, in the name and in
  // the prefix: the elements' events are distinct.
  node_ptr r1 = TeskFailuresUtil_expr_add_prefix(env, v("r[1].pass-FAILURE_O"), v("S"), false);
  EXPECT_EQ(p(r1), "S.r[1].pass-FAILURE_O");
  EXPECT_NE(r1, TeskFailuresUtil_expr_add_prefix(env, v("r[2].pass-FAILURE_O"), v("S"), false));
  EXPECT_EQ(r1, TeskFailuresUtil_expr_normalize(env, v("S.r[1].pass-FAILURE_O")));
  EXPECT_EQ(p(TeskFailuresUtil_expr_add_prefix(env, v("pass-FAILURE_I"), v("S.p[0][1]"), false)),
            "S.p[0][1].pass-FAILURE_I");
  EXPECT_EQ(p(TeskFailuresUtil_expr_add_prefix(env, v("p[0].m.f"), v("S"), true)), "S.m.f");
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

// Random conditions over four failures (and one plain variable), checked
// against brute force: the minimal cut sets are the satisfying sets with no
// satisfying strict subset (over the failures the condition names); the DNF of a BDD is its upward
// closure over the failures, and of the minimal cut sets of a monotone condition the condition
// itself.
TEST_F(FailuresUtilTest, MinimalCutSetsAndDnfAgreeWithBruteForce) {
  ASSERT_TRUE(load_model(
      "MODULE main\nVAR a-FAILURE_O : boolean; b-FAILURE_O : boolean; c-FAILURE_I : boolean;\n"
      "  d-FAILURE_O : boolean; x : boolean;\n"))
      << errors();
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const std::vector<node_ptr> fails = {v("a-FAILURE_O"), v("b-FAILURE_O"), v("c-FAILURE_I"),
                                       v("d-FAILURE_O")};
  // An assignment of the failures (bit i for the i-th) as a BDD.
  auto point = [&](unsigned bits) {
    node_ptr e = ExprMgr_true(exprs);
    for (size_t i = 0; i < fails.size(); ++i)
      e = ExprMgr_and(exprs, e, (bits >> i & 1) ? fails[i] : ExprMgr_not(exprs, fails[i]));
    return BddEnc_expr_to_bdd(enc, e, nullptr);
  };
  auto holds = [&](bdd_ptr f, unsigned bits) {
    bdd_ptr p = point(bits);
    bdd_ptr both = bdd_and(dd, f, p);
    const bool on = !bdd_is_false(dd, both);
    bdd_free(dd, both);
    bdd_free(dd, p);
    return on;
  };
  std::mt19937 rng(11);
  // Returns the formula and records whether it is monotone in the failures.
  std::function<node_ptr(int, bool*)> random_formula = [&](int depth, bool* monotone) {
    const unsigned pick = rng() % 5;
    if (depth == 0 || pick == 0) {
      if (rng() % 6 == 0) {
        *monotone = false;
        return rng() % 2 ? v("x") : ExprMgr_not(exprs, fails[rng() % 4]);
      }
      return fails[rng() % 4];
    }
    node_ptr l = random_formula(depth - 1, monotone);
    node_ptr r = random_formula(depth - 1, monotone);
    return pick % 2 ? ExprMgr_and(exprs, l, r) : ExprMgr_or(exprs, l, r);
  };
  for (int round = 0; round < 60; ++round) {
    bool monotone = true;
    node_ptr phi = random_formula(3, &monotone);
    bdd_ptr q = BddEnc_expr_to_bdd(enc, phi, nullptr);
    // Over the failures alone: some value of x satisfies it.
    bdd_ptr xv = BddEnc_expr_to_bdd(enc, v("x"), nullptr);
    bdd_ptr q_any = bdd_forsome(dd, q, xv);
    bdd_ptr mcs = TeskFailuresUtil_compute_minimal_cutsets(env, phi);
    bdd_ptr mcs_any = bdd_forsome(dd, mcs, xv);
    node_ptr dnf = TeskFailuresUtil_construct_dnf(env, q);
    bdd_ptr dnf_bdd = BddEnc_expr_to_bdd(enc, dnf, nullptr);
    node_ptr mcs_dnf = TeskFailuresUtil_construct_dnf(env, mcs);
    bdd_ptr mcs_dnf_bdd = BddEnc_expr_to_bdd(enc, mcs_dnf, nullptr);
    // Failures the condition does not name stay free in its cut sets.
    std::vector<node_ptr> named;
    get_failure_variables(env, phi, &named);
    unsigned mask = 0;
    for (size_t i = 0; i < fails.size(); ++i)
      if (std::find(named.begin(), named.end(), fails[i]) != named.end()) mask |= 1u << i;
    for (unsigned s = 0; s < 16; ++s) {
      bool minimal = holds(q_any, s);
      bool closure = false;
      for (unsigned t = 0; t < 16; ++t) {
        if ((t & s) != t) continue;  // t is a subset of s
        if (t != s && ((s ^ t) & ~mask) == 0 && holds(q_any, t)) minimal = false;
        if (holds(q_any, t)) closure = true;
      }
      const std::string ctx = p(phi) + " at " + std::to_string(s);
      EXPECT_EQ(holds(mcs_any, s), minimal) << ctx;
      EXPECT_EQ(holds(dnf_bdd, s), closure) << ctx << " dnf " << p(dnf);
      EXPECT_EQ(holds(mcs_dnf_bdd, s), closure) << ctx << " dnf " << p(mcs_dnf);
      if (monotone) {
        EXPECT_EQ(holds(q, s), closure) << ctx;
      }
    }
    for (bdd_ptr x : {q, xv, q_any, mcs, mcs_any, dnf_bdd, mcs_dnf_bdd}) bdd_free(dd, x);
  }
  // Constants: no cut set, and the empty one.
  bdd_ptr no = bdd_false(dd);
  bdd_ptr yes = bdd_true(dd);
  EXPECT_EQ(p(TeskFailuresUtil_construct_dnf(env, no)), "FALSE");
  EXPECT_EQ(p(TeskFailuresUtil_construct_dnf(env, yes)), "TRUE");
  bdd_free(dd, no);
  bdd_free(dd, yes);
}

}  // namespace
