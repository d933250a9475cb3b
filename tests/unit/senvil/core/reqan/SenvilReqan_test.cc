// The requirement-analysis proxy over hybrid hierarchies: the verdicts of
// the hybrid analysis on a tank whose level stays within 0 and 10 by
// construction, the requests it has no engine for, and what the proxy
// leaves in the environment.
#include "senvil/core/reqan/SenvilReqan.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"
#include "tests/unit/senvil/core/translate/tank_model.h"

namespace {

// Runs requirement checks on a model parsed from text, through the proxy or directly on the
// analysis, and compares verdicts, traces and error messages. SetUp builds a hierarchy from the
// text and keeps its HRELTL formulas in the order they are listed, so tests name a formula by its
// index. A test then calls make() to set up a proxy and assertion() to check one formula.
// Properties, verdicts, proxy and hierarchy belong to the fixture, and TearDown frees them before
// the environment. A test that frees one of them early must clear the fixture's pointer or list.
class HybridProxyTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    Bmc_init_opt(env);
    set_bmc_pb_length(opts, 12);
    StreamMgr_set_output_stream(node_env_streams(env), tmpfile());
    const std::string path = write_file("model.zemo", model_text());
    set_input_file(opts, path.c_str());
    node_ptr modules = nullptr;
    // A fatal failure here ends SetUp with root still null. GoogleTest runs TearDown all the same,
    // hence its null checks.
    ASSERT_EQ(SenvilParser_ReadZemoFromFile(env, path.c_str(), &modules), 0) << errors();
    root = SenvilHrc_from_parse_tree(env, modules);
    for (Oiter i = SenvilHrcNode_get_hreltl_properties_iter(root); !Oiter_is_end(i);
         i = Oiter_next(i)) {
      formulas.push_back(car(static_cast<node_ptr>(Oiter_element(i))));
    }
    // Taken before a proxy exists, so that a test can compare the table pointer after the proxy is
    // gone.
    saved = table();
  }
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    if (proxy != nullptr) ReqanProxy_destroy(proxy);
    if (root != nullptr) SenvilHrcNode_destroy_recur(root);
    ZemoEnvTest::TearDown();
  }

  // Called from SetUp, not from a constructor, so an override in a derived fixture takes effect.
  // The order of the specifications fixes the indices: 0 is the bound 10, 1 is the bound 5.
  virtual std::string model_text() {
    return tank_model("HRELTLSPEC G (t.x <= 10)\nHRELTLSPEC G (t.x <= 5)\n");
  }

  // Read afresh on each call, because setting up a proxy changes which table the environment
  // holds.
  SymbTable_ptr table() { return compile_env_symb_table(env); }

  // Overwrites proxy, so a caller must destroy an earlier one first. The assertion inside returns
  // from make() only; the calling test goes on.
  void make(bool empty_fsm = false) {
    proxy = ReqanProxy_create(env, root, REQAN_PROXY_TYPE_HYBRID, REQAN_PROXY_LANGUAGE_HRELTL,
                              empty_fsm);
    ASSERT_EQ(ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_SMT), 0);
  }

  // The fixture keeps ownership through props, so callers must not destroy the result on its own.
  // Each call makes a new property, even for the same index.
  Prop_ptr requirement(size_t i) {
    props.push_back(SenvilProp_create_partial(env, formulas[i], SENVIL_PROP_HRELTL));
    return props.back();
  }

  // The verdict of an assertion with no requirements, or -1 when the check
  // failed.
  int assertion(size_t i, ReqanProxyAlg algorithm) {
    Set_t none = Set_MakeEmpty();
    Prop_ptr verdict = nullptr;
    // An error raised by the check ends the lambda early and leaves verdict null. Control still
    // comes back here, so the set is released on both paths.
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      verdict = ReqanProxy_check_assertion(proxy, none, requirement(i), algorithm, nullptr);
    });
    Set_ReleaseSet(none);
    if (verdict == nullptr) return -1;
    // The requirement went into props during the check, so the verdict now follows it. Tests rely
    // on this when they read the trace from props.back().
    props.push_back(verdict);
    return Prop_get_status(verdict);
  }

  SenvilHrcNode_ptr root = nullptr;
  ReqanProxy_ptr proxy = nullptr;
  SymbTable_ptr saved = nullptr;
  std::vector<node_ptr> formulas;
  std::vector<Prop_ptr> props;
};

TEST_F(HybridProxyTest, KZenoProvesTheBoundAndBmcRefutesTheTighterOne) {
  ASSERT_EQ(formulas.size(), 2u);
  make();
  EXPECT_EQ(assertion(0, REQAN_PROXY_ALG_KZENO), Prop_True) << errors();
  ReqanProxy_destroy(proxy);
  // Without this reset, TearDown would destroy the same proxy again if the next make() failed to
  // replace it.
  proxy = nullptr;
  make();
  EXPECT_EQ(assertion(1, REQAN_PROXY_ALG_SMT_BMC), Prop_False) << errors();
  EXPECT_GT(Prop_get_trace(props.back()), 0);
}

