// The wrappers' set-up refusals and the property checked once.
#include "senvil/core/translate/SenvilMcWrapper.h"

#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/NodeList.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"
#include "tests/unit/senvil/core/translate/tank_model.h"

namespace {

// Creates model checking wrappers on chains that do or do not meet their conditions, and reads the
// outcome from the initialized flag and the exact error text. compile() brings the model to the
// discretized stage with the time semantics a test needs; the test then picks the chain and, for a
// monolithic one, runs async2sync and net2mono first. A refused wrapper is still an object, so it
// is destroyed like a working one, and before its chain.
const std::string kWrapperTank = tank_model("INVARSPEC t.x <= 10\n", true, false);

class SenvilMcWrapperTest : public ZemoEnvTest {
 protected:
  // The two parameters are what the tests vary: the time semantics and whether a time variable is
  // added. A failing ASSERT in here returns from this function only, not from the calling test.
  void compile(int untime_mode, bool add_time_var) {
    const std::string path = write_file("tank.zemo", kWrapperTank);
    set_input_file(opts, path.c_str());
    ASSERT_EQ(SenvilParseFile(env, SenvilCompile_get_compile_struct(env), path.c_str()), 0);
    ASSERT_EQ(SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), false), 0) << errors();
    ASSERT_EQ(SenvilTranslate_discretize(env, untime_mode, false, add_time_var, false, false, false,
                                         0, 0, 0, true),
              0)
        << errors();
  }
};

TEST_F(SenvilMcWrapperTest, OnlyTheFirstFailingConditionIsReported) {
  compile(SENVIL_UNTIME_LOCAL, true);
  ASSERT_EQ(SenvilTranslate_async2sync(env, false, true), 0) << errors();
  ASSERT_EQ(SenvilTranslate_net2mono(env, false), 0) << errors();
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  // Discards messages from the translation steps, because the comparisons below are with the whole
  // error text.
  errors();
  SenvilLtlBmcWrap_ptr wrapper = SenvilLtlBmcWrap_create(chain, 1, 10, SENVIL_LTL_BMC);
  EXPECT_FALSE(SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper)));
  // Equality, not a search: a second message from another failing condition would break it.
  EXPECT_EQ(errors(), "This algorithm only works with global-time semantic!\n");
  SenvilLtlBmcWrap_destroy(wrapper);

  // The chain still has local time, so two conditions fail once the second argument is 2. Only the
  // one on continuity is reported, which shows that it is tested before the one on time.
  wrapper = SenvilLtlBmcWrap_create(chain, 2, 10, SENVIL_LTL_BMC);
  EXPECT_FALSE(SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper)));
  EXPECT_EQ(errors(), "This algorithm only works if the input model is continuous.\n");
  SenvilLtlBmcWrap_destroy(wrapper);
  SenvilTranslateComp_destroy(chain);
}

TEST_F(SenvilMcWrapperTest, AModelNotBuiltForTheSmtEnginesIsRefused) {
  // async2sync and net2mono are left out here on purpose of the case: the chain is to end before a
  // monolithic model exists.
  compile(SENVIL_UNTIME_GLOBAL, false);
  // The stuttering chain ends in a network: nothing is built for the
  // engines there.
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2stutter(env);
  ASSERT_NE(chain, nullptr) << errors();
  errors();
  SenvilLtlBddWrap_ptr wrapper = SenvilLtlBddWrap_create(chain, 1);
  EXPECT_FALSE(SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper)));
  EXPECT_EQ(errors(), "Internal quendle encoder was not built!\n");
  SenvilLtlBddWrap_destroy(wrapper);
  SenvilTranslateComp_destroy(chain);
}

TEST_F(SenvilMcWrapperTest, APropertyIsCheckedOnce) {
  compile(SENVIL_UNTIME_GLOBAL, false);
  ASSERT_EQ(SenvilTranslate_async2sync(env, false, true), 0) << errors();
  ASSERT_EQ(SenvilTranslate_net2mono(env, false), 0) << errors();
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  SenvilLtlBmcWrap_ptr wrapper = SenvilLtlBmcWrap_create(chain, 1, 3, SENVIL_LTL_BMC);
  // The set-up has to succeed here, or the results below would say nothing about the property
  // being skipped.
  ASSERT_TRUE(SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper))) << errors();
  NodeList_ptr props =
      PropDbAccessor_get_props_of_type(SenvilProp_get_db_accessor(env), Prop_Invar);
  auto* prop =
      reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, NodeList_get_first_iter(props)));
  NodeList_destroy(props);
  // The verdict is set by hand, without any run, so what the calls below leave unchanged can be
  // told from what an engine would write.
  Prop_set_status(prop, Prop_True);
  // Already decided: no engine runs, and the verdict stays.
  EXPECT_EQ(SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), prop), 0);
  EXPECT_EQ(Prop_get_status(prop), Prop_True);
  // Trace number 0 means that no trace was attached to the property.
  EXPECT_EQ(Prop_get_trace(prop), 0);
  lsList none = lsCreate();
  // An empty list counts as success, with nothing to check.
  EXPECT_EQ(SenvilMcWrapper_call_mc_list(SENVIL_MC_WRAPPER(wrapper), none), 0);
  // The null argument means that there is no function to free elements; the list has none.
  lsDestroy(none, nullptr);
  SenvilLtlBmcWrap_destroy(wrapper);
  SenvilTranslateComp_destroy(chain);
}

}  // namespace
