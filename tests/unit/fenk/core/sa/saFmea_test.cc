/*
 * Checks the property text built from a failure condition and a set of fault values, given either
 * as a BDD over one state or as an implicant node. The fixture loads a small model and keeps the
 * BDDs made by states() until TearDown, so the tests need not free them.
 */
#include "fenk/core/sa/saFmea.h"

#include <gtest/gtest.h>

#include "fenk/core/sa/saUtils.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class FmeaTest : public SaEnvTest {
 protected:
  void SetUp() override {
    SaEnvTest::SetUp();
    ASSERT_TRUE(load_model("MODULE main\nVAR x : boolean; a : boolean; b : 0..3; c : boolean;\n"));
    enc = enc_env_bdd_encoder(env);
    dd = BddEnc_get_dd_manager(enc);
    exprs = wff_env_expr_mgr(env);
  }
  void TearDown() override {
    // The BDDs go back to the manager before the base class takes the environment down.
    for (bdd_ptr b : owned) bdd_free(dd, b);
    SaEnvTest::TearDown();
  }
  node_ptr v(const char* name) { return get_var_from_string(env, name); }
  node_ptr raw(int kind, node_ptr l, node_ptr r) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  node_ptr number(int n) { return raw(NUMBER, NODE_FROM_INT(n), nullptr); }
  bdd_ptr states(node_ptr e) {
    owned.push_back(BddEnc_expr_to_bdd(enc, e, nullptr));
    return owned.back();
  }
  BddEnc_ptr enc = nullptr;
  DDMgr_ptr dd = nullptr;
  ExprMgr_ptr exprs = nullptr;
  std::vector<bdd_ptr> owned;
};

TEST_F(FmeaTest, MintermForms) {
  // The state sets a = TRUE, b = 3 and c = FALSE. Values are printed only for the variables in the
  // list, in the order of the list.
  node_ptr fixed = ExprMgr_and(exprs, v("a"), raw(EQUAL, v("b"), number(3)));
  bdd_ptr m = states(ExprMgr_and(exprs, fixed, ExprMgr_not(exprs, v("c"))));
  EXPECT_EQ(GenerateFmeaString(enc, v("x"), m, {}), "AG ! ((x))");
  EXPECT_EQ(GenerateFmeaStringBmc(enc, v("x"), m, {v("a"), v("b")}),
            "G ! ((x) & a = TRUE & b = 3)");
  EXPECT_EQ(GenerateFmeaStringProp(enc, v("x"), m, {v("c"), v("b")}), "((x) & c = FALSE & b = 3)");
  // The last argument decides about variables that are FALSE: without it c is left out, with it c
  // = FALSE is printed.
  EXPECT_EQ(bdd2string(enc, m, {v("a"), v("c"), v("b")}, false), "a = TRUE & b = 3");
  EXPECT_EQ(bdd2string(enc, m, {v("c"), v("a")}, true), "c = FALSE & a = TRUE");
  bdd_ptr none = states(ExprMgr_and(exprs, ExprMgr_not(exprs, v("a")), ExprMgr_not(exprs, v("c"))));
  EXPECT_EQ(bdd2string(enc, none, {v("a"), v("c")}, false), "");
}

TEST_F(FmeaTest, ImplicantFormAndLongConditions) {
  node_ptr t = ExprMgr_true(exprs);
  node_ptr imp = raw(AND, raw(EQUAL, v("a"), t), t);
  // c does not occur in the implicant and is printed as FALSE. The last argument selects "G !"
  // over "AG !".
  EXPECT_EQ(GenerateNmFmeaString(enc, v("x"), imp, {v("a"), v("c")}, true),
            "G ! ((x) & a = TRUE & c = FALSE)");
  EXPECT_EQ(GenerateNmFmeaString(enc, v("x"), imp, {}, false), "AG ! ((x))");
  // A condition far longer than any fixed buffer is kept whole.
  node_ptr cond = get_var_from_string(env, std::string(120000, 'y'));
  const std::string text = GenerateNmFmeaString(enc, cond, imp, {v("a")}, false);
  // The 20 extra characters are the 7 of "AG ! ((" and the 13 of ") & a = TRUE)".
  EXPECT_EQ(text.size(), 120000u + 20);
  EXPECT_EQ(text.substr(text.size() - 13), ") & a = TRUE)");
}

}  // namespace