TEST_F(HybridProxyTest, AConsistentRequirementGetsAWitnessRun) {
  make();
  // The level may stay at 10 or below for ever: the requirement is
  // consistent, and the engine shows a run.
  Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(requirement(0)));
  Prop_ptr verdict = nullptr;
  EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    verdict = ReqanProxy_check_consistency(proxy, reqs, REQAN_PROXY_ALG_SMT_SBMC, nullptr);
  })) << errors();
  Set_ReleaseSet(reqs);
  ASSERT_NE(verdict, nullptr);
  props.push_back(verdict);
  // Prop_False is the good outcome here: the run that shows consistency is reported like a
  // counterexample.
  EXPECT_EQ(Prop_get_status(verdict), Prop_False);
}

TEST_F(HybridProxyTest, EnginesWithoutAnAnalysisOfTheModelAreRefused) {
  const struct {
    ReqanProxyAlg algorithm;
    const char* message;
  } cases[] = {
      {REQAN_PROXY_ALG_SMT_IC3,
       "Error: no requirement analysis for algorithm \"SMT IC3\" on hybrid models\n"},
      {REQAN_PROXY_ALG_SAT_BMC,
       "Error: no requirement analysis for algorithm \"SAT BMC\" on hybrid models\n"},
      {REQAN_PROXY_ALG_BDD,
       "Error: the BDD engine does not check HRELTL requirements of hybrid models with "
       "constraints\n"},
  };
  for (const auto& c : cases) {
    make();
    // Drops any text left by the set-up, since the comparison below is exact.
    errors();
    EXPECT_EQ(assertion(0, c.algorithm), -1);
    EXPECT_EQ(errors(), c.message);
    ReqanProxy_destroy(proxy);
    proxy = nullptr;
  }
}

// Free Boolean variables: valid properties hold, the others fail on a
// run the engine shows (a false once; a kept in the next state).
class BooleanHybridProxyTest : public HybridProxyTest {
 protected:
  std::string model_text() override {
    // Formulas 0, 2 and 3 hold on any run. Formula 1 fails once a is false, and formula 4 fails on
    // a run where a is true first and false next.
    return "MODULE main\nVAR p : Bits;\n"
           "HRELTLSPEC G (p.a | !p.a)\n"
           "HRELTLSPEC G p.a\n"
           "HRELTLSPEC (G p.a & G (p.a -> p.b)) -> G p.b\n"
           "HRELTLSPEC (p.a & G (p.a -> X p.b)) -> X p.b\n"
           "HRELTLSPEC p.a -> X p.a\n"
           "MODULE Bits\nVAR\n  a : boolean;\n  b : boolean;\n";
  }
};

TEST_F(BooleanHybridProxyTest, TheBddEngineGivesTheVerdictsOfTheFormulas) {
  make();
  const int expected[] = {Prop_True, Prop_False, Prop_True, Prop_True, Prop_False};
  // Stops the test before the loop could index formulas past its end.
  ASSERT_EQ(formulas.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(assertion(i, REQAN_PROXY_ALG_BDD), expected[i]) << i << errors();
    if (expected[i] == Prop_False) {
      EXPECT_GT(Prop_get_trace(props.back()), 0) << i;
    }
  }
}

TEST_F(HybridProxyTest, DestructionPutsTheEnvironmentBack) {
  make();
  EXPECT_NE(table(), saved);
  ASSERT_EQ(assertion(1, REQAN_PROXY_ALG_SMT_BMC), Prop_False) << errors();
  for (Prop_ptr p : props) Prop_destroy(p);
  // Emptied so that TearDown does not destroy these properties a second time.
  props.clear();
  ReqanProxy_destroy(proxy);
  proxy = nullptr;
  EXPECT_EQ(table(), saved);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BDD_ENCODER));
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BOOL_ENCODER));
}

TEST_F(HybridProxyTest, AnUnknownEngineOrStatusFailsWithoutStopping) {
  SenvilReqan_ptr analysis = SenvilReqan_create(env, HRC_NODE(root), REQAN_PROXY_LANGUAGE_HRELTL);
  Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(requirement(0)));
  errors();
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { SenvilReqan_check_consistency(analysis, reqs, 9); }));
  EXPECT_EQ(errors(), "Error: the hybrid requirement analysis has no engine 9\n");
  Set_ReleaseSet(reqs);
  Prop_ptr odd = requirement(1);
  // Prop_Number is no verdict, so the report must take its error path: it returns 1 and names the
  // impossible status.
  Prop_set_status(odd, Prop_Number);
  EXPECT_EQ(SenvilReqan_show_assertion_result(analysis, odd), 1);
  EXPECT_EQ(errors(), "SenvilReqan_show_assertion_result: impossible status\n");
  SenvilReqan_destroy(analysis);
}

}  // namespace
