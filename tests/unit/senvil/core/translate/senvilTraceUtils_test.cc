// The verdict report of the hybrid checks: the header per property type
// and the text per status, and the refusal of what it has no text for.
#include "senvil/core/translate/senvilTraceUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/prop/SenvilProp.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

class SenvilVerdictTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    out = tmpfile();
    StreamMgr_set_output_stream(node_env_streams(env), out);
  }
  std::string output() {
    fflush(out);
    rewind(out);
    std::string text;
    for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
    // The stream manager closes the stream it replaces.
    out = tmpfile();
    StreamMgr_set_output_stream(node_env_streams(env), out);
    return text;
  }
  FILE* out = nullptr;
};

TEST_F(SenvilVerdictTest, EveryKnownTypeAndStatusHasItsTextAndOthersFail) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  const struct {
    int type;
    Prop_Status status;
    int result;
    const char* said;  // output, or the error when result is 1
  } cases[] = {
      {Prop_Ltl, Prop_True, 0, "-- LTL specification TRUE  is true\n"},
      {Prop_NoType, Prop_True, 0, "-- LTL specification TRUE  is true\n"},
      {Prop_Invar, Prop_False, 0,
       "-- invariant TRUE  is false.\nThere are no available counter-examples\n"},
      {SENVIL_PROP_HRELTL, Prop_Unchecked, 0,
       "-- HRELTL specification TRUE is unknown\n--  no proof or counter-example found with bound "
       "10\n"},
      {Prop_Ctl, Prop_True, 1, "Error: no verdict report for properties of type 102\n"},
      {Prop_Ltl, Prop_Number, 1, "Error: no verdict report for property status 4\n"},
  };
  for (const auto& c : cases) {
    Prop_ptr prop = Prop_create_partial(env, ExprMgr_true(em), static_cast<Prop_Type>(c.type));
    Prop_set_status(prop, c.status);
    EXPECT_EQ(sen_vil_utils_print_mc_result(env, prop, 10), c.result) << c.said;
    if (c.result == 0) {
      EXPECT_EQ(output(), c.said);
      EXPECT_EQ(errors(), "");
    } else {
      EXPECT_EQ(errors(), c.said);
      EXPECT_EQ(output(), "");
    }
    Prop_destroy(prop);
  }
}

}  // namespace
