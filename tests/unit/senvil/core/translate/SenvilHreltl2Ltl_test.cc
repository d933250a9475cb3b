// The HRELTL-to-LTL translation used once per property, and the HRELTL
// wrapper's handling of properties and options.
#include "senvil/core/translate/SenvilHreltl2Ltl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilMcWrapper.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"
#include "tests/unit/senvil/core/translate/tank_model.h"

namespace {

// Takes a tank model with two HRELTL properties through parsing, compilation, discretization,
// async2sync and net2mono, and then works on the resulting chain. The steps keep this order
// because each one uses what the step before stored in env. One test calls the translator directly
// and compares the returned properties; the other goes through the wrapper and reads the verdict
// from the property and the messages from the captured output stream.
const std::string kHreltlTank = tank_model("HRELTLSPEC G (t.x <= 5)\nHRELTLSPEC G (t.x <= 10)\n");

class SenvilHreltl2LtlTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    out = tmpfile();
    // From here on the stream manager owns out, so the tests must not close it themselves.
    StreamMgr_set_output_stream(node_env_streams(env), out);
    const std::string path = write_file("tank.zemo", kHreltlTank);
    set_input_file(opts, path.c_str());
    ASSERT_EQ(SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path.c_str()), 0);
    ASSERT_EQ(SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), false), 0) << errors();
    ASSERT_EQ(SenvilTranslate_discretize(env, SENVIL_UNTIME_GLOBAL, false, false, true, false,
                                         false, 0, 0, 0, true),
              0)
        << errors();
    ASSERT_EQ(SenvilTranslate_async2sync(env, false, true), 0) << errors();
    ASSERT_EQ(SenvilTranslate_net2mono(env, false), 0) << errors();
    chain = SenvilTranslate_get_src2mono(env);
    // The HRELTL type is a value of another enumeration, hence the cast to the type which the
    // accessor expects.
    NodeList_ptr list = PropDbAccessor_get_props_of_type(
        SenvilProp_get_db_accessor(env), static_cast<Prop_Type>(SENVIL_PROP_HRELTL));
    NODE_LIST_FOREACH(list, it) {
      props.push_back(reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(list, it)));
    }
    // Only the list is freed; the properties belong to the database and stay valid in props.
    NodeList_destroy(list);
    // The tests index props[0] and props[1]. A fatal failure in SetUp keeps the test body from
    // running.
    ASSERT_EQ(props.size(), 2u);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, and then chain is still null.
    if (chain != nullptr) SenvilTranslateComp_destroy(chain);
    ZemoEnvTest::TearDown();  // closes out with the stream manager
  }
  std::string output() {
    fflush(out);
    std::string text;
    // Each call reads from the beginning, so the result is everything printed so far and not just
    // the newest part. Reading up to the end also leaves the position where later output is
    // appended.
    rewind(out);
    for (int c; (c = fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }
  FILE* out = nullptr;
  SenvilTranslateComp_ptr chain = nullptr;
  std::vector<Prop_ptr> props;
};

TEST_F(SenvilHreltl2LtlTest, TranslatesOnePropertyOnly) {
  SenvilHreltl2Ltl_ptr q = SenvilHreltl2Ltl_create(chain);
  auto* base = SENVIL_TRANSLATE_BASE(q);
  Prop_ptr first = nullptr;
  ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    first = SenvilTranslateBase_trans_prop(base, props[0]);
  })) << errors();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Prop_get_type(first), Prop_Ltl);
  // Asked again, the stored result comes back without a second
  // discretization.
  EXPECT_EQ(SenvilTranslateBase_trans_prop(base, props[0]), first);
  // Empties the error text, so that the message looked for below can come only from the second
  // property.
  errors();
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { SenvilTranslateBase_trans_prop(base, props[1]); }));
  EXPECT_NE(errors().find("A single instance of SenvilHreltl2Ltl cannot be used to translate more "
                          "than one hreltl property!"),
            std::string::npos);
  // The translator was created on chain, so it goes first; TearDown destroys the chain.
  SenvilHreltl2Ltl_destroy(q);
}

TEST_F(SenvilHreltl2LtlTest, WrapperChecksUncheckedPropertiesWithItsBound) {
  // Without options the bound is 0: no counterexample can be that short.
  SenvilHreltlWrap_ptr wrapper = SenvilHreltlWrap_create(chain, 1, SENVIL_HRELTL_BMC, nullptr);
  ASSERT_TRUE(SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper))) << errors();
  EXPECT_EQ(SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), props[0]), 0) << errors();
  // An inconclusive run is no error: the call returns 0 and the property stays unchecked, which
  // lets the second wrapper below take it up again.
  EXPECT_EQ(Prop_get_status(props[0]), Prop_Unchecked);
  EXPECT_NE(output().find("no proof or counter-example found with bound 0"), std::string::npos)
      << output();
  SenvilHreltlWrap_destroy(wrapper);

  SenvilHreltlWrapAlgOpts options{0, 12, 12};
  wrapper = SenvilHreltlWrap_create(chain, 1, SENVIL_HRELTL_BMC, &options);
  EXPECT_EQ(SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), props[0]), 0) << errors();
  // The same property is now refuted, so the options were what kept the first run from a verdict.
  EXPECT_EQ(Prop_get_status(props[0]), Prop_False);
  // A property decided already is not checked again.
  const std::string before = output();
  EXPECT_EQ(SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), props[0]), 0);
  EXPECT_EQ(Prop_get_status(props[0]), Prop_False);
  // output() returns the whole stream, so equal texts mean that the repeated call printed nothing.
  EXPECT_EQ(output(), before);
  SenvilHreltlWrap_destroy(wrapper);
}

}  // namespace
