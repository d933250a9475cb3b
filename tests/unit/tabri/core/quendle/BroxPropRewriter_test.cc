// The SMT engines' property rewriter: where the monitor layer goes (the
// SMT encoders too), what it leaves behind (nothing), and the properties
// it only copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Supplies the three tests with a property to rewrite and a way to see where the rewriter's layer
// went. Tests build the model first, then call property(), create a rewriter over brox and
// optionally second, and rewrite. They then ask holders() for the layer before and after the
// rewriter is destroyed.
class BroxPropRewriterTest : public BroxEncTest {
 protected:
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    if (second != nullptr) BroxEnc_destroy(second);
    // Runs last, because the properties and the second encoder were made from the environment and
    // encoders that the base fixture holds.
    BroxEncTest::TearDown();
  }
  Prop_ptr property(const char* text, Prop_Type type) {
    // Invariants take the separate next-formula route, which lets a test pass text such as next(x)
    // != 7; the other types are compiled as specifications of their own type.
    node_ptr e = type == Prop_Invar ? Compile_compile_nextwff_from_string(env, st(), text)
                                    : Compile_compile_spec_from_string(env, st(), text, type);
    EXPECT_NE(e, nullptr) << text;
    Prop_ptr p = Prop_create_partial(env, mk(CONTEXT, nullptr, e), type);
    Prop_set_scalar_sexp_fsm(p, sexp);
    // An arbitrary index that is not -1, so a copy, which carries -1, can be told from its source.
    Prop_set_index(p, 3);
    props.push_back(p);
    return p;
  }
  // The encoders holding a layer, by name.
  std::vector<std::string> holders(const std::string& layer) {
    // The result follows the order of the table below, so the expected lists must keep it too. A
    // null encoder is skipped: smt2 can appear only in a test that sets second.
    std::vector<std::string> res;
    const struct {
      const char* name;
      BaseEnc_ptr enc;
    } encs[] = {
        {"bool", BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc)))},
        {"bdd", BASE_ENC(enc)},
        {"smt", BASE_ENC(brox)},
        {"smt2", BASE_ENC(second)},
    };
    for (const auto& e : encs) {
      if (e.enc != nullptr && BaseEnc_layer_occurs(e.enc, layer.c_str())) res.push_back(e.name);
    }
    return res;
  }

  std::vector<Prop_ptr> props;
  // Null unless a test creates it; owned by the fixture.
  BroxEnc_ptr second = nullptr;
};

// x starts at 0 and moves by one, modulo 8, only when go holds, so six go steps bring it to 6 and
// make "G x < 6" false.
const char* const model =
    "MODULE main\nVAR x : 0..7; i : integer;\nIVAR go : boolean;\n"
    "ASSIGN init(x) := 0; next(x) := go ? (x + 1) mod 8 : x;\n";

TEST_F(BroxPropRewriterTest, MonitorsGoToEverySmtEncoderAndLeaveNothingBehind) {
  build(model);
  second = brox_bmc_new_encoder(enc);
  Prop_ptr p = property("G x < 6", Prop_Ltl);
  BroxPropRewriter_ptr rw = BroxPropRewriter_create(env, p, 0, 1, brox, second);
  Prop_ptr q = Prop_Rewriter_rewrite(PROP_REWRITER(rw));
  EXPECT_EQ(Prop_get_type(q), Prop_Invar);
  SymbLayer_ptr layer = PROP_REWRITER(rw)->layer;
  ASSERT_NE(layer, nullptr);
  // Copied into a string because the name is looked up again after the rewriter, and the layer
  // with it, is gone.
  const std::string name = SymbLayer_get_name(layer);
  EXPECT_EQ(holders(name), (std::vector<std::string>{"bool", "bdd", "smt", "smt2"}));
  // The rewritten property is encodable by the engine.
  EXPECT_EQ(failure([&] { BroxEnc_expr_to_term(brox, Prop_get_expr_core(q)); }), "");
  ASSERT_NE(Prop_get_scalar_sexp_fsm(q), nullptr);
  EXPECT_EQ(Prop_get_bdd_fsm(q), nullptr);

  // Set by hand in place of an engine's verdict; the update must carry it over to p before the
  // rewriter is destroyed.
  Prop_set_status(q, Prop_False);
  Prop_Rewriter_update_original_property(PROP_REWRITER(rw));
  BroxPropRewriter_destroy(rw);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_EQ(holders(name), std::vector<std::string>{});
  EXPECT_FALSE(SymbTable_has_layer(st(), name.c_str()));
}

TEST_F(BroxPropRewriterTest, NextOverInputsIsRewrittenInModeZero) {
  build(model);
  Prop_ptr p = property("next(x) != 7 | go", Prop_Invar);
  // With no second encoder passed, the layer is expected in three encoders, not four.
  BroxPropRewriter_ptr rw = BroxPropRewriter_create(env, p, 1, 0, brox, nullptr);
  Prop_ptr q = Prop_Rewriter_rewrite(PROP_REWRITER(rw));
  EXPECT_NE(q, p);
  EXPECT_FALSE(Prop_needs_rewriting(st(), q));
  ASSERT_NE(PROP_REWRITER(rw)->layer, nullptr);
  const std::string name = SymbLayer_get_name(PROP_REWRITER(rw)->layer);
  EXPECT_EQ(holders(name), (std::vector<std::string>{"bool", "bdd", "smt"}));
  Prop_Rewriter_update_original_property(PROP_REWRITER(rw));
  BroxPropRewriter_destroy(rw);
  EXPECT_EQ(holders(name), std::vector<std::string>{});
  EXPECT_FALSE(SymbTable_has_layer(st(), name.c_str()));
}

// Properties the engine takes as they are come back as copies (index -1),
// with no layer made.
TEST_F(BroxPropRewriterTest, PropertiesThatNeedNoMonitorsAreCopied) {
  build(model);
  // The LTL text is the one that mode 1 turned into an invariant above; in mode 0 it stays as it
  // is. The CTL row shows that mode 1 copies too.
  const struct {
    const char* text;
    Prop_Type type;
    int mode;
  } cases[] = {
      {"x < 6 & i >= 0", Prop_Invar, 0},
      {"G x < 6", Prop_Ltl, 0},
      {"AG x < 6", Prop_Ctl, 1},
  };
  for (const auto& c : cases) {
    Prop_ptr p = property(c.text, c.type);
    BroxPropRewriter_ptr rw = BroxPropRewriter_create(env, p, 0, c.mode, brox, nullptr);
    Prop_ptr q = Prop_Rewriter_rewrite(PROP_REWRITER(rw));
    EXPECT_NE(q, p) << c.text;
    EXPECT_EQ(Prop_get_index(q), -1) << c.text;
    // Compares node pointers, not printed text: the copy carries the very same expression node.
    EXPECT_EQ(Prop_get_expr(q), Prop_get_expr(p)) << c.text;
    EXPECT_EQ(PROP_REWRITER(rw)->layer, nullptr) << c.text;
    Prop_Rewriter_update_original_property(PROP_REWRITER(rw));
    BroxPropRewriter_destroy(rw);
  }
}

}  // namespace
